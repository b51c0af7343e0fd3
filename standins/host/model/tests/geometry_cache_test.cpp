// The host's geometry cache file, read back by a reader of its own written from the layout:
// 3DFACEs, both mesh kinds, a thick SOLID and a nested INSERT.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/endian.h"
#include "standins/host/model/extents.h"
#include "standins/host/model/geometry_cache.h"
#include "standins/host/model/host_model.h"
#include "testing/temp_dir.h"

namespace quillhost::model {
namespace {

// Builds small drawings through the host model, has them written to a cache file and parses that
// file with a reader that shares no parsing code with the writer. The fixture's helpers make the
// entities; write() collects their names, calls the writer and passes the path to read_cache(),
// which goes through the file once from front to back and returns plain structs. A wrongly read
// size shifts everything after it, so the reader checks marker bytes and the end of the file. The
// tests compare the structs with values worked out by hand.
struct ReadFace {
    std::int16_t colour;
    std::vector<std::int32_t> indices;
};
// One record: a 32-byte head, then a body that depends on the kind. 'U' with flag 2 fills matrix;
// 'E' fills vertices, faces and, with flag 8, normals; 'O' has no body. Members that a kind does
// not use stay zero or empty, because read_cache value-initialises the record.
struct ReadRecord {
    char kind;
    int flags;
    int type;
    std::uint32_t entity;
    int colour;
    std::int32_t layer;
    std::vector<Point> vertices, normals;
    std::vector<ReadFace> faces;
    double matrix[4][4];
};
struct ReadCache {
    std::int32_t records = 0;
    std::vector<std::string> strings;
    std::vector<ReadRecord> body;
};

// A read position over the whole file. The reads go through take(), so its bounds check covers
// them, and they must be made in file order.
class Bytes {
  public:
    explicit Bytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    const std::uint8_t* take(std::size_t count) {
        if (at_ + count > bytes_.size()) throw std::runtime_error("short file");
        const std::uint8_t* p = bytes_.data() + at_;
        at_ += count;
        return p;
    }
    int u8() { return *take(1); }
    int u16() { return platform::load_le16(take(2)); }
    std::int32_t i32() { return static_cast<std::int32_t>(platform::load_le32(take(4))); }
    double real() { return std::bit_cast<double>(platform::load_le64(take(8))); }
    // x and y are read by separate declarators, which run in order, and z last; as arguments of
    // one function call the three reads would have no fixed order.
    Point point() {
        const double x = real(), y = real();
        return {x, y, real()};
    }
    bool done() const { return at_ == bytes_.size(); }

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

ReadCache read_cache(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes file(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
    ReadCache cache;
    // The fixed part is these 28 bytes and the 32 skipped below, 60 in all. Offset 8 holds the
    // record count and offset 16 the string count.
    const std::uint8_t* header = file.take(28);
    EXPECT_EQ(platform::load_le16(header + 4), 0);
    cache.records = static_cast<std::int32_t>(platform::load_le32(header + 8));
    const auto strings = static_cast<std::int32_t>(platform::load_le32(header + 16));
    file.take(32);
    // A string is one skipped byte, a 16-bit length that leaves out the terminator, the text and a
    // zero byte: "FACES" takes 1 + 2 + 6 = 9 bytes. The checks are EXPECTs because the fatal
    // ASSERT macros need a function returning void.
    for (std::int32_t i = 0; i < strings; ++i) {
        file.u8();
        const int length = file.u16();
        const std::uint8_t* text = file.take(static_cast<std::size_t>(length) + 1);
        EXPECT_EQ(text[length], 0);
        cache.strings.emplace_back(reinterpret_cast<const char*>(text), length);
    }
    for (std::int32_t r = 0; r < cache.records; ++r) {
        const std::uint8_t* h = file.take(32);
        ReadRecord record{};
        record.kind = static_cast<char>(h[0]);
        record.flags = platform::load_le16(h + 2);
        // Through int16_t, so that a negative value keeps its sign when widened: the bytes FF FF
        // give -1, not 65535. The colour below needs the same.
        record.type = static_cast<std::int16_t>(platform::load_le16(h + 4));
        record.entity = platform::load_le32(h + 8);
        const auto faces = static_cast<std::int32_t>(platform::load_le32(h + 16));
        const auto vertices = static_cast<std::int32_t>(platform::load_le32(h + 20));
        record.colour = static_cast<std::int16_t>(platform::load_le16(h + 24));
        record.layer = static_cast<std::int32_t>(platform::load_le32(h + 28));
        if (record.kind == 'U' && (record.flags & 2)) {
            // Three bytes come before the 16 doubles, so this body takes 3 + 128 = 131 bytes. The
            // matrix lies row by row, with the translation in the last column.
            file.take(3);
            for (auto& row : record.matrix) {
                for (double& value : row) value = file.real();
            }
        } else if (record.kind == 'E') {
            // The 'V' stands once before all the vertices. With flag 8 each normal directly
            // follows its vertex, so a vertex takes 48 bytes instead of 24.
            EXPECT_EQ(file.u8(), 'V');
            for (std::int32_t v = 0; v < vertices; ++v) {
                record.vertices.push_back(file.point());
                if (record.flags & 8) record.normals.push_back(file.point());
            }
            // A face is 'P', three skipped bytes, a 16-bit colour and a 16-bit corner count, then
            // 8 bytes for each corner: 'X', three skipped bytes and a 32-bit index. A triangle
            // takes 8 + 3 * 8 = 32 bytes.
            for (std::int32_t f = 0; f < faces; ++f) {
                EXPECT_EQ(file.u8(), 'P');
                file.take(3);
                ReadFace face{static_cast<std::int16_t>(file.u16()), {}};
                const int k = file.u16();
                for (int i = 0; i < k; ++i) {
                    EXPECT_EQ(file.u8(), 'X');
                    file.take(3);
                    face.indices.push_back(file.i32());
                }
                record.faces.push_back(face);
            }
        }
        cache.body.push_back(std::move(record));
    }
    // Catches what take() cannot: a count that is too small would leave bytes unread without
    // running past the end.
    EXPECT_TRUE(file.done()) << "nothing after the last record";
    return cache;
}

class GeometryCacheTest : public ::testing::Test {
  protected:
    EntityRef make(const GroupList& list) {
        EXPECT_NE(model_.make_entity(list).outcome, Drawing::Made::kRejected);
        return model_.drawing().last();
    }
    static GroupList face(Point a, Point b, Point c, Point d, int colour = 256) {
        return {{0, std::string("3DFACE")}, {8, std::string("FACES")}, {62, colour},
                {10, a}, {11, b}, {12, c}, {13, d}};
    }
    static GroupList vertex(Point p, int flags) {
        return {{0, std::string("VERTEX")}, {10, p}, {70, flags}};
    }
    // A face record has 128 alone as its flags, where a mesh position has 192, and carries its
    // corners as vertex numbers in groups 71, 72 and so on. The numbers count from 1 and may be
    // negative.
    static GroupList face_record(std::vector<int> indices, int colour) {
        GroupList list{{0, std::string("VERTEX")}, {10, Point{}}, {70, 128}, {62, colour}};
        for (std::size_t i = 0; i < indices.size(); ++i) {
            list.push_back({static_cast<int>(71 + i), indices[i]});
        }
        return list;
    }
    void end_polyline() { make({{0, std::string("SEQEND")}}); }

    // Hands over the entities that next() reaches, from the empty name until id 0. Two calls in
    // one test use the same path; the end check in read_cache would show bytes left over from a
    // longer first file.
    ReadCache write(bool normals) {
        std::vector<EntityRef> all;
        for (EntityRef name = model_.drawing().next({}); name.id != 0;
             name = model_.drawing().next(name)) {
            all.push_back(name);
        }
        const std::string path = dir_.path("drawing.qfc");
        dir_.leave("drawing.qfc");
        EXPECT_TRUE(write_geometry_cache(model_.drawing(), all, normals, path));
        return read_cache(path);
    }

    HostModel model_;
    quill::testing::TempDir dir_;
};

TEST_F(GeometryCacheTest, FacesMeshesSolidsAndNestedInsertsAreWrittenAsTheLayoutSays) {
    const EntityRef triangle = make(face({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, 3));
    make(face({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}));
    // A polyface mesh of a square pyramid: five vertices, four triangles of two colours.
    const EntityRef pyramid{triangle.id + 2};  // names count up from 1
    make({{0, std::string("POLYLINE")}, {8, std::string("MESH")},
                                    {66, 1}, {70, 64}, {71, 5}, {72, 4}, {62, 2}});
    for (Point p : {Point{0, 0, 0}, Point{2, 0, 0}, Point{2, 2, 0}, Point{0, 2, 0}, Point{1, 1, 2}}) {
        make(vertex(p, 192));
    }
    // The corners are a base vertex, the next one round and the apex: i = 0 gives 1, 2, 5 and i =
    // 3 gives 4, 1, 5, the remainder closing the ring. The colours alternate 1, 2, 1, 2.
    for (int i = 0; i < 4; ++i) make(face_record({i + 1, (i + 1) % 4 + 1, -5}, 1 + i % 2));
    end_polyline();
    // A polygon mesh of 2 by 3 vertices closed in N: 3 quadrilaterals.
    make({{0, std::string("POLYLINE")}, {66, 1}, {70, 16 | 32}, {71, 2}, {72, 3}});
    for (int i = 0; i < 6; ++i) make(vertex({double(i / 3), double(i % 3), 5}, 64));
    end_polyline();
    const EntityRef solid = make({{0, std::string("SOLID")}, {10, Point{0, 0, 0}},
                                  {11, Point{1, 0, 0}}, {12, Point{0, 1, 0}}, {13, Point{1, 1, 0}},
                                  {39, 2.0}});
    // Block INNER holds a 3DFACE; block OUTER holds a reference of INNER; the drawing one of OUTER.
    make({{0, std::string("BLOCK")}, {2, std::string("INNER")}, {10, Point{0, 0, 0}}, {70, 0}});
    make(face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}));
    make({{0, std::string("ENDBLK")}});
    make({{0, std::string("BLOCK")}, {2, std::string("OUTER")}, {10, Point{0, 0, 0}}, {70, 0}});
    make({{0, std::string("INSERT")}, {2, std::string("INNER")}, {10, Point{5, 0, 0}}, {41, 2.0},
          {42, 2.0}, {43, 2.0}});
    make({{0, std::string("ENDBLK")}});
    const EntityRef outer = make({{0, std::string("INSERT")}, {2, std::string("OUTER")},
                                  {10, Point{10, 20, 30}}, {50, std::acos(-1.0) / 2}});

    const ReadCache cache = write(true);
    ASSERT_EQ(cache.records, static_cast<std::int32_t>(cache.body.size()));
    std::string kinds;
    for (const ReadRecord& record : cache.body) kinds += record.kind;
    // Five faces and meshes, then the nested reference: 'U' for OUTER, 'U' for INNER inside it,
    // INNER's face, and two 'O's that close them, innermost first.
    EXPECT_EQ(kinds, "EEEEEUUEOO");
    for (const ReadRecord& record : cache.body) {
        ASSERT_GE(record.layer, 0);
        ASSERT_LT(record.layer, static_cast<std::int32_t>(cache.strings.size()));
        for (const ReadFace& f : record.faces) {
            for (std::int32_t index : f.indices) {
                ASSERT_GE(index, 0);
                ASSERT_LT(index, static_cast<std::int32_t>(record.vertices.size()));
            }
        }
        ASSERT_EQ(record.normals.size(), record.vertices.size());
        for (const Point& n : record.normals) EXPECT_NEAR(length(n), 1.0, 1e-12);
    }
    const ReadRecord& first = cache.body[0];
    EXPECT_EQ(first.entity, triangle.id);
    EXPECT_EQ(first.type, 1);
    EXPECT_EQ(first.colour, 3);
    EXPECT_EQ(cache.strings[static_cast<std::size_t>(first.layer)], "FACES");
    ASSERT_EQ(first.faces.size(), 1u);
    EXPECT_EQ(first.faces[0].indices.size(), 3u) << "a repeated fourth corner makes a triangle";
    EXPECT_EQ(cache.body[1].faces[0].indices.size(), 4u);

    const ReadRecord& mesh = cache.body[2];
    EXPECT_EQ(mesh.entity, pyramid.id);
    EXPECT_EQ(mesh.type, 13);
    EXPECT_EQ(cache.strings[static_cast<std::size_t>(mesh.layer)], "MESH");
    ASSERT_EQ(mesh.vertices.size(), 5u);
    ASSERT_EQ(mesh.faces.size(), 4u);
    // The corners 1, 2 and -5 come out as 0, 1 and 4: counted from 0 and with the sign dropped.
    EXPECT_EQ(mesh.faces[0].indices, (std::vector<std::int32_t>{0, 1, 4}));
    EXPECT_EQ(mesh.faces[0].colour, 1);
    EXPECT_EQ(mesh.faces[1].colour, 2);
    // The apex's normal is the sum of four symmetric faces: straight up.
    EXPECT_NEAR(mesh.normals[4][2], 1.0, 1e-12);

    const ReadRecord& grid = cache.body[3];
    EXPECT_EQ(grid.type, 12);
    EXPECT_EQ(grid.vertices.size(), 6u);
    EXPECT_EQ(grid.faces.size(), 3u) << "closed in N: three quadrilaterals";

    const ReadRecord& box = cache.body[4];
    EXPECT_EQ(box.entity, solid.id);
    // Thickness 2 turns the four corners into two rings, 0 to 3 at z = 0 and 4 to 7 at z = 2,
    // joined by four sides. Vertex 6 is therefore vertex 2 raised by 2.
    EXPECT_EQ(box.vertices.size(), 8u);
    EXPECT_EQ(box.faces.size(), 6u);
    EXPECT_EQ(box.vertices[2], (Point{1, 1, 0})) << "a solid's corners run 1, 2, 4, 3";
    EXPECT_EQ(box.vertices[6], (Point{1, 1, 2}));

    // The 'U' matrices are the references' block-to-world transforms, the inner one composed
    // with the outer one; the nested face is in world coordinates.
    const ReadRecord& outer_record = cache.body[5];
    EXPECT_EQ(outer_record.entity, outer.id);
    EXPECT_EQ(outer_record.flags, 2);
    const Frame frame = insert_frame(model_.drawing(), *model_.drawing().entity(outer));
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(outer_record.matrix[row][0], frame.x[row], 1e-12);
        EXPECT_NEAR(outer_record.matrix[row][1], frame.y[row], 1e-12);
        EXPECT_NEAR(outer_record.matrix[row][3], frame.origin[row], 1e-12);
    }
    EXPECT_EQ(outer_record.matrix[3][3], 1.0);
    const ReadRecord& inner_record = cache.body[6];
    // Inner: scale 2 at (5, 0, 0) of OUTER; OUTER turned by 90 degrees at (10, 20, 30).
    EXPECT_NEAR(inner_record.matrix[0][1], -2.0, 1e-12);
    EXPECT_NEAR(inner_record.matrix[1][0], 2.0, 1e-12);
    EXPECT_NEAR(inner_record.matrix[1][3], 25.0, 1e-12);
    const ReadRecord& nested = cache.body[7];
    // The corner (1, 0, 0) becomes (7, 0, 0) in OUTER by scale 2 and offset 5, then (0, 7, 0) by
    // the quarter turn, then (10, 27, 30) by OUTER's insertion point.
    EXPECT_NEAR(nested.vertices[1][0], 10.0, 1e-12);
    EXPECT_NEAR(nested.vertices[1][1], 27.0, 1e-12);
    EXPECT_EQ(cache.body[8].entity, inner_record.entity) << "'O' names the insert that ends";
    EXPECT_EQ(cache.body[9].entity, outer.id);

    const ReadCache plain = write(false);
    for (const ReadRecord& record : plain.body) {
        EXPECT_EQ(record.flags & 8, 0);
        EXPECT_TRUE(record.normals.empty());
    }
}

// The LINE is handed to the writer but has no faces, so neither a record nor its layer's name is
// written. The file is then just the 60 fixed bytes, which the end check in read_cache confirms.
TEST_F(GeometryCacheTest, AnEmptySelectionWritesHeadersOnly) {
    make({{0, std::string("LINE")}, {10, Point{}}, {11, Point{1, 1, 1}}});
    const ReadCache cache = write(false);
    EXPECT_EQ(cache.records, 0);
    EXPECT_TRUE(cache.strings.empty());
}

// The second path is asked for while the first file still exists. The function is not given the
// fixture's folder, so the test removes both files itself.
TEST_F(GeometryCacheTest, NewPathsAreFreshFilesInTheTemporaryFolder) {
    const std::string first = new_geometry_cache_path();
    const std::string second = new_geometry_cache_path();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::filesystem::exists(first));
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}

}  // namespace
}  // namespace quillhost::model
