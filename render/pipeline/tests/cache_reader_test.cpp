// The geometry cache reader in both modes over caches the host writes, the minimised bad caches
// of tests/data/ and a corpus loop of truncated and corrupted caches.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <random>

#include "render/pipeline/geometry_cache.h"
#include "render/pipeline/geometry_stage.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/tests/cache_fixture.h"

namespace {

// The corners run anticlockwise seen from +Z, so the normal is (0, 0, 1), which the index test
// checks at corner 2.
constexpr double kSquare[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
constexpr double kTriangle[3][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};

class CacheReaderTest : public CacheTest {
  protected:
    // Opens the cache of the whole drawing in index mode; the file's name into `path_`.
    int open_index(bool normals = false) {
        // Index mode is opened without a name buffer, so a first open in open mode supplies the
        // name. That cache has to be closed again before the second open, since two cannot be open
        // at once.
        CacheInput* file = nullptr;
        char name[kCacheNameSize] = {};
        std::uint64_t first = 0;
        const int status = fcache_open(select_all(), kCacheOpenMode, &file, name, normals, &first);
        path_ = name;
        if (status != RTNORM) return status;
        fcache_close();
        return fcache_open(select_all(), kCacheIndexMode, nullptr, nullptr, normals, nullptr);
    }
    void add_corpus(const std::vector<std::uint8_t>& valid, bool normals,
                    std::vector<std::vector<std::uint8_t>>& corpus);
    void run_corpus(const std::vector<std::vector<std::uint8_t>>& corpus);

    std::string path_;
};

TEST_F(CacheReaderTest, TheIndexLoadsEachObjectOnDemand) {
    const HostName square = face(kSquare, 4, 3, "FLOOR");
    const HostName triangle = face(kTriangle, 3, 5, "ROOF");
    ASSERT_EQ(open_index(true), RTNORM);
    // Nothing may be printed while a well-formed cache is indexed.
    EXPECT_EQ(output(), "");
    ASSERT_EQ(fcache_string_count(), 2);
    EXPECT_STREQ(fcache_string_at(0), "FLOOR");
    EXPECT_STREQ(fcache_string_at(7), "ROOF") << "a number past the end gives the last text";

    const HostName square_name[2] = {square, 0};
    // The arguments after the name ask for the data, ask for the normals, and give the occurrence
    // counted from 0. The caller frees what it gets with fcache_free_object.
    FacetObject* object = fcache_load_object(square_name, 1, 1, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->vertex_count, 4);
    EXPECT_EQ(object->face_count, 1);
    EXPECT_EQ(object->colour, 3);
    EXPECT_STREQ(fcache_string_at(object->layer), "FLOOR");
    ASSERT_NE(object->normals, nullptr);
    EXPECT_DOUBLE_EQ(object->normals[2][2], 1.0);
    EXPECT_DOUBLE_EQ(object->vertices[2][0], 1.0);
    ASSERT_EQ(object->faces[0].count, 4);
    EXPECT_EQ(object->faces[0].indices[3], 3);
    EXPECT_EQ(object->enclosing, nullptr);
    fcache_free_object(object);

    const HostName triangle_name[2] = {triangle, 0};
    object = fcache_load_object(triangle_name, 1, 0, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->normals, nullptr) << "normals not wanted";
    EXPECT_EQ(object->faces[0].count, 3);
    fcache_free_object(object);
    // With the data flag at 0 the object is still found, but its vertex array stays null.
    object = fcache_load_object(triangle_name, 0, 0, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->vertices, nullptr) << "without the data flag only the entry";
    fcache_free_object(object);
    // Occurrence 1 would be a second record of the same entity, and the triangle was drawn once.
    EXPECT_EQ(fcache_load_object(triangle_name, 1, 1, 1), nullptr) << "no second occurrence";

    EXPECT_EQ(fcache_close(), RTNORM);
    EXPECT_FALSE(std::filesystem::exists(path_)) << "closing deletes the file";
}

TEST_F(CacheReaderTest, WithoutNormalsInTheFileTheNormalsStayNull) {
    const HostName square = face(kSquare, 4);
    ASSERT_EQ(open_index(false), RTNORM);
    const HostName name[2] = {square, 0};
    FacetObject* object = fcache_load_object(name, 1, 1, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->normals, nullptr);
    fcache_free_object(object);
    fcache_close();
}

TEST_F(CacheReaderTest, OpenModeHandsOverTheFileAtItsFirstRecord) {
    face(kSquare, 4, 256, "A");
    CacheInput* file = nullptr;
    char name[kCacheNameSize] = {};
    std::uint64_t first = 0;
    ASSERT_EQ(fcache_open(select_all(), kCacheOpenMode, &file, name, 0, &first), RTNORM);
    ASSERT_NE(file, nullptr);
    // The sum is 65: headers of 28 and 32 bytes, then 3 bytes, the letter and one more byte for
    // the string "A". The longer strings in add_corpus follow the same pattern of 3 + length + 1.
    EXPECT_EQ(first, 28u + 32u + 3u + 2u) << "the headers and one string of one character";
    EXPECT_EQ(file->position(), first);
    // The refused open must leave the first cache open, so the close below still has a file to
    // delete.
    EXPECT_EQ(fcache_open(select_all(), kCacheOpenMode, &file, name, 0, &first), RTFAULT)
        << "one cache at a time";
    fcache_close();
    EXPECT_FALSE(std::filesystem::exists(name));
}

// Each minimised bad cache: the result and the messages it prints.
TEST_F(CacheReaderTest, BadCachesFailCleanlyWithTheirMessages) {
    // The drawing needs one entity so that the selection succeeds and the host writes a file for
    // the hook to overwrite. What the square looks like does not matter, as its cache is replaced
    // in each case.
    face(kSquare, 4);
    struct Case {
        const char* file;
        int status;
        std::vector<int> messages;  // of group 72, in order
    };
    const std::vector<Case> cases = {
        {"header_word4.qfc", RTFAULT, {9}},
        {"unknown_kind.qfc", RTNORM, {8}},
        {"vertex_index_out_of_range.qfc", RTFAULT, {5}},
        {"negative_vertex_index.qfc", RTFAULT, {5}},
        {"vertex_count_past_end.qfc", RTFAULT, {3, 5}},
        {"face_count_past_end.qfc", RTFAULT, {3, 5}},
        {"face_items_past_end.qfc", RTFAULT, {5}},
        {"string_length_past_end.qfc", RTFAULT, {7}},
        {"string_count_past_end.qfc", RTFAULT, {7}},
        {"record_count_past_end.qfc", RTFAULT, {4}},
        {"layer_outside_string_table.qfc", RTFAULT, {3, 5}},
        {"end_of_other_insert.qfc", RTNORM, {}},
    };
    for (const Case& c : cases) {
        // read_file gives an empty vector for a file it cannot read, and an empty vector still
        // counts as a replacement. A missing data file therefore shows up as an empty cache rather
        // than as the host's good one.
        use_bytes(read_file(std::string(CACHE_DATA_DIR) + "/" + c.file));
        const int status = fcache_open(select_all(), kCacheIndexMode, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(status, c.status) << c.file;
        std::string expected;
        for (int number : c.messages) {
            char text[200];
            // Passes 0 for a message that prints an offset; printf ignores the extra argument for
            // texts without a conversion. The digits are stripped from both sides before
            // comparing.
            std::snprintf(text, sizeof text, rnd_message(72, number), 0ul);
            expected += text;
            expected += "\n";
        }
        std::string printed = output();
        // The offset of (72,5) depends on the file; compare the texts without their numbers.
        const auto digits = [](std::string text) {
            std::erase_if(text, [](char c) { return c >= '0' && c <= '9'; });
            return text;
        };
        EXPECT_EQ(digits(printed), digits(expected)) << c.file;
        if (status == RTNORM) {
            // Entity 1 is a name stored in the data files, not one made by face() above. Finding
            // it shows that the index went on past the odd record.
            const HostName triangle[2] = {1, 0};
            FacetObject* object = fcache_load_object(triangle, 1, 0, 0);
            ASSERT_NE(object, nullptr) << c.file << ": reading goes on after the record";
            if (std::string(c.file) == "end_of_other_insert.qfc") {
                ASSERT_NE(object->enclosing, nullptr) << "the 'O' of another insert ends none";
                EXPECT_EQ(object->enclosing->entity[0], 20);
            }
            fcache_free_object(object);
        }
        // Closing is done after failed opens too, so that the next case starts with no cache open.
        fcache_close();
    }
}

// Every polygon the walk feeds lies within its record.
int check_polygon(const GeomPolygon* polygon, const GeomNormals* normals) {
    EXPECT_GE(polygon->vertex_count, 0);
    EXPECT_LE(polygon->vertex_count, polygon->capacity);
    // Normals are null when the walk has none to give. When present they are held to their own
    // capacity, separately from the vertices.
    if (normals != nullptr) {
        EXPECT_LE(normals->count, normals->capacity);
    }
    return 0;
}

// A deterministic corpus: every truncation of a valid cache (with and without normals), and
// every byte of its headers and of its first record set to a seeded set of values. Each case
// ends in RTFAULT, or in RTNORM with every object loading with its indices in range, and the
// smoothing walk over it ends in 0 or 1; the sanitizers watch the rest.
TEST_F(CacheReaderTest, TruncatedAndCorruptedCachesEndInACleanFailureOrACorrectRead) {
    face(kSquare, 4, 3, "FLOOR");
    face(kTriangle, 3, 5, "ROOF");
    std::vector<std::vector<std::uint8_t>> corpus;
    // Both valid caches are taken before any replacement is set, and host_cache() goes around the
    // hook in any case.
    for (bool normals : {true, false}) add_corpus(host_cache(normals), normals, corpus);
    geom_set_polygon_callback(check_polygon);
    // render_view() returns shared state, so the whole view is saved by value and put back. A
    // fatal assertion inside run_corpus returns from that helper only, so the restoring lines
    // below still run.
    const RenderView view = render_view();
    render_view().smooth_shading = 1;
    run_corpus(corpus);
    render_view() = view;
    geom_set_polygon_callback(nullptr);
}

void CacheReaderTest::add_corpus(const std::vector<std::uint8_t>& valid, bool normals,
                                 std::vector<std::vector<std::uint8_t>>& corpus) {
    ASSERT_GT(valid.size(), 100u);
    // Lengths run from 0, the empty file, to one byte short of the whole, which gives valid.size()
    // cases.
    for (std::size_t length = 0; length < valid.size(); ++length) {
        corpus.emplace_back(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
    }
    // The engine is seeded afresh in each call, so a failing case comes back at the same place in
    // the corpus on the next run.
    std::mt19937 random(49);
    // The string table holds "FLOOR" (3 + 5 + 1) and "ROOF" (3 + 4 + 1), which puts the end of the
    // headers at 60 + 9 + 8 = 77.
    const std::size_t headers = 28 + 32 + 3 + 5 + 1 + 3 + 4 + 1;  // and the string table
    // The end offset of the square's record. Its four vertices take 48 bytes apiece with normals
    // and 24 without, so it is 77 + 33 + 192 + 40 = 342 or 77 + 33 + 96 + 40 = 246. Changing the
    // count or layout of the first face means changing this sum.
    const std::size_t first_record = headers + 32 + 1 + 4 * (normals ? 48 : 24) + 8 + 4 * 8;
    for (std::size_t at = 0; at < first_record && at < valid.size(); ++at) {
        for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{0xff}, std::uint8_t{0x7f},
                                   std::uint8_t{0x80}, static_cast<std::uint8_t>(random())}) {
            std::vector<std::uint8_t> changed = valid;
            // A byte that already has the value would only repeat the valid cache, so it is
            // skipped. The random draw has been made by then, so skipping does not shift the later
            // ones.
            if (changed[at] == value) continue;
            changed[at] = value;
            corpus.push_back(std::move(changed));
        }
    }
}

void CacheReaderTest::run_corpus(const std::vector<std::vector<std::uint8_t>>& corpus) {
    for (const auto& bytes : corpus) {
        // The replacement stays set for both opens below, as the hook writes the file again on
        // each call.
        use_bytes(bytes);
        const int status = fcache_open(select_all(), kCacheIndexMode, nullptr, nullptr, 1, nullptr);
        ASSERT_TRUE(status == RTNORM || status == RTFAULT);
        if (status == RTNORM) {
            // Probes a small range of entity numbers instead of the two drawn ones, because a
            // changed byte may have renamed a record. A null result is therefore acceptable here.
            for (HostName entity = 0; entity < 12; ++entity) {
                const HostName name[2] = {entity, 0};
                FacetObject* object = fcache_load_object(name, 1, 1, 0);
                if (object == nullptr) continue;
                for (std::int32_t f = 0; f < object->face_count; ++f) {
                    for (std::int32_t i = 0; i < object->faces[f].count; ++i) {
                        // An index that passes both checks can be used on the vertex array without
                        // reading outside it.
                        ASSERT_GE(object->faces[f].indices[i], 0);
                        ASSERT_LT(object->faces[f].indices[i], object->vertex_count);
                    }
                }
                fcache_free_object(object);
            }
        }
        fcache_close();
        CacheInput* file = nullptr;
        char name[kCacheNameSize];
        std::uint64_t first = 0;
        // The same bytes go through the second reader path: open mode hands over the file and the
        // offset of its first record, and the walk starts there.
        if (fcache_open(select_all(), kCacheOpenMode, &file, name, 0, &first) == RTNORM) {
            const int walked = geom_walk(file, 0, first);
            ASSERT_TRUE(walked == 0 || walked == 1);
        }
        fcache_close();
        // Drains the messages of this case so that they do not pile up over the corpus.
        output();
    }
}

}  // namespace
