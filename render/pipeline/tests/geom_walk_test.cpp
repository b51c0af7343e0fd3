// The geometry stage's walk over caches the host writes for fixtures: smoothing by angle,
// repeated vertices, degenerate faces, materials per face colour, the file's normals, the
// insert stack the material lookup sees, and a cube walked into the scan-line core.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "render/data/render_records.h"
#include "render/data/xdata_codec.h"
#include "render/pipeline/geometry_stage.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/scan.h"
#include "render/pipeline/tests/cache_fixture.h"

namespace {

using Vector = std::array<double, 3>;

// Compares axis by axis within 1e-9, which absorbs rounding in normals that go through sines,
// cosines and a normalisation. The text in `what` tells the many calls in one test apart when one
// fails.
void expect_near(const Vector& a, const Vector& b, const char* what) {
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(a[axis], b[axis], 1e-9) << what;
}

// Each test builds a small drawing through the base fixture, calls walk() and inspects what the
// polygon callback recorded in fed_polygons(). The render view and the callback are shared by the
// whole process, so SetUp and TearDown bracket every change to them.
class GeomWalkTest : public CacheTest {
  protected:
    void SetUp() override {
        CacheTest::SetUp();
        // Taken after the base set-up, so TearDown puts back the view as the base fixture left it.
        saved_view_ = render_view();
        blk_define("LUC_RENDER");
        rrec_create_defaults();  // the preferences the walk reads
        output();
        fed_polygons().clear();
        geom_set_polygon_callback(record_fed_polygon);
    }
    void TearDown() override {
        // Unregistered first, so that no callback of this test, feed_core included, stays behind
        // for a later one.
        geom_set_polygon_callback(nullptr);
        render_view() = saved_view_;
        CacheTest::TearDown();
    }

    // Walks the cache of the whole drawing: the walk's result.
    int walk(bool smooth, double angle = 45.0, bool file_normals = false) {
        // Shading and angle are written on every call, so several walks in one test do not inherit
        // each other's settings.
        render_view().smooth_shading = smooth ? 1 : 0;
        render_view().smoothing_angle = angle;
        // Cleared per walk, so the indices a test uses count from the first polygon of its latest
        // walk.
        fed_polygons().clear();
        CacheInput* file = nullptr;
        char name[kCacheNameSize];
        std::uint64_t first = 0;
        // Stays 1 when the cache cannot be opened, so a failed open can never pass for a completed
        // walk, which gives 0.
        int result = 1;
        if (fcache_open(select_all(), kCacheOpenMode, &file, name, file_normals, &first) == RTNORM) {
            result = geom_walk(file, 0, first);
        }
        // Runs whether or not the open succeeded, and before the caller looks at the result.
        fcache_close();
        return result;
    }

    // Two squares meeting along x = 1 at 30 degrees.
    void two_faces_at_30_degrees() {
        // pi/6 is 30 degrees: c is about 0.866 and s is 0.5, so the slope's far edge lies at x =
        // 1.866, z = 0.5, one unit from the fold.
        const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
        // Vertex numbers in the faces count from 1. The floor is 1-2-3-4 and the slope 2-5-6-3, so
        // they share vertices 2 and 3, and smoothing can find the common edge. The last list gives
        // a colour for each face.
        polyface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1 + c, 0, s}, {1 + c, 1, s}},
                 {{{1, 2, 3, 4}}, {{2, 5, 6, 3}}}, {7, 7});
    }

    RenderView saved_view_;
};

