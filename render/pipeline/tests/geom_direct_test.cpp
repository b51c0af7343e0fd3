// The direct facet path with a test function "c:redinvoke" answered in this process: the
// replies 6, 7 and 8, an empty batch, unknown kinds, refused batches, the token, failed calls,
// and the object leaving the render selection after its last batch.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "render/data/render_records.h"
#include "render/pipeline/geometry_stage.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/tests/cache_fixture.h"

namespace {

// Runs geom_direct against a host table whose qel_invoke is replaced by scripted_invoke, then
// checks the collected polygons, the printed text and the calls made. A test creates invoke
// objects, queues steps in the shared script and calls run. A scripted call takes the front step,
// writes its records into the buffer the token leads to, and answers with the step's code and a
// token. The script is a static object because the table entry is a plain function that carries no
// state, so SetUp must clear it before a test queues its steps.
struct DirectRecord {
    std::int16_t kind;
    std::int16_t vertices;
    std::int32_t colour;
};

// One answer of the test function: the reply code, the records it writes, and whether it
// answers with a wrong token.
struct Step {
    int code;
    std::vector<DirectRecord> records;
    bool wrong_token = false;
    int count = -1;  // the batch's count when it lies about it
};

struct Script {
    std::deque<Step> steps;
    std::vector<int> second_shorts;  // the second short of every call
    std::vector<std::int32_t> tokens;
    const HostFunctionTable* host = nullptr;
};

Script& script() {
    static Script state;
    return state;
}

std::size_t record_size(std::int16_t kind) {
    // Kind 86 is 96 bytes longer than the default 156 for its four normals, 4 * 3 * 8. An unknown
    // kind takes the default too, so whatever follows it starts 156 bytes on.
    return kind == 86 ? 252 : kind == 87 ? 234 : 156;
}

void write_batch(unsigned char* buffer, const Step& step) {
    // Just the stated count changes when a step lies: a count of 60 still writes the one record
    // given, and 0x8000 keeps its bits in the cast, so a signed 16-bit reading gives -32768.
    const int count = step.count >= 0 ? step.count : static_cast<int>(step.records.size());
    platform::store_le16(buffer + kDirectCountOffset, static_cast<std::uint16_t>(count));
    std::size_t at = kDirectRecordsOffset;
    for (const DirectRecord& record : step.records) {
        unsigned char* r = buffer + at;
        platform::store_le16(r, static_cast<std::uint16_t>(record.kind));
        platform::store_le32(r + 4, 0);
        platform::store_le16(r + 8, static_cast<std::uint16_t>(record.vertices));
        // Four corners are written even for three or five vertices, as the record's size does not
        // depend on that number. The bits of v pick the corner: 0 is (0,0), 1 is (1,0), 2 is
        // (0,1), 3 is (1,1).
        for (int v = 0; v < 4; ++v) {
            const double corner[3] = {double(v & 1), double(v >> 1), 0.0};
            for (int axis = 0; axis < 3; ++axis) {
                platform::store_le64(r + 34 + 24 * v + 8 * axis, std::bit_cast<std::uint64_t>(corner[axis]));
                if (record.kind == 86) {
                    platform::store_le64(r + 130 + 24 * v + 8 * axis,
                                         std::bit_cast<std::uint64_t>(axis == 2 ? 1.0 : 0.0));
                }
            }
        }
        // The last corner ends at 34 + 4 * 24 = 130, where kind 86 puts its normals, so its colour
        // moves up by their 96 bytes from 132 to 228.
        platform::store_le32(r + (record.kind == 86 ? 228 : 132), static_cast<std::uint32_t>(record.colour));
        at += record_size(record.kind);
    }
}

// The host's qel_invoke with "c:redinvoke" answered by the script: (name 1 2 entity token 0
// size) in, (code token) out.
int scripted_invoke(const QelItem* arguments, QelItem** result) {
    // Functions other than the scripted one go on to the host's own qel_invoke, which is how the
    // nosuch objects get their failure.
    if (arguments == nullptr || std::strcmp(arguments->value.string, "c:redinvoke") != 0) {
        return script().host->qel_invoke(arguments, result);
    }
    const QelItem* second = arguments->next->next;
    const QelItem* token = second->next->next;
    script().second_shorts.push_back(second->value.int16);
    script().tokens.push_back(token->value.int32);
    // The call is recorded before this check, so one call more than was scripted still shows in
    // second_shorts.
    if (script().steps.empty()) return RTFAULT;
    const Step step = script().steps.front();
    script().steps.pop_front();
    auto* buffer = static_cast<unsigned char*>(geom_direct_buffer(token->value.int32));
    if (buffer != nullptr && step.code != 8) write_batch(buffer, step);
    *result = qel_buildlist(RV_SHORT, step.code, RV_LONG,
                            token->value.int32 + (step.wrong_token ? 1 : 0), RTEMPTY);
    return RTNORM;
}

class GeomDirectTest : public CacheTest {
  protected:
    void SetUp() override {
        CacheTest::SetUp();
        script() = Script{};
        // Forwarded calls need a table other than table_, whose qel_invoke is the scripted
        // function and would call itself without end.
        script().host = PROBE(quillhost_probe_table)(probe_);
        table_.qel_invoke = scripted_invoke;  // the bound table
        ASSERT_EQ(qel_registerapp("LUC_INVOKE"), RTNORM);
        blk_define("LUC_RENDER");
        rrec_create_defaults();
        saved_view_ = render_view();
        render_view().smooth_shading = 1;
        fed_polygons().clear();
        geom_set_polygon_callback(record_fed_polygon);
        // Discards text printed during set-up, since the tests compare the output whole.
        output();
    }
    void TearDown() override {
        geom_set_polygon_callback(nullptr);
        render_view() = saved_view_;
        if (objects_[0] != 0) qel_ssrelease(objects_);
        CacheTest::TearDown();
    }

