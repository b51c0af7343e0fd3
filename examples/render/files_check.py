#!/usr/bin/python3
"""Reads the image files files.script rendered, each with an independent decoder, and compares
each with what the file-output device held, which its test hook left in <folder>/device: the
24-bit and 8-bit files must hold the device's picture, the grey ones its luminance
(green x 150 + red x 76 + blue x 28) >> 8, the 1-bit ones the 8 x 8 ordered dither of the render
(the device's picture of the raw PPM). With --png each file then gets a PNG beside it.
Usage: files_check.py <folder> [--png]"""
import pathlib
import subprocess
import sys
import tempfile


def run(command, data=None):
    done = subprocess.run(command, input=data, capture_output=True, check=False)
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(command)} failed: {done.stderr.decode(errors='replace')}")
    return done


def tokens_and_rest(data, count):
    """The first `count` white-space separated header words of a PNM file (comments skipped) and
    the bytes after the single white space that ends the last of them."""
    words, at = [], 0
    while len(words) < count:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        words.append(data[start:at].decode())
    return words, data[at + 1:]


def read_pnm(data):
    """A PNM picture as (width, height, rows of (r, g, b) tuples)."""
    kind = data[:2].decode()
    if kind == "P4":
        (_, w, h), rest = tokens_and_rest(data, 3)
        w, h = int(w), int(h)
        stride = (w + 7) // 8
        rows = []
        for y in range(h):
            line = rest[y * stride:(y + 1) * stride]
            bits = [(line[x // 8] >> (7 - x % 8)) & 1 for x in range(w)]
            rows.append([(0, 0, 0) if b else (255, 255, 255) for b in bits])
        return w, h, rows
    (_, w, h, top), rest = tokens_and_rest(data, 4)
    w, h, top = int(w), int(h), int(top)
    if top != 255:
        raise SystemExit(f"a maximum of {top} where 255 was expected")
    channels = 3 if kind == "P6" else 1
    rows = []
    for y in range(h):
        line = rest[y * w * channels:(y + 1) * w * channels]
        if channels == 3:
            rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(w)])
        else:
            rows.append([(v, v, v) for v in line])
    return w, h, rows


def decode(command, path):
    """The picture `command` makes of `path`, through pamtopnm so that every decoder's output
    reaches the reader in one of its raw forms, and pamdepth where it has 16-bit samples."""
    pnm = run(["pamtopnm"], run(command + [str(path)]).stdout).stdout
    if pnm[:2] != b"P4" and tokens_and_rest(pnm, 4)[0][3] != "255":
        pnm = run(["pamdepth", "255"], pnm).stdout
    return read_pnm(pnm)


def grey_of(picture):
    w, h, rows = picture
    return w, h, [[((g * 150 + r * 76 + b * 28) >> 8,) * 3 for r, g, b in row] for row in rows]


# The standard 8 x 8 ordered-dither matrix: a pixel is white where its cell's value is below the
# mean of its channels on the scale 0..63.
BAYER = [[0, 32, 8, 40, 2, 34, 10, 42], [48, 16, 56, 24, 50, 18, 58, 26],
         [12, 44, 4, 36, 14, 46, 6, 38], [60, 28, 52, 20, 62, 30, 54, 22],
         [3, 35, 11, 43, 1, 33, 9, 41], [51, 19, 59, 27, 49, 17, 57, 25],
         [15, 47, 7, 39, 13, 45, 5, 37], [63, 31, 55, 23, 61, 29, 53, 21]]


def dither_of(picture):
    w, h, rows = picture
    white, black = (255, 255, 255), (0, 0, 0)
    return w, h, [[white if BAYER[y % 8][x % 8] < sum(p) // 3 * 63 // 255 else black
                   for x, p in enumerate(row)] for y, row in enumerate(rows)]


def below_fax_lead(picture):
    """The fax writer leads with four white rows, of which g3topbm shows three."""
    w, h, rows = picture
    if h < 3 or any(p != (255, 255, 255) for row in rows[:3] for p in row):
        return w, h, rows
    return w, h - 3, rows[3:]


def psnr(a_path, b_data, scratch):
    """pnmpsnr's lowest figure over the channels of the picture files a and b."""
    b_path = pathlib.Path(scratch) / "b.ppm"
    b_path.write_bytes(b_data)
    said = run(["pnmpsnr", "-machine", str(a_path), str(b_path)]).stdout.split()
    return min(99.0 if v == b"inf" else float(v) for v in said)


def differences(a, b):
    if a[:2] != b[:2]:
        return f"{a[0]}x{a[1]} where {b[0]}x{b[1]} was expected"
    wrong = sum(p != q for ra, rb in zip(a[2], b[2]) for p, q in zip(ra, rb))
    return f"{wrong} pixels differ" if wrong else None


# The independent decoder of each extension; a file name ending "-reversed.fax" adds
# -reversebits.
DECODERS = {
    ".ppm": ["pamtopnm"], ".pgm": ["pamtopnm"], ".pbm": ["pamtopnm"], ".x11": ["xwdtopnm"],
    ".sun": ["rasttopnm"], ".tif": ["tifftopnm"], ".iff": ["ilbmtoppm"], ".fax": ["g3topbm"],
    ".tga": ["tgatoppm"], ".bmp": ["bmptopnm"], ".pcx": ["pcxtoppm"], ".fit": ["fitstopnm"],
    ".gif": ["giftopnm"],
    ".eps": ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=ppmraw",
             "-r72", "-sOutputFile=-"],
}


