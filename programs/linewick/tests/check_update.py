"""Checks the drawing that quillhost wrote after quillhost_update.script: on every visible
construction layer each construction line reaches the border of the view box of the drawing's
view (VIEWCTR, VIEWSIZE, SCREENSIZE) and lies on the line it lay on before, duplicates are gone,
the frozen layer's line is as it was, and CNENT's plain LINE and CIRCLE keep the shape of the
construction entities they replace."""
import json
import sys

import numpy as np

from construction_drawing import groups


def view_box(variables):
    centre = np.asarray(variables["VIEWCTR"][:2], dtype=float)
    half_height = variables["VIEWSIZE"] / 2
    screen = variables["SCREENSIZE"]
    half = np.array([half_height * screen[0] / screen[1], half_height])
    return centre - half, centre + half


def live(drawing, layer, kind, construction):
    found = []
    for entity in drawing["entities"]:
        g = groups(entity)
        if entity.get("erased") or g.get(8) != layer or g.get(0) != kind:
            continue
        if ("DAZ_ERE" in entity.get("xdata", {})) == construction:
            found.append((entity, g))
    return found


def on_line(point, through, direction):
    d = np.asarray(direction, dtype=float) / np.linalg.norm(direction)
    offset = np.asarray(point[:2], dtype=float) - np.asarray(through, dtype=float)
    return abs(offset[0] * d[1] - offset[1] * d[0]) < 1e-9


def check_reaches_border(layer, lines, expected, low, high):
    if len(lines) != len(expected):
        sys.exit("%s: %d construction lines, %d expected" % (layer, len(lines), len(expected)))
    for through, direction in expected:
        matching = [g for _, g in lines
                    if on_line(g[10], through, direction) and on_line(g[11], through, direction)]
        if len(matching) != 1:
            sys.exit("%s: %d lines through %s along %s" % (layer, len(matching), through, direction))
        for end in (matching[0][10], matching[0][11]):
            p = np.asarray(end[:2], dtype=float)
            on_border = np.isclose(p, low, atol=1e-9).any() or np.isclose(p, high, atol=1e-9).any()
            inside = (p >= low - 1e-9).all() and (p <= high + 1e-9).all()
            if not (on_border and inside):
                sys.exit("%s: end %s is not on the border of %s..%s" % (layer, p, low, high))


def main(path):
    with open(path) as f:
        drawing = json.load(f)
    low, high = view_box(drawing["variables"])
    if not np.allclose(low, [-10, -10]) or not np.allclose(high, [20, 20]):
        sys.exit("the view box is %s..%s" % (low, high))
    check_reaches_border("CN_0", live(drawing, "CN_0", "LINE", True),
                         [([0, 5], [1, 0]), ([0, 0], [1, 1])], low, high)
    for i in range(1, 26):
        layer = "CN_L%02d" % i
        check_reaches_border(layer, live(drawing, layer, "LINE", True),
                             [([0, 0.4 * i], [1, 0])], low, high)
    check_reaches_border("CN_DUP", live(drawing, "CN_DUP", "LINE", True),
                         [([0, 2], [2, 1])], low, high)
    circles = live(drawing, "CN_DUP", "CIRCLE", True)
    if len(circles) != 1 or circles[0][1][40] != 2.0:
        sys.exit("CN_DUP: %d construction circles, 1 expected" % len(circles))
    frozen = live(drawing, "CN_OLD", "LINE", True)
    if len(frozen) != 1 or frozen[0][0]["handle"] != "62" or frozen[0][1][10] != [0, 8, 0]:
        sys.exit("the frozen layer's line changed")
    for kind in ("LINE", "CIRCLE"):
        if live(drawing, "CN_MIX", kind, True):
            sys.exit("CN_MIX still holds a construction %s" % kind)
    plain_lines = [g for _, g in live(drawing, "0", "LINE", False)]
    plain_circles = [g for _, g in live(drawing, "0", "CIRCLE", False)]
    if len(plain_lines) != 1 or plain_lines[0][10] != [1, 2, 0] or plain_lines[0][11] != [9, 3, 0]:
        sys.exit("the plain LINE of CNENT: %r" % plain_lines)
    if len(plain_circles) != 1 or plain_circles[0][10] != [4, 5, 0] or plain_circles[0][40] != 1.5:
        sys.exit("the plain CIRCLE of CNENT: %r" % plain_circles)
    for g in plain_lines + plain_circles:
        if g.get(62) != 0 or g.get(39, 0) != 0:
            sys.exit("a plain entity of colour %r, thickness %r" % (g.get(62), g.get(39)))
    if len(live(drawing, "CN_MIX", "LINE", False)) != 1:
        sys.exit("the ordinary LINE of CN_MIX is gone")


if __name__ == "__main__":
    main(sys.argv[1])
