#!/usr/bin/env python3
"""Compares two drivers' pictures of the host's regen of a drawing, as netpbm PNMs.

The pictures must be equal pixel for pixel in the graphics area (columns left of --width),
except where they may rightly differ (--excuse): the pixels within a pixel and a half of a
filled polygon's boundary (fills: each rasteriser rounds its edges its own way) and the rows a
cell above and below each text's anchor (texts: one driver anchors texts at the bottom of the
cell, the other at the top; a repaint after a new layout has lost them). Texts and fills are
placed as the host's regen places them: the drawing's extents fitted into the graphics area
with a 5 % margin, centred. ImageMagick's compare must also count, with the texts' cells blacked
out in both pictures, no more differing pixels than the fills' right and bottom edges hold.
Prints the differing pixels it cannot excuse and ends with status 1 when there are any.

compare_regen.py DRAWING.json A.pnm B.pnm [--right-edge 542] [--top 479] [--width 540]
                 [--cell 18x21] [--excuse fills,texts]
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

CHORD_ERROR = 0.5
MAX_CHORDS = 720
NESTING_LIMIT = 16


def read_pnm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit P6 picture")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        sys.exit(f"{path}: short picture")
    return width, height, pixels


def groups(entity):
    return entity["groups"]


def find(entity, code, default=None):
    for c, value in groups(entity):
        if c == code:
            return value
    return default


class Regen:
    """The pieces the host's regen draws, in world coordinates."""

    def __init__(self, drawing):
        self.drawing = drawing
        self.layers = {find({"groups": r}, 2): {"groups": r}
                       for r in drawing.get("tables", {}).get("LAYER", [])}
        self.blocks = {b["name"]: b["entities"] for b in drawing.get("blocks", [])}
        self.points = []     # every point the extents are taken over, arcs sampled
        self.fills = []      # corner lists in boundary order
        self.texts = []      # (point, characters)
        self.collect(drawing["entities"], (1, 0, 0, 1, 0, 0), "", 0)

    def visible(self, layer):
        record = self.layers.get(layer)
        if record is None:
            return True
        return find(record, 62, 7) >= 0 and (find(record, 70, 0) & 1) == 0

    def collect(self, entities, placement, block_layer, depth):
        a, b, c, d, e, f = placement

        def apply(p):
            return (a * p[0] + b * p[1] + e, c * p[0] + d * p[1] + f)

        i = 0
        while i < len(entities):
            entity = entities[i]
            i += 1
            if entity.get("erased"):
                continue
            kind = find(entity, 0)
            layer = find(entity, 8, "0")
            if layer == "0" and block_layer:
                layer = block_layer
            if not self.visible(layer):
                continue
            if kind == "LINE":
                self.points += [apply(find(entity, 10)), apply(find(entity, 11))]
            elif kind == "POLYLINE":
                while i < len(entities) and find(entities[i], 0) == "VERTEX":
                    self.points.append(apply(find(entities[i], 10)))
                    i += 1
            elif kind in ("SOLID", "TRACE"):
                corners = [apply(find(entity, code)) for code in (10, 11, 13, 12)]
                self.points += corners
                self.fills.append(corners)
            elif kind == "TEXT" and find(entity, 1, ""):
                at = apply(find(entity, 10))
                self.points.append(at)
                self.texts.append((at, find(entity, 1)))
            elif kind in ("CIRCLE", "ARC"):
                self.points += self.arc(entity, apply, max(math.hypot(a, c), math.hypot(b, d)))
            elif kind == "INSERT" and depth < NESTING_LIMIT:
                members = self.blocks.get(find(entity, 2), [])
                base = find(members[0], 10, [0, 0]) if members else [0, 0]
                sx, sy = find(entity, 41, 1), find(entity, 42, 1)
                cs, sn = math.cos(find(entity, 50, 0)), math.sin(find(entity, 50, 0))
                at = find(entity, 10)
                own = (cs * sx, -sn * sy, sn * sx, cs * sy,
                       at[0] - (cs * sx * base[0] - sn * sy * base[1]),
                       at[1] - (sn * sx * base[0] + cs * sy * base[1]))
                oa, ob, oc, od, oe, of = own
                self.collect(members, (a * oa + b * oc, a * ob + b * od, c * oa + d * oc,
                                       c * ob + d * od, a * oe + b * of + e,
                                       c * oe + d * of + f), layer, depth + 1)

    @staticmethod
    def arc(entity, apply, largest_scale):
        """The arc sampled as the regen samples it for the extents."""
        radius = find(entity, 40, 0)
        if radius <= 0:
            return []
        start = find(entity, 50, 0) if find(entity, 0) == "ARC" else 0
        end = find(entity, 51, 0) if find(entity, 0) == "ARC" else 2 * math.pi
        if end <= start:
            end += 2 * math.pi
        pixels = radius * largest_scale * (64 / radius)
        chords = 4
        if pixels > CHORD_ERROR:
            step = 2 * math.acos(1 - CHORD_ERROR / pixels)
            chords = min(max(math.ceil((end - start) / step), 4), MAX_CHORDS)
        centre = find(entity, 10)
        return [apply((centre[0] + radius * math.cos(start + (end - start) * k / chords),
                       centre[1] + radius * math.sin(start + (end - start) * k / chords)))
                for k in range(chords + 1)]


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def right_and_bottom_pixels(corners):
    """The pixels of the polygon's edges that face right or down (rows count down)."""
    edges = list(zip(corners, corners[1:] + corners[:1]))
    area = sum(ax * by - bx * ay for (ax, ay), (bx, by) in edges)
    pixels = 0
    for (ax, ay), (bx, by) in edges:
        dx, dy = bx - ax, by - ay
        normal = (dy, -dx) if area > 0 else (-dy, dx)
        if (dx or dy) and (normal[0] > 0 or normal[1] > 0):
            pixels += max(abs(dx), abs(dy)) + 1
    return pixels


