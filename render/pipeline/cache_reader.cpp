// The geometry cache reader: opening the host's file, its headers and string table, the index
// of objects with their loading on demand, and closing (which deletes the file).
#include <cstdio>
#include <cstring>

#include "platform/endian.h"
#include "render/pipeline/geometry_cache.h"

namespace {

// Keeps one geometry cache at a time in a static state reached through reader(). Opening asks the
// host for the path, reads the headers and strings, then either hands the file to the caller or
// walks the records to build a linked index of file offsets. Loading finds an entry in that index,
// seeks to its offset and returns a separate copy that the caller releases with
// fcache_free_object. Closing must come before the next open, even when the headers or the index
// pass failed.
constexpr std::size_t kFileHeaderBytes = 28;
constexpr std::size_t kSecondHeaderBytes = 32;
constexpr std::uint64_t kStringEntryMinimum = 4;  // id, length, terminating zero
constexpr std::uint64_t kRecordMinimum = 32;

struct CacheString {
    char* text;
};

struct CacheReader {
    CacheInput file;
    // Means that a cache has been taken on, not that file is open: a failed header read closes the
    // file and leaves this set.
    bool open = false;
    char name[kCacheNameSize] = {};
    unsigned char second_header[kSecondHeaderBytes] = {};
    CacheString* strings = nullptr;
    // Counts only entries whose text has been assigned, so free_strings never meets an
    // uninitialised pointer in a half-filled table.
    std::int32_t string_count = 0;
    // Owned list, newest entry first, so it runs in the reverse of file order.
    FacetObject* index = nullptr;
    bool index_built = false;
};

CacheReader& reader() {
    static CacheReader state;
    return state;
}

void report(int number) {
    rnd_print(rnd_message(72, number));
}

void free_strings() {
    CacheReader& state = reader();
    for (std::int32_t i = 0; i < state.string_count; ++i) rnd_free(state.strings[i].text);
    rnd_free(state.strings);
    state.strings = nullptr;
    state.string_count = 0;
}

// Loaded copies hold an enclosing pointer into this list, which must not be followed once this has
// run.
void free_index() {
    CacheReader& state = reader();
    while (state.index != nullptr) {
        FacetObject* next = state.index->next;
        rnd_free(state.index);
        state.index = next;
    }
    state.index_built = false;
}

// The file header's counts; the string count must leave room for its entries.
bool read_headers(std::int32_t* records) {
    CacheReader& state = reader();
    unsigned char header[kFileHeaderBytes];
    if (!state.file.read(header, sizeof header)) {
        report(4);
        return false;
    }
    if (platform::load_le16(header + 4) != 0) {
        report(9);
        return false;
    }
    *records = static_cast<std::int32_t>(platform::load_le32(header + 8));
    const auto strings = static_cast<std::int32_t>(platform::load_le32(header + 16));
    if (!state.file.read(state.second_header, sizeof state.second_header)) {
        report(4);
        return false;
    }
    // Tested before allocating, so a wrong count cannot ask for a huge table: 1000 strings need at
    // least 4000 bytes left.
    if (strings < 0 || static_cast<std::uint64_t>(strings) * kStringEntryMinimum > state.file.remaining()) {
        report(7);
        return false;
    }
    state.strings = static_cast<CacheString*>(
        cache_try_alloc(static_cast<std::size_t>(strings), sizeof(CacheString)));
    // cache_try_alloc raises a count of zero to one, so null means failure even for a file without
    // strings.
    if (state.strings == nullptr) rnd_fatal(rnd_message(72, 1));
    for (std::int32_t i = 0; i < strings; ++i) {
        unsigned char entry[3];
        if (!state.file.read(entry, sizeof entry)) {
            report(7);
            return false;
        }
        // The length leaves out the terminating zero: a length of 5 means that 6 more bytes are
        // read.
        const std::uint16_t length = platform::load_le16(entry + 1);
        if (static_cast<std::uint64_t>(length) + 1 > state.file.remaining()) {
            report(7);
            return false;
        }
        char* text = static_cast<char*>(cache_try_alloc(length + 1u, 1));
        if (text == nullptr) rnd_fatal(rnd_message(72, 1));
        const bool read = state.file.read(text, length + 1u);
        // Ends the text whatever the file held in its last byte.
        text[length] = '\0';
        // Recorded before the read result is tested, so that free_strings also releases this block
        // after a short read.
        state.strings[i].text = text;
        state.string_count = i + 1;
        if (!read) {
            report(7);
            return false;
        }
    }
    // The strings are consumed by now, so what remains has to hold the records: 10 records need at
    // least 320 bytes.
    if (*records < 0 || static_cast<std::uint64_t>(*records) * kRecordMinimum > state.file.remaining()) {
        report(4);
        return false;
    }
    return true;
}

// Puts an entry at the front of the index. The offset is that of the record's header, so
// fcache_load_object can seek there and read the whole record again.
FacetObject* new_entry(const CacheRecord& record, std::uint64_t offset) {
    CacheReader& state = reader();
    auto* entry = static_cast<FacetObject*>(cache_try_alloc(1, sizeof(FacetObject)));
    if (entry == nullptr) rnd_fatal(rnd_message(72, 1));
    std::memset(entry, 0, sizeof *entry);
    entry->entity[0] = record.entity[0];
    entry->entity[1] = record.entity[1];
    entry->vertex_count = record.vertices;
    entry->face_count = record.faces;
    entry->flags = record.flags;
    entry->colour = record.colour;
    entry->layer = record.layer;
    entry->flag4 = record.flags & kCacheFlag4;
    entry->offset = offset;
    // The innermost open insert encloses this entry. Its matrix reaches its own index entry only
    // here, so an insert with nothing indexed inside it keeps a zeroed matrix.
    const CacheTransform* top = fcache_transform_at(0);
    if (top != nullptr) {
        entry->enclosing = top->object;
        std::memcpy(entry->enclosing->matrix, top->matrix, sizeof top->matrix);
    }
    entry->next = state.index;
    state.index = entry;
    return entry;
}

// Steps over an 'E' record's vertices and faces.
bool skip_object(const CacheRecord& record) {
    CacheInput& file = reader().file;
    unsigned char mark = 0;
    if (!file.read(&mark, 1) || !file.skip(cache_vertex_bytes(record))) return false;
    // Vertices have a fixed size and are jumped over, but a face's length depends on its item
    // count, so each face must be read to find where the next record starts.
    CacheFaceRead face{};
    bool good = true;
    for (std::int32_t f = 0; f < record.faces && good; ++f) {
        good = cache_read_face(file, record.vertices, &face) == CacheFaceResult::kRead;
    }
    cache_face_free(&face);
    return good;
}

// The index pass over every record; false after its message.
bool build_index(std::int32_t records) {
    CacheReader& state = reader();
    // Lives outside the loop: a 'U' record without the matrix flag is pushed with the matrix read
    // last, or with the identity if none was.
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (std::int32_t r = 0; r < records; ++r) {
        if (rnd_user_break()) return false;
        const std::uint64_t offset = state.file.position();
        CacheRecord record{};
        if (!cache_read_record(state.file, &record, state.string_count)) {
            report(3);
            return false;
        }
        if (record.kind == 'E') {
            new_entry(record, offset);
            if (!skip_object(record)) return false;
        } else if (record.kind == 'O') {
            // Ends the insert of the same name; the record itself gets no index entry.
            fcache_end_insert(record);
        } else if (record.kind == 'U') {
            if ((record.flags & kCacheMatrixFlag) && !cache_read_matrix(state.file, matrix)) {
                return false;
            }
            // The entry is made before the push, so that the enclosing insert it finds is the
            // outer one and not itself.
            FacetObject* entry = new_entry(record, offset);
            fcache_push_transform(record, entry, matrix);
        } else {
            // An unknown kind does not stop the pass: the next header is read straight after this
            // one.
            report(8);
        }
    }
    state.index_built = true;
    return true;
}

void fail_at(std::uint64_t offset) {
    char text[160];
    std::snprintf(text, sizeof text, rnd_message(72, 5), static_cast<unsigned long>(offset));
    rnd_print(text);
}

}  // namespace

