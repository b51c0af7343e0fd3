// Reading the material entries of a chunk stream into library records. Headers are read one
// after another; a stack of the chunks still open gives each new chunk its parent, so a chunk
// that runs past its parent (or the file) is seen at once. Leaves are read whole into a buffer
// before they are stored, so a read that fails leaves the record as it was; reading then goes on
// after that chunk.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/endian.h"
#include "render/data/library/mli_memory.h"
#include "render/frame/rnd.h"
#include "render/modelx/chunk_ids.h"

namespace {

constexpr std::size_t kOwnerCompared = 32;
constexpr float kDefaultProperties[kMatProperties] = {8030.0f, 190.3f, 0.305f, 228.0f,
                                                      545.0f,  14.0f,  17.4f,  0.456f};

// The position in this table is the MliMapIndex of the slot, so the order must follow that enum.
constexpr std::uint16_t kMapIds[kMliMapCount] = {
    kChunkMapTexture,   kChunkMaskTexture,   kChunkMapTexture2,   kChunkMaskTexture2,
    kChunkMapOpacity,   kChunkMaskOpacity,   kChunkMapReflection, kChunkMaskReflection,
    kChunkMapBump,      kChunkMaskBump,      kChunkMapShininess,  kChunkMaskShininess,
    kChunkMapSelfIllum, kChunkMaskSelfIllum, kChunkMapSpecular,   kChunkMaskSpecular};

// A flag is given by the mere presence of its chunk: the field becomes 1 and no body is read.
// Storing a pointer to the member lets one loop serve the whole table.
struct FlagChunk {
    std::uint16_t id;
    std::uint32_t MliRecord::*field;
};
constexpr FlagChunk kFlags[] = {{kChunkMatUseFalloff, &MliRecord::use_falloff},
                                {kChunkMatFalloffIn, &MliRecord::falloff_in},
                                {kChunkMatUseReflBlur, &MliRecord::use_refl_blur},
                                {kChunkMatTwoSided, &MliRecord::two_sided},
                                {kChunkMatSelfIllum, &MliRecord::self_illum},
                                {kChunkMatDecal, &MliRecord::decal},
                                {kChunkMatAdditive, &MliRecord::additive},
                                {kChunkMatWire, &MliRecord::wire},
                                {kChunkMatSoften, &MliRecord::soften},
                                {kChunkMatFaceMap, &MliRecord::face_map},
                                {kChunkMatSupersample, &MliRecord::supersample}};

// The chunk itself carries no number. It selects the field, and the percentage chunk that follows,
// short or real, supplies the value.
struct PercentChunk {
    std::uint16_t id;
    std::int16_t MliRecord::*field;
};
constexpr PercentChunk kPercents[] = {{kChunkMatShininess, &MliRecord::shininess},
                                      {kChunkMatShinStrength, &MliRecord::shin_strength},
                                      {kChunkMatTransparency, &MliRecord::transparency},
                                      {kChunkMatFalloff, &MliRecord::falloff},
                                      {kChunkMatReflBlur, &MliRecord::refl_blur},
                                      {kChunkMatSelfIllumPct, &MliRecord::self_illum_pct}};

// The float parameters of a map, with the chunk of each.
struct MapRealChunk {
    std::uint16_t id;
    float MliMap::*field;
};
constexpr MapRealChunk kMapReals[] = {
    {kChunkMapBlur, &MliMap::blur},        {kChunkMapUScale, &MliMap::u_scale},
    {kChunkMapVScale, &MliMap::v_scale},   {kChunkMapUOffset, &MliMap::u_offset},
    {kChunkMapVOffset, &MliMap::v_offset}, {kChunkMapRotation, &MliMap::rotation}};

// The tint's three bytes sit directly in the chunk and are stored as the linear form of the
// colour.
struct MapTintChunk {
    std::uint16_t id;
    MliColour MliMap::*field;
};
constexpr MapTintChunk kMapTints[] = {{kChunkMapTint1, &MliMap::tint1},
                                      {kChunkMapTint2, &MliMap::tint2},
                                      {kChunkMapTintRed, &MliMap::tint_red},
                                      {kChunkMapTintGreen, &MliMap::tint_green},
                                      {kChunkMapTintBlue, &MliMap::tint_blue}};

// A procedural block's payload: runs of f32 (stored as doubles, 8 bytes apart) or u32 (stored
// as they are, 4 bytes apart) at their offsets in the block.
struct PayloadRun {
    // In bytes from the start of the block in memory, not of the payload, whose fields follow one
    // another without gaps.
    std::size_t offset;
    std::size_t count;
    bool reals;
};
// The payload is four bytes a field: granite 100 bytes, marble 60, wood 80.
struct ProceduralChunk {
    std::uint16_t id;
    int kind;
    PayloadRun runs[4];
    std::size_t run_count;

