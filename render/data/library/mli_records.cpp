// Library records: their allocation and release, the lookup by name, and the byte forms of a
// map (188 bytes) and of the automatic reflection parameters (12 bytes) that a Material keeps
// whole in its chunks.
//
// Map layout (little-endian):    colour layout (28 bytes):
//   0 i16 percent                  0 main: three bytes, or three f32
//   2 14 chars file name          12 linear: likewise
//  16 u32 params_set              24 u16 main kind, 26 u16 linear kind
//  20 i16 tiling (2 bytes pad)
//  24 f32 blur, u scale, v scale, u offset, v offset, rotation (to 48)
//  48, 76, 104, 132, 160: tint1, tint2, red, green and blue tints
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/endian.h"
#include "render/data/library/mli_memory.h"
#include "render/frame/rnd.h"

namespace {

// Two 12-byte triples and two 16-bit kinds add up to 12 + 12 + 2 + 2 = 28. Five such colours from
// offset 48 end at 48 + 5 * 28 = 188, the full length of a packed map.
constexpr std::size_t kColourBytes = 28;

// Main and linear constants are accepted alike because one pair of triple functions serves both
// halves of a colour. A kind that neither this test nor kind_is_bytes accepts carries no stored
// triple.
bool kind_is_reals(std::uint16_t kind) {
    return kind == kMliMainReals || kind == kMliLinearReals;
}

bool kind_is_bytes(std::uint16_t kind) {
    return kind == kMliMainBytes || kind == kMliLinearBytes;
}

// Needs room for 12 bytes at the target whatever the kind. Clearing them first leaves bytes 3 to
// 11 zero in the byte form, and the whole triple zero for an unknown kind, so the result never
// depends on what the buffer held before.
void pack_triple(const MliTriple& triple, std::uint16_t kind, unsigned char* at) {
    std::memset(at, 0, 12);
    if (kind_is_bytes(kind)) {
        std::memcpy(at, triple.bytes, 3);
    } else if (kind_is_reals(kind)) {
        for (int i = 0; i < 3; ++i) {
            platform::store_le32(at + 4 * i, std::bit_cast<std::uint32_t>(triple.reals[i]));
        }
    }
}

// Resets the triple before reading, so the form that the kind does not select keeps its default,
// and an unknown kind yields a default triple instead of stale values.
void unpack_triple(const unsigned char* at, std::uint16_t kind, MliTriple* triple) {
    *triple = {};
    if (kind_is_bytes(kind)) {
        std::memcpy(triple->bytes, at, 3);
    } else if (kind_is_reals(kind)) {
        for (int i = 0; i < 3; ++i) {
            triple->reals[i] = std::bit_cast<float>(platform::load_le32(at + 4 * i));
        }
    }
}

// The kinds are written even when pack_triple does not know them: such a kind survives the trip,
// but its triple comes back empty.
void pack_colour(const MliColour& colour, unsigned char* at) {
    pack_triple(colour.main, colour.main_kind, at);
    pack_triple(colour.linear, colour.linear_kind, at + 12);
    platform::store_le16(at + 24, colour.main_kind);
    platform::store_le16(at + 26, colour.linear_kind);
}

// The kinds sit behind the triples but have to be read first, since they decide whether 3 bytes or
// 12 are decoded from each triple.
void unpack_colour(const unsigned char* at, MliColour* colour) {
    colour->main_kind = platform::load_le16(at + 24);
    colour->linear_kind = platform::load_le16(at + 26);
    unpack_triple(at, colour->main_kind, &colour->main);
    unpack_triple(at + 12, colour->linear_kind, &colour->linear);
}

void put_float(unsigned char* at, float value) {
    platform::store_le32(at, std::bit_cast<std::uint32_t>(value));
}

float get_float(const unsigned char* at) {
    return std::bit_cast<float>(platform::load_le32(at));
}

// Fills just the linear form, as bytes; the main form and its kind stay at their defaults.
void set_tint(MliColour* tint, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    *tint = {};
    tint->linear = {{red, green, blue}, {}};
    tint->linear_kind = kMliLinearBytes;
}

// The index of a tint here is its place in the byte form, 48 + 28 * index, so tint_red at index 2
// starts at 104. Packing and unpacking share the table; a new order would make maps packed earlier
// read back with swapped tints.
constexpr MliColour MliMap::*kTints[5] = {&MliMap::tint1, &MliMap::tint2, &MliMap::tint_red,
                                          &MliMap::tint_green, &MliMap::tint_blue};

}  // namespace

