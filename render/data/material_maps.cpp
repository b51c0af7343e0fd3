// Maps of a material's channels: file maps and named lists, the slots that hold a map and its
// mask, and the chains of named binary chunks they carry.
#include "render/data/data_memory.h"
#include "render/data/material.h"

namespace {

// Manages what a map reference owns: its name, its optional extra record and its chunk chain. The
// kind of a MapRef decides which member is valid, and copying, releasing and reading all branch on
// it. Slots are built on top of this, with one map held directly and an optional mask behind a
// pointer, so slot functions call the reference functions for both. Copies are deep, and setters
// release the old content first, so a reference must be zeroed or valid before it is set.
constexpr MapTransform kMapTransformDefault = {1.0f, 0.0f, 1, 1.0f, 0.0f, 1, 0.0f};

// Lets the readers below treat a null map, an empty one and a named list alike: they get null and
// return their neutral values.
const FileMap* file_map_of(const MapRef* map) {
    return map != nullptr && map->kind == kMapFile ? &map->file : nullptr;
}

}  // namespace

// Copies the name and data, so the caller keeps its own. A zero or negative length gives a chunk
// without data, and null data with a positive length gives that many zero bytes.
NamedChunk* chunk_new(const char* name, const void* data, std::int16_t length) {
    auto* chunk = data_new<NamedChunk>();
    chunk->name = rnd_strdup(name);
    chunk->length = length > 0 ? length : 0;
    if (chunk->length > 0) {
        chunk->data = static_cast<unsigned char*>(rnd_alloc(static_cast<std::size_t>(length)));
        if (data != nullptr) {
            std::memcpy(chunk->data, data, static_cast<std::size_t>(length));
        } else {
            std::memset(chunk->data, 0, static_cast<std::size_t>(length));
        }
    }
    return chunk;
}

NamedChunk* chunk_chain_copy(const NamedChunk* chain) {
    NamedChunk* head = nullptr;
    // Tail points at the link to fill next, first the head and then each new chunk's next field.
    // This keeps the order and needs no special case for the first chunk.
    NamedChunk** tail = &head;
    for (const NamedChunk* chunk = chain; chunk != nullptr; chunk = chunk->next) {
        *tail = chunk_new(chunk->name, chunk->data, chunk->length);
        tail = &(*tail)->next;
    }
    return head;
}

void chunk_chain_free(NamedChunk** chain) {
    while (*chain != nullptr) {
        // The link is read before its chunk is freed. The caller's pointer moves along the chain
        // and ends as null, so a second call does nothing.
        NamedChunk* next = (*chain)->next;
        data_free(&(*chain)->name);
        data_free(&(*chain)->data);
        rnd_free(*chain);
        *chain = next;
    }
}

void map_ref_free(MapRef* map) {
    switch (map->kind) {
        case kMapNone:
            break;
        case kMapFile:
            data_free(&map->file.file_name);
            data_free(&map->file.extra);
            chunk_chain_free(&map->file.chunks);
            break;
        case kMapNamedList:
            data_free(&map->list.name);
            chunk_chain_free(&map->list.chunks);
            break;
        default:
            // An unknown kind gives no way to tell which pointers are owned, so the program stops
            // rather than free the wrong ones.
            rnd_fatal(rnd_message(53, 2));
    }
    std::memset(static_cast<void*>(map), 0, sizeof *map);
}

void map_ref_copy(MapRef* target, const MapRef* source) {
    // The target is cleared without being released, so it must own nothing yet, and it must not be
    // the source itself.
    std::memset(static_cast<void*>(target), 0, sizeof *target);
    switch (source->kind) {
        case kMapNone:
            break;
        case kMapFile:
            // Copies the plain values in one go. The pointers it brings along still belong to the
            // source, so each is replaced with a copy below.
            target->file = source->file;
            target->file.file_name = rnd_strdup(source->file.file_name);
            if (source->file.extra != nullptr) {
                target->file.extra = data_new<FileMapExtra>();
                *target->file.extra = *source->file.extra;
            }
            target->file.chunks = chunk_chain_copy(source->file.chunks);
            break;
        case kMapNamedList:
            target->list.name = rnd_strdup(source->list.name);
            target->list.chunks = chunk_chain_copy(source->list.chunks);
            break;
        default:
            rnd_fatal(rnd_message(53, 3));
    }
    // The kind is set last, once the member it names is complete.
    target->kind = source->kind;
}