    // Both kinds of field take four bytes in the file, so marble's runs of 8, 2, 4 and 1 make 15
    // fields and 60 bytes.
    constexpr std::size_t payload() const {
        std::size_t fields = 0;
        for (std::size_t r = 0; r < run_count; ++r) fields += runs[r].count;
        return 4 * fields;
    }
};
// The offsets follow from the widths in memory. For marble, 8 doubles fill bytes 0 to 63, two u32
// fill 64 to 71, four doubles fill 72 to 103, and the last u32 stands at 104.
constexpr ProceduralChunk kProcedurals[] = {
    {kChunkPrivateGranite, kMatGranite, {{0, 24, true}, {192, 1, false}}, 2},
    {kChunkPrivateMarble,
     kMatMarble,
     {{0, 8, true}, {64, 2, false}, {72, 4, true}, {104, 1, false}},
     4},
    {kChunkPrivateWood, kMatWood, {{0, 18, true}, {144, 2, false}}, 2}};

// File offsets: start is that of the chunk's header, end that of the first byte after its body.
// The start also serves as the chunk's identity, since no two chunks begin at the same place.
struct OpenChunk {
    std::uint16_t id;
    std::uint64_t start;
    std::uint64_t end;
};

// Reading stops on both kEnd and kBad; the difference is that kBad has already shown its message.
enum class HeaderRead { kRead, kEnd, kBad };

// The stream and the chunks open at its position.
class ChunkStream {
  public:
    explicit ChunkStream(platform::File& file) : file_(file) {
        const platform::Result<std::uint64_t> size = file.size();
        // A size that cannot be had counts as 0, which makes the first header fail its bound check
        // and ends the reading.
        file_size_ = size ? *size : 0;
    }

    // A short read counts as a failure, so callers never store a partly filled buffer as if it
    // were whole.
    bool read(void* bytes, std::size_t count) {
        const platform::Result<std::size_t> got = file_.read(bytes, count);
        return got && *got == count;
    }

    // Reads the next header. kEnd when it cannot be read; kBad (message (73,2) shown) when
    // the chunk is shorter than its header or runs past its parent or the file.
    HeaderRead read_header(OpenChunk* chunk) {
        const platform::Result<std::uint64_t> start = file_.tell();
        unsigned char bytes[kChunkHeaderSize];
        if (!start || !read(bytes, sizeof bytes)) {
            return HeaderRead::kEnd;
        }
        // Recovers the nesting from offsets alone. With a parent spanning 0 to 100 and a child 6
        // to 20, a header at 20 closes the child and leaves the parent as the limit. This has to
        // precede the bound check, or a sibling would be measured against a chunk that has ended.
        while (!open_.empty() && *start >= open_.back().end) {
            open_.pop_back();
        }
        // The stored length includes the header. It is widened to 64 bits so that adding the start
        // cannot wrap and slip past the limit.
        const std::uint64_t length = platform::load_le32(bytes + 2);
        const std::uint64_t limit = open_.empty() ? file_size_ : open_.back().end;
        if (length < kChunkHeaderSize || *start + length > limit) {
            qel_alertbox(rnd_message(73, 2));
            return HeaderRead::kBad;
        }
        *chunk = {platform::load_le16(bytes), *start, *start + length};
        // Every accepted chunk is pushed, leaves too; a leaf is popped when a header at or after
        // its end is read, or when it is skipped.
        open_.push_back(*chunk);
        return HeaderRead::kRead;
    }