TEST_F(GeomWalkTest, FacesAt30DegreesShareNormalsAt45AndKeepTheirOwnAt20) {
    two_faces_at_30_degrees();
    // Half of 30 degrees is 15: the normalised sum of the two face normals is about (-0.259, 0,
    // 0.966), which is what `shared` holds.
    const double c = std::cos(std::numbers::pi / 12), s = std::sin(std::numbers::pi / 12);
    const Vector up{0, 0, 1};
    // Perpendicular to the slope's direction (cos 30, 0, sin 30): the products -0.5 * 0.866 and
    // 0.866 * 0.5 cancel.
    const Vector tilted{-std::sin(std::numbers::pi / 6), 0, std::cos(std::numbers::pi / 6)};
    const Vector shared{-s, 0, c};  // half way between them

    ASSERT_EQ(walk(true, 45.0), 0);
    ASSERT_EQ(fed_polygons().size(), 2u);
    for (const FedPolygon& polygon : fed_polygons()) {
        ASSERT_EQ(polygon.normals.size(), 4u);
        EXPECT_EQ(polygon.face_flags, 1) << "computed normals go with face flags 1";
    }
    // Normals follow the order of the face's vertices. On the floor, index 0 is vertex 1 at x = 0
    // and index 1 is vertex 2 on the fold; on the slope, index 0 is that same vertex 2 and index 1
    // is the outer vertex 5.
    expect_near(fed_polygons()[0].normals[0], up, "the floor's outer edge keeps its own");
    expect_near(fed_polygons()[0].normals[1], shared, "the shared edge on the floor");
    expect_near(fed_polygons()[1].normals[0], shared, "the shared edge on the slope");
    expect_near(fed_polygons()[1].normals[1], tilted, "the slope's outer edge keeps its own");

    // The faces meet at 30 degrees, more than the 20 allowed, so the fold must stay sharp.
    ASSERT_EQ(walk(true, 20.0), 0);
    ASSERT_EQ(fed_polygons().size(), 2u);
    expect_near(fed_polygons()[0].normals[1], up, "below the angle each face keeps its normal");
    expect_near(fed_polygons()[1].normals[0], tilted, "and so does the slope");

    ASSERT_EQ(walk(true, 0.0), 0);
    for (int i = 0; i < 4; ++i) {
        expect_near(fed_polygons()[0].normals[static_cast<std::size_t>(i)], up, "angle 0: the face's own");
        expect_near(fed_polygons()[1].normals[static_cast<std::size_t>(i)], tilted, "angle 0: the face's own");
    }

    ASSERT_EQ(walk(false), 0);
    ASSERT_EQ(fed_polygons().size(), 2u);
    EXPECT_TRUE(fed_polygons()[0].normals.empty()) << "flat shading feeds no normals";
}

TEST_F(GeomWalkTest, RepeatsCollinearFacesAndTheFileNormals) {
    // A face closed on its first vertex, with a repeated vertex inside.
    polyface({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{1, 2, 2, 3}}, {{1, 2, 3, 1}}}, {7, 7});
    // The three points lie on one line, so the cross product of the edges is zero and there is no
    // direction to use as a normal.
    const double collinear[3][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    face(collinear, 3);
    ASSERT_EQ(walk(true), 0);
    // The collinear face is still fed. What it loses is its normals, not its place in the
    // sequence.
    ASSERT_EQ(fed_polygons().size(), 3u);
    EXPECT_EQ(fed_polygons()[0].vertices.size(), 3u) << "a repeated vertex reaches the core once";
    EXPECT_EQ(fed_polygons()[1].vertices.size(), 3u) << "the closing repeat of the first is dropped";
    EXPECT_EQ(fed_polygons()[2].vertices.size(), 3u);
    EXPECT_TRUE(fed_polygons()[2].normals.empty()) << "collinear vertices go without normals";
    EXPECT_FALSE(fed_polygons()[1].normals.empty());

    // The host's own normals when the cache has them.
    ASSERT_EQ(walk(true, 45.0, true), 0);
    ASSERT_EQ(fed_polygons().size(), 3u);
    // Asserted before the indexing below, which would read past the end of an empty list.
    ASSERT_EQ(fed_polygons()[1].normals.size(), 3u);
    expect_near(fed_polygons()[1].normals[0], {0, 0, 1}, "the file's normal");
    // The same face carries flags 1 when the stage computes the normals, as the 30-degree test
    // checks.
    EXPECT_EQ(fed_polygons()[1].face_flags, 0) << "the face's own flags with the file's normals";
}

