// Little-endian file access of the exchange over the platform's files: every short read, failed
// read or write raises 22, every failed seek 21, so callers never test a result.
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/endian.h"
#include "render/modelx/xch.h"

namespace {

// Moves bytes, 16-bit and 32-bit values and floats between memory and a file, for platform::File
// and for C streams alike. The overloads of read_exactly and write_exactly hide which kind is
// used, the templates above them add the byte order, and the bin_ functions expose both. Failures
// leave through xch_raise, so values are returned without a status; only xch_open_file reports
// failure by its result. The file position is the shared state: reads and writes advance it, while
// bin_file_size puts it back.
void read_exactly(platform::File& file, unsigned char* bytes, std::size_t count) {
    const platform::Result<std::size_t> got = file.read(bytes, count);
    if (!got || *got != count) {
        xch_raise(kXchReadWrite, nullptr);
    }
}

void read_exactly(std::FILE* file, unsigned char* bytes, std::size_t count) {
    // With an element size of 1, fread returns a byte count, so an end of file in the middle of a
    // value is caught too.
    if (std::fread(bytes, 1, count, file) != count) {
        xch_raise(kXchReadWrite, nullptr);
    }
}

void write_exactly(std::FILE* file, const unsigned char* bytes, std::size_t count) {
    if (std::fwrite(bytes, 1, count, file) != count) {
        xch_raise(kXchReadWrite, nullptr);
    }
}

void write_exactly(platform::File& file, const unsigned char* bytes, std::size_t count) {
    const platform::Result<std::size_t> put = file.write(bytes, count);
    // The error is tested first, because the count exists only in a successful result.
    if (!put || *put != count) {
        xch_raise(kXchReadWrite, nullptr);
    }
}

std::uint64_t seek_to(platform::File& file, std::int64_t distance, platform::SeekOrigin origin) {
    const platform::Result<std::uint64_t> position = file.seek(distance, origin);
    // Relies on xch_raise not returning, as the position is dereferenced right after.
    if (!position) {
        xch_raise(kXchSeek, nullptr);
    }
    return *position;
}

}  // namespace

XchFile xch_open_file(const char* name, bool for_writing) {
    // Writing empties an existing file or creates a new one, and also permits reading; reading
    // requires the file to exist.
    platform::Result<platform::File> opened =
        for_writing ? platform::File::open(name, platform::FileAccess::kReadWrite,
                                           platform::Disposition::kCreateAlways)
                    : platform::File::open(name, platform::FileAccess::kRead,
                                           platform::Disposition::kOpenExisting);
    if (!opened) {
        // A failed open raises nothing, so the caller has to test for null.
        return nullptr;
    }
    return std::make_unique<platform::File>(std::move(*opened));
}

void xch_close_file(XchFile* file) {
    // Destroys the file object and leaves the caller's handle null, so a second close does
    // nothing.
    file->reset();
}

std::uint64_t bin_file_size(platform::File& file) {
    const platform::Result<std::uint64_t> position = file.tell();
    if (!position) {
        // A failed position query counts as a read or write error, not as a seek error.
        xch_raise(kXchReadWrite, nullptr);
    }
    const std::uint64_t end = seek_to(file, 0, platform::SeekOrigin::kEnd);
    // Returns to where the caller was, so the size can be asked for in the middle of reading.
    seek_to(file, static_cast<std::int64_t>(*position), platform::SeekOrigin::kBegin);
    return end;
}

namespace {

// File is deduced as platform::File or as std::FILE*, and that picks the matching read_exactly.
template <class File>
std::uint8_t read_byte(File& file) {
    unsigned char byte = 0;
    read_exactly(file, &byte, 1);
    return byte;
}

template <class File>
std::uint16_t read_ushort(File& file) {
    unsigned char bytes[2];
    read_exactly(file, bytes, sizeof bytes);
    // The low byte comes first: 34 12 in the file gives 0x1234.
    return platform::load_le16(bytes);
}

template <class File>
std::uint32_t read_ulong(File& file) {
    unsigned char bytes[4];
    read_exactly(file, bytes, sizeof bytes);
    return platform::load_le32(bytes);
}

template <class File>
void write_short(File& file, unsigned value) {
    unsigned char bytes[2];
    // Keeps the low 16 bits without a range check: 0x12345 is stored as 0x2345.
    platform::store_le16(bytes, static_cast<std::uint16_t>(value));
    write_exactly(file, bytes, sizeof bytes);
}

template <class File>
void write_long(File& file, std::uint32_t value) {
    unsigned char bytes[4];
    platform::store_le32(bytes, value);
    write_exactly(file, bytes, sizeof bytes);
}

}  // namespace