    // Goes to the chunk's end, closing it and what was opened inside it.
    bool skip(const OpenChunk& chunk) {
        // Chunks opened inside this one have larger starts, so comparing starts closes them along
        // with it. That matters when a private block is left from within one of its sub-chunks.
        while (!open_.empty() && open_.back().start >= chunk.start) {
            open_.pop_back();
        }
        // The target is absolute, so the result is the same however much of the body has been
        // read, even after a failed read.
        return static_cast<bool>(
            file_.seek(static_cast<std::int64_t>(chunk.end), platform::SeekOrigin::kBegin));
    }

    bool is_open(const OpenChunk& chunk) const {
        for (const OpenChunk& open : open_) {
            if (open.start == chunk.start) return true;
        }
        return false;
    }

  private:
    platform::File& file_;
    std::uint64_t file_size_ = 0;
    std::vector<OpenChunk> open_;
};

// Interprets four little-endian bytes as an IEEE single, whatever the byte order of the machine.
float real_at(const unsigned char* bytes) {
    return std::bit_cast<float>(platform::load_le32(bytes));
}

// The record being filled and what its next sub-chunks fill.
struct EntryTargets {
    MliRecord* record = nullptr;
    // These pointers reach into the record being filled. A container chunk sets one and a later
    // leaf writes through it; it is not cleared when the container closes, but stays until another
    // chunk replaces it or a new entry starts. Null means that such a leaf is read and dropped.
    MliColour* colour = nullptr;
    std::int16_t* percent = nullptr;
    MliMap* map = nullptr;
    OpenChunk private_block{};
    bool has_private_block = false;
};

// Turns chunks into writes on the current record, one call of handle for each header read.
// Containers return true without moving the stream, so the next header is their first sub-chunk;
// leaves read their body or pass over it. What a container selects is kept in the shared
// EntryTargets, which is how a generic colour or percentage chunk finds its field.
class EntryReader {
  public:
    EntryReader(ChunkStream& stream, EntryTargets& targets) : stream_(stream), at_(targets) {}

    // Handles one chunk; false when reading must end.
    bool handle(const OpenChunk& chunk) {
        // The helpers below work on this chunk and its body length, so both must be set before the
        // dispatch.
        chunk_ = chunk;
        body_ = chunk.end - chunk.start - kChunkHeaderSize;
        MliRecord& record = *at_.record;
        switch (chunk.id) {
            case kChunkMatName:
                return read_text(record.name, kMliNameSize);
            case kChunkMatAmbient:
                at_.colour = &record.ambient;
                return true;
            case kChunkMatDiffuse:
                at_.colour = &record.diffuse;
                return true;
            case kChunkMatSpecular:
                at_.colour = &record.specular;
                return true;
            case kChunkColourReals:
            case kChunkColourBytes:
            case kChunkLinearColourBytes:
            case kChunkLinearColourReals:
                return read_colour(chunk.id);
            case kChunkPercentShort:
                return read_fixed(2, [this](const unsigned char* bytes) {
                    // The two bytes are consumed even without a target; otherwise they would be
                    // taken for the next header.
                    if (at_.percent)
                        *at_.percent = static_cast<std::int16_t>(platform::load_le16(bytes));
                });
            case kChunkPercentReal:
                return read_fixed(4, [this](const unsigned char* bytes) {
                    // A real percentage is a fraction: 0.5 is stored as 50, while the short form
                    // is stored as it stands.
                    if (at_.percent) *at_.percent = mli_percent(real_at(bytes));
                });
            case kChunkMatWireSize:
                return read_fixed(4,
                                  [&](const unsigned char* b) { record.wire_size = real_at(b); });
            case kChunkMatShading:
                return read_short(&record.shading);
            case kChunkMatBumpPct:
                return read_short(&record.bump_pct);
            case kChunkMapFileName:
                // A file name outside any map has nowhere to go and is passed over.
                return at_.map != nullptr ? read_text(at_.map->file_name, kMliMapFileName)
                                          : stream_.skip(chunk);
            case kChunkMapTiling:
                return read_fixed(2, [this](const unsigned char* bytes) {
                    if (!at_.map) return;
                    at_.map->params_set = 1;
                    at_.map->tiling = static_cast<std::int16_t>(platform::load_le16(bytes));
                });
            case kChunkAutoReflection:
                return read_fixed(kMliAutoReflectionBytes, [&](const unsigned char* bytes) {
                    // A repeated chunk overwrites the existing parameters instead of allocating
                    // again.
                    if (record.auto_cubic == nullptr) {
                        record.auto_cubic =
                            static_cast<MliAutoReflection*>(mli_alloc(sizeof(MliAutoReflection)));
                    }
                    mli_auto_unpack(bytes, record.auto_cubic);
                });
            case kChunkPrivate:
                return true;
            case kChunkPrivateBlock:
                // Remembered because the owner's name comes in a sub-chunk, and a foreign owner
                // means leaving the whole block, not just that sub-chunk.
                at_.private_block = chunk;
                at_.has_private_block = true;
                return true;
            case kChunkPrivateOwner:
                return read_owner();
            case kChunkPrivateProperties:
                return read_fixed(4 * kMatProperties, [&](const unsigned char* bytes) {
                    for (int i = 0; i < kMatProperties; ++i) {
                        record.properties[i] = real_at(bytes + 4 * i);
                    }
                });
            case kChunkPrivateLockFlags:
                return read_fixed(
                    4, [&](const unsigned char* b) { record.lock_flags = platform::load_le32(b); });
            case kChunkPrivateReflFlags:
                return read_fixed(
                    4, [&](const unsigned char* b) { record.refl_flags = platform::load_le32(b); });
            case kChunkPrivateByAci:
                return read_fixed(2, [&](const unsigned char* b) {
                    // Sign-extended before the conversion, so a stored -1 becomes 0xFFFFFFFF and
                    // still counts as set.
                    record.by_aci = static_cast<std::uint32_t>(
                        static_cast<std::int16_t>(platform::load_le16(b)));
                });
            default:
                return handle_by_table(chunk.id);
        }
    }

