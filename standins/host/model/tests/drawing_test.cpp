// The drawing: entmake of simple and complex entities and blocks, entmod, erase, handles,
// extended data, the tables, and drawings read from and written to JSON.
#include <gtest/gtest.h>

#include "standins/host/model/drawing_json.h"
#include "standins/host/model/host_model.h"

namespace quillhost::model {
namespace {

// Exercises the drawing model through its public calls and compares the group lists, names and
// error numbers that come back. The fixture tests build entities from group lists on an empty
// model, one test works on the symbol tables alone, and the JSON tests read a drawing from text,
// write it and read it again. Every test has a model or tables of its own, so no entity name,
// handle or layer carries over from one to another. Within a test the order of steps matters,
// since later checks build on entities made or erased before.
GroupList line(Point from, Point to) {
    return {{0, std::string("LINE")}, {10, from}, {11, to}};
}

// GoogleTest creates a new fixture object, and with it a new model, for each test.
class DrawingTest : public ::testing::Test {
  protected:
    Drawing::Made make(const GroupList& list) { return model_.make_entity(list).outcome; }
    // A refused request comes back as an empty list, so a caller has to check the size, or that a
    // group was found, before using what is in it.
    GroupList data(EntityRef name, std::vector<std::string> applications = {}) {
        return model_.entity_data(name, applications).value_or(GroupList{});
    }
    HostModel model_;
};

TEST_F(DrawingTest, EntmakeAddsOnTheCurrentLayerWithAHandle) {
    // No layer WALLS exists yet, and line() gives no group 8, so both the entity's layer and the
    // new table record must come from this variable.
    model_.variables().set("CLAYER", std::string("WALLS"));
    ASSERT_EQ(make(line({0, 0, 0}, {3, 4, 0})), Drawing::Made::kDone);
    const EntityRef last = model_.drawing().last();
    const GroupList list = data(last);
    // Stops the test before the indexed checks below could read past the end of a short list.
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0], (Group{-1, last}));
    EXPECT_EQ(list[1], (Group{0, std::string("LINE")}));
    EXPECT_EQ(list[2].code, 5);
    EXPECT_EQ(group_text(list, 8), "WALLS");
    EXPECT_NE(model_.tables().find("LAYER", "walls"), nullptr) << "a new layer is added";
    // Programs cannot set HANDSEED, so the model itself has to bring it up to date when an entity
    // takes a handle.
    EXPECT_EQ(model_.variables().text("HANDSEED"), model_.drawing().handle_seed());
}

TEST_F(DrawingTest, EntmakeRefusesBadLists) {
    // Each list breaks one rule. The vertex is refused because no polyline is open, and the
    // application because NOAPP was never registered.
    const std::vector<std::pair<const char*, GroupList>> cases = {
        {"no type", {{10, Point{0, 0, 0}}}},
        {"unknown type", {{0, std::string("SPLINE")}, {10, Point{}}}},
        {"missing end point", {{0, std::string("LINE")}, {10, Point{}}}},
        {"real as a point", {{0, std::string("LINE")}, {10, 1.0}, {11, Point{}}}},
        {"vertex alone", {{0, std::string("VERTEX")}, {10, Point{}}}},
        {"insert of no block",
         {{0, std::string("INSERT")}, {2, std::string("NONE")}, {10, Point{}}}},
        {"unregistered application",
         {{0, std::string("POINT")}, {10, Point{}}, {-3, {}}, {1001, std::string("NOAPP")}}},
    };
    for (const auto& [what, list] : cases) {
        EXPECT_EQ(make(list), Drawing::Made::kRejected) << what;
    }
    // A refusal must leave nothing behind, not even an entity that was partly built.
    EXPECT_EQ(model_.drawing().entity_count(), 0u);
}