def counted_by_compare(width, height, pictures, blacked_out):
    """ImageMagick's count of differing pixels with the `blacked_out(x, row)` ones made black."""
    with tempfile.TemporaryDirectory() as work:
        paths = []
        for k, pixels in enumerate(pictures):
            masked = bytearray(pixels)
            for row in range(height):
                for x in range(width):
                    if blacked_out(x, row):
                        at = (row * width + x) * 3
                        masked[at:at + 3] = b"\0\0\0"
            paths.append(os.path.join(work, f"{k}.pnm"))
            with open(paths[-1], "wb") as f:
                f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(masked))
        result = subprocess.run(["compare", "-metric", "AE", *paths, "null:"],
                                capture_output=True, text=True, check=False)
        if result.returncode > 1 or not result.stderr.strip().isdigit():
            sys.exit(f"compare cannot compare the pictures: {result.stderr}")
        return int(result.stderr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("drawing")
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--right-edge", type=int, default=542)
    parser.add_argument("--top", type=int, default=479)
    parser.add_argument("--width", type=int, default=540)
    parser.add_argument("--cell", default="18x21")
    parser.add_argument("--excuse", default="fills,texts")
    args = parser.parse_args()
    excuses = set(args.excuse.split(","))
    cell_width, cell_height = (int(v) for v in args.cell.split("x"))

    with open(args.drawing, encoding="utf-8") as f:
        regen = Regen(json.load(f))
    width_a, height, pixels_a = read_pnm(args.a)
    width_b, height_b, pixels_b = read_pnm(args.b)
    if (width_a, height) != (width_b, height_b):
        sys.exit(f"the pictures' sizes differ: {width_a}x{height} and {width_b}x{height_b}")

    xs = [p[0] for p in regen.points] or [0]
    ys = [p[1] for p in regen.points] or [0]
    margin = min(args.right_edge, args.top) * 0.05
    extent_w, extent_h = max(max(xs) - min(xs), 1e-9), max(max(ys) - min(ys), 1e-9)
    scale = min((args.right_edge - 2 * margin) / extent_w, (args.top - 2 * margin) / extent_h)
    left = (args.right_edge - extent_w * scale) / 2
    bottom = (args.top - extent_h * scale) / 2

    def to_row_column(p):
        x = math.floor(left + (p[0] - min(xs)) * scale + 0.5)
        y = math.floor(bottom + (p[1] - min(ys)) * scale + 0.5)
        return x, args.top - y

    fills = [[to_row_column(p) for p in corners] for corners in regen.fills
             if "fills" in excuses]
    texts = []
    for at, characters in regen.texts if "texts" in excuses else []:
        x, row = to_row_column(at)
        texts.append((x - 1, row - cell_height - 1,
                      x + min(len(characters), 255) * cell_width + 1, row + cell_height + 1))

    def in_text(x, row):
        return any(x0 <= x <= x1 and r0 <= row <= r1 for x0, r0, x1, r1 in texts)

    def excused(x, row):
        if in_text(x, row):
            return True
        for corners in fills:
            for k, (ax, ay) in enumerate(corners):
                bx, by = corners[(k + 1) % len(corners)]
                if segment_distance(x, row, ax, ay, bx, by) <= 1.5:
                    return True
        return False

    unexcused = 0
    for row in range(height):
        for x in range(min(args.width, width_a)):
            at = (row * width_a + x) * 3
            if pixels_a[at:at + 3] != pixels_b[at:at + 3] and not excused(x, row):
                if unexcused < 10:
                    print(f"pixel ({x}, {row}) differs")
                unexcused += 1
    if unexcused:
        print(f"{unexcused} pixels differ outside the fills' edges and the texts' cells")
        return 1
    counted = counted_by_compare(width_a, height, (pixels_a, pixels_b),
                                 lambda x, row: x >= args.width or in_text(x, row))
    allowed = sum(right_and_bottom_pixels(corners) for corners in fills)
    if counted > allowed:
        print(f"compare counts {counted} differing pixels; the fills' right and bottom edges "
              f"hold {allowed}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
