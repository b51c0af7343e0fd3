#!/usr/bin/env python3
"""Writes a quillhost script that opens the renderer as a renderer does (2001, 2057, a palette
entry set and realized with 2008 and 2009), then sends a P6 picture to a 24-bit display, row by
row, as scan lines of request 2014 into the regen's viewport 1, the picture's top-left pixel at
(X, Y) of the screen (y counted up from the bottom, as the request counts it), and updates the
viewport.

scanline_script.py PICTURE.ppm X Y > SCRIPT
"""

import sys

from compare_regen import read_pnm


def main():
    picture, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    width, height, pixels = read_pnm(picture)
    print("display regen")
    print("display 2001")
    print("display 2057")
    print("display 2008 s2=20 s4=255 s6=128 s8=0")
    print("display 2009")
    for row in range(height):
        line = pixels[row * width * 3:(row + 1) * width * 3]
        # Each pixel as blue, green, red.
        bgr = "".join(f"{line[i + 2]:02x}{line[i + 1]:02x}{line[i]:02x}"
                      for i in range(0, len(line), 3))
        print(f"display 2014 s4={x} s6={y - row} u8=1 u10={len(line)} x12={bgr}")
    print("display 23 s6=1 s10=0")


if __name__ == "__main__":
    main()