std::uint8_t bin_read_byte(platform::File& file) {
    return read_byte(file);
}

std::uint16_t bin_read_ushort(platform::File& file) {
    return read_ushort(file);
}

std::int16_t bin_read_short(platform::File& file) {
    // Reinterprets the same 16 bits as signed: 0xFFFF becomes -1.
    return static_cast<std::int16_t>(bin_read_ushort(file));
}

std::uint32_t bin_read_ulong(platform::File& file) {
    return read_ulong(file);
}

std::int32_t bin_read_long(platform::File& file) {
    return static_cast<std::int32_t>(bin_read_ulong(file));
}

float bin_read_float(platform::File& file) {
    // Takes the bits over without numeric conversion: the bytes 00 00 80 3F load as 0x3F800000,
    // which is 1.0.
    return std::bit_cast<float>(bin_read_ulong(file));
}

void bin_read_point3(platform::File& file, float point[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        // A failure part way leaves the earlier axes already overwritten.
        point[axis] = bin_read_float(file);
    }
}

int bin_write_byte(platform::File& file, unsigned value) {
    // Only the low 8 bits are written: 0x1FF goes out as 0xFF.
    const auto byte = static_cast<unsigned char>(value);
    write_exactly(file, &byte, 1);
    // Like the other bin_write functions that return int, gives the number of bytes written.
    return 1;
}

int bin_write_short(platform::File& file, unsigned value) {
    write_short(file, value);
    return 2;
}

int bin_write_long(platform::File& file, std::uint32_t value) {
    write_long(file, value);
    return 4;
}

int bin_write_float(platform::File& file, double value) {
    // Narrowed to float before the bits are taken, so precision beyond a float is lost and 4 bytes
    // are written.
    return bin_write_long(file, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
}

int bin_write_point3(platform::File& file, const float point[3]) {
    for (int axis = 0; axis < 3; ++axis) {
        bin_write_float(file, point[axis]);
    }
    return 12;
}

// ---- The same on a C stream ----------------------------------------------------------------

std::uint64_t bin_file_size(std::FILE* file) {
    const long position = std::ftell(file);
    // ftell reports failure as -1.
    if (position < 0) {
        xch_raise(kXchReadWrite, nullptr);
    }
    bin_seek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    if (end < 0) {
        xch_raise(kXchReadWrite, nullptr);
    }
    // Restores the position before returning; if the query above raises, the stream stays at its
    // end.
    bin_seek(file, position, SEEK_SET);
    return static_cast<std::uint64_t>(end);
}

void bin_seek(std::FILE* file, long offset, int origin) {
    // On a stream open for both directions, C requires a seek or similar call between reading and
    // writing.
    if (std::fseek(file, offset, origin) != 0) {
        xch_raise(kXchSeek, nullptr);
    }
}

std::uint8_t bin_read_byte(std::FILE* file) {
    return read_byte(file);
}

std::uint16_t bin_read_ushort(std::FILE* file) {
    return read_ushort(file);
}

std::int16_t bin_read_short(std::FILE* file) {
    // Sign reinterpretation as in the platform::File version.
    return static_cast<std::int16_t>(read_ushort(file));
}

std::uint32_t bin_read_ulong(std::FILE* file) {
    return read_ulong(file);
}

std::int32_t bin_read_long(std::FILE* file) {
    return static_cast<std::int32_t>(read_ulong(file));
}

void bin_read_bytes(std::FILE* file, unsigned char* bytes, std::size_t count) {
    // Raw bytes, with no byte order applied; a count of 0 reads nothing and does not raise.
    read_exactly(file, bytes, count);
}

int bin_write_byte(std::FILE* file, unsigned value) {
    const auto byte = static_cast<unsigned char>(value);
    write_exactly(file, &byte, 1);
    return 1;
}

int bin_write_short(std::FILE* file, unsigned value) {
    write_short(file, value);
    return 2;
}

int bin_write_long(std::FILE* file, std::uint32_t value) {
    write_long(file, value);
    return 4;
}

void bin_write_bytes(std::FILE* file, const unsigned char* bytes, std::size_t count) {
    // Bytes go out as they stand, so multi-byte values inside must already be little-endian.
    write_exactly(file, bytes, count);
}
