/*
 * Points the geometry cache reader at host-written files that a test can swap for bytes of its
 * own. SetUp binds a copy of the probe's function table with one entry hooked; while a replacement
 * is set, the hook lets the host write its file and then overwrites it under the same name. Caches
 * read back as raw bytes go through the probe's own table and so bypass the hook. The table
 * pointer, the replacement and the recorded polygons live in function-local statics, because the
 * hook and the polygon callback are plain functions without a fixture object.
 */
#include "render/pipeline/tests/cache_fixture.h"

#include <array>
#include <fstream>
#include <iterator>

#include "render/data/xdata_codec.h"

namespace {

// Null until SetUp stores the probe's table, so the hook and host_cache() may run only after that.
const HostFunctionTable*& probe_table() {
    static const HostFunctionTable* table = nullptr;
    return table;
}

}  // namespace

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::vector<std::uint8_t>>& CacheTest::replacement() {
    static std::optional<std::vector<std::uint8_t>> bytes;
    return bytes;
}

int CacheTest::replaced_facetfile(const HostName* set, QelItem** name, int vertex_normals) {
    const int status = probe_table()->qel_facetfile(set, name, vertex_normals);
    // The original runs first because it chooses the name and creates the file. A failed call or a
    // missing name leaves nothing to overwrite.
    if (status == RTNORM && replacement() && *name != nullptr) {
        write_file((*name)->value.string, *replacement());
    }
    return status;
}

void CacheTest::SetUp() {
    HostDataTest::SetUp();
    probe_table() = PROBE(quillhost_probe_table)(probe_);
    table_ = *probe_table();
    // The change is made in the fixture's copy, so the probe's own table keeps the original entry
    // for the hook and host_cache() to call.
    table_.qel_facetfile = replaced_facetfile;
    rnd_bind_host_table(&table_);
    replacement().reset();
}

void CacheTest::TearDown() {
    if (selected_) qel_ssrelease(set_);
    replacement().reset();
    HostDataTest::TearDown();
}

HostName CacheTest::face(const double (*corners)[3], int count, int colour, const char* layer) {
    // With three corners the third is repeated: count 3 picks corners[2], count 4 picks
    // corners[3].
    const double* fourth = corners[count == 4 ? 3 : 2];
    return entmake(qel_buildlist(RV_GROUP0, "3DFACE", 8, layer, 62, colour, 10, corners[0], 11,
                                 corners[1], 12, corners[2], 13, fourth, RTEMPTY));
}

HostName CacheTest::polyface(const std::vector<std::array<double, 3>>& vertices,
                             const std::vector<std::array<int, 4>>& faces,
                             const std::vector<int>& colours) {
    // Remembers the last entity so that the new mesh's head can be found afterwards as the one
    // following it. In an empty drawing the search starts from null instead.
    HostName before[2] = {};
    const bool empty = qel_lastentity(before) != RTNORM;
    entmake(qel_buildlist(RV_GROUP0, "POLYLINE", 66, 1, 70, 64, 71, static_cast<int>(vertices.size()),
                          72, static_cast<int>(faces.size()), RTEMPTY));
    for (const auto& vertex : vertices) {
        QelItem* list = qel_buildlist(RV_GROUP0, "VERTEX", 10, vertex.data(), 70, 192, RTEMPTY);
        qel_entmake(list);
        qel_freelist(list);
    }
    // `colours` is indexed by face, so it needs at least as many entries as `faces`.
    for (std::size_t f = 0; f < faces.size(); ++f) {
        QelItem* list = qel_buildlist(RV_GROUP0, "VERTEX", 10, kGeoOrigin3d, 70, 128, 62,
                                      colours[f], 71, faces[f][0], 72, faces[f][1], 73,
                                      faces[f][2], 74, faces[f][3], RTEMPTY);
        qel_entmake(list);
        qel_freelist(list);
    }
    QelItem* end = qel_buildlist(RV_GROUP0, "SEQEND", RTEMPTY);
    EXPECT_EQ(qel_entmake(end), RTNORM);
    qel_freelist(end);
    HostName head[2] = {};
    qel_nextentity(empty ? nullptr : before, head);
    return head[0];
}

const HostName* CacheTest::select_all() {
    // The earlier set is released before set_ is overwritten, as its name would otherwise be lost.
    // `selected_` records whether there is a set to release.
    if (selected_) qel_ssrelease(set_);
    selected_ = qel_ssget("X", nullptr, nullptr, nullptr, set_) == RTNORM;
    EXPECT_TRUE(selected_);
    return set_;
}

std::vector<std::uint8_t> CacheTest::host_cache(bool normals) {
    QelItem* name = nullptr;
    // Calls the probe's table directly, so the result is the host's own cache even while a
    // replacement is set. The path is copied out before the name list is freed, and the file is
    // removed once read.
    EXPECT_EQ(probe_table()->qel_facetfile(select_all(), &name, normals), RTNORM);
    if (name == nullptr) return {};
    const std::string path = name->value.string;
    qel_freelist(name);
    std::vector<std::uint8_t> bytes = read_file(path);
    std::remove(path.c_str());
    return bytes;
}

std::vector<FedPolygon>& fed_polygons() {
    static std::vector<FedPolygon> polygons;
    return polygons;
}

int record_fed_polygon(const GeomPolygon* polygon, const GeomNormals* normals) {
    // Copies the values so that the record outlasts the callback's arguments. `insert_x` stays 0.0
    // when the insert stack is empty.
    FedPolygon copy{{}, {}, polygon->face_flags, polygon->colour, geom_material_flags(),
                    fcache_insert_stack().size(), 0.0};
    if (copy.inserts > 0) copy.insert_x = fcache_insert_stack()[0].transform[0][3];
    for (int i = 0; i < polygon->vertex_count; ++i) {
        copy.vertices.push_back({polygon->vertices[i][0], polygon->vertices[i][1],
                                 polygon->vertices[i][2]});
        if (normals != nullptr) {
            copy.normals.push_back({normals->normals[i][0], normals->normals[i][1],
                                    normals->normals[i][2]});
        }
    }
    fed_polygons().push_back(std::move(copy));
    return 0;
}
