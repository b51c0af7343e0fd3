// Reading an Encapsulated PostScript file: its optional binary header, which places the
// PostScript section inside the file, the section's lines, and the facts the import needs of
// them (a "%!" line, the bounding box).
#pragma once

#include <cstdio>

// Longest line kept: 511 characters, as the figure's strings store them.
inline constexpr int kPsLineSize = 512;

// An open file and the part of it that lines are read from: from `start` to `end` (0: to the
// end of the file).
struct PsReader {
    std::FILE* file = nullptr;
    long start = 0;
    long end = 0;
};

// Reads the binary header (C5 D0 D3 C6, then the section's offset and length, 32 bits each,
// little-endian) and leaves the file at the section's start; a section reaching past the file
// ends at the file's end. Without the header the section is the whole file. False when the
// header's offset lies past the file.
bool ps_open_section(PsReader& reader);

// Back to the section's start.
void ps_rewind(PsReader& reader);

// One line into `buffer` of `size` bytes as tvr_read_line reads it; null at the end of the
// file or once the file position has reached the section's end.
char* ps_read_line(PsReader& reader, char* buffer, int size);

// What the section holds.
struct PsFigureFacts {
    bool postscript = false;  // a line begins with "%!" and no line is longer than 511
    bool box_found = false;   // a usable "%%BoundingBox:" line after the "%!" line
    double box[4] = {};       // llx, lly, urx, ury
};

// Reads the whole section from its start: the first "%%BoundingBox:" line after the "%!" line
// whose rest reads as four numbers, finite and within the 32-bit range, gives the box; others
// (such as "(atend)") are passed over.
PsFigureFacts ps_scan_figure(PsReader& reader);
