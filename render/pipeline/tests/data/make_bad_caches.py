#!/usr/bin/python3
# Writes the minimised bad geometry caches of this folder, each named after its fault, from a
# valid cache of one triangle: python3 make_bad_caches.py (in this folder).
import struct

def header(records, strings, word4=0):
    return struct.pack('<BBHHHiiiHH4s', ord('G'), 0, 1, word4, 0, records, 0, strings, 0, 0, b'\0' * 4) + b'\0' * 32

def strings(*texts, length=None):
    out = b''
    for text in texts:
        out += struct.pack('<BH', ord('L'), len(text) if length is None else length) + text + b'\0'
    return out

def record(kind, name, faces=0, vertices=0, layer=0, flags=0, colour=7, kind_type=1):
    return struct.pack('<BBHhhiiiihhi', ord(kind), 0, flags, kind_type, 0, name, 0, faces, vertices,
                       colour, 0, layer)

def triangle(name=1, indices=(0, 1, 2), vertices=3, faces=1, layer=0, k=None):
    body = record('E', name, faces, vertices, layer) + b'V'
    for p in ((0, 0, 0), (1, 0, 0), (0, 1, 0)):
        body += struct.pack('<3d', *p)
    body += struct.pack('<BBHhH', ord('P'), 0, 0, 7, len(indices) if k is None else k)
    for i in indices:
        body += struct.pack('<B3xi', ord('X'), i)
    return body

def insert(name, matrix=True):
    body = record('U', name, flags=2 if matrix else 0, kind_type=7)
    if matrix:
        body += struct.pack('<BH16d', 0, 0, 1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
    return body

def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)

table = strings(b'0')
write('header_word4.qfc', header(1, 1, word4=1) + table + triangle())
write('unknown_kind.qfc', header(2, 1) + table + record('Z', 9) + triangle())
write('vertex_index_out_of_range.qfc', header(1, 1) + table + triangle(indices=(0, 1, 3)))
write('negative_vertex_index.qfc', header(1, 1) + table + triangle(indices=(0, -1, 2)))
write('vertex_count_past_end.qfc', header(1, 1) + table + triangle(vertices=0x7fffffff))
write('face_count_past_end.qfc', header(1, 1) + table + triangle(faces=0x20000000))
write('face_items_past_end.qfc', header(1, 1) + table + triangle(k=0xffff))
write('string_length_past_end.qfc', header(1, 1) + strings(b'0', length=0xffff) + triangle())
write('string_count_past_end.qfc', header(1, 0x7fffffff) + table + triangle())
write('record_count_past_end.qfc', header(0x7fffffff, 1) + table + triangle())
write('layer_outside_string_table.qfc', header(1, 1) + table + triangle(layer=1))
write('end_of_other_insert.qfc', header(4, 1) + table + insert(20) + record('O', 21) + triangle()
      + record('O', 20))