// In kCacheOpenMode the caller borrows the reader's own file, placed at the first record, and no
// index is built, so fcache_load_object finds nothing. In other modes the index pass runs and the
// three output arguments are left untouched.
int fcache_open(const HostName* set, int mode, CacheInput** file, char* name_copy,
                int vertex_normals, std::uint64_t* first_record) {
    CacheReader& state = reader();
    if (state.open) return RTFAULT;
    QelItem* name = nullptr;
    if (qel_facetfile(set, &name, vertex_normals) != RTNORM) {
        qel_freelist(name);
        return RTFAULT;
    }
    const char* path = name != nullptr && name->type == RV_STRING ? name->value.string : nullptr;
    // A path too long for state.name is refused, since a shortened copy would later reopen or
    // delete the wrong file.
    if (path == nullptr || std::strlen(path) >= kCacheNameSize || !state.file.open(path)) {
        char text[kCacheNameSize + 80];
        std::snprintf(text, sizeof text, rnd_message(72, 6), path != nullptr ? path : "");
        rnd_print(text);
        qel_freelist(name);
        return RTFAULT;
    }
    std::snprintf(state.name, sizeof state.name, "%s", path);
    qel_freelist(name);
    // Stays set through the failures below, so another fcache_open is refused until fcache_close
    // has freed the strings and index and deleted the file.
    state.open = true;
    if (mode == kCacheOpenMode) {
        if (file != nullptr) *file = &state.file;
        if (name_copy != nullptr) std::snprintf(name_copy, kCacheNameSize, "%s", state.name);
    }
    std::int32_t records = 0;
    if (!read_headers(&records)) {
        state.file.close();
        return RTFAULT;
    }
    if (mode == kCacheOpenMode) {
        if (first_record != nullptr) *first_record = state.file.position();
        return RTNORM;
    }
    if (!build_index(records)) {
        // The position has to be reported before close() resets it to zero.
        fail_at(state.file.position());
        state.file.close();
        return RTFAULT;
    }
    // Inserts that met no matching 'O' record are still stacked here. The index does not need
    // them, as its entries hold their own enclosing links.
    fcache_clear_transforms();
    return RTNORM;
}