MapRef* map_ref_copy_ptr(const MapRef* map) {
    if (map == nullptr) return nullptr;
    auto* copy = data_new<MapRef>();
    map_ref_copy(copy, map);
    return copy;
}

void map_ref_free_ptr(MapRef** map) {
    if (*map == nullptr) return;
    map_ref_free(*map);
    data_free(map);
}

void map_set_file(MapRef* map, const char* file_name, std::int32_t filter, std::uint8_t option_a,
                  std::uint8_t option_b) {
    map_ref_free(map);
    map->kind = kMapFile;
    map->file.file_name = rnd_strdup(file_name);
    map->file.filter = filter;
    map->file.option_a = option_a;
    map->file.option_b = option_b;
    map->file.transform = kMapTransformDefault;
}

// Takes over the chain without copying it. The caller must not free it afterwards, nor pass a
// chain that this map already owns, since the old content is released first.
void map_set_named_list(MapRef* map, const char* name, NamedChunk* chain) {
    map_ref_free(map);
    map->kind = kMapNamedList;
    map->list.name = rnd_strdup(name);
    map->list.chunks = chain;
}

// The mask is copied too, and a slot without one yields a copy without one.
MapSlot* map_slot_copy(const MapSlot* slot) {
    if (slot == nullptr) return nullptr;
    auto* copy = data_new<MapSlot>();
    map_ref_copy(&copy->map, &slot->map);
    copy->mask = map_ref_copy_ptr(slot->mask);
    return copy;
}

void map_free_ptr(MapSlot** slot) {
    if (*slot == nullptr) return;
    map_ref_free(&(*slot)->map);
    map_ref_free_ptr(&(*slot)->mask);
    data_free(slot);
}

const char* map_file_name(const MapRef* map) {
    const FileMap* file = file_map_of(map);
    return file != nullptr ? file->file_name : nullptr;
}

const char* map_file_name_or_empty(const MapRef* map) {
    const char* name = map_file_name(map);
    return name != nullptr ? name : "";
}

// Tiling is the inverse of the stored scale, so a scale of 0.25 gives 1 / 0.25 = 4. The scale must
// not be zero. Without a file map both are 1.
void map_tiling(const MapRef* map, double* u, double* v) {
    const FileMap* file = file_map_of(map);
    *u = file != nullptr ? 1.0 / file->transform.u_scale : 1.0;
    *v = file != nullptr ? 1.0 / file->transform.v_scale : 1.0;
}

void map_offsets(const MapRef* map, double* u, double* v) {
    const FileMap* file = file_map_of(map);
    *u = file != nullptr ? file->transform.u_offset : 0.0;
    *v = file != nullptr ? file->transform.v_offset : 0.0;
}

double map_rotation(const MapRef* map) {
    const FileMap* file = file_map_of(map);
    return file != nullptr ? file->transform.rotation : 0.0;
}

// True only if both directions have the value 1; anything but a file map counts as not tiling.
bool map_tiles(const MapRef* map) {
    const FileMap* file = file_map_of(map);
    return file != nullptr && file->transform.u_tiling == 1 && file->transform.v_tiling == 1;
}

// Returns the slot itself, which the value still owns, so the caller must not free it. Only the
// first map is considered, not map2.
MapSlot* map_source(ChannelValue* value) {
    switch (value->kind) {
        case kChannelScalar:
            return value->scalar.map;
        case kChannelColour:
            return value->colour.map;
        default:
            return nullptr;
    }
}
