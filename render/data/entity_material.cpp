// The per-entity material attachment in extended data (application "LUC_ENTITY_MATERIAL"): the
// material's name, the shading options, the channel and projection lists, and four world
// positions that carry the first projection's matrix, so that the host moves, turns and scales
// the mapping with the entity.
#include "render/data/xdata_records.h"

namespace {

// One layout description, entity_material, serves both directions: run with an XdReader it fills
// the record, run with an XdWriter it produces the extended data. Around it, matrix_points and
// matrix_from_points turn the first projection's matrix into four points and back. entmat_read
// looks for the attachment on the entity and then on the enclosing references of
// fcache_insert_stack, and hands the caller a record to release with entmat_free.
constexpr const char* kEntityMaterialApplication = "LUC_ENTITY_MATERIAL";

void release_named_list(NamedList** list) {
    // Projections may have no list, so null is accepted; otherwise the parts go before the record
    // that points to them.
    if (*list == nullptr) return;
    data_free(&(*list)->name);
    chunk_chain_free(&(*list)->chunks);
    data_free(list);
}

// The order of the calls in these templates is the stored order, so moving one makes existing
// attachments unreadable.
template <class Codec>
void channel_entry(Codec& c, ChannelEntry& entry) {
    c.int32(entry.projection_code);
    c.int16(entry.channel_key);
}

template <class Codec>
void projection_entry(Codec& c, ProjectionEntry& entry) {
    c.int32(entry.code);
    xd_record::transform(c, entry.transform);
    c.group([&] {
        // These reals stay as written when the entity moves. For the first projection,
        // matrix_from_points later replaces the top three rows.
        for (auto& row : entry.matrix) {
            for (float& value : row) c.real(value);
        }
        c.int16(entry.style);
        c.optional(entry.list, release_named_list, [&](NamedList& list) {
            c.text(list.name);
            c.chain(list.chunks);
        });
        c.int16(entry.word_b);
    });
}

template <class Codec>
void entity_material(Codec& c, EntityMaterial& record, double (&points)[4][3]) {
    c.group([&] {
        c.text(record.name);
        xd_record::options(c, record.options);
        c.entries(record.channels, [&](ChannelEntry& entry) { channel_entry(c, entry); });
        c.entries(record.projections, [&](ProjectionEntry& entry) { projection_entry(c, entry); });
        // Code 1011 is a world position, which the host transforms together with the entity,
        // unlike a plain real.
        for (auto& point : points) c.point(1011, point);
    });
}

// The images of the origin and the three unit points under the first projection's matrix.
void matrix_points(const EntityMaterial& record, double (&points)[4][3]) {
    for (int point = 0; point < 4; ++point) {
        // The origin and the unit points themselves, as under an identity matrix; this is also the
        // result when there is no projection.
        for (int row = 0; row < 3; ++row) points[point][row] = point == row + 1 ? 1.0 : 0.0;
    }
    const ProjectionEntry* first = record.projections;
    if (first == nullptr) return;
    for (int row = 0; row < 3; ++row) {
        const double origin = first->matrix[row][3];
        points[0][row] = origin;
        // Each unit point lands on its matrix column plus the origin: a first row of {2, 0, 0, 5}
        // gives x = 5 for the origin and 7, 5 and 5 for the others.
        for (int axis = 0; axis < 3; ++axis) points[axis + 1][row] = first->matrix[row][axis] + origin;
    }
}

void matrix_from_points(EntityMaterial& record, const double (&points)[4][3]) {
    ProjectionEntry* first = record.projections;
    if (first == nullptr) return;
    for (int row = 0; row < 3; ++row) {
        const double origin = points[0][row];
        for (int axis = 0; axis < 3; ++axis) {
            // Subtracting the origin undoes the sum: 7 - 5 gives 2 again. After a move by 10 in x
            // it is 17 - 15, so the column stays 2 and only the origin changes.
            first->matrix[row][axis] = static_cast<float>(points[axis + 1][row] - origin);
        }
        first->matrix[row][3] = static_cast<float>(origin);
    }
}

}  // namespace

EntityMaterial* entmat_new() {
    auto* record = data_new<EntityMaterial>();
    if (record == nullptr) {
        rnd_report_errno();
        rnd_fatal(rnd_message(54, 20));
    }
    return record;
}

int entmat_free(EntityMaterial** record) {
    if (*record == nullptr) return 1;
    EntityMaterial& owned = **record;
    data_free(&owned.name);
    chunk_chain_free(&owned.options.chunks);
    while (ChannelEntry* entry = owned.channels) {
        // Unlinked before it is freed, because `next` cannot be read afterwards.
        owned.channels = entry->next;
        rnd_free(entry);
    }
    while (ProjectionEntry* entry = owned.projections) {
        owned.projections = entry->next;
        release_named_list(&entry->list);
        rnd_free(entry);
    }
    data_free(record);
    return 1;
}

int xd_read_entity_material(const QelItem* list, EntityMaterial* record) {
    const QelItem* start = xd_find(1001, kEntityMaterialApplication, list);
    if (start == nullptr || record == nullptr) return RTFAULT;
    XdReader reader(start);
    double points[4][3];
    // Gives the array defined values before the codec sees it.
    matrix_points(*record, points);
    entity_material(reader, *record, points);
    if (reader.failed()) return RTFAULT;
    // Done last, since the projection it changes comes into being during the read.
    matrix_from_points(*record, points);
    return RTNORM;
}

QelItem* xd_write_entity_material(const EntityMaterial* record) {
    if (record == nullptr) return nullptr;
    auto& source = const_cast<EntityMaterial&>(*record);  // the writer only reads it
    double points[4][3];
    matrix_points(source, points);
    XdWriter writer;
    writer.add(xd_list_head(kEntityMaterialApplication, 6));
    entity_material(writer, source, points);
    return writer.release();
}

std::vector<InsertStackEntry>& fcache_insert_stack() {
    static std::vector<InsertStackEntry> stack;
    return stack;
}

EntityMaterial* entmat_read(const HostName* entity, int use_entity) {
    EntityMaterial* record = entmat_new();
    QelItem* applications = qel_buildlist(RV_STRING, kEntityMaterialApplication, RTEMPTY);
    const std::vector<InsertStackEntry>& stack = fcache_insert_stack();
    QelItem* data = entity != nullptr && use_entity ? qel_entgetx(entity, applications) : nullptr;
    // `next` counts the stack entries already tried. With two entries, a match on the entity
    // itself uses stack[0].transform, a match on stack[0] uses stack[1].transform, and a match on
    // stack[1] is outermost, so `nested` stays 0.
    for (std::size_t next = 0;; ++next) {
        if (data != nullptr && xd_read_entity_material(data, record) == RTNORM) {
            // The reference in whose space the matched data lies, unless it is the outermost.
            if (next < stack.size()) {
                record->nested = 1;
                std::memcpy(record->block_matrix, stack[next].transform, sizeof record->block_matrix);
                record->block_matrix[3][3] = 1.0;
            }
            break;
        }
        qel_freelist(data);
        data = nullptr;
        if (next == stack.size()) {
            // entmat_free also sets the pointer null, so the caller gets null when neither the
            // entity nor a reference around it has the data.
            entmat_free(&record);
            break;
        }
        if (stack[next].has_entity) data = qel_entgetx(stack[next].entity, applications);
    }
    qel_freelist(data);
    qel_freelist(applications);
    return record;
}