TEST_F(GeomWalkTest, AMeshOfAlternatingColoursStartsAMaterialAtEveryChange) {
    polyface({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
             {{{1, 2, 3, 0}}, {{1, 3, 4, 0}}, {{2, 5, 6, 0}}, {{2, 6, 3, 0}}}, {1, 2, 2, 1});
    const double square[4][3] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    face(square, 4);
    ASSERT_EQ(walk(false), 0);
    ASSERT_EQ(fed_polygons().size(), 5u);
    // Colours run 1, 2, 2, 1 over the mesh. Triangle 0 starts a material; triangle 1 changes
    // colour with the object already begun; triangle 2 keeps colour 2 and so has no new-material
    // flag; triangle 3 changes back and is the last. The separate square is an object of its own,
    // so it is first and last at once and lacks kGeomObjectFed.
    const int expected[5] = {kGeomNewMaterial, kGeomNewMaterial | kGeomObjectFed, kGeomObjectFed,
                             kGeomNewMaterial | kGeomObjectFed | kGeomLastFace,
                             kGeomNewMaterial | kGeomLastFace};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fed_polygons()[static_cast<std::size_t>(i)].material_flags, expected[i]) << i;
    EXPECT_EQ(fed_polygons()[1].colour, 2);
}

TEST_F(GeomWalkTest, TheMaterialLookupSeesTheInsertStack) {
    QelItem* begin = qel_buildlist(RV_GROUP0, "BLOCK", 2, "TILE", 70, 0, 10, kGeoOrigin3d, RTEMPTY);
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    QelItem* member = qel_buildlist(RV_GROUP0, "3DFACE", 10, corners[0], 11, corners[1], 12,
                                    corners[2], 13, corners[3], RTEMPTY);
    QelItem* end = qel_buildlist(RV_GROUP0, "ENDBLK", RTEMPTY);
    // The order matters: the block's opening record, its member, then the closing record. Each
    // list is released once it has been handed over.
    for (QelItem* list : {begin, member, end}) {
        qel_entmake(list);
        qel_freelist(list);
    }
    const double at[3] = {4, 0, 0};
    entmake(qel_buildlist(RV_GROUP0, "INSERT", 2, "TILE", 10, at, RTEMPTY));
    // The same corners again, this time directly in the drawing and after the insert, to show that
    // nothing of the insert carries over to the next entity.
    face(corners, 4);
    ASSERT_EQ(walk(false), 0);
    ASSERT_EQ(fed_polygons().size(), 2u);
    EXPECT_EQ(fed_polygons()[0].inserts, 1u);
    EXPECT_EQ(fed_polygons()[0].insert_x, 4.0);
    // Corner 1 of the block's face is (1, 0, 0); the insertion point adds 4 to x, giving 5.
    EXPECT_NEAR(fed_polygons()[0].vertices[1][0], 5.0, 1e-12) << "the face in world coordinates";
    EXPECT_EQ(fed_polygons()[1].inserts, 0u) << "the 'O' ended the insert";
    EXPECT_TRUE(fcache_insert_stack().empty());
}

