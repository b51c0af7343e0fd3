// The geometry cache reader and the geometry stage against the host stand-in: drawings made
// through the host table, their caches written by the host (entry 163), and a hook on that entry
// that puts bytes of the test's own in the file the host named, for hostile caches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/data/tests/host_fixture.h"
#include "render/pipeline/geometry_stage.h"

class CacheTest : public HostDataTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A 3DFACE of three or four corners (a fourth equal to the third makes three).
    HostName face(const double (*corners)[3], int count, int colour = 256, const char* layer = "0");
    // A polyface mesh of the vertices and faces (1-based indices, 0 ends a face), each face of
    // its own colour.
    HostName polyface(const std::vector<std::array<double, 3>>& vertices,
                      const std::vector<std::array<int, 4>>& faces, const std::vector<int>& colours);
    // Every entity of the drawing as a selection set (released at TearDown).
    const HostName* select_all();
    // The bytes of the cache the host writes for the whole drawing.
    std::vector<std::uint8_t> host_cache(bool normals);
    // From now on the cache file holds `bytes` instead of what the host wrote.
    void use_bytes(std::vector<std::uint8_t> bytes) { replacement() = std::move(bytes); }

    static std::optional<std::vector<std::uint8_t>>& replacement();

    HostFunctionTable table_{};  // the bound table: the probe's, with entry 163 replaced

  private:
    static int replaced_facetfile(const HostName* set, QelItem** name, int vertex_normals);

    HostName set_[2] = {};
    bool selected_ = false;
};

// What the geometry stage fed: a copy of each polygon, with the material flag word and the
// insert stack as the material lookup saw them at the time.
struct FedPolygon {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<double, 3>> normals;  // empty without
    int face_flags;
    int colour;
    int material_flags;
    std::size_t inserts;  // the insert stack's depth
    double insert_x;      // the innermost insert's translation in X
};
std::vector<FedPolygon>& fed_polygons();
// A polygon callback that records into fed_polygons() and answers 0.
int record_fed_polygon(const GeomPolygon* polygon, const GeomNormals* normals);

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
