"""Message-source lines for xmxc (format in tools/xmxc/README.md) and the command line that the
generators of this folder share.

Each generator describes its files as {relative path: source text}; run() writes them beside
the scripts, or with --check compares them with the files there, so a test can tell that the
checked-in sources are what the generators make.
"""

import argparse
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent

# Exit status of --check when the sources cannot be compared on this machine (CTest's skip code).
SKIPPED = 77


def quoted(text):
    """A source string of ASCII text: printable characters as they are, controls as escapes."""
    out = []
    for ch in text:
        if ord(ch) > 0x7F:
            raise ValueError("not ASCII: %r" % text)
        if ch in '"\\':
            out.append("\\" + ch)
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            out.append("\\x%02X" % ord(ch))
    return '"' + "".join(out) + '"'


def header(description, name, charset="ascii", language="en"):
    return [
        "description " + quoted(description),
        "name " + quoted(name),
        "charset " + quoted(charset),
        "language " + quoted(language),
    ]


def text_message(number, text):
    return "%d %s" % (number, quoted(text))


def byte_message(number, data):
    """A kind-7 record: plain bytes."""
    return "%d kind=7 %s" % (number, " ".join("%02x" % b for b in data))


def unit_message(number, units):
    """A kind-9 record: 16-bit units."""
    for unit in units:
        if not 0 <= unit <= 0xFFFF:
            raise ValueError("unit %r of message %d does not fit 16 bits" % (unit, number))
    return "%d kind=9 %s" % (number, " ".join("0x%04X" % u for u in units))


class Numbered:
    """Messages of one module, numbered from the first number given on."""

    def __init__(self, first):
        self.number = first
        self.lines = []

    def comment(self, text):
        self.lines.append("# " + text)

    def add(self, make, *values):
        self.lines.append(make(self.number, *values))
        self.number += 1


def set_bitmap_bit(words, code):
    """Sets code's bit in a bitmap row of 16 words: bit 0x8000 >> (code & 15) of word
    (code >> 4) & 15, the order in which the runtime tests bitmaps."""
    words[(code >> 4) & 15] |= 0x8000 >> (code & 15)


def source_text(lines):
    return "\n".join(lines) + "\n"


def run(generate, can_compare=lambda: True):
    """Command line of a generator: write its files, or --check them. `generate` gives
    {relative path: text}; `can_compare` says whether this machine makes the same data as the
    one that wrote the checked-in files (False skips --check)."""
    parser = argparse.ArgumentParser(description=sys.modules["__main__"].__doc__)
    parser.add_argument("--check", action="store_true",
                        help="compare with the checked-in files instead of writing them")
    args = parser.parse_args()
    files = generate()
    if args.check:
        if not can_compare():
            print("skipped: this machine's data differs from the checked-in files' source")
            return SKIPPED
        stale = [path for path, text in files.items()
                 if not (HERE / path).exists() or (HERE / path).read_text() != text]
        for path in stale:
            print("differs from what the generator makes: " + path)
        return 1 if stale else 0
    for path, text in files.items():
        target = HERE / path
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text)
    return 0