// Callers in this file use the result without a null test, because running out of memory ends in
// rnd_fatal. Blocks from here are released through rnd_free or rnd_free_ptr.
void* mli_alloc(std::size_t size) {
    void* block = qel_malloc(size);
    if (block == nullptr) {
        rnd_report_errno();
        rnd_fatal(rnd_message(73, 1));
    }
    // The zero fill gives a new record its null map, blob and procedural pointers, which
    // mli_procedural_block and mli_record_free rely on.
    std::memset(block, 0, size);
    return block;
}

// Cuts toward zero, so -2.9 gives -2. NaN and infinities give 0 and large values stop at 1e15
// either way, because converting a double that does not fit the integer type is undefined.
long long mli_integer_part(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<long long>(std::clamp(std::trunc(value), -1e15, 1e15));
}

// The product is cut, not rounded: 0.756 gives 75, and 0.29 gives 28 because 0.29 * 100.0 falls
// just below 29. Results beyond 16 bits stop at the limit, so 400.0 gives 32767, not a wrapped
// negative number.
std::int16_t mli_percent(double fraction) {
    return static_cast<std::int16_t>(
        std::clamp(mli_integer_part(fraction * 100.0), -32768LL, 32767LL));
}

// Overwrites the whole map, file name included, so call it before filling in fields that were
// read.
void mli_map_defaults(MliMap* map) {
    *map = {};
    map->u_scale = 1.0f;
    map->v_scale = 1.0f;
    set_tint(&map->tint1, 0, 0, 0);
    set_tint(&map->tint2, 255, 255, 255);
    set_tint(&map->tint_red, 255, 0, 0);
    set_tint(&map->tint_green, 0, 255, 0);
    set_tint(&map->tint_blue, 0, 0, 255);
}

void mli_map_pack(const MliMap& map, unsigned char bytes[kMliMapBytes]) {
    // Also covers the two padding bytes at 22, so equal fields give equal bytes.
    std::memset(bytes, 0, kMliMapBytes);
    platform::store_le16(bytes, static_cast<std::uint16_t>(map.percent));
    std::memcpy(bytes + 2, map.file_name, kMliMapFileName);
    platform::store_le32(bytes + 16, map.params_set);
    platform::store_le16(bytes + 20, static_cast<std::uint16_t>(map.tiling));
    // The order has to match the pointer list in mli_map_unpack. Value i lands at 24 + 4 * i,
    // which puts rotation, the sixth, at 44.
    const float values[] = {map.blur,     map.u_scale,  map.v_scale,
                            map.u_offset, map.v_offset, map.rotation};
    for (std::size_t i = 0; i < 6; ++i) {
        put_float(bytes + 24 + 4 * i, values[i]);
    }
    for (std::size_t i = 0; i < 5; ++i) {
        pack_colour(map.*kTints[i], bytes + 48 + kColourBytes * i);
    }
}

void mli_map_unpack(const unsigned char bytes[kMliMapBytes], MliMap* map) {
    *map = {};
    map->percent = static_cast<std::int16_t>(platform::load_le16(bytes));
    std::memcpy(map->file_name, bytes + 2, kMliMapFileName);
    // The stored name may fill its whole field without a terminator; its last character is then
    // given up so that string functions stop inside the array.
    map->file_name[kMliMapFileName - 1] = '\0';
    map->params_set = platform::load_le32(bytes + 16);
    map->tiling = static_cast<std::int16_t>(platform::load_le16(bytes + 20));
    float* values[] = {&map->blur,     &map->u_scale,  &map->v_scale,
                       &map->u_offset, &map->v_offset, &map->rotation};
    for (std::size_t i = 0; i < 6; ++i) {
        *values[i] = get_float(bytes + 24 + 4 * i);
    }
    for (std::size_t i = 0; i < 5; ++i) {
        unpack_colour(bytes + 48 + kColourBytes * i, &(map->*kTints[i]));
    }
}