    // An invoke object of `function`; the set of all of them in `objects_`.
    HostName invoke_object(const char* function) {
        const double centre[3] = {0, 0, 0};
        const HostName entity = entmake(qel_buildlist(RV_GROUP0, "CIRCLE", 10, centre, 40, 1.0, -3,
                                                      1001, "LUC_INVOKE", 1000, function, RTEMPTY));
        // The set is rebuilt on every call, so the earlier one is released first; after three
        // calls it holds three objects.
        if (objects_[0] != 0) qel_ssrelease(objects_);
        QelItem* filter = qel_buildlist(-3, 1001, "LUC_INVOKE", RTEMPTY);
        EXPECT_EQ(qel_ssget("X", nullptr, nullptr, filter, objects_), RTNORM);
        qel_freelist(filter);
        return entity;
    }
    // The path over the invoke objects, with the whole drawing as the render selection.
    int run() {
        // Selected here rather than in SetUp, so that objects the test has made since then are in
        // it.
        render_set_ = select_all();
        return geom_direct(objects_, render_set_);
    }

    HostName objects_[2] = {};
    const HostName* render_set_ = nullptr;
    RenderView saved_view_;
};

TEST_F(GeomDirectTest, BatchesUntilTheLastOneAndTheObjectLeavesTheSelection) {
    const HostName entity = invoke_object("redinvoke");
    script().steps = {{6, {{85, 3, 1}, {86, 4, 2}}}, {7, {{87, 4, 3}}}};
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(fed_polygons().size(), 3u);
    EXPECT_EQ(fed_polygons()[0].vertices.size(), 3u);
    EXPECT_TRUE(fed_polygons()[0].normals.empty());
    EXPECT_FALSE(fed_polygons()[1].normals.empty()) << "kind 86 brings its normals under smooth shading";
    EXPECT_EQ(fed_polygons()[2].colour, 3);
    EXPECT_EQ(fed_polygons()[0].material_flags, kGeomNewMaterial);
    EXPECT_EQ(fed_polygons()[2].material_flags, kGeomObjectFed | kGeomLastFace) << "the last record of reply 7";
    EXPECT_EQ(script().second_shorts, (std::vector<int>{2, 2}));
    ASSERT_EQ(script().tokens.size(), 2u);
    EXPECT_EQ(script().tokens[0], script().tokens[1]);
    EXPECT_EQ(geom_direct_buffer(script().tokens[0]), nullptr) << "the buffer is given back";
    const HostName name[2] = {entity, 0};
    EXPECT_NE(qel_ssmember(name, render_set_), RTNORM) << "not tessellated again";
    EXPECT_EQ(output(), "\n");
}

TEST_F(GeomDirectTest, NothingAndAnEmptyBatchEndTheObject) {
    invoke_object("redinvoke");
    script().steps = {{8, {}}};
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(fed_polygons().empty());
    EXPECT_EQ(script().second_shorts.size(), 1u);

    // The right-hand side is built before the assignment, so the host table is carried over from
    // the old script while the steps and both logs start afresh.
    script() = Script{{{6, {}}, {8, {}}}, {}, {}, script().host};
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(script().second_shorts, (std::vector<int>{2, 8})) << "ended with 8";
    EXPECT_TRUE(fed_polygons().empty());
    output();
}

TEST_F(GeomDirectTest, UnknownKindsAndBadBatchesAreRefused) {
    invoke_object("redinvoke");
    const std::string refused = std::string("The facet function c:redinvoke") +
                                " sent a record of an unknown kind or size.\n";
    struct Case {
        const char* what;
        Step step;
        std::size_t drawn;
        int messages;
    };
    const std::vector<Case> cases = {
        {"an unknown kind after one record", {7, {{85, 3, 1}, {99, 3, 1}, {85, 3, 1}}}, 1, 2},
        {"more records than the buffer holds", {7, {{85, 3, 1}}, false, 60}, 0, 1},
        {"a negative count", {7, {{85, 3, 1}}, false, 0x8000}, 0, 1},
        {"five vertices", {7, {{85, 5, 1}}}, 0, 1},
        {"a wrong token", {7, {{85, 3, 1}}, true}, 0, 1},
    };
    for (const Case& c : cases) {
        fed_polygons().clear();
        script().steps = {c.step};
        // An object whose batch is refused still counts as handled, so the result is 1 in all the
        // cases.
        EXPECT_EQ(run(), 1) << c.what;
        EXPECT_EQ(fed_polygons().size(), c.drawn) << c.what;
        std::string expected;
        for (int i = 0; i < c.messages; ++i) expected += refused;
        EXPECT_EQ(output(), expected + "\n") << c.what;
    }
}

TEST_F(GeomDirectTest, FailedCallsAreReportedOnceAndCounted) {
    invoke_object("nosuch");
    invoke_object("nosuch");
    invoke_object("nosuch");
    // Failed calls count as handled objects too. The first prints the two lines, the later ones
    // add just their newline, and the reset below reports the other 3 - 1 = 2.
    EXPECT_EQ(run(), 3);
    geom_reset_messages();
    EXPECT_EQ(output(), "The facet function c:nosuch is not available.\n"
                        "Its objects are not rendered.\n\n\n\n"
                        "The call failed 2 more times.\n");
    HostName none[2] = {};
    EXPECT_EQ(geom_direct(none, select_all()), -1) << "no objects";
}

}  // namespace
