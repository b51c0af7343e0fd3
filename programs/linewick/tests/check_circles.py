"""Checks the construction CIRCLEs of a drawing that quillhost wrote after
quillhost_circles.script: each expected circle is there once, with its centre (from the entity
system of its normal), radius and normal, and the groups and extended data of the program; and
each stands to the entity it was made from as its option says (tangent to the LINE, through the
points, concentric at the offset, equal to the arc, twice the block's circle)."""
import json
import sys

import numpy as np

from construction_drawing import construction_entities


def arbitrary_axes(normal):
    """The entity system of the normal: its x and y axes and the normal, as rows."""
    n = np.asarray(normal, dtype=float)
    n = n / np.linalg.norm(n)
    helper = np.array([0.0, 1.0, 0.0]) if abs(n[0]) < 1 / 64 and abs(n[1]) < 1 / 64 \
        else np.array([0.0, 0.0, 1.0])
    x = np.cross(helper, n)
    x = x / np.linalg.norm(x)
    return np.array([x, np.cross(n, x), n])


def construction_circles(drawing):
    circles = []
    for g in construction_entities(drawing, "CIRCLE", lambda g: g.get(210, [0, 0, 1])):
        normal = np.array(g.get(210, [0, 0, 1]), dtype=float)
        centre = np.asarray(g[10], dtype=float) @ arbitrary_axes(normal)
        circles.append((centre, float(g[40]), normal))
    return circles


def distance_to_line(point, a, b):
    a, b, point = (np.asarray(v, dtype=float) for v in (a, b, point))
    d = (b - a) / np.linalg.norm(b - a)
    return np.linalg.norm(np.cross(point - a, d))


def expected_circles():
    """(what, centre, radius, normal, the relation to its entity that must hold)."""
    up = [0, 0, 1]
    through = lambda *points: lambda c, r: all(  # noqa: E731
        np.isclose(np.linalg.norm(c[:2] - np.array(p)), r) for p in points)
    return [
        ("centre and radius", [2, 3, 0], 5.0, up,
         lambda c, r: np.isclose(distance_to_line(c, [7, 0, 0], [7, 10, 0]), r)),
        ("three points", [2, 2, 0], np.sqrt(8.0), up, through([0, 0], [4, 0], [0, 4])),
        ("diameter", [2, 0, 0], 2.0, up,
         lambda c, r: through([0, 0], [4, 0])(c, r) and np.isclose(4.0, 2 * r)),
        ("copy of the arc", [5, 5, 0], 2.0, up, through([7, 5], [5, 7])),
        ("offset outside", [14, 5, 0], 4.0, up, lambda c, r: np.isclose(r - 3.0, 1.0)),
        ("offset inside", [14, 5, 0], 2.0, up, lambda c, r: np.isclose(3.0 - r, 1.0)),
        ("offset through a point", [14, 5, 0], 7.0, up, through([21, 5])),
        ("the block's circle", [3, 12, 0], 2.0, up, through([3, 14])),
    ]


def main(path):
    with open(path) as f:
        circles = construction_circles(json.load(f))
    expected = expected_circles()
    if len(circles) != len(expected):
        sys.exit("%d construction circles, %d expected" % (len(circles), len(expected)))
    for what, centre, radius, normal, holds in expected:
        found = [c for c in circles if np.allclose(c[0], centre, atol=1e-9)
                 and np.isclose(c[1], radius, atol=1e-9) and np.allclose(c[2], normal)]
        if len(found) != 1:
            sys.exit("%s: %d circles of centre %s and radius %g" % (what, len(found), centre, radius))
        if not holds(found[0][0], found[0][1]):
            sys.exit("%s: the circle does not stand to its entity as it should" % what)


if __name__ == "__main__":
    main(sys.argv[1])
