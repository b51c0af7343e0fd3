"""The aerial view against the window it shows: every lit pixel of the aerial picture stands for
lit pixels of the same colour in the window's block it covers, and every lit pixel of the
window has a lit pixel where the aerial picture shows its block (a pixel of slack each way).

python3 check_aerial_scale.py WINDOW.pnm AERIAL.pnm SCALE COLUMNS
(SCALE window pixels to an aerial pixel; only the window's first COLUMNS columns are compared)
"""
import sys

import numpy as np


def read_ppm(path):
    data = open(path, "rb").read()
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit(f"{path}: not an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(fields[4][: width * height * 3], dtype=np.uint8)
    return pixels.reshape(height, width, 3)


def main():
    window = read_ppm(sys.argv[1])
    aerial = read_ppm(sys.argv[2])
    scale = int(sys.argv[3])
    columns = int(sys.argv[4])
    window = window[:, :columns]
    aerial = aerial[:, : columns // scale]
    window_lit = window.any(axis=2)
    aerial_lit = aerial.any(axis=2)
    if aerial_lit.sum() < 50:
        raise SystemExit(f"the aerial picture shows {aerial_lit.sum()} lit pixels")
    window_colours = {tuple(c) for c in window[window_lit]}
    for y, x in np.argwhere(aerial_lit):
        block = window[max(0, (y - 1) * scale) : (y + 2) * scale,
                       max(0, (x - 1) * scale) : (x + 2) * scale]
        if not (block == aerial[y, x]).all(axis=2).any():
            raise SystemExit(f"aerial pixel {x},{y} {tuple(aerial[y, x])} has no such pixel in "
                             f"its block of the window")
        if tuple(aerial[y, x]) not in window_colours:
            raise SystemExit(f"aerial pixel {x},{y} has a colour the window does not show")
    for y, x in np.argwhere(window_lit):
        ay, ax = y // scale, x // scale
        if not aerial_lit[max(0, ay - 1) : ay + 2, max(0, ax - 1) : ax + 2].any():
            raise SystemExit(f"window pixel {x},{y} is not shown near {ax},{ay} of the aerial")
    print(f"{aerial_lit.sum()} aerial pixels for {window_lit.sum()} window pixels")


main()
