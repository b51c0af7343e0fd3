#!/usr/bin/env python3
"""Writes unicode_tables.msg, group 2 of the runtime message file kuvloc.xmx: the character
classes, case partners, alternate forms and compositions of the 16-bit codes, from Python's
Unicode character database (unicodedata).

Group 2 holds, from message 3 on, kind-9 records of 16-bit units:
  nine bitmap tables (0 to 8 below), each rows {high byte, 16 words} and an end {0xFFFF};
  the case-partner map and the alternate map, each rows {high byte, 256 codes} and an end;
  the related characters {composed, base, first mark, second mark or 0, 0} and an end.
A bitmap row holds code c in bit 0x8000 >> (c & 15) of word (c >> 4) & 15. Only rows with an
entry are written. Messages 1 and 2 name the tables and the Unicode version they come from.

Classes, by general category (so that punctuation is what is graphic but not alphanumeric):
  upper Lu; lower Ll; other letters Lt Lm Lo; digits Nd; hexadecimal digits 0-9 A-F a-f;
  white space Zs Zl Zp and U+0009 to U+000D; printable blanks Zs; control Cc;
  punctuation P*, S*, M*, Nl, No.
Case partner: the simple other-case mapping of an upper- or lower-case letter; every other code
of a written row maps to itself. Alternate form: the compatibility equivalent (NFKC) when it is
one other character; 0xFFFD where there is none.
Related characters: the canonical composites whose decomposition (NFD) is a base followed by one
or two combining marks, and which NFC composes back. A base may have at most 16 marks (the
runtime keeps a base's marks in a 16-bit set); where a base has more (e, u), its compositions
with the marks not set above the letter that fewest composites use are left out (tilde,
diaeresis and circumflex below), so the accents of written languages stay. A base's compositions with two marks
are kept once per set of marks: the runtime knows the marks taken, not their order.

Run it after changing it, and check in what it writes; --check compares instead.
"""

import collections
import unicodedata

import xmx_source as xs

OUTPUT = "unicode_tables.msg"
MAX_MARKS_PER_BASE = 16
END = [0xFFFF]
BMP = range(0x10000)


def category(code):
    return unicodedata.category(chr(code))


# Bitmap tables in file order (table numbers 0 to 8) with what belongs to them.
BITMAP_TABLES = [
    ("letters that are neither upper- nor lower-case", lambda c, cat: cat in ("Lt", "Lm", "Lo")),
    ("blanks that count as printable", lambda c, cat: cat == "Zs"),
    ("control characters", lambda c, cat: cat == "Cc"),
    ("digits", lambda c, cat: cat == "Nd"),
    ("lower-case letters", lambda c, cat: cat == "Ll"),
    ("punctuation", lambda c, cat: cat[0] in "PSM" or cat in ("Nl", "No")),
    ("white space", lambda c, cat: cat in ("Zs", "Zl", "Zp") or 0x09 <= c <= 0x0D),
    ("upper-case letters", lambda c, cat: cat == "Lu"),
    ("hexadecimal digits", lambda c, cat: chr(c) in "0123456789ABCDEFabcdef"),
]


def bitmap_rows(member):
    rows = {}
    for code in BMP:
        if member(code, category(code)):
            xs.set_bitmap_bit(rows.setdefault(code >> 8, [0] * 16), code)
    return rows


def one_code(text):
    """The code of a one-character text in the 16-bit range, else None."""
    return ord(text) if len(text) == 1 and ord(text) <= 0xFFFF else None


def titlecase_of():
    """lower-case letter -> the titlecase letter whose lower-case form it is."""
    found = collections.defaultdict(list)
    for code in BMP:
        if category(code) == "Lt":
            lower = one_code(chr(code).lower())
            if lower is not None:
                found[lower].append(code)
    return {lower: titles[0] for lower, titles in found.items() if len(titles) == 1}


def simple_lower(code):
    """Python gives the full mapping; where it has several characters, the simple one is the
    first when the rest are marks (U+0130 I with dot above)."""
    lower = chr(code).lower()
    if len(lower) > 1 and all(category(ord(m)).startswith("M") for m in lower[1:]):
        lower = lower[0]
    return one_code(lower)