  private:
    // Covers the chunks that are handled alike within a group. An id found in none of the tables
    // is passed over by its length, which lets unknown chunks occur anywhere in an entry.
    bool handle_by_table(std::uint16_t id) {
        MliRecord& record = *at_.record;
        for (const PercentChunk& entry : kPercents) {
            if (entry.id == id) {
                at_.percent = &(record.*entry.field);
                return true;
            }
        }
        for (const FlagChunk& entry : kFlags) {
            if (entry.id == id) {
                record.*entry.field = 1;
                return true;
            }
        }
        for (int i = 0; i < kMliMapCount; ++i) {
            if (kMapIds[i] == id) {
                // A second map for the same slot replaces the first, starting again from the
                // defaults.
                rnd_free(record.maps[i]);
                record.maps[i] = mli_map_new();
                at_.map = record.maps[i];
                // Redirects the percentage target to the map, so a percentage inside a map chunk
                // sets the map's strength and not a field of the record chosen earlier.
                at_.percent = &at_.map->percent;
                return true;
            }
        }
        for (const MapRealChunk& entry : kMapReals) {
            if (entry.id == id) {
                return read_fixed(4, [&](const unsigned char* bytes) {
                    if (!at_.map) return;
                    at_.map->params_set = 1;
                    at_.map->*entry.field = real_at(bytes);
                });
            }
        }
        for (const MapTintChunk& entry : kMapTints) {
            if (entry.id == id) {
                return read_fixed(3, [&](const unsigned char* bytes) {
                    if (!at_.map) return;
                    MliColour& tint = at_.map->*entry.field;
                    tint.linear_kind = kMliLinearBytes;
                    std::memcpy(tint.linear.bytes, bytes, 3);
                    at_.map->params_set = 1;
                    // A colour chunk read after the tint's own bytes now goes into the tint rather
                    // than into the record's last selected colour.
                    at_.colour = &tint;
                });
            }
        }
        for (int i = 0; i < kMliBlobCount; ++i) {
            if (kChunkProceduralData[i] == id) {
                return read_blob(&record.procedural_data[i]);
            }
        }
        for (const ProceduralChunk& entry : kProcedurals) {
            if (entry.id == id) {
                return read_procedural(entry);
            }
        }
        return stream_.skip(chunk_);
    }

