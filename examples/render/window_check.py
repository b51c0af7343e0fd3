#!/usr/bin/python3
"""Compares what window.script left in <folder>: each render window child saved as a .bmp
(window-1.bmp, window-2.bmp) must be a 640 x 480 24-bit file whose length field is its size in
bytes, and netpbm's bmptopnm must decode it to exactly the pixels of the PPM file the same scene
was rendered into (scene-ppm.ppm).
Usage: window_check.py <folder>"""
import pathlib
import struct
import subprocess
import sys


def decoded(command, path):
    done = subprocess.run(command + [str(path)], capture_output=True, check=False)
    if done.returncode != 0:
        raise SystemExit(f"{command[0]} cannot read {path}: {done.stderr.decode(errors='replace')}")
    return done.stdout


def main():
    folder = pathlib.Path(sys.argv[1])
    ppm = folder / "scene-ppm.ppm"
    if not ppm.exists():
        raise SystemExit(f"{ppm} was not written")
    expected = decoded(["pnmtoplainpnm"], ppm)
    for name in ("window-1.bmp", "window-2.bmp"):
        bmp = folder / name
        if not bmp.exists():
            raise SystemExit(f"{bmp} was not saved")
        data = bmp.read_bytes()
        length, = struct.unpack_from("<I", data, 2)
        width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
        if data[:2] != b"BM" or length != len(data):
            raise SystemExit(f"{name}: length field {length}, file of {len(data)} bytes")
        if (width, height, bits) != (640, 480, 24):
            raise SystemExit(f"{name}: {width} x {height}, {bits} bits a pixel")
        pixels = subprocess.run(["pnmtoplainpnm"], input=decoded(["bmptopnm"], bmp),
                                capture_output=True, check=True).stdout
        if pixels != expected:
            raise SystemExit(f"{name}: its pixels differ from {ppm.name}")
    print("the render window's children hold the PPM's pixels")


main()