TEST_F(DrawingTest, PolylineIsMadeAtItsSeqend) {
    // Group 66 with value 1 announces the vertices that follow, so the polyline stays pending
    // instead of being finished at once.
    ASSERT_EQ(make({{0, std::string("POLYLINE")}, {66, std::int32_t{1}}}), Drawing::Made::kPending);
    ASSERT_EQ(make({{0, std::string("VERTEX")}, {10, Point{0, 0, 0}}}), Drawing::Made::kPending);
    // The refusal must not close the polyline either: the next vertex is still accepted as
    // pending.
    EXPECT_EQ(make(line({0, 0, 0}, {1, 1, 0})), Drawing::Made::kRejected)
        << "nothing else while a complex entity is open";
    ASSERT_EQ(make({{0, std::string("VERTEX")}, {10, Point{2, 0, 0}}}), Drawing::Made::kPending);
    // An id of 0 means no entity.
    EXPECT_EQ(model_.drawing().last().id, 0u) << "nothing is in the drawing yet";
    ASSERT_EQ(make({{0, std::string("SEQEND")}}), Drawing::Made::kDone);

    const EntityRef polyline = model_.drawing().last();
    EXPECT_EQ(model_.drawing().entity(polyline)->type(), "POLYLINE");
    EntityRef at = polyline;
    std::vector<std::string> walk;
    // next goes from the polyline into its vertices and ends with id 0, so the walk holds what
    // follows the polyline but not the polyline itself.
    while ((at = model_.drawing().next(at)).id != 0)
        walk.push_back(model_.drawing().entity(at)->type());
    EXPECT_EQ(walk, (std::vector<std::string>{"VERTEX", "VERTEX", "SEQEND"}));
    // Names are given out in sequence: with the polyline at n, the vertices are n+1 and n+2 and
    // the SEQEND n+3. The refused line has used up none.
    const EntityRef seqend{polyline.id + 3};
    // Group -2 of the SEQEND leads back to the entity that opened the sequence.
    EXPECT_EQ(*find_group(data(seqend), -2), (Group{-2, polyline}));

    ASSERT_TRUE(model_.drawing().set_erased(polyline, true));
    // An empty name starts the walk at the beginning of the drawing, so id 0 here means that no
    // entity is left to visit.
    EXPECT_EQ(model_.drawing().next({}).id, 0u) << "the vertices go with their polyline";
    ASSERT_TRUE(model_.drawing().set_erased(polyline, false));
    // Restoring the polyline must bring its parts back too, in the same place and under the same
    // names.
    EXPECT_EQ(model_.drawing().next(polyline).id, polyline.id + 1);
}

TEST_F(DrawingTest, AnonymousBlockGetsItsName) {
    // "*U" with flag 1 asks for an anonymous block; the number is added by the model and is known
    // only at the ENDBLK.
    ASSERT_EQ(make({{0, std::string("BLOCK")},
                    {2, std::string("*U")},
                    {70, std::int32_t{1}},
                    {10, Point{}}}),
              Drawing::Made::kPending);
    ASSERT_EQ(make({{0, std::string("CIRCLE")}, {10, Point{}}, {40, 1.0}}),
              Drawing::Made::kPending);
    const Drawing::MakeResult end = model_.make_entity({{0, std::string("ENDBLK")}});
    ASSERT_EQ(end.outcome, Drawing::Made::kBlockDone);
    EXPECT_EQ(end.block_name, "*U1");
    // The circle was accepted, yet it belongs to the block and must not show among the drawing's
    // own entities.
    EXPECT_EQ(model_.drawing().main_list().size(), 0u) << "block members are not in the drawing";
    const TableRecord* record = model_.tables().find("BLOCK", "*U1");
    ASSERT_NE(record, nullptr);
    // Three members: the BLOCK entity, the circle and the ENDBLK.
    EXPECT_EQ(model_.drawing().block_members("*U1").size(), 3u);
    // An INSERT of an unknown block is refused, so success here shows that the new name is found,
    // and found whatever its case.
    EXPECT_EQ(make({{0, std::string("INSERT")}, {2, std::string("*u1")}, {10, Point{1, 1, 0}}}),
              Drawing::Made::kDone);

    // A second anonymous block, dropped half-way, then made.
    make({{0, std::string("BLOCK")}, {2, std::string("*U")}, {70, std::int32_t{1}}, {10, Point{}}});
    model_.drawing().drop_pending();
    // With the open block dropped, there is nothing left for an ENDBLK to close.
    EXPECT_EQ(make({{0, std::string("ENDBLK")}}), Drawing::Made::kRejected);
}

