// Opening .bmp files into a child: the Windows (40-byte) and older (12-byte) headers, the
// colour table as the child's logical palette, and the rows, plain or run-length encoded.
// Every field that sizes memory or a read is checked against its range and the file first.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/endian.h"
#include "platform/file.h"
#include "render/frame/rnd.h"
#include "render/output/rwin.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kOldHeaderSize = 12;
// Upper limit of one file.read call; read_exactly splits longer reads into pieces of this size.
constexpr std::size_t kReadPiece = 16384;
// At this width a 24-bit row takes 98304 bytes, so bytes_per_row stays well inside an int.
constexpr std::int32_t kLargestSide = 32767;

// Fills the buffer piece by piece: 40000 bytes go as 16384, 16384 and 7232. A short piece counts
// as failure, with the buffer then partly written; a count of 0 succeeds without touching the
// file.
bool read_exactly(platform::File& file, void* buffer, std::size_t count) {
    auto* at = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const std::size_t piece = std::min(count, kReadPiece);
        const auto got = file.read(at, piece);
        if (!got.ok() || got.value() != piece) return false;
        at += piece;
        count -= piece;
    }
    return true;
}

// An unknown size or position, or a position past the end, gives 0. The callers then see an
// exhausted file, and the unsigned subtraction cannot wrap.
std::uint64_t bytes_left(platform::File& file) {
    const auto size = file.size();
    const auto at = file.tell();
    if (!size.ok() || !at.ok() || at.value() > size.value()) return 0;
    return size.value() - at.value();
}

// The 12-byte header (size, 16-bit width and height, planes, bits) widened to 40 bytes.
RwinBitmapHeader widen_old_header(const unsigned char* bytes) {
    RwinBitmapHeader header;
    // The size becomes 40, so the caller must note which header it had before widening.
    // Compression and colours_used keep their default 0, meaning plain rows and a full colour
    // table.
    header.size = kRwinBitmapHeaderSize;
    header.width = platform::load_le16(bytes + 4);
    header.height = platform::load_le16(bytes + 6);
    header.planes = platform::load_le16(bytes + 8);
    header.bit_count = platform::load_le16(bytes + 10);
    return header;
}

bool palette_depth(int bits) {
    return bits == 1 || bits == 4 || bits == 8;
}

bool read_colour_table(platform::File& file, RenderChild& child, bool old_header) {
    const RwinBitmapHeader& header = child.header;
    // 24-bit pixels carry their own colours, so nothing is read and palette.count stays as it was.
    if (header.bit_count == 24) return true;
    // Gives 2, 16 or 256 entries. The caller must have checked the depth first, as the shift
    // relies on it.
    const std::uint32_t most = std::min<std::uint32_t>(1u << header.bit_count, 256);
    // A zero count means the full table: 4 bits with 0 gives 16 entries, while 4 bits with 17 is
    // refused below.
    const std::uint32_t entries = header.colours_used != 0 ? header.colours_used : most;
    if (entries > most) return false;
    // Old tables hold 3 bytes a colour, newer ones a fourth unused byte; the buffer fits 256 of
    // the larger kind.
    const std::size_t step = old_header ? 3 : 4;
    unsigned char table[256 * 4];
    if (!read_exactly(file, table, entries * step)) return false;
    child.palette.version = 0x300;
    child.palette.count = static_cast<std::uint16_t>(entries);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const unsigned char* entry = table + i * step;
        // The file stores blue, green, red; the palette wants red first.
        child.palette.entries[i] = {entry[2], entry[1], entry[0], 0};
        child.colour_slots[i] = static_cast<std::uint16_t>(i);
    }
    child.colour_table_bytes = static_cast<int>(entries * step);
    return true;
}

// Compressed rows: as many bytes as the image-size field gives, at most what the file holds.
bool read_compressed(platform::File& file, RenderChild& child) {
    // Run-length type 1 goes with 8 bits and type 2 with 4; other pairs are refused.
    // bits_per_pixel must already be set.
    const bool known = (child.header.compression == 1 && child.bits_per_pixel == 8) ||
                       (child.header.compression == 2 && child.bits_per_pixel == 4);
    if (!known) return false;
    // Compared in 64 bits: a field of 5000 with 3000 bytes left reads 3000, and a field of 0 reads
    // nothing.
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(child.header.image_size,
                                                         bytes_left(file)));
    // At least one byte is requested, so a null result means no room and not an empty image.
    auto* bytes = static_cast<unsigned char*>(rnd_alloc_if_room(std::max<std::size_t>(count, 1)));
    if (bytes == nullptr) {
        // Returning true with null pixels makes rwin_load_bmp give 0 without its message box.
        rwin_release_pixels(child);
        return true;
    }
    const bool read = read_exactly(file, bytes, count);
    if (read) rwin_expand_rle(child, bytes, count);
    rnd_free(bytes);
    return read;
}