TEST_F(GeomWalkTest, ABadFaceEndsTheWalkWithItsMessage) {
    const double square[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    face(square, 4);
    use_bytes(read_file(std::string(CACHE_DATA_DIR) + "/vertex_index_out_of_range.qfc"));
    EXPECT_EQ(walk(false), 1);
    // walk() also gives 1 when the cache does not open, so the message is what ties the result to
    // the bad face.
    EXPECT_EQ(output(), std::string(rnd_message(63, 26)) + "\n");
    use_bytes(read_file(std::string(CACHE_DATA_DIR) + "/unknown_kind.qfc"));
    EXPECT_EQ(walk(false), 0);
    EXPECT_EQ(fed_polygons().size(), 1u) << "an unknown record is passed over";
    output();
}

// A cube of 3DFACEs walked into the scan-line core: the stage's polygons become the core's
// quadrilaterals and cover the middle of the image.
int feed_core(const GeomPolygon* polygon, const GeomNormals*) {
    // Added again for each polygon. The core answers equal values with the same handle, so the six
    // faces share one material.
    static ScanMaterial surface{{0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, {0, 0, 0}, 0.5f};
    ScanPrimitive primitive{};
    primitive.kind = SCAN_QUAD;
    primitive.material = scan_add_material(&surface);
    if (polygon->vertex_count != 4) return -1;
    for (int i = 0; i < 4; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            const double value = polygon->vertices[i][axis];
            // The core gets z with its sign turned. Mirroring one axis also reverses the direction
            // in which a face is wound.
            primitive.vertices[i][axis] = static_cast<float>(axis == 2 ? -value : value);
        }
    }
    return scan_polygon(&primitive);
}

std::vector<std::uint32_t>& core_rows() {
    static std::vector<std::uint32_t> rows;
    return rows;
}
// The core reaches the row through a pointer to this pointer, so it must be set to a real buffer
// before scan_begin.
std::uint32_t* core_row = nullptr;
int put_row(ScanImage* image, int, int) {
    // Rows are appended in the order they arrive and the row number is ignored, so index y * width
    // + x holds if they come from the top down.
    core_rows().insert(core_rows().end(), *image->row_buffer, *image->row_buffer + image->width);
    return 0;
}
int no_step(ScanImage*) { return 0; }

TEST_F(GeomWalkTest, ACubeIsWalkedIntoTheScanLineCore) {
    const double v[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Each face runs counterclockwise seen from outside. For 4-5-6 the edges (2, 0, 0) and (0, 2,
    // 0) give a normal along +z, away from the centre.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        const double corners[4][3] = {{v[f[0]][0], v[f[0]][1], v[f[0]][2]},
                                      {v[f[1]][0], v[f[1]][1], v[f[1]][2]},
                                      {v[f[2]][0], v[f[2]][1], v[f[2]][2]},
                                      {v[f[3]][0], v[f[3]][1], v[f[3]][2]}};
        face(corners, 4);
    }
    std::uint32_t row[32] = {};
    core_row = row;
    ScanImage image{32, 32, 1.0f, 0, 0, 0, 31, 31, &core_row};
    ScanView view{2, {3, 2, -4}, {0, 0, 0}, {}, {0, 1, 0}, 50.0f, 0.1f, 100.0f};
    ScanOptions options{1, 1, 1};
    ScanLight ambient{SCAN_LIGHT_AMBIENT, {1, 1, 1}, 1.0f, {}, {}, 0, 0, 0};
    core_rows().clear();
    ASSERT_EQ(scan_set_output(no_step, put_row, no_step), 0);
    ASSERT_EQ(scan_begin(&view, &image, &options), 0);
    ASSERT_EQ(scan_add_light(&ambient), 0);
    // Replaces the recorder set in SetUp, so fed_polygons() stays empty here. The walk has to fall
    // between scan_begin and scan_flush, as the callback adds materials and polygons to the open
    // scene.
    geom_set_polygon_callback(feed_core);
    const int result = walk(false);
    EXPECT_EQ(scan_flush(), 0);
    // Ended before the walk's result is asserted, because a failing ASSERT leaves the test at once
    // and would skip it.
    scan_end();
    ASSERT_EQ(result, 0);
    ASSERT_EQ(core_rows().size(), 32u * 32u);
    // Row 16, column 16 of a 32 by 32 image is index 528. The mask drops the top byte and leaves
    // the three colour channels.
    EXPECT_NE(core_rows()[16 * 32 + 16] & 0xFFFFFF, 0u) << "the cube covers the middle";
    EXPECT_EQ(core_rows()[0] & 0xFFFFFF, 0u) << "and not the corner";
}

}  // namespace