TEST_F(DrawingTest, ExtendedDataByApplication) {
    ASSERT_TRUE(model_.register_application("NOTES"));
    ASSERT_TRUE(model_.register_application("TAGS"));
    // The space is not among the characters a table name may hold.
    EXPECT_FALSE(model_.register_application("bad name"));
    GroupList list = line({0, 0, 0}, {1, 0, 0});
    // The -3 group carries no value and only marks where extended data begins; each 1001 group
    // then starts the part of one application.
    list.insert(list.end(), {{-3, {}},
                             {1001, std::string("NOTES")},
                             {1000, std::string("n")},
                             {1001, std::string("TAGS")},
                             {1070, std::int32_t{4}}});
    ASSERT_EQ(make(list), Drawing::Made::kDone);
    const EntityRef name = model_.drawing().last();

    EXPECT_EQ(find_group(data(name), -3), nullptr) << "no applications asked, no extended data";
    const GroupList tags = data(name, {"tags"});
    const auto marker =
        std::find_if(tags.begin(), tags.end(), [](const Group& g) { return g.code == -3; });
    // Has to stop the test here, because stepping past the end iterator in the next check would be
    // undefined.
    ASSERT_NE(marker, tags.end());
    // Comparing everything after the marker also shows that the NOTES data was left out, and that
    // "tags" was matched whatever its case.
    EXPECT_EQ(GroupList(marker + 1, tags.end()),
              (GroupList{{1001, std::string("TAGS")}, {1070, std::int32_t{4}}}));
    // "*" is a pattern that takes in both applications, hence two 1001 groups.
    const GroupList all = data(name, {"*"});
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Group& g) { return g.code == 1001; }),
              2);

    // entmod replaces one application's data and one group, keeps the rest.
    ASSERT_TRUE(model_.drawing().modify({{-1, name},
                                         {11, Point{5, 0, 0}},
                                         {-3, {}},
                                         {1001, std::string("NOTES")},
                                         {1000, std::string("m")}}));
    // Group 11 and the NOTES string were in the change and must be new; the TAGS integer was not
    // and must still be 4.
    const GroupList changed = data(name, {"NOTES", "TAGS"});
    EXPECT_EQ(find_group(changed, 11)->point(), (Point{5, 0, 0}));
    EXPECT_EQ(find_group(changed, 1000)->text(), "m");
    EXPECT_EQ(find_group(changed, 1070)->integer(), 4);
    // The entity is a LINE, so a list that names CIRCLE in group 0 is refused as a whole.
    EXPECT_FALSE(model_.drawing().modify({{-1, name}, {0, std::string("CIRCLE")}}))
        << "the type cannot change";
}

TEST_F(DrawingTest, HandlesOfErasedAndUnknownEntities) {
    make(line({0, 0, 0}, {1, 0, 0}));
    const EntityRef name = model_.drawing().last();
    // Taken as a copy while the entity is still there, to look it up again after the erasure.
    const std::string handle = model_.drawing().entity(name)->handle;
    EXPECT_EQ(model_.entity_of_handle(handle), name);
    model_.drawing().set_erased(name, true);
    EXPECT_FALSE(model_.entity_of_handle(handle));
    // Both lookups give nothing, so ERRNO is the one way to tell an erased entity's handle from a
    // handle that was never given out.
    EXPECT_EQ(model_.variables().integer("ERRNO"), kErrnoErasedHandle);
    EXPECT_FALSE(model_.entity_of_handle("FFFF"));
    EXPECT_EQ(model_.variables().integer("ERRNO"), kErrnoUnknownHandle);
    EXPECT_FALSE(model_.drawing().get(name, {})) << "an erased entity has no data";
    // The layer change itself would be ordinary; it is refused because the entity is erased.
    EXPECT_FALSE(model_.drawing().modify({{-1, name}, {8, std::string("X")}}));
}

TEST(TablesTest, RecordsAreFoundCaseBlindAndWalkedInOrder) {
    Tables tables;
    ASSERT_NE(tables.find("layer", "0"), nullptr);
    ASSERT_NE(tables.find("LTYPE", "continuous"), nullptr);
    // Two ways to get null: a table that does not exist, and a list without group 2.
    EXPECT_EQ(tables.put("NOTABLE", {{2, std::string("X")}}), nullptr);
    EXPECT_EQ(tables.put("LAYER", {{62, std::int32_t{1}}}), nullptr) << "a record needs a name";
    tables.put("LAYER", {{2, std::string("A")}, {62, std::int32_t{1}}});
    tables.put("LAYER", {{2, std::string("B")}});
    tables.put("LAYER", {{2, std::string("a")}, {62, std::int32_t{5}}});  // replaces A

    std::vector<std::string> walk;
    for (const TableRecord* r = tables.next("LAYER", true); r; r = tables.next("LAYER", false)) {
        walk.push_back(r->record_name());
    }
    // "a" stands second, where "A" was added, since replacing keeps the place; "0" comes first
    // because every new set of tables starts with it.
    EXPECT_EQ(walk, (std::vector<std::string>{"0", "a", "B"}));
    EXPECT_EQ(find_group(tables.find("LAYER", "A")->data, 62)->integer(), 5);
    // The list passed to put had no group 0; it was added when the data was completed.
    EXPECT_EQ(tables.find("LAYER", "A")->data.front(), (Group{0, std::string("LAYER")}));
    // Copied by value, because the record it comes from is removed two steps later.
    const EntityRef ref = tables.find("LAYER", "B")->name;
    EXPECT_EQ(tables.find(ref)->record_name(), "B");
    EXPECT_TRUE(tables.remove("LAYER", "b"));
    // The entity name goes with the record and no longer leads to anything.
    EXPECT_EQ(tables.find(ref), nullptr);
}