    // Reads `size` bytes of the body and hands them to `store`; a body too short, or a read
    // that fails, passes over the chunk instead.
    template <class Store>
    bool read_fixed(std::size_t size, Store&& store) {
        // No caller may ask for more than this buffer holds; the largest procedural payload is
        // granite's 100 bytes.
        unsigned char bytes[128];
        // The length is tested first, so a body that is too short never causes a read into the
        // next chunk. On success the stream stands just after these bytes.
        if (body_ < size || !stream_.read(bytes, size)) {
            return stream_.skip(chunk_);
        }
        store(bytes);
        return true;
    }

    bool read_short(std::int16_t* field) {
        return read_fixed(2, [field](const unsigned char* bytes) {
            *field = static_cast<std::int16_t>(platform::load_le16(bytes));
        });
    }

    // One reader serves four chunks: the id decides between bytes and reals and between the main
    // and the linear form. The id itself is stored as the kind, so the kMliMain and kMliLinear
    // constants must equal the chunk ids.
    bool read_colour(std::uint16_t id) {
        const bool reals = id == kChunkColourReals || id == kChunkLinearColourReals;
        return read_fixed(reals ? 12 : 3, [&](const unsigned char* bytes) {
            if (!at_.colour) return;
            const bool linear = id == kChunkLinearColourBytes || id == kChunkLinearColourReals;
            MliTriple& triple = linear ? at_.colour->linear : at_.colour->main;
            (linear ? at_.colour->linear_kind : at_.colour->main_kind) = id;
            if (reals) {
                for (int i = 0; i < 3; ++i) triple.reals[i] = real_at(bytes + 4 * i);
            } else {
                std::memcpy(triple.bytes, bytes, 3);
            }
        });
    }

    // The body as a text cut to `size` - 1 characters; the rest of the chunk is passed over.
    bool read_text(char* field, std::size_t size) {
        // The local buffer of 64 must be at least as large as any field passed in; the two in use
        // are 20 and 14.
        const std::size_t count = std::min<std::uint64_t>(body_, size);
        char text[64] = {};
        if (!stream_.read(text, count)) {
            return stream_.skip(chunk_);
        }
        // With a 30-byte body and a field of 20, 20 bytes are read and the last is replaced by the
        // terminator, leaving 19 characters. The copy then covers the whole field, so nothing of a
        // longer earlier text remains.
        text[std::min(count, size - 1)] = '\0';
        std::memcpy(field, text, size);
        return stream_.skip(chunk_);
    }

    // A block of another application is passed over whole.
    bool read_owner() {
        // One byte longer than the most that is read and zeroed, so the name is terminated even if
        // the chunk fills it.
        char owner[kOwnerCompared + 1] = {};
        const std::size_t count = std::min<std::uint64_t>(body_, kOwnerCompared);
        if (!stream_.read(owner, count)) {
            return stream_.skip(chunk_);
        }
        // The block must still be open. One remembered from earlier in the entry ends before the
        // current position, and going to its end would move the stream backwards and read the same
        // chunks again.
        if (std::strncmp(owner, kPrivateOwnerName, kOwnerCompared) != 0 && at_.has_private_block &&
            stream_.is_open(at_.private_block)) {
            return stream_.skip(at_.private_block);
        }
        return stream_.skip(chunk_);
    }

    bool read_blob(MliBlob** slot) {
        if (body_ > 0x7FFF) {
            // The record keeps the length in a signed 16-bit field, so longer bodies are passed
            // over. The test comes before the release below, so an earlier blob survives an
            // oversized one.
            return stream_.skip(chunk_);
        }
        if (*slot != nullptr) {
            rnd_free((*slot)->data);
            rnd_free(*slot);
        }
        auto* blob = static_cast<MliBlob*>(mli_alloc(sizeof(MliBlob)));
        *slot = blob;
        // An empty body still creates a blob, with length 0 and null data, so its presence in the
        // stream is not lost.
        blob->length = static_cast<std::int16_t>(body_);
        if (blob->length >= 1) {
            blob->data = static_cast<unsigned char*>(mli_alloc(body_));
            if (!stream_.read(blob->data, body_)) {
                return stream_.skip(chunk_);
            }
        }
        return true;
    }

