// The records of a metafile context: appending records, object creation and deletion records.
#include "platform/draw/metafile_recording.h"

#include <algorithm>
#include <iterator>
#include <variant>

#include "platform/draw/metafile.h"
#include "platform/endian.h"

namespace platform::detail {
namespace {

// Builds the bytes of a metafile while a context records. Selections and deletions become records
// through record_words, which appends the bytes and raises the largest size, and finished_metafile
// wraps them in a header and an end record. The slots vector mirrors the object table a player
// builds: a creation record fills the first free slot, and selection and deletion records name an
// object by its slot index. A creation or deletion record must therefore go with the same change
// to slots, or later indices name the wrong object. Sizes count 16-bit words.
constexpr std::uint16_t kMetafileVersion = 0x300;
constexpr std::uint16_t kHeaderWords = 9;

std::uint16_t low_word(ColorRef color) {
    return static_cast<std::uint16_t>(color & 0xFFFF);
}
std::uint16_t high_word(ColorRef color) {
    return static_cast<std::uint16_t>(color >> 16);
}

// The parameters of the record that makes `data`; none for objects a metafile does not keep.
std::vector<std::uint16_t> creation_params(const ObjectData& data, std::uint16_t& function) {
    if (const auto* pen = std::get_if<PenData>(&data)) {
        function = meta_function::kCreatePenIndirect;
        // The width is a point in this record, x then y; only x carries a value, so y is written
        // as 0.
        return {static_cast<std::uint16_t>(pen->style), static_cast<std::uint16_t>(pen->width), 0,
                low_word(pen->color), high_word(pen->color)};
    }
    if (const auto* brush = std::get_if<BrushData>(&data)) {
        function = meta_function::kCreateBrushIndirect;
        return {static_cast<std::uint16_t>(brush->style), low_word(brush->color),
                high_word(brush->color), static_cast<std::uint16_t>(brush->hatch)};
    }
    if (const auto* palette = std::get_if<PaletteData>(&data)) {
        function = meta_function::kCreatePalette;
        // Version and count come first, then two words for each entry, so 256 entries make 514
        // parameters.
        std::vector<std::uint16_t> params = {kMetafileVersion,
                                             static_cast<std::uint16_t>(palette->entries.size())};
        for (const PaletteEntry& entry : palette->entries) {
            // Red sits in the low byte, so the little-endian store gives the byte order red,
            // green, blue, flags: red 0x10 and green 0x20 make 0x2010, stored as 10 20.
            params.push_back(static_cast<std::uint16_t>(entry.red | (entry.green << 8)));
            params.push_back(static_cast<std::uint16_t>(entry.blue | (entry.flags << 8)));
        }
        return params;
    }
    // record_selection lets only pens, brushes and palettes through, so it does not get here;
    // `function` stays as the caller set it.
    return {};
}

// The object's index in the table, or the new one its creation record gives it.
std::size_t table_index(DcData& dc, const GdiEntry& entry, GdiObject object) {
    MetafileRecording& recording = *dc.metafile;
    // An object already in the table keeps its index and needs no second creation record.
    const auto held = std::find(recording.slots.begin(), recording.slots.end(), object);
    if (held != recording.slots.end()) return static_cast<std::size_t>(held - recording.slots.begin());
    std::uint16_t function = 0;
    const std::vector<std::uint16_t> params = creation_params(entry.data, function);
    record_words(dc, function, params);
    // A player puts a new object in its lowest free slot, so the same choice is made here: with
    // {A, none, C} the new object gets index 1.
    const auto free_slot = std::find(recording.slots.begin(), recording.slots.end(), GdiObject{});
    if (free_slot != recording.slots.end()) {
        *free_slot = object;
        return static_cast<std::size_t>(free_slot - recording.slots.begin());
    }
    // The table grows only when it has no hole and does not shrink, so its final size is the most
    // slots ever needed at once.
    recording.slots.push_back(object);
    return recording.slots.size() - 1;
}

}  // namespace

// The context must be recording, as dc.metafile is used unchecked.
void record_words(DcData& dc, std::uint16_t function, std::span<const std::uint16_t> params) {
    MetafileRecording& recording = *dc.metafile;
    // The 3 are two words of size and one of function, so a record with one parameter is 4 words,
    // or 8 bytes.
    const auto words = static_cast<std::uint32_t>(3 + params.size());
    std::uint8_t head[6];
    store_le32(head, words);
    store_le16(head + 4, function);
    recording.records.insert(recording.records.end(), std::begin(head), std::end(head));
    for (const std::uint16_t param : params) {
        std::uint8_t bytes[2];
        store_le16(bytes, param);
        recording.records.insert(recording.records.end(), std::begin(bytes), std::end(bytes));
    }
    recording.largest_record = std::max(recording.largest_record, words);
}

void record_words(DcData& dc, std::uint16_t function, std::initializer_list<std::uint16_t> params) {
    record_words(dc, function, std::span<const std::uint16_t>(params.begin(), params.size()));
}

void record_selection(GdiState& state, DcData& dc, GdiObject object) {
    const GdiEntry* entry = find_entry(state, object);
    if (entry == nullptr || dc.metafile == nullptr) return;
    const bool kept = std::holds_alternative<PenData>(entry->data) ||
                      std::holds_alternative<BrushData>(entry->data) ||
                      std::holds_alternative<PaletteData>(entry->data);
    if (!kept) return;
    // This comes before the selection record because it may append the creation record, which a
    // player must meet first.
    const auto index = static_cast<std::uint16_t>(table_index(dc, *entry, object));
    const bool palette = std::holds_alternative<PaletteData>(entry->data);
    record_words(dc, palette ? meta_function::kSelectPalette : meta_function::kSelectObject,
                 {index});
}

void record_deletion(GdiState& state, GdiObject object) {
    // Several contexts may hold the same object, each under its own index, so all of them are
    // searched.
    for (auto& [handle, dc] : state.contexts) {
        if (dc.metafile == nullptr) continue;
        std::vector<GdiObject>& slots = dc.metafile->slots;
        const auto held = std::find(slots.begin(), slots.end(), object);
        if (held == slots.end()) continue;
        // The slot is then emptied rather than erased, so the indices of the objects behind it
        // stay valid.
        record_words(dc, meta_function::kDeleteObject,
                     {static_cast<std::uint16_t>(held - slots.begin())});
        *held = GdiObject{};
    }
}

std::vector<std::uint8_t> finished_metafile(const MetafileRecording& recording,
                                            std::uint16_t type) {
    // The end record is a size of 3 words, low byte first, and function 0, with no parameters.
    const std::uint8_t end[6] = {3, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> bytes(kMetafileHeaderSize + recording.records.size() + sizeof end);
    std::copy(recording.records.begin(), recording.records.end(),
              bytes.begin() + kMetafileHeaderSize);
    std::copy(std::begin(end), std::end(end), bytes.end() - sizeof end);
    store_le16(bytes.data(), type);
    store_le16(bytes.data() + 2, kHeaderWords);
    store_le16(bytes.data() + 4, kMetafileVersion);
    // The total counts the header and the end record too: with no records it is 9 + 3 = 12 words.
    store_le32(bytes.data() + 6, static_cast<std::uint32_t>(bytes.size() / 2));
    // Free slots count as well, since a player needs room for the highest index used.
    store_le16(bytes.data() + 10, static_cast<std::uint16_t>(recording.slots.size()));
    store_le32(bytes.data() + 12, recording.largest_record);
    store_le16(bytes.data() + 16, 0);
    return bytes;
}

}  // namespace platform::detail