// Reads the bitmap whose file header starts at `header_offset` - 14; false when the file is
// refused (the child is then no bitmap child).
bool rwin_read_bmp(RenderChild& child, platform::File& file, bool preview,
                   std::size_t header_offset) {
    // header_offset must be at least 14, or the unsigned subtraction below wraps.
    unsigned char file_header[kFileHeaderSize];
    unsigned char bytes[kRwinBitmapHeaderSize];
    if (!file.seek(static_cast<std::int64_t>(header_offset - kFileHeaderSize),
                   platform::SeekOrigin::kBegin).ok() ||
        !read_exactly(file, file_header, sizeof file_header) ||
        !read_exactly(file, bytes, sizeof bytes)) {
        return false;
    }
    child.kind = kRwinBitmapChild;
    child.header = rwin_load_bitmap_header(bytes);
    const bool old_header = child.header.size != kRwinBitmapHeaderSize;
    if (old_header) {
        // 40 bytes were consumed above, so the file goes back and reads just 12; the position is
        // then at the first 3-byte colour entry.
        if (!file.seek(static_cast<std::int64_t>(header_offset), platform::SeekOrigin::kBegin)
                 .ok() ||
            !read_exactly(file, bytes, kOldHeaderSize)) {
            return false;
        }
        child.header = widen_old_header(bytes);
    }
    const RwinBitmapHeader& header = child.header;
    // The order counts: depth and sides are tested before read_colour_table shifts by the depth. A
    // negative height, the mark of top-down rows, is refused here too.
    if ((!palette_depth(header.bit_count) && header.bit_count != 24) || header.width < 1 ||
        header.width > kLargestSide || header.height < 1 || header.height > kLargestSide ||
        !read_colour_table(file, child, old_header)) {
        return false;
    }
    child.header_kind = old_header ? static_cast<int>(kOldHeaderSize)
                                   : static_cast<int>(kRwinBitmapHeaderSize);
    child.pixel_offset = platform::load_le32(file_header + 10);
    child.width = header.width;
    child.height = header.height;
    child.bits_per_pixel = header.bit_count;
    child.bytes_per_row = rwin_bytes_per_row(child.width, child.bits_per_pixel);
    // A preview ends with the header and colours known and no pixel memory taken.
    if (preview) return true;
    // The largest image, 98304 bytes by 32767 rows, passes the range of a signed 32-bit number,
    // hence the 64-bit product.
    const std::uint64_t image_bytes =
        static_cast<std::uint64_t>(child.bytes_per_row) * static_cast<std::uint64_t>(child.height);
    // Tested before allocating, so a short file cannot ask for a large buffer.
    if (header.compression == 0 && image_bytes > bytes_left(file)) return false;
    child.pixels = static_cast<unsigned char*>(rnd_alloc_if_room(image_bytes));
    if (child.pixels == nullptr) return true;  // quietly not opened
    if (header.compression != 0) {
        // Run-length data may skip pixels or end early; those left out show colour index 0.
        std::memset(child.pixels, 0, image_bytes);
        return read_compressed(file, child);
    }
    return read_exactly(file, child.pixels, image_bytes);
}

}  // namespace

// Looks at the two letters alone, so 1 does not promise that rwin_load_bmp will accept the file.
int rwin_is_bmp(const char* path) {
    auto file = platform::File::open(path, platform::FileAccess::kRead,
                                     platform::Disposition::kOpenExisting, platform::kShareRead);
    if (!file.ok()) return 0;
    char magic[2];
    const auto got = file.value().read(magic, sizeof magic);
    return got.ok() && got.value() == 2 && magic[0] == 'B' && magic[1] == 'M' ? 1 : 0;
}

int rwin_load_bmp(platform::WindowHandle owner, RenderChild& child, const char* path,
                  bool preview) {
    auto file = platform::File::open(path, platform::FileAccess::kRead,
                                     platform::Disposition::kOpenExisting, platform::kShareRead);
    if (!file.ok()) return 0;
    // The pointer is dropped without being freed, so the child passed in must not own pixels.
    child.pixels = nullptr;
    child.palette = {};
    child.kind = 0;
    unsigned char start[36];
    const auto got = file.value().read(start, sizeof start);
    // A bitmap must supply the whole 36-byte start, whereas the metafile test gets the count
    // really read.
    const bool bmp = got.ok() && got.value() == sizeof start && start[0] == 'B' && start[1] == 'M';
    const bool metafile = !bmp && !preview && got.ok() &&
                          rwin_is_metafile_start(start, got.value());
    if (metafile && rwin_read_metafile(child, file.value())) return 1;
    // A metafile that failed to read ends here as well, without being tried as a bitmap.
    if (metafile || !bmp || !rwin_read_bmp(child, file.value(), preview, kFileHeaderSize)) {
        // Pixels may already be allocated when a later read fails, so they are freed here.
        rwin_release_pixels(child);
        child.kind = 0;
        if (!preview) {
            const std::string format(rwin_string(rwin_string_id::kNotBmp));
            char text[400];
            std::snprintf(text, sizeof text, format.c_str(), path);
            rwin_message_box(owner, 0, text);
        }
        return 0;
    }
    if (child.kind != kRwinBitmapChild) return 0;
    // Null pixels outside a preview mean there was no room: the result is 0, with no message.
    return preview || child.pixels != nullptr ? 1 : 0;
}
