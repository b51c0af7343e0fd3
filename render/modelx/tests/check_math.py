"""Recomputes the exchange math's answers (math_cases' lines on stdin) with numpy."""
import math
import sys

import numpy as np

RTOL = 1e-12
LENS_TABLE = [(115, 15), (102, 17), (84, 24), (63, 35), (46, 50), (28, 85), (24, 100),
              (18, 135), (12, 200), (5, 500)]


def close(name, ours, expected, scale=None):
    ours = np.asarray(ours, dtype=float)
    expected = np.asarray(expected, dtype=float)
    if scale is None:
        scale = max(1.0, float(np.abs(expected).max()))
    error = float(np.abs(ours - expected).max())
    if error > RTOL * scale:
        sys.exit(f"{name}: ours {ours.tolist()} numpy {expected.tolist()} (error {error:g})")


def unit(v):
    return v / np.linalg.norm(v)


def axis_frame(n):
    base = np.array([0.0, 1.0, 0.0]) if abs(n[0]) < 1 / 64 and abs(n[1]) < 1 / 64 \
        else np.array([0.0, 0.0, 1.0])
    x = unit(np.cross(base, n))
    y = unit(np.cross(n, x))
    return np.array([x, y, n])


def camera_up(camera, target, roll):
    d = target - camera
    a = 0.0 if abs(d[0]) < 1e-20 and abs(d[1]) < 1e-20 else math.atan2(d[1], d[0])
    e = math.atan2(-d[2], math.hypot(d[0], d[1]))
    return np.array([math.cos(a) * math.sin(e) * math.cos(roll) + math.sin(a) * math.sin(roll),
                     math.sin(a) * math.sin(e) * math.cos(roll) - math.cos(a) * math.sin(roll),
                     math.cos(e) * math.cos(roll)])


def camera_rows(camera, target, roll):
    u = camera_up(camera, target, roll)
    d = unit(target - camera)
    return np.array([np.cross(u, d), u, d])


def twist_from_roll(camera, target, roll):
    rows = camera_rows(camera, target, roll)
    r = rows @ np.linalg.inv(axis_frame(rows[2]))
    return math.atan2(r[0][1], r[0][0])


def lens_from_fov(f):
    if f <= 5:
        return 2500 / f
    if f >= 115:
        return 1725 / f
    fovs = [p[0] for p in reversed(LENS_TABLE)]
    lenses = [p[1] for p in reversed(LENS_TABLE)]
    return float(np.interp(f, fovs, lenses))


def fov_from_lens(lens):
    if lens >= 500:
        return 2500 / lens
    if lens <= 15:
        return 1725 / lens
    return float(np.interp(lens, [p[1] for p in LENS_TABLE], [p[0] for p in LENS_TABLE]))


def angle_gap(a, b):
    return abs((a - b + math.pi) % (2 * math.pi) - math.pi)


def main():
    counts = {}
    for line in sys.stdin:
        name, *numbers = line.split()
        v = np.array([float(x) for x in numbers])
        counts[name] = counts.get(name, 0) + 1
        if name == "mul33":
            a, b = v[:9].reshape(3, 3), v[9:18].reshape(3, 3)
            close(name, v[18:], (a @ b).ravel(), np.abs(a).max() * np.abs(b).max() * 3)
        elif name == "inv33":
            m = v[:9].reshape(3, 3)
            close("det33", v[9], np.linalg.det(m), max(1.0, abs(np.linalg.det(m))) * 100)
            close(name, v[10:], np.linalg.inv(m).ravel(),
                  np.abs(np.linalg.inv(m)).max() * np.linalg.cond(m))
        elif name == "mul44":
            a, b = v[:16].reshape(4, 4), v[16:32].reshape(4, 4)
            close(name, v[32:], (a @ b).ravel(), np.abs(a).max() * np.abs(b).max() * 4)
        elif name == "inv44":
            m = v[:16].reshape(4, 4)
            if v[16] == 0:
                sys.exit(f"inv44: {m.tolist()} reported singular")
            close(name, v[17:], np.linalg.inv(m).ravel())
        elif name == "frame":
            close(name, v[3:], axis_frame(v[:3]).ravel())
        elif name == "insert":
            i, n, s, b, r = v[0:3], v[3:6], v[6:9], v[9:12], v[12]
            c, si = math.cos(r), math.sin(r)
            placed = np.array([
                [c * s[0], -si * s[1], 0, si * b[1] * s[1] - c * b[0] * s[0]],
                [si * s[0], c * s[1], 0, -(si * b[0] * s[0] + c * b[1] * s[1])],
                [0, 0, s[2], -b[2] * s[2]],
                [0, 0, 0, 1]])
            frame = np.identity(4)
            frame[:3, :3] = axis_frame(n)
            expected = frame @ placed
            expected[:3, 3] += axis_frame(n) @ i
            close(name, v[13:], expected.ravel())
        elif name == "twist":
            camera, target, roll, twist, back = v[0:3], v[3:6], v[6], v[7], v[8]
            close(name, twist, twist_from_roll(camera, target, roll))
            if angle_gap(back, roll) > 1e-9:
                sys.exit(f"twist round trip: roll {roll} gave twist {twist}, back {back}")
        elif name == "lens":
            close(name, v[1], lens_from_fov(v[0]))
        elif name == "fov":
            close(name, v[1], fov_from_lens(v[0]))
        else:
            sys.exit(f"unknown case {name}")
    for name in ("mul33", "inv33", "mul44", "inv44", "frame", "insert", "twist", "lens", "fov"):
        if counts.get(name, 0) == 0:
            sys.exit(f"no {name} cases")


main()
