"""Checks the image file options that lisp_forms.script leaves in the drawing: the values of the
"RFile Opt" record, packed into the 80-byte options record by its layout and unpacked again,
are those the last rfileopt call set ("TGA" 640 480 1 "C24" 2 "UNCOMP" "DOWN").

usage: lisp_forms_check.py <drawing.json>
"""
import json
import struct
import sys

# format, reserved, width, height, aspect, stored, render depth, file depth, grey, PNM variant,
# stored16, compression, layout, numeric option, PostScript scale, name, tag.
LAYOUT = "<hhiiiiiiihhhhhh32sI"
TAG = 0x71C371C3


def options_record(path):
    for entity in json.load(open(path))["entities"]:
        if entity["erased"]:
            continue
        data = entity.get("xdata", {}).get("LUC_RENDER")
        if data and data[2] == [1000, "RFile Opt"]:
            return [value for code, value in data[3:-1] if code == 1070]
    raise AssertionError("no RFile Opt record")


def main(path):
    values = options_record(path)
    assert len(values) == 14, values
    fmt, width, height, aspect, stored, render, file_depth, grey, pnm, stored16, \
        compression, layout, numeric, scale = values
    record = struct.pack(LAYOUT, fmt, 0, width, height, aspect, stored, render, file_depth, grey,
                         pnm, stored16, compression, layout, numeric, scale, b"", TAG)
    assert len(record) == 80 and struct.calcsize(LAYOUT) == 80
    unpacked = struct.unpack(LAYOUT, record)
    # The PNM variant 6 of the earlier "PPM" ... "B" call stays: each call starts from the record.
    expected = (5, 0, 640, 480, 10000, 3, 32, 24, 0, 6, 0, 0, 0, 1, 0, bytes(32), TAG)
    assert unpacked == expected, unpacked
    assert record[76:] == bytes.fromhex("c371c371")


if __name__ == "__main__":
    main(sys.argv[1])