// Also cleans up after an open that failed part way. The file is closed before it is deleted, and
// state.open must still be set at that point, since it decides whether there is a file to delete.
int fcache_close() {
    CacheReader& state = reader();
    free_index();
    free_strings();
    fcache_clear_transforms();
    state.file.close();
    if (state.open) (void)platform::delete_file(state.name);
    state.open = false;
    state.name[0] = '\0';
    return RTNORM;
}

// Clamps numbers outside the table: with 3 strings, -1 gives the first and 7 the third. Null comes
// back only for an empty table. The text belongs to the table and lasts until fcache_close.
const char* fcache_string_at(int n) {
    const CacheReader& state = reader();
    if (state.string_count == 0) return nullptr;
    if (n < 0) n = 0;
    if (n >= state.string_count) n = state.string_count - 1;
    return state.strings[n].text;
}

int fcache_string_count() {
    return reader().string_count;
}

// Returns a copy for the caller to free, or null. Without load_data an insert's entry can be
// returned too, with its geometry pointers null; with load_data the entry must be an 'E' record,
// and others fail with message 3.
FacetObject* fcache_load_object(const HostName* entity, int load_data, int want_normals,
                                int occurrence) {
    CacheReader& state = reader();
    if (entity == nullptr || !state.index_built) return nullptr;
    const auto same = [entity](const FacetObject* e) {
        return e != nullptr && e->entity[0] == entity[0] && e->entity[1] == entity[1];
    };
    // The first entry of the index with the name, then `occurrence` entries further, each
    // still of that name.
    const FacetObject* found = state.index;
    while (found != nullptr && !same(found)) found = found->next;
    // Entries of one name count only while adjacent: in an index of A, A, B, A, occurrence 1 of A
    // gives the second entry and occurrence 2 gives null, because B ends the run.
    for (int step = 0; step < occurrence && found != nullptr; ++step) {
        found = same(found->next) ? found->next : nullptr;
    }
    if (found == nullptr) return nullptr;
    auto* copy = static_cast<FacetObject*>(cache_try_alloc(1, sizeof(FacetObject)));
    if (copy == nullptr) rnd_fatal(rnd_message(72, 1));
    *copy = *found;
    // The copied enclosing pointer still refers to the index, but the list link and geometry must
    // be the copy's own.
    copy->next = nullptr;
    copy->vertices = nullptr;
    copy->normals = nullptr;
    copy->faces = nullptr;
    if (!load_data) return copy;

    if (!state.file.is_open() && !state.file.open(state.name)) {
        char text[kCacheNameSize + 80];
        std::snprintf(text, sizeof text, rnd_message(72, 6), state.name);
        rnd_print(text);
        fcache_free_object(copy);
        return nullptr;
    }
    CacheRecord record{};
    if (!state.file.seek(copy->offset) ||
        !cache_read_record(state.file, &record, state.string_count) || record.kind != 'E') {
        report(3);
        fcache_free_object(copy);
        return nullptr;
    }
    const bool normals = (record.flags & kCacheNormalsFlag) && want_normals;
    const auto vertex_count = static_cast<std::size_t>(record.vertices);
    copy->vertices = static_cast<double(*)[3]>(cache_try_alloc(vertex_count, sizeof(double[3])));
    copy->normals =
        normals ? static_cast<double(*)[3]>(cache_try_alloc(vertex_count, sizeof(double[3])))
                : nullptr;
    copy->faces = static_cast<FacetFace*>(
        cache_try_alloc(static_cast<std::size_t>(record.faces), sizeof(FacetFace)));
    if (copy->vertices == nullptr || (normals && copy->normals == nullptr) || copy->faces == nullptr) {
        rnd_fatal(rnd_message(72, 1));
    }
    // Zeroed so that after a failure part way fcache_free_object finds null indices in the faces
    // not reached.
    std::memset(copy->faces, 0, sizeof(FacetFace) * static_cast<std::size_t>(record.faces));
    unsigned char mark = 0;
    bool good = state.file.read(&mark, 1) && mark == 'V' &&
                cache_read_vertices(state.file, record, copy->vertices, copy->normals);
    CacheFaceRead face{};
    for (std::int32_t f = 0; good && f < record.faces; ++f) {
        good = cache_read_face(state.file, record.vertices, &face) == CacheFaceResult::kRead;
        if (!good) break;
        // The read buffer in face is reused for the next face, so each stored face needs its own
        // block.
        auto* indices = static_cast<std::int32_t*>(
            cache_try_alloc(static_cast<std::size_t>(face.count), sizeof(std::int32_t)));
        if (indices == nullptr) rnd_fatal(rnd_message(72, 1));
        if (face.count > 0) {
            std::memcpy(indices, face.indices, sizeof(std::int32_t) * static_cast<std::size_t>(face.count));
        }
        copy->faces[f] = {face.count, indices};
    }
    cache_face_free(&face);
    if (!good) {
        report(3);
        fcache_free_object(copy);
        return nullptr;
    }
    return copy;
}

void fcache_free_object(FacetObject* object) {
    if (object == nullptr) return;
    // A copy made without data has a face_count but no faces, hence this test before the walk. The
    // enclosing entry is left alone, as the index owns it.
    if (object->faces != nullptr) {
        for (std::int32_t f = 0; f < object->face_count; ++f) rnd_free(object->faces[f].indices);
    }
    rnd_free(object->vertices);
    rnd_free(object->normals);
    rnd_free(object->faces);
    rnd_free(object);
}
