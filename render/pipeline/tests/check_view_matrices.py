"""Checks the render view's viewing matrices against a look-at camera built with numpy from the
view variables alone. Reads the cases the test wrote (JSON: variables and the matrix of rows),
prints one line per case that differs and ends with status 1 when any does."""
import json
import sys

import numpy as np


def look_at(variables):
    direction = np.array(variables["VIEWDIR"], float)
    if variables["VIEWMODE"] & 1:
        target = np.array(variables["TARGET"], float)
    else:
        # VIEWCTR brought onto the view plane through TARGET.
        centre = np.array(variables["VIEWCTR"], float)
        normal = direction / np.linalg.norm(direction)
        target = centre - np.dot(centre - np.array(variables["TARGET"], float), normal) * normal
    eye = target + direction
    lens = variables["LENSLENGTH"] if variables["LENSLENGTH"] > 0 else 50.0
    forward = (target - eye) / np.linalg.norm(target - eye)
    right = np.cross(forward, [0.0, 0.0, 1.0])
    right = np.array([1.0, 0.0, 0.0]) if np.linalg.norm(right) < 1e-12 else right / np.linalg.norm(right)
    up = np.cross(right, forward)
    basis = np.identity(4)
    basis[:3, 0], basis[:3, 1], basis[:3, 2] = right, up, -forward
    move = np.identity(4)
    move[3, :3] = -(eye + lens / 25.4 * forward)
    c, s = np.cos(variables["VIEWTWIST"]), np.sin(variables["VIEWTWIST"])
    twist = np.identity(4)
    twist[0, 0], twist[0, 1], twist[1, 0], twist[1, 1] = c, s, -s, c
    return move @ basis @ twist, eye, lens / 25.4


def main():
    cases = json.load(open(sys.argv[1]))
    failed = 0
    for number, case in enumerate(cases):
        expected, eye, lens = look_at(case["variables"])
        got = np.array(case["matrix"], float)
        seen_eye = np.append(eye, 1.0) @ got
        if not np.allclose(got, expected, atol=1e-9) or not np.allclose(seen_eye[:3], [0, 0, lens], atol=1e-9):
            failed += 1
            print(f"case {number}: got\n{got}\nexpected\n{expected}")
    print(f"{len(cases)} views, {failed} differ")
    sys.exit(1 if failed else 0)


main()