// ---- JSON drawings

constexpr const char* kDrawing = R"({
  "format": "quill-drawing", "version": 1,
  "variables": {"CLAYER": "W", "LUPREC": 2},
  "tables": {"LAYER": [[[2, "W"], [62, 1]]], "APPID": [[[2, "NOTES"]]],
             "DIMSTYLE": [[[2, "STD"], [41, 0.25], [340, {"table": "STYLE", "name": "R"}]]],
             "STYLE": [[[2, "R"], [3, "romans"]]]},
  "blocks": [{"name": "B", "entities": [
      {"handle": "A0", "groups": [[0, "BLOCK"], [2, "B"], [10, [0, 0]]]},
      {"handle": "A1", "groups": [[0, "ENDBLK"]]}]}],
  "entities": [
    {"handle": "1F", "groups": [[0, "POLYLINE"], [66, 1]]},
    {"handle": "20", "groups": [[0, "VERTEX"], [10, [1, 2, 3]], [42, 1]]},
    {"handle": "21", "groups": [[0, "SEQEND"], [-2, {"handle": "1f"}]]},
    {"handle": "22", "erased": true, "groups": [[0, "INSERT"], [2, "B"], [10, [0, 0, 0]]],
     "xdata": {"NOTES": [[1000, "x"]]}}
  ]
})";

