// The EPS file reader of the figure import.
#include "programs/tavrel/psin_file.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "programs/tavrel/tvr_strings.h"

namespace {

// Unsigned bytes, since each value is above 0x7F and is compared bytewise with what fread
// delivers.
constexpr unsigned char kDosEpsMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};

// Builds the value byte by byte, so the machine's own byte order does not matter: 00 01 00 00
// gives 256. On a short read the target keeps its old value.
bool read_u32_le(std::FILE* file, std::uint32_t* value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
    return true;
}

// Leaves the position at the file's end, so the caller has to rewind before reading. A failure
// counts as size 0.
long file_size(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(file);
    return size < 0 ? 0 : size;
}

// A box value that the insertion's 32-bit items can hold once rounded.
bool fits_box_item(double value) {
    // The half stands for rounding: 2147483647.4 passes, while 2147483647.5 would round up to
    // 2147483648 and is refused.
    return std::isfinite(value) && value + 0.5 > -2147483648.0 && value + 0.5 < 2147483648.0;
}

}  // namespace

bool ps_open_section(PsReader& reader) {
    reader.start = 0;
    reader.end = 0;
    const long size = file_size(reader.file);
    std::rewind(reader.file);
    unsigned char magic[4];
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    // A file too short for the whole header falls through with start and end both 0, and is read
    // as plain text from its first byte.
    if (std::fread(magic, 1, 4, reader.file) == 4 && std::memcmp(magic, kDosEpsMagic, 4) == 0 &&
        read_u32_le(reader.file, &offset) && read_u32_le(reader.file, &length)) {
        if (offset > static_cast<std::uint64_t>(size)) return false;
        reader.start = static_cast<long>(offset);
        // Added in 64 bits, because two large 32-bit values would wrap. In a file of 1000 bytes,
        // offset 30 and length 5000 end at 1000.
        const std::uint64_t end = std::uint64_t{offset} + length;
        reader.end = static_cast<long>(end < static_cast<std::uint64_t>(size) ? end : size);
    }
    ps_rewind(reader);
    return true;
}

void ps_rewind(PsReader& reader) {
    std::fseek(reader.file, reader.start, SEEK_SET);
}

char* ps_read_line(PsReader& reader, char* buffer, int size) {
    // Tested only before a line is read, so a line that begins inside the section is read on even
    // where it crosses the end.
    if (reader.end > 0 && std::ftell(reader.file) >= reader.end) {
        buffer[0] = 0;
        return nullptr;
    }
    return tvr_read_line(buffer, size, reader.file);
}

PsFigureFacts ps_scan_figure(PsReader& reader) {
    PsFigureFacts facts;
    bool started = false;
    bool too_long = false;
    // One byte more than a stored line: a line that fills it is too long to store.
    char line[kPsLineSize + 1];
    ps_rewind(reader);
    while (ps_read_line(reader, line, sizeof line) != nullptr) {
        // Tested ahead of the "%!" check, so an overlong line before the PostScript start also
        // disqualifies the file. 511 characters pass, 512 do not.
        too_long = too_long || std::strlen(line) >= kPsLineSize;
        if (!started) {
            started = std::strncmp(line, "%!", 2) == 0;
            continue;
        }
        double box[4];
        if (facts.box_found || std::strncmp(line, "%%BoundingBox:", 14) != 0 ||
            std::sscanf(line + 14, "%lg %lg %lg %lg", &box[0], &box[1], &box[2], &box[3]) != 4) {
            continue;
        }
        bool usable = true;
        for (double value : box) usable = usable && fits_box_item(value);
        // box_found stays false here, which lets a later bounding box line still supply the box.
        if (!usable) continue;
        facts.box_found = true;
        std::memcpy(facts.box, box, sizeof box);
    }
    facts.postscript = started && !too_long;
    ps_rewind(reader);
    return facts;
}
