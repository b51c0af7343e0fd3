"""Compares two binary PPM pictures: each channel within 2 levels of the other picture's, at
most 0.5 % of the pixels beyond. Exits with 1 and the figures when they differ."""
import sys

import numpy


def read_ppm(path):
    """The pixels of a PPM as pngtopnm writes it: a header of four fields without comments."""
    with open(path, "rb") as f:
        magic, width, height, maximum, pixels = f.read().split(maxsplit=4)
    if magic != b"P6" or maximum != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    shape = (int(height), int(width), 3)
    return numpy.frombuffer(pixels, numpy.uint8, shape[0] * shape[1] * 3).reshape(shape)


shown, golden = read_ppm(sys.argv[1]), read_ppm(sys.argv[2])
if shown.shape != golden.shape:
    sys.exit(f"the pictures differ in size: {shown.shape} against {golden.shape}")
beyond = (numpy.abs(shown.astype(numpy.int16) - golden) > 2).any(axis=2)
share = beyond.mean()
if share > 0.005:
    sys.exit(f"{beyond.sum()} pixels ({share:.2%}) differ by more than 2 levels")
