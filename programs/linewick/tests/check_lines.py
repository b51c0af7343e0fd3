"""Checks the construction LINEs of a drawing that quillhost wrote after
quillhost_lines.script: each expected line is there once (the direction, a point it passes
through), ends on the border of the view box 0..10 x 0..10, and carries the program's groups
and extended data."""
import json
import sys

import numpy as np

from construction_drawing import construction_entities

BOX_MIN = np.array([0.0, 0.0])
BOX_MAX = np.array([10.0, 10.0])


def unit(v):
    v = np.asarray(v, dtype=float)
    return v / np.linalg.norm(v)


def outer_tangent(c1, r1, c2, r2):
    """The outer tangent above both circles: its point on circle 1 and its direction."""
    c1, c2 = np.asarray(c1, dtype=float), np.asarray(c2, dtype=float)
    d = c2 - c1
    along = unit(d)
    side = np.array([-along[1], along[0]])
    cos_a = (r1 - r2) / np.linalg.norm(d)
    normal = cos_a * along + np.sqrt(1 - cos_a**2) * side
    return c1 + r1 * normal, np.array([normal[1], -normal[0]])


def expected_lines():
    angle = np.radians(30)
    at_30 = [np.cos(angle), np.sin(angle)]
    segment = np.array([4.0, 2.0]) - np.array([1.0, 1.0])
    return [
        ([3, 4], [1, 0]),
        ([3, 4], [0, 1]),
        ([5, 5], at_30),
        ([2, 8], at_30),
        ([6, 9], segment),
        ([8, 2], [segment[1], -segment[0]]),
        outer_tangent([2, 6], 1.0, [7, 6], 1.5),
    ]


def construction_lines(drawing):
    return [(np.array(g[10][:2], dtype=float), np.array(g[11][:2], dtype=float))
            for g in construction_entities(drawing, "LINE")]


def on_border(p):
    return (np.isclose(p, BOX_MIN, atol=1e-6).any() or np.isclose(p, BOX_MAX, atol=1e-6).any()) \
        and (p >= BOX_MIN - 1e-6).all() and (p <= BOX_MAX + 1e-6).all()


def matches(line, through, direction):
    direction = unit(direction)
    normal = np.array([-direction[1], direction[0]])
    return all(abs(np.dot(end - np.asarray(through, dtype=float), normal)) < 1e-5 for end in line)


def main(path):
    with open(path) as f:
        lines = construction_lines(json.load(f))
    expected = expected_lines()
    if len(lines) != len(expected):
        sys.exit("%d construction lines, %d expected" % (len(lines), len(expected)))
    for line in lines:
        for end in line:
            if not on_border(end):
                sys.exit("end %s is not on the view box's border" % end)
    for through, direction in expected:
        found = [line for line in lines if matches(line, through, direction)]
        if len(found) != 1:
            sys.exit("%d lines through %s along %s" % (len(found), through, direction))


if __name__ == "__main__":
    main(sys.argv[1])