    bool read_procedural(const ProceduralChunk& entry) {
        return read_fixed(entry.payload(), [&](const unsigned char* bytes) {
            // The holder and the block are made on first use; a repeated chunk overwrites the same
            // block.
            unsigned char* block = mli_procedural_block(at_.record, entry.kind);
            for (std::size_t r = 0; r < entry.run_count; ++r) {
                // The payload pointer runs on through all runs while each run places its own
                // fields. For granite, 24 reals take payload bytes 0 to 95 and widen to 192 bytes
                // of doubles; the u32 at payload byte 96 therefore lands at offset 192.
                const PayloadRun& run = entry.runs[r];
                for (std::size_t i = 0; i < run.count; ++i, bytes += 4) {
                    if (run.reals) {
                        platform::store_le64(
                            block + run.offset + 8 * i,
                            std::bit_cast<std::uint64_t>(static_cast<double>(real_at(bytes))));
                    } else {
                        std::memcpy(block + run.offset + 4 * i, bytes, 4);
                    }
                }
            }
        });
    }

    ChunkStream& stream_;
    // Owned by parse_entries, which resets it for each new entry; holding a reference lets one
    // reader serve the whole stream.
    EntryTargets& at_;
    OpenChunk chunk_{};
    std::uint64_t body_ = 0;
};

// Works in two stages: it looks for the first material entry, then feeds every later header to the
// reader until the stream ends, a header is bad or a seek fails. Records read up to that point
// stay in the library and are counted.
int parse_entries(MliLibrary* library, ChunkStream& stream) {
    library->head = nullptr;
    OpenChunk chunk{};
    for (;;) {
        if (stream.read_header(&chunk) != HeaderRead::kRead) {
            return 0;
        }
        if (chunk.id == kChunkMaterialEntry) {
            break;
        }
        // Chunks before the first entry are passed over whole, so an entry nested inside one of
        // them is not found; the caller has to position the stream at the right level.
        if (!stream.skip(chunk)) {
            return 0;
        }
    }
    EntryTargets targets;
    targets.record = mli_record_new();
    std::memcpy(targets.record->properties, kDefaultProperties, sizeof kDefaultProperties);
    // Linked before its contents are read, so the record can be released through the library
    // however the reading ends.
    library->head = targets.record;
    int count = 1;
    EntryReader reader(stream, targets);
    while (stream.read_header(&chunk) == HeaderRead::kRead) {
        if (chunk.id == kChunkMaterialEntry) {
            MliRecord* record = mli_record_new();
            // The link must be made before the reset below, which drops the only pointer to the
            // previous record. The reset also clears the colour, percentage and map targets, so a
            // leaf of the new entry cannot write into the old one.
            targets.record->next = record;
            targets = EntryTargets{};
            targets.record = record;
            ++count;
            continue;
        }
        if (!reader.handle(chunk)) {
            break;
        }
    }
    return count;
}

}  // namespace

int mli_parse(MliLibrary* library, platform::File& file) {
    // The stack of open chunks starts empty here, so the first chunks are bounded by the file's
    // size alone.
    ChunkStream stream(file);
    return parse_entries(library, stream);
}

int mli_load(MliLibrary* library, int* count, platform::File& file) {
    library->head = nullptr;
    *count = 0;
    ChunkStream stream(file);
    OpenChunk root{};
    unsigned char id[2];
    const platform::Result<std::uint64_t> start = file.tell();
    // The id is read on its own and the stream put back, so a file of another kind is refused
    // without the message box that read_header could show. The rewind lets the root then be read
    // as an ordinary chunk.
    if (!start || !stream.read(id, sizeof id) || platform::load_le16(id) != kChunkMaterialLibrary ||
        !file.seek(static_cast<std::int64_t>(*start), platform::SeekOrigin::kBegin)) {
        return RTFAULT;
    }
    // Reading the root through the same stream leaves it open, so the entries are bounded by its
    // end. A root with a bad length has shown its message, and the result is still 1 with a count
    // of 0.
    if (stream.read_header(&root) == HeaderRead::kRead) {
        *count = parse_entries(library, stream);
    }
    return 1;
}