def decoder_of(path):
    command = list(DECODERS[path.suffix])
    return command + ["-reversebits"] if path.name.endswith("-reversed.fax") else command


def write_pngs(folder):
    """Each file beside a PNG made by its decoder and pnmtopng, for a person to look at."""
    for path in sorted(folder.glob("scene-*.*")):
        if path.suffix in DECODERS:
            pnm = run(decoder_of(path) + [str(path)]).stdout
            path.with_name(path.name + ".png").write_bytes(run(["pnmtopng"], pnm).stdout)


def main():
    folder = pathlib.Path(sys.argv[1])
    picture_of = lambda name: decode(decoder_of(folder / name), folder / name)
    file = lambda name: folder / name
    held = lambda name: read_pnm((folder / "device" / (name + ".ppm")).read_bytes())
    render = held("scene-ppm-binary.ppm")
    dither = dither_of(render)
    colour = ["scene-ppm-binary.ppm", "scene-ppm-ascii.ppm", "scene-sun-24.sun", "scene-eps.eps",
              "scene-tiff-24.tif", "scene-tga-24.tga", "scene-tga-32.tga",
              # the 8-bit files: palette indices through the device palette
              "scene-x11.x11", "scene-sun-8.sun", "scene-tiff-8.tif", "scene-bmp-8.bmp",
              "scene-pcx.pcx", "scene-gif-8.gif"]
    # FITS stores the bottom row first; fitstopnm turns it back.
    grey = ["scene-pgm.pgm", "scene-tiff-grey.tif", "scene-tga-grey.tga", "scene-fits.fit"]
    mono = ["scene-pbm-binary.pbm", "scene-pbm-ascii.pbm", "scene-bmp-mono.bmp",
            "scene-gif-mono.gif", "scene-fax.fax", "scene-fax-reversed.fax"]
    checks = ([(name, held(name)) for name in colour] +
              [(name, grey_of(held(name))) for name in grey] + [(name, dither) for name in mono])
    failures = []
    for name, expected in checks:
        picture = picture_of(name)
        if name.endswith(".fax"):
            picture = below_fax_lead(picture)
        verdict = differences(picture, expected)
        if verdict:
            failures.append(f"{name}: {verdict}")
    # The 8-bit palette picture must be near the render; HAM is lossy, so the IFF picture need
    # only come near the device's 8-bit picture.
    with tempfile.TemporaryDirectory() as scratch:
        near = [("scene-x11.x11", "scene-ppm-binary.ppm", 15.0),
                ("scene-iff.iff", "scene-iff.iff", 20.0)]
        for name, reference, least in near:
            pnm = run(["pamdepth", "255"], run(decoder_of(file(name)) + [str(file(name))]).stdout)
            figure = psnr(folder / "device" / (reference + ".ppm"), pnm.stdout, scratch)
            if figure < least:
                failures.append(f"{name}: PSNR {figure} dB, below {least} dB")
    verifiers = [("scene-tiff-24.tif", ["tiffinfo", "-D"], "warning"),
                 ("scene-fits.fit", ["fitsverify"], "0 warning(s) and 0 error(s)"),
                 ("scene-gif-8.gif", ["gifsicle", "--info"], "160x120")]
    for name, verifier, sign in verifiers:
        said = run(verifier + [str(file(name))])
        text = (said.stdout + said.stderr).decode(errors="replace")
        if (sign in text) == (sign == "warning"):
            failures.append(f"{name}: {' '.join(verifier)} says:\n{text}")
    if failures:
        raise SystemExit("\n".join(failures))
    if "--png" in sys.argv[2:]:
        write_pngs(folder)


if __name__ == "__main__":
    main()
