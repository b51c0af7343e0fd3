// Opening metafile files into metafile children: a placeable metafile (its 22-byte header
// passed over) or a plain one, the window taken from its window records (else the header's
// box), the polygon count from a rendered metafile's comment.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/draw/metafile.h"
#include "platform/endian.h"
#include "render/output/rwin.h"
#include "render/output/rwin_metafile.h"
#include "render/output/rwin_settings.h"

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// Larger files are refused: a metafile's records count their size in 32 bits of words, but no
// picture the window shows needs more.
constexpr std::uint64_t kLargestMetafileFile = std::uint64_t{256} << 20;

// The type is 1 or 2, and 9 is the header's size in 16-bit words, the 18 bytes a caller looks for.
// At least 4 bytes must be readable.
bool is_metafile_header(const unsigned char* bytes) {
    const std::uint16_t type = platform::load_le16(bytes);
    return (type == 1 || type == 2) && platform::load_le16(bytes + 2) == 9;
}

// The first palette-creation record's entries as the child's logical palette.
void take_palette(RwinPalette& palette, std::span<const std::uint8_t> record, std::size_t params) {
    // The smallest of the record's own count, the entries its length can hold and the table's
    // limit. A record claiming 300 entries with 34 parameters gives (34 - 2) / 2 = 16. The caller
    // makes sure of two parameters, else the subtraction would wrap.
    const std::size_t count = std::min<std::size_t>(
        {platform::meta_record_param(record, 1), (params - 2) / 2, std::size_t{256}});
    palette.version = 0x300;
    palette.count = static_cast<std::uint16_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Entries of 4 bytes start after the 6-byte record head, the version and the count.
        const std::uint8_t* entry = record.data() + 10 + 4 * i;
        palette.entries[i] = {entry[0], entry[1], entry[2], entry[3]};
    }
}

// The window records, the first palette, the comment's polygon count and the number of
// records.
void survey_records(RenderChild& child, bool& has_origin, bool& has_extent) {
    // Without a context both flags stay false, and the caller falls back to the header's box or
    // refuses the file.
    auto dc = platform::create_compatible_dc({});
    if (!dc.ok()) return;
    long records = 0;
    const std::string prefix = "LUC Rendered Metafile <";
    (void)platform::enum_metafile(
        dc.value(), child.metafile,
        [&](platform::DeviceContext, platform::HandleTable&, std::span<std::uint8_t> record, int) {
            ++records;
            const std::size_t params = (record.size() - 6) / 2;
            const std::uint16_t function = platform::meta_record_function(record);
            // Parameters are unsigned words, while window values are signed: 0xFF38 becomes -200.
            // Records too short for both values read as 0.
            const auto y = static_cast<std::int16_t>(params >= 2 ? platform::meta_record_param(record, 0) : 0);
            const auto x = static_cast<std::int16_t>(params >= 2 ? platform::meta_record_param(record, 1) : 0);
            if (function == platform::meta_function::kSetWindowOrg && params >= 2 && !has_origin) {
                child.frame.origin_x = x;
                child.frame.origin_y = y;
                has_origin = true;
            }
            // The first extent with both sides other than 0 counts. One with a zero side is passed
            // over, so that a later usable record can still set the frame.
            if (function == platform::meta_function::kSetWindowExt && params >= 2 && !has_extent &&
                x != 0 && y != 0) {
                child.frame.extent_x = x;
                child.frame.extent_y = y;
                has_extent = true;
            }
            if (function == platform::meta_function::kCreatePalette && params >= 2 &&
                child.palette.count == 0) {
                take_palette(child.palette, record, params);
            }
            if (function == platform::meta_function::kEscape && params >= 2 &&
                platform::meta_record_param(record, 0) == platform::kMfComment) {
                // The comment's bytes follow the escape number and the byte count, 10 bytes into
                // the record. The length is cut to what the record really holds; two parameters
                // mean at least 10 bytes, so the subtraction cannot wrap.
                const std::size_t length = std::min<std::size_t>(platform::meta_record_param(record, 1),
                                                                 record.size() - 10);
                const std::string text(reinterpret_cast<const char*>(record.data() + 10), length);
                long count = 0;
                // "LUC Rendered Metafile <42>" gives 42. Another program's comment, or a number
                // that is missing or not positive, leaves the count alone.
                if (text.compare(0, prefix.size(), prefix) == 0 &&
                    std::sscanf(text.c_str() + prefix.size(), "%ld", &count) == 1 && count > 0) {
                    child.polygon_count = count;
                }
            }
            return 1;
        });
    (void)platform::delete_dc(dc.value());
    child.records_total = records;
}

}  // namespace

// The key alone is enough for a placeable file, so this is only a first look; reading the file
// checks its length and contents further.
bool rwin_is_metafile_start(const unsigned char* bytes, std::size_t count) {
    if (count >= 4 && platform::load_le32(bytes) == kPlaceableKey) return true;
    return count >= 18 && is_metafile_header(bytes);
}

// The child is first touched after the bits have become a metafile, so any earlier failure leaves
// it as it was.
bool rwin_read_metafile(RenderChild& child, platform::File& file) {
    const auto size = file.size();
    // 18 bytes is one plain metafile header. This minimum also covers the key read below.
    if (!size.ok() || size.value() > kLargestMetafileFile || size.value() < 18) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.value()));
    if (!file.seek(0, platform::SeekOrigin::kBegin).ok()) return false;
    const auto got = file.read(bytes.data(), bytes.size());
    if (!got.ok() || got.value() != bytes.size()) return false;
    const bool placeable = platform::load_le32(bytes.data()) == kPlaceableKey;
    // A placeable file needs both headers, 22 + 18 = 40 bytes.
    if (placeable && bytes.size() < kRwinPlaceableHeaderSize + 18) return false;
    const std::size_t start = placeable ? kRwinPlaceableHeaderSize : 0;
    const auto metafile = platform::set_metafile_bits(
        std::span<const std::uint8_t>(bytes).subspan(start));
    if (!metafile.ok()) return false;
    child.kind = kRwinMetafileChild;
    child.metafile = metafile.value();
    // The survey fills in only what it finds, and takes a palette only while the count is 0, so
    // old values must be cleared first. Without an origin record the origin stays (0, 0).
    child.frame = {};
    child.polygon_count = 0;
    child.palette = {};
    bool has_origin = false, has_extent = false;
    survey_records(child, has_origin, has_extent);
    // The header's box is used only when no record gave an extent, and it replaces the whole
    // frame, including an origin a record set. Corners (100, 50) and (740, 530) give origin (100,
    // 50) and extent 640 x 480.
    if (!has_extent && placeable) {
        const auto at = [&](std::size_t offset) {
            return static_cast<std::int16_t>(platform::load_le16(bytes.data() + offset));
        };
        child.frame = {at(6), at(8), at(10) - at(6), at(12) - at(8)};
        has_extent = child.frame.extent_x != 0 && child.frame.extent_y != 0;
    }
    // Without an extent there is no window to map the picture from, so the new metafile is
    // released and the child's kind goes back to 0.
    if (!has_extent) {
        rwin_release_metafile(child);
        child.kind = 0;
        return false;
    }
    child.width = child.frame.extent_x;
    child.height = child.frame.extent_y;
    // The logical palette read from the file is kept whatever the setting; only the palette object
    // depends on it.
    if (rwin_settings().use_palette != 0 && child.palette.count > 0) {
        child.palette_object = rwin_palette_object(child.palette);
    }
    return true;
}