def simple_upper(code, titlecase):
    """Python gives the full mapping; where it has several characters, the simple one is the
    titlecase letter whose lower-case form the code is (Greek letters with iota subscript)."""
    upper = one_code(chr(code).upper())
    return upper if upper is not None else titlecase.get(code)


def case_partner(code, titlecase):
    """The simple other-case mapping of an upper- or lower-case letter; itself without one."""
    if category(code) == "Lu":
        partner = simple_lower(code)
    else:
        partner = simple_upper(code, titlecase)
    return code if partner is None else partner


def map_rows(entry, missing):
    """Rows {high byte: 256 codes} of the rows where some code has an entry."""
    rows = {}
    for code in BMP:
        value = entry(code)
        if value is not None:
            rows.setdefault(code >> 8, [missing(c) for c in range(code & 0xFF00, (code | 0xFF) + 1)])
            rows[code >> 8][code & 0xFF] = value
    return rows


def case_partner_rows():
    titlecase = titlecase_of()
    return map_rows(
        lambda c: case_partner(c, titlecase) if category(c) in ("Lu", "Ll") else None,
        lambda c: c)


def alternate_rows():
    def alternate(code):
        other = one_code(unicodedata.normalize("NFKC", chr(code)))
        return other if other not in (None, code) else None
    return map_rows(alternate, lambda c: 0xFFFD)


def canonical_composites():
    """{composed: (base, marks)} in code order."""
    found = {}
    for code in BMP:
        decomposed = unicodedata.normalize("NFD", chr(code))
        base, marks = decomposed[0], decomposed[1:]
        if not 1 <= len(marks) <= 2 or category(ord(base)).startswith("M"):
            continue
        if not all(category(ord(m)).startswith("M") for m in marks):
            continue
        if unicodedata.normalize("NFC", decomposed) != chr(code):
            continue
        if max(ord(c) for c in decomposed) > 0xFFFF:
            continue
        found[code] = (ord(base), tuple(ord(m) for m in marks))
    return found


def is_above(mark):
    return unicodedata.combining(chr(mark)) == 230


def related_characters():
    """{composed, base, mark 1, mark 2 or 0, 0} records, each base with at most 16 marks."""
    composites = canonical_composites()
    uses = collections.Counter(m for _, marks in composites.values() for m in set(marks))
    marks_of = collections.defaultdict(set)
    for base, marks in composites.values():
        marks_of[base].update(marks)
    kept_marks = {
        base: set(sorted(marks, key=lambda m: (not is_above(m), -uses[m], m))[:MAX_MARKS_PER_BASE])
        for base, marks in marks_of.items()
    }
    records = []
    mark_sets = set()
    for composed, (base, marks) in composites.items():
        if not set(marks) <= kept_marks[base]:
            continue
        if len(marks) == 2:
            if (base, frozenset(marks)) in mark_sets:
                continue
            mark_sets.add((base, frozenset(marks)))
        records.append([composed, base, marks[0], marks[1] if len(marks) == 2 else 0, 0])
    return records


def generate():
    version = unicodedata.unidata_version
    group = xs.Numbered(1)
    group.add(xs.text_message, "Unicode character tables of the database driver")
    group.add(xs.text_message, version)
    tables = [(name, bitmap_rows(member)) for name, member in BITMAP_TABLES]
    tables += [("case partners", case_partner_rows()), ("alternate forms", alternate_rows())]
    for name, rows in tables:
        group.comment(name)
        for high in sorted(rows):
            group.add(xs.unit_message, [high] + rows[high])
        group.add(xs.unit_message, END)
    group.comment("related characters: composed, base, first mark, second mark or 0, 0")
    for record in related_characters():
        group.add(xs.unit_message, record)
    group.add(xs.unit_message, END)
    lines = ["# Generated by make_unicode_tables.py from Unicode %s; do not edit." % version,
             "module 2"]
    return {OUTPUT: xs.source_text(lines + group.lines)}


def same_unicode_version():
    first_line = (xs.HERE / OUTPUT).read_text().split("\n", 1)[0]
    return ("Unicode %s;" % unicodedata.unidata_version) in first_line


if __name__ == "__main__":
    raise SystemExit(xs.run(generate, same_unicode_version))