TEST(DrawingJsonTest, ReadsWritesAndReadsBackTheSame) {
    std::string error;
    const auto model = read_drawing(kDrawing, error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->variables().text("CLAYER"), "W");
    EXPECT_EQ(model->variables().integer("LUPREC"), 2);
    const auto seqend = model->entity_of_handle("21");
    ASSERT_TRUE(seqend);
    // The text names the polyline as "1f" while its handle is "1F", so handles must match whatever
    // their case.
    EXPECT_EQ(find_group(*model->drawing().get(*seqend, {}), -2)->name(),
              model->entity_of_handle("1F"));
    EXPECT_EQ(find_group(*model->drawing().get(*model->entity_of_handle("20"), {}), 42)->real(),
              1.0)
        << "an integer in a real group reads as a real";
    EXPECT_FALSE(model->entity_of_handle("22")) << "erased";
    // The two members are the BLOCK and ENDBLK entities; the block has no others.
    EXPECT_EQ(model->drawing().block_members("B").size(), 2u);
    // One past the highest handle, counted in hexadecimal: A1 gives A2. It is held by the block's
    // ENDBLK, so handles inside blocks count, not just those of the entities, which end at 22.
    EXPECT_EQ(model->drawing().handle_seed(), "A2");
    // DIMSTYLE stands before STYLE in the text, so the reference can be resolved only once the
    // STYLE records are known.
    EXPECT_EQ(find_group(model->tables().find("DIMSTYLE", "STD")->data, 340)->name(),
              model->tables().find("STYLE", "R")->name)
        << "a record names a record of a table read after it in the file";

    // The comparison is between two written texts, not with kDrawing, so the spacing and spelling
    // of the input do not matter.
    const std::string written = write_drawing(*model);
    const auto again = read_drawing(written, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(write_drawing(*again), written);
}

// Binary extended data is any bytes, which JSON texts cannot hold: it is written as hexadecimal.
TEST(DrawingJsonTest, BinaryDataReadsBackByteForByte) {
    HostModel model;
    ASSERT_TRUE(model.register_application("BYTES"));
    // The length is given because the first byte is zero and would end a plain C string. The "z"
    // is not a hexadecimal digit, so the escape before it stops at 80.
    const std::string bytes("\x00\xff\x80zA\x01", 6);
    ASSERT_EQ(model.make_entity({{0, std::string("POINT")},
                                 {10, Point{0, 0, 0}},
                                 {-3, {}},
                                 {1001, std::string("BYTES")},
                                 {1004, bytes}})
                  .outcome,
              Drawing::Made::kDone);
    const std::string written = write_drawing(model);
    // Two digits for each of the six bytes, the leading zero byte included.
    EXPECT_NE(written.find("\"bytes\": \"00FF807A4101\""), std::string::npos) << written;
    std::string error;
    const auto again = read_drawing(written, error);
    ASSERT_TRUE(again) << error;
    const auto data = again->drawing().get(again->drawing().last(), {"BYTES"});
    ASSERT_TRUE(data);
    // Compares whole strings with their lengths, so bytes lost after the zero would show.
    EXPECT_EQ(find_group(*data, 1004)->text(), bytes);
}

TEST(DrawingJsonTest, RefusesWhatIsNoDrawing) {
    // Apart from the malformed text, each case parses as JSON, so the refusal has to come from the
    // drawing's own rules. The repeated block uses handles 1 to 4, so its name is what clashes and
    // not a handle. In the last case y is twice x, so the two axes span no plane.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"malformed", R"({"format": "quill-drawing", )"},
        {"other format", R"({"format": "other", "version": 1})"},
        {"unknown version", R"({"format": "quill-drawing", "version": 2})"},
        {"duplicate handle", R"({"format": "quill-drawing", "version": 1, "entities": [
            {"handle": "1", "groups": [[0, "POINT"], [10, [0, 0]]]},
            {"handle": "1", "groups": [[0, "POINT"], [10, [0, 0]]]}]})"},
        {"name of no handle", R"({"format": "quill-drawing", "version": 1, "entities": [
            {"handle": "1", "groups": [[0, "SEQEND"], [-2, {"handle": "9"}]]}]})"},
        {"text in a real group", R"({"format": "quill-drawing", "version": 1, "entities": [
            {"handle": "1", "groups": [[0, "CIRCLE"], [40, "big"]]}]})"},
        {"point of four", R"({"format": "quill-drawing", "version": 1, "entities": [
            {"handle": "1", "groups": [[0, "POINT"], [10, [0, 0, 0, 0]]]}]})"},
        {"handle not hexadecimal", R"({"format": "quill-drawing", "version": 1, "entities": [
            {"handle": "G1", "groups": [[0, "POINT"]]}]})"},
        {"unregistered application", R"({"format": "quill-drawing", "version": 1, "entities": [
            {"handle": "1", "groups": [[0, "POINT"]], "xdata": {"NONE": []}}]})"},
        {"block twice", R"({"format": "quill-drawing", "version": 1, "blocks": [
            {"name": "B", "entities": [{"handle": "1", "groups": [[0, "BLOCK"], [2, "B"], [10, [0, 0]]]},
                                       {"handle": "2", "groups": [[0, "ENDBLK"]]}]},
            {"name": "B", "entities": [{"handle": "3", "groups": [[0, "BLOCK"], [2, "B"], [10, [0, 0]]]},
                                       {"handle": "4", "groups": [[0, "ENDBLK"]]}]}]})"},
        {"block without its end", R"({"format": "quill-drawing", "version": 1, "blocks": [
            {"name": "B", "entities": [{"handle": "1", "groups": [[0, "BLOCK"], [2, "B"], [10, [0, 0]]]},
                                       {"handle": "2", "groups": [[0, "POINT"], [10, [0, 0]]]}]}]})"},
        {"unknown variable",
         R"({"format": "quill-drawing", "version": 1, "variables": {"NOVAR": 1}})"},
        {"name of no table record", R"({"format": "quill-drawing", "version": 1, "tables":
            {"DIMSTYLE": [[[2, "D"], [340, {"table": "STYLE", "name": "NONE"}]]]}})"},
        {"binary data not hexadecimal", R"({"format": "quill-drawing", "version": 1,
            "tables": {"APPID": [[[2, "BYTES"]]]}, "entities": [{"handle": "1",
            "groups": [[0, "POINT"]], "xdata": {"BYTES": [[1004, {"bytes": "0G"}]]}}]})"},
        {"unknown table",
         R"({"format": "quill-drawing", "version": 1, "tables": {"NOTABLE": []}})"},
        {"parallel ucs axes", R"({"format": "quill-drawing", "version": 1,
            "ucs": {"x": [1, 0, 0], "y": [2, 0, 0]}})"},
    };
    for (const auto& [what, text] : cases) {
        // Declared anew for each case, so a message left by an earlier one cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(read_drawing(text, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

}  // namespace
}  // namespace quillhost::model