// Writing field by field keeps the 12 bytes independent of struct padding and of the host's byte
// order.
void mli_auto_pack(const MliAutoReflection& record, unsigned char bytes[kMliAutoReflectionBytes]) {
    bytes[0] = record.byte_a;
    bytes[1] = record.byte_b;
    platform::store_le16(bytes + 2, static_cast<std::uint16_t>(record.short_a));
    platform::store_le32(bytes + 4, record.long_a);
    platform::store_le32(bytes + 8, record.long_b);
}

void mli_auto_unpack(const unsigned char bytes[kMliAutoReflectionBytes],
                     MliAutoReflection* record) {
    record->byte_a = bytes[0];
    record->byte_b = bytes[1];
    // The cast back to a signed type restores the sign: -3 is stored as 0xFFFD and reads as -3
    // again.
    record->short_a = static_cast<std::int16_t>(platform::load_le16(bytes + 2));
    record->long_a = platform::load_le32(bytes + 4);
    record->long_b = platform::load_le32(bytes + 8);
}

MliRecord* mli_record_new() {
    return static_cast<MliRecord*>(mli_alloc(sizeof(MliRecord)));
}

// Zeroed memory alone would leave both scales at 0, so the defaults are set before the map is
// handed out.
MliMap* mli_map_new() {
    auto* map = static_cast<MliMap*>(mli_alloc(sizeof(MliMap)));
    mli_map_defaults(map);
    return map;
}

// Creates the holder and the block on first use; a later call for the same kind returns the same
// block with its contents. The record keeps ownership, so the caller must not free the result.
unsigned char* mli_procedural_block(MliRecord* record, int kind) {
    if (record->procedural == nullptr) {
        record->procedural = static_cast<MliProcedural*>(mli_alloc(sizeof(MliProcedural)));
    }
    MliProcedural& holder = *record->procedural;
    // Points at the holder's field, not at the block, so that a new block is stored in the holder.
    // A kind other than granite or marble selects wood.
    unsigned char** block = kind == kMatGranite  ? &holder.granite
                            : kind == kMatMarble ? &holder.marble
                                                 : &holder.wood;
    if (*block == nullptr) {
        *block = static_cast<unsigned char*>(mli_alloc(mli_procedural_size(kind)));
    }
    return *block;
}

// Falls back to wood just as mli_procedural_block does. The two must agree, since this size is
// used both to allocate a block and to copy it into a material.
std::size_t mli_procedural_size(int kind) {
    return kind == kMatGranite  ? kGraniteBlockSize
           : kind == kMatMarble ? kMarbleBlockSize
                                : kWoodBlockSize;
}

// Releases the record and what hangs from it, but neither follows nor repairs the list: the caller
// has to save next beforehand and unlink the record if its list lives on.
void mli_record_free(MliRecord* record) {
    if (record == nullptr) {
        return;
    }
    for (MliMap*& map : record->maps) {
        rnd_free_ptr(reinterpret_cast<void**>(&map));
    }
    rnd_free_ptr(reinterpret_cast<void**>(&record->auto_cubic));
    // The data is reached through the blob, so it has to go first.
    for (MliBlob*& blob : record->procedural_data) {
        if (blob != nullptr) {
            rnd_free_ptr(reinterpret_cast<void**>(&blob->data));
            rnd_free_ptr(reinterpret_cast<void**>(&blob));
        }
    }
    if (MliProcedural* holder = record->procedural) {
        rnd_free_ptr(reinterpret_cast<void**>(&holder->granite));
        rnd_free_ptr(reinterpret_cast<void**>(&holder->marble));
        rnd_free_ptr(reinterpret_cast<void**>(&holder->wood));
        rnd_free(holder);
    }
    rnd_free(record);
}

// Frees the records but not the library object itself. An empty library is accepted.
void mli_free(MliLibrary* library) {
    MliRecord* record = library->head;
    while (record != nullptr) {
        // Has to be read before the record is freed, as the link lies inside it.
        MliRecord* next = record->next;
        mli_record_free(record);
        record = next;
    }
    // Leaves an empty list, so that a second call does nothing instead of walking freed records.
    library->head = nullptr;
}

// Names that agree in their first kMliNameCompared characters count as equal, and the earliest in
// the list wins. The search may start at any record, so passing a match's next continues behind
// it; a null start gives null.
MliRecord* mli_find(const char* name, MliRecord* first) {
    for (MliRecord* record = first; record != nullptr; record = record->next) {
        if (std::strncmp(record->name, name, kMliNameCompared) == 0) {
            return record;
        }
    }
    return nullptr;
}
