// The host model behind the real link, in one process: this test is the program and calls the
// qel_ functions; each hand-over is served at once by a host session whose table is the
// model's answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numbers>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "standins/host/link/tests/in_process_host.h"
#include "standins/host/quillhost/model_answers.h"
#include "testing/temp_dir.h"

namespace quillhost {
namespace {

using model::EntityRef;
using model::Point;
using model::PromptAnswer;

// Frees a result list when it goes.
struct ListOwner {
    // An owner must not be copied, because each copy would free the same list. The tests build
    // theirs in place with braces, and a struct that goes out of scope frees its list even when an
    // ASSERT leaves the test early.
    QelItem* list;
    ~ListOwner() { qel_freelist(list); }
};

// Lists are flat, nested parts being marked by begin and end items, so the walk finds the first
// item of the type at whatever depth it lies. The result points into the caller's list: it is good
// only while that list's owner lives, and a loop may go on from it through next. A null list, or a
// type that does not occur, gives null.
const QelItem* find_item(const QelItem* list, int type) {
    for (; list != nullptr; list = list->next) {
        if (list->type == type) return list;
    }
    return nullptr;
}

// Fixture that joins both sides of the link to one model. A test can set state up directly in
// model_ and read it back through the qel_ functions, or change it through them and look at
// model_, so a value that went wrong on the way across shows up as a difference.
class ModelAnswersTest : public testing::InProcessLinkTest {
  protected:
    void SetUp() override {
        // The answers go into the session before the base set-up and the start of the link, so
        // requests made from then on meet the model's table.
        answers_.install(session_);
        InProcessLinkTest::SetUp();
        start_link();
    }

    // Takes over the list and frees it once the call is back, so tests can hand it a freshly built
    // list and check only the result code.
    int make(QelItem* list) {
        ListOwner owner{list};
        return qel_entmake(list);
    }

    // The order of these members matters: lisp_ is built from model_, and answers_ from both.
    // Members are constructed in the order declared and destroyed in reverse, so the model
    // outlives whatever refers to it.
    model::HostModel model_;
    model::LispEvaluator lisp_{model_};
    ModelAnswers answers_{model_, lisp_};
};

TEST_F(ModelAnswersTest, SystemVariables) {
    QelItem value{};
    ASSERT_EQ(qel_getvar("CLAYER", &value), RTNORM);
    EXPECT_EQ(value.type, RV_STRING);
    EXPECT_STREQ(value.value.string, "0");

    QelItem precision{};
    precision.type = RV_SHORT;
    precision.value.int16 = 6;
    EXPECT_EQ(qel_setvar("LUPREC", &precision), RTNORM);
    // Read from the model itself, not through the link, to show that the set reached the host. The
    // next call reads it back through the link under a lower-case name, which must find the same
    // variable.
    EXPECT_EQ(model_.variables().integer("LUPREC"), 6);
    ASSERT_EQ(qel_getvar("luprec", &value), RTNORM);
    EXPECT_EQ(value.type, RV_SHORT);
    EXPECT_EQ(value.value.int16, 6);

    QelItem size{};
    size.type = RV_REAL;
    size.value.real = 3.0;
    EXPECT_EQ(qel_setvar("VIEWSIZE", &size), RTREJECT) << "read-only";
    EXPECT_EQ(qel_getvar("NOSUCHVAR", &value), RTREJECT);
    // The same item, still 3.0, that VIEWSIZE has just refused: that refusal was about the
    // variable and not about the value. Had the real carried a fraction, no short could hold it
    // exactly.
    EXPECT_EQ(qel_setvar("LUPREC", &size), RTNORM) << "an integral real sets a short";
}

TEST_F(ModelAnswersTest, EntmakeOfAPolylineAndAnAnonymousBlock) {
    const double origin[3] = {0, 0, 0};
    const double corner[3] = {4, 2, 0};
    // A polyline is made by several calls. Group 66 set to 1 announces that vertices follow, each
    // VERTEX then joins the open polyline, and SEQEND closes it. The second SEQEND below therefore
    // has nothing left to close.
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "POLYLINE", 66, 1, 70, 1, 0)), RTNORM);
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "VERTEX", 10, origin, 0)), RTNORM);
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "VERTEX", 10, corner, 42, 0.5, 0)), RTNORM);
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "SEQEND", 0)), RTNORM);
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "SEQEND", 0)), RTREJECT) << "nothing open";

    std::int32_t last[2] = {};
    // The last entity is the polyline's header and not its SEQEND, which is why a walk that begins
    // here meets all four records.
    ASSERT_EQ(qel_lastentity(last), RTNORM);
    std::vector<std::string> walk;
    std::int32_t at[2] = {last[0], last[1]};
    for (;;) {
        // The owner lives for one pass, so each record's list is freed before the next is fetched.
        // What the test keeps in walk is a copy of the string, not a pointer into the list.
        ListOwner data{qel_entget(at)};
        ASSERT_NE(data.list, nullptr);
        EXPECT_EQ(data.list->type, -1);
        EXPECT_EQ(data.list->value.name[0], at[0]);
        walk.push_back(find_item(data.list, 0)->value.string);
        // The size is taken after the push, so 3 means the second vertex: header, first vertex,
        // second vertex. That is the one made with the bulge 0.5 at x 4.
        if (walk.back() == "VERTEX" && walk.size() == 3) {
            EXPECT_DOUBLE_EQ(find_item(data.list, 42)->value.real, 0.5);
            EXPECT_DOUBLE_EQ(find_item(data.list, 10)->value.point[0], 4.0);
        }
        std::int32_t next[2] = {};
        // The walk steps from the header into its vertices and on to SEQEND. It ends when no
        // entity follows, which holds only because the polyline is the last thing in the drawing
        // at this point.
        if (qel_nextentity(at, next) != RTNORM) break;
        at[0] = next[0];
        at[1] = next[1];
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "SEQEND"}));

    // The name *U asks the host to choose the number of an anonymous block. The choice is known
    // only when ENDBLK closes the definition, so that call answers RTKWORD in place of RTNORM and
    // the name is fetched as the last keyword. In a fresh model the first such block is *U1.
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "BLOCK", 2, "*U", 70, 1, 10, origin, 0)), RTNORM);
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "CIRCLE", 10, origin, 40, 1.0, 0)), RTNORM);
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "ENDBLK", 0)), RTKWORD);
    char name[16];
    // Read the name before any other call that could leave a keyword of its own. The INSERT below
    // needs it, since *U alone names no block.
    ASSERT_EQ(qel_lastkeyword(name, sizeof name), RTNORM);
    EXPECT_STREQ(name, "*U1");
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "INSERT", 2, name, 10, corner, 0)), RTNORM);

    // BLOCK opens a definition that is never closed. Nothing may reach the block table until
    // ENDBLK, so after the null call no record named DROP is found.
    EXPECT_EQ(make(qel_buildlist(RV_GROUP0, "BLOCK", 2, "DROP", 10, origin, 0)), RTNORM);
    EXPECT_EQ(qel_entmake(nullptr), RTNORM) << "drops the definition in progress";
    EXPECT_EQ(model_.tables().find("BLOCK", "DROP"), nullptr);
}

TEST_F(ModelAnswersTest, ExtendedDataOverSeveralBatches) {
    ASSERT_EQ(qel_registerapp("NOTES"), RTNORM);
    ASSERT_EQ(qel_registerapp("OTHER"), RTNORM);
    // The entity is made directly in the model, so only the reading side crosses the link. Item -3
    // opens the extended data, and each 1001 begins the part of one application, which runs to the
    // next 1001 or the end.
    model::GroupList line{{0, std::string("LINE")},
                          {10, Point{0, 0, 0}},
                          {11, Point{1, 0, 0}},
                          {-3, {}},
                          {1001, std::string("NOTES")}};
    // The running number in each text lets the loop below notice a string that is lost, repeated
    // or out of order where the answer is split.
    for (int i = 0; i < 40; ++i) line.push_back({1000, "note number " + std::to_string(i)});
    line.push_back({1001, std::string("OTHER")});
    line.push_back({1070, std::int32_t{9}});
    ASSERT_EQ(model_.make_entity(line).outcome, model::Drawing::Made::kDone);
    // An entity name crosses the link as two integers. The model's entity id goes into the first
    // and the second stays 0; the other tests here build and read names in the same way.
    const std::int32_t name[2] = {static_cast<std::int32_t>(model_.drawing().last().id), 0};

    ListOwner applications{qel_buildlist(1001, "NOTES", 0)};
    ListOwner data{qel_entgetx(name, applications.list)};
    ASSERT_NE(data.list, nullptr);
    int notes = 0;
    bool other = false;
    // Starting at the -3 item skips the ordinary groups. If there were no -3 the loop would not
    // run at all, and the count of 40 below would fail.
    for (const QelItem* item = find_item(data.list, -3); item != nullptr; item = item->next) {
        if (item->type == 1000) {
            EXPECT_EQ(std::string(item->value.string), "note number " + std::to_string(notes));
            ++notes;
        }
        other = other || (item->type == 1001 && std::strcmp(item->value.string, "OTHER") == 0);
    }
    EXPECT_EQ(notes, 40);
    EXPECT_FALSE(other) << "only the applications asked for";

    // Without a list of applications the entity comes back with no extended data, so a program
    // that wants it has to name the application.
    ListOwner plain{qel_entget(name)};
    EXPECT_EQ(find_item(plain.list, -3), nullptr);
}

TEST_F(ModelAnswersTest, SelectionSets) {
    // Entities get their ids in the order they are made, from 1 in a fresh model: the lines are 1
    // and 2, the circle 3. The checks below rely on these numbers.
    for (double y : {0.0, 5.0}) {
        model_.make_entity({{0, std::string("LINE")}, {10, Point{0, y, 0}}, {11, Point{2, y, 0}}});
    }
    model_.make_entity({{0, std::string("CIRCLE")}, {10, Point{9, 9, 0}}, {40, 1.0}});

    std::int32_t set[2] = {};
    std::int32_t count = 0;
    ListOwner lines{qel_buildlist(RV_GROUP0, "LINE", 0)};
    ASSERT_EQ(qel_ssget("_X", nullptr, nullptr, lines.list, set), RTNORM);
    ASSERT_EQ(qel_sscount(set, &count), RTNORM);
    EXPECT_EQ(count, 2);

    // The window spans x -1 to 3 and y -1 to 1. The line at y 0, from x 0 to 2, lies wholly
    // inside; the line at y 5 does not, so one entity is taken and its id is 1.
    const double low[3] = {-1, -1, 0};
    const double high[3] = {3, 1, 0};
    QelSsPoints window;
    window.first = low;
    window.second = high;
    std::int32_t windowed[2] = {};
    ASSERT_EQ(qel_ssget("_W", &window, nullptr, nullptr, windowed), RTNORM);
    ASSERT_EQ(qel_sscount(windowed, &count), RTNORM);
    EXPECT_EQ(count, 1);
    std::int32_t entity[2] = {};
    ASSERT_EQ(qel_ssentity(windowed, 0, entity), RTNORM);
    EXPECT_EQ(entity[0], 1);
    // Positions count from 0, so in a set of one entity position 1 is already past the end and
    // must be refused.
    EXPECT_NE(qel_ssentity(windowed, 1, entity), RTNORM);

    // The fence runs straight up at x 1 from y -1 to 6. It crosses both lines, which span x 0 to
    // 2, and passes far from the circle at x 9.
    const double fence_points[][3] = {{1, -1, 0}, {1, 6, 0}};
    ListOwner fence{qel_buildlist(RV_POINT3D, fence_points[0], RV_POINT3D, fence_points[1], 0)};
    QelSsPoints fence_arg;
    fence_arg.list = fence.list;
    std::int32_t fenced[2] = {};
    ASSERT_EQ(qel_ssget("_F", &fence_arg, nullptr, nullptr, fenced), RTNORM);
    ASSERT_EQ(qel_sscount(fenced, &count), RTNORM);
    EXPECT_EQ(count, 2);

    const std::int32_t circle[2] = {3, 0};
    std::int32_t added[2] = {};
    // Adding to an existing set changes that set and gives back its own name. The count of
    // windowed therefore goes from 1 to 2 without a new set to release.
    ASSERT_EQ(qel_ssadd(circle, windowed, added), RTNORM);
    EXPECT_EQ(added[0], windowed[0]);
    ASSERT_EQ(qel_sscount(windowed, &count), RTNORM);
    EXPECT_EQ(count, 2);

    EXPECT_EQ(qel_ssrelease(windowed), RTNORM);
    EXPECT_EQ(qel_sscount(windowed, &count), RTREJECT) << "released";
    const double far_away[3] = {50, 50, 0};
    QelSsPoints nothing;
    // Only the first corner is filled in, so the call must fail before it selects anything.
    nothing.first = far_away;
    EXPECT_NE(qel_ssget("_C", &nothing, nullptr, nullptr, set), RTNORM) << "C needs two points";

    // Selecting nothing (a window far away, no implied selection) is no fault: no set, and
    // nothing printed.
    QelSsPoints empty_window;
    const double farther[3] = {60, 60, 0};
    empty_window.first = far_away;
    empty_window.second = farther;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(qel_ssget("_W", &empty_window, nullptr, nullptr, set), RTFAULT);
    EXPECT_EQ(qel_ssget("_I", nullptr, nullptr, nullptr, set), RTFAULT);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(ModelAnswersTest, EverySelectionModeThroughTheLink) {
    // Entities 1 and 2: lines at y 0 and 5; 3: a circle at (9, 9).
    for (double y : {0.0, 5.0}) {
        model_.make_entity({{0, std::string("LINE")}, {10, Point{0, y, 0}}, {11, Point{2, y, 0}}});
    }
    model_.make_entity({{0, std::string("CIRCLE")}, {10, Point{9, 9, 0}}, {40, 1.0}});
    model_.set_implied({EntityRef{2}});
    // The window from (-1, -1) to (3, 6) holds both lines but not the circle. The point on_line is
    // 0.01 off the first line, so it hits only because a pick reaches a little way round the
    // point.
    const double low[3] = {-1, -1, 0}, high[3] = {3, 6, 0}, on_line[3] = {1, 0.01, 0};
    // A rectangle of x -1 to 3 and y -1 to 1, holding the line at y 0 whole. Window and crossing
    // polygon both give entity 1, as the line at y 5 neither lies in it nor touches it.
    const double ring[][3] = {{-1, -1, 0}, {3, -1, 0}, {3, 1, 0}, {-1, 1, 0}};
    ListOwner polygon{qel_buildlist(RV_POINT3D, ring[0], RV_POINT3D, ring[1], RV_POINT3D, ring[2],
                                    RV_POINT3D, ring[3], 0)};
    const double across[][3] = {{1, -1, 0}, {1, 6, 0}};
    ListOwner line{qel_buildlist(RV_POINT3D, across[0], RV_POINT3D, across[1], 0)};
    QelSsPoints window, point, path, fence;
    fence.list = line.list;
    window.first = low;
    window.second = high;
    point.first = on_line;
    path.list = polygon.list;
    // Each row gives the mode, its points, the user's answers and the ids expected in order. Rows
    // are not independent: "_P" expects the set of the row before it, so a row put between "_L"
    // and "_P" changes its result. In "_+B" the box runs from (3, 6) to (1, -1); the lines stick
    // out of it at x 0 and are taken only because right to left means crossing. In the last row
    // the picked circle is already in the set, and D lets it in twice.
    const struct {
        const char* mode;
        const QelSsPoints* points;
        std::vector<PromptAnswer> answers;
        std::vector<std::int32_t> taken;
    } kCases[] = {
        {"_X", nullptr, {}, {1, 2, 3}},
        {"_W", &window, {}, {1, 2}},
        {"_C", &window, {}, {1, 2}},
        {"_WP", &path, {}, {1}},
        {"_CP", &path, {}, {1}},
        {"_F", &fence, {}, {1, 2}},
        {"_L", nullptr, {}, {3}},
        {"_P", nullptr, {}, {3}},  // the set before
        {"_I", nullptr, {}, {2}},
        {nullptr, &point, {}, {1}},                                 // "."
        {nullptr, nullptr, {PromptAnswer::of(EntityRef{3})}, {3}},  // "?": the user picks
        {"_+.", nullptr, {PromptAnswer::of(Point{1, 5, 0}), PromptAnswer::empty()}, {2}},
        {"_+B",
         nullptr,
         {PromptAnswer::of(Point{3, 6, 0}), PromptAnswer::of(Point{1, -1, 0}),
          PromptAnswer::empty()},
         {1, 2}},
        {"_+#", nullptr, {PromptAnswer::of(EntityRef{1}), PromptAnswer::of(EntityRef{2})}, {1}},
        {"_+M+G", nullptr, {PromptAnswer::keyword_of("0"), PromptAnswer::empty()}, {1, 2, 3}},
        {"_-A", nullptr, {PromptAnswer::of(EntityRef{2}), PromptAnswer::empty()}, {2}},
        {"_+X:D:?", nullptr, {PromptAnswer::of(EntityRef{3}), PromptAnswer::empty()}, {1, 2, 3, 3}},
    };
    for (const auto& c : kCases) {
        // Answers must be queued before the call, since the prompts are served while it runs. The
        // "_+#" row uses only the first of its two, so the loop at the end of the pass drains the
        // queue; otherwise the leftover would answer the next row's prompt.
        for (const PromptAnswer& answer : c.answers) model_.add_answer(answer);
        std::int32_t set[2] = {};
        ASSERT_EQ(qel_ssget(c.mode, c.points, nullptr, nullptr, set), RTNORM)
            << (c.mode ? c.mode : "no mode");
        std::int32_t count = 0;
        ASSERT_EQ(qel_sscount(set, &count), RTNORM);
        std::vector<std::int32_t> taken;
        // The ids are collected by position, so the comparison checks the order of the set and any
        // repeated entity, not just which entities are in it.
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t entity[2] = {};
            ASSERT_EQ(qel_ssentity(set, i, entity), RTNORM);
            taken.push_back(entity[0]);
        }
        EXPECT_EQ(taken, c.taken) << (c.mode ? c.mode : "no mode");
        EXPECT_EQ(qel_ssrelease(set), RTNORM);
        while (model_.answers_left() != 0) model_.ask("");
    }
}

TEST_F(ModelAnswersTest, SelectionsTheUserMakesUnderModifierStrings) {
    for (double y : {0.0, 5.0}) {
        model_.make_entity({{0, std::string("LINE")}, {10, Point{0, y, 0}}, {11, Point{2, y, 0}}});
    }
    model_.make_entity({{0, std::string("CIRCLE")}, {10, Point{9, 9, 0}}, {40, 1.0}});
    model_.add_answer(PromptAnswer::keyword_of("Undo"));  // asked of the program (26, then 99)
    model_.add_answer(PromptAnswer::of(EntityRef{3}));
    model_.add_answer(PromptAnswer::of(EntityRef{1}));
    model_.add_answer(PromptAnswer::empty());
    QelSsPoints prompts;
    // With $ in the mode the program brings its own prompts: the first for adding, the second for
    // removing.
    prompts.prompts[0] = "Pick circles:";
    prompts.prompts[1] = "Drop circles:";
    ListOwner circles{qel_buildlist(RV_GROUP0, "CIRCLE", 0)};
    std::int32_t set[2] = {};
    std::int32_t count = 0;
    ASSERT_EQ(qel_ssget("_:$:K", &prompts, "Undo", circles.list, set), RTNORM);
    ASSERT_EQ(qel_sscount(set, &count), RTNORM);
    EXPECT_EQ(count, 1) << "the line does not pass the filter";
    // One prompt for each of the four answers: the keyword, the circle, the line that the filter
    // refuses, and the Enter that ends the selection. Neither the keyword nor the refused line
    // ends it.
    EXPECT_EQ(std::count(model_.output().begin(), model_.output().end(), "Pick circles:"), 4);

    // Everything, then the user takes a line out.
    model_.add_answer(PromptAnswer::of(EntityRef{2}));
    model_.add_answer(PromptAnswer::empty());
    ASSERT_EQ(qel_ssget("_-X:?", nullptr, nullptr, nullptr, set), RTNORM);
    ASSERT_EQ(qel_sscount(set, &count), RTNORM);
    EXPECT_EQ(count, 2);
    model_.add_answer(PromptAnswer::cancel());
    // A cancel gives its own code and not RTFAULT, so a program can tell a user who gave up from a
    // selection that found nothing.
    EXPECT_EQ(qel_ssget("_+A", nullptr, nullptr, nullptr, set), RTCANCEL);
    EXPECT_EQ(model_.answers_left(), 0u);
}

TEST_F(ModelAnswersTest, SnappedPointsAskAgainUntilThereIsSomethingToSnapTo) {
    model_.make_entity({{0, std::string("LINE")}, {10, Point{0, 0, 0}}, {11, Point{4, 0, 0}}});
    // PICKBOX gets a known value so that the check after the ask can see it unchanged by the
    // picking.
    model_.variables().update("PICKBOX", std::int32_t{3});
    model_.variables().update("APERTURE", std::int32_t{10});
    model_.add_answer(PromptAnswer::empty());               // no point: asked again
    model_.add_answer(PromptAnswer::of(Point{50, 50, 0}));  // nothing near: asked again
    // About 0.11 from the line's end at (4, 0). The result must be exactly that end and not the
    // point picked, hence the plain equality below.
    model_.add_answer(PromptAnswer::of(Point{3.9, 0.05, 0}));
    double point[3] = {};
    ASSERT_EQ(apu_pick_snapped_point("End: ", "_END", point), RTNORM);
    EXPECT_EQ(point[0], 4.0);
    EXPECT_EQ(point[1], 0.0);
    EXPECT_EQ(model_.variables().integer("PICKBOX"), 3) << "set back after the ask";
    // Looks for the text anywhere in a printed line of the session, so whatever surrounds a
    // message does not matter. It captures the fixture and reads the printed lines at each call.
    const auto said = [this](const char* text) {
        return std::any_of(
            session_.printed().begin(), session_.printed().end(),
            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(said("No point was given"));
    EXPECT_TRUE(said("nothing to snap to"));
    model_.add_answer(PromptAnswer::cancel());
    // Enter only led to another prompt above, whereas a cancel ends the asking at once.
    EXPECT_EQ(apu_pick_snapped_point("End: ", "_END", point), RTCANCEL);
}

TEST_F(ModelAnswersTest, PromptsFromTheScript) {
    double point[3] = {};
    model_.add_answer(PromptAnswer::of(Point{1, 2, 0}));
    EXPECT_EQ(qel_askpoint(nullptr, "Point: ", point), RTNORM);
    EXPECT_EQ(point[1], 2.0);
    EXPECT_EQ(model_.output().back(), "Point: ");

    int value = 0;
    model_.add_answer(PromptAnswer::empty());
    // Enter, a keyword and a cancel each come back as a code of their own, and none of them is an
    // integer. The keyword's text is not part of the answer and has to be fetched separately, as
    // below.
    EXPECT_EQ(qel_askint("Number: ", &value), RTEMPTY);
    model_.add_answer(PromptAnswer::keyword_of("Undo"));
    EXPECT_EQ(qel_askint("Number: ", &value), RTKWORD);
    char keyword[8];
    ASSERT_EQ(qel_lastkeyword(keyword, sizeof keyword), RTNORM);
    EXPECT_STREQ(keyword, "Undo");
    model_.add_answer(PromptAnswer::cancel());
    EXPECT_EQ(qel_askint("Number: ", &value), RTCANCEL);

    // No empty, zero or negative answer: each is refused and the next taken.
    ASSERT_EQ(qel_askoptions(1 | 2 | 4, nullptr), RTNORM);
    // All five answers are queued before a single ask. Option 1 refuses the Enter, 2 refuses the 0
    // and 4 refuses the -3; the text is no integer under any options; 7 is the first that passes.
    for (auto answer : {PromptAnswer::empty(), PromptAnswer::of(std::int32_t{0}),
                        PromptAnswer::of(std::int32_t{-3}), PromptAnswer::of(std::string("x")),
                        PromptAnswer::of(std::int32_t{7})}) {
        model_.add_answer(answer);
    }
    EXPECT_EQ(qel_askint("Number: ", &value), RTNORM);
    EXPECT_EQ(value, 7);
    // An empty queue shows that the refused answers were used up within the one call and did not
    // wait for the next prompt.
    EXPECT_EQ(model_.answers_left(), 0u);

    double real = 0;
    // Zero was refused a moment ago and is taken now. An integer answer also serves a prompt for a
    // real.
    model_.add_answer(PromptAnswer::of(std::int32_t{0}));
    EXPECT_EQ(qel_askreal("Real: ", &real), RTNORM) << "the options held for one prompt";
    // Running out of answers counts as a cancel, so a script that is too short ends a prompt
    // instead of leaving it waiting.
    EXPECT_EQ(qel_askreal("Real: ", &real), RTCANCEL) << "no answers left";

    int type = 0;
    QelItem event{};
    model_.add_answer(PromptAnswer::of(Point{4, 5, 0}));
    ASSERT_EQ(qel_readinput(0, &type, &event), RTNORM);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(event.value.point[1], 5.0);
    PromptAnswer key = PromptAnswer::of(std::int32_t{'a'});
    // An integer alone does not say what kind of input it was, so the event is set by hand: 2 is a
    // key, whose code arrives in the item's short. The point above needed no such mark and came as
    // event 3.
    key.event = 2;
    model_.add_answer(key);
    ASSERT_EQ(qel_readinput(0, &type, &event), RTNORM);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(event.value.int16, 'a');
    model_.add_answer(PromptAnswer::cancel());
    EXPECT_EQ(qel_readinput(8, &type, &event), RTCANCEL);

    model_.make_entity({{0, std::string("POINT")}, {10, Point{3, 3, 0}}});
    PromptAnswer pick = PromptAnswer::of(model_.drawing().last());
    pick.pick = {3, 3, 0};
    model_.add_answer(pick);
    std::int32_t picked[2] = {};
    double matrix[4][3] = {};
    QelItem* containers = nullptr;
    ASSERT_EQ(qel_picknested("Pick: ", picked, point, matrix, &containers), RTNORM);
    EXPECT_EQ(picked[0], static_cast<std::int32_t>(model_.drawing().last().id));
    EXPECT_EQ(point[0], 3.0);
    // The entity lies in no block, so the transform is the identity: its first axis row begins
    // with 1, its origin row with 0, and there are no containers.
    EXPECT_EQ(matrix[0][0], 1.0);
    EXPECT_EQ(matrix[3][0], 0.0);
    EXPECT_EQ(containers, nullptr);
}

TEST_F(ModelAnswersTest, NestedPickGivesTheBlockTransformAndContainers) {
    model_.make_entity({{0, std::string("BLOCK")}, {2, std::string("B")}, {10, Point{1, 0, 0}}});
    model_.make_entity({{0, std::string("LINE")}, {10, Point{1, 0, 0}}, {11, Point{2, 0, 0}}});
    model_.make_entity({{0, std::string("ENDBLK")}});
    // The block's members begin with the BLOCK record, which puts the line at position 1.
    const EntityRef line = model_.drawing().block_members("B")[1];
    model_.make_entity({{0, std::string("INSERT")},
                        {2, std::string("B")},
                        {10, Point{10, 0, 0}},
                        {41, 2.0},
                        {42, 2.0},
                        {43, 2.0},
                        {50, std::numbers::pi / 2}});
    const EntityRef insert = model_.drawing().last();

    PromptAnswer pick = PromptAnswer::of(line);
    // The line runs from (1, 0) to (2, 0) in the block. With the base point taken off, doubled,
    // turned a quarter and moved to the insertion point, it runs from (10, 0) to (10, 2), so this
    // pick is its middle.
    pick.pick = {10, 1, 0};
    pick.containers = {insert};
    model_.add_answer(pick);
    std::int32_t picked[2] = {};
    double point[3] = {};
    double matrix[4][3] = {};
    QelItem* containers = nullptr;
    ASSERT_EQ(qel_picknested("Pick: ", picked, point, matrix, &containers), RTNORM);
    ListOwner owner{containers};
    EXPECT_EQ(static_cast<std::uint32_t>(picked[0]), line.id);
    // Rows 0 to 2 are the images of the block's axes: X doubled and turned a quarter is (0, 2, 0),
    // and Y is (-2, 0, 0). Row 3 is the insertion point less the image of the base point (1, 0,
    // 0): (10, 0, 0) - (0, 2, 0) = (10, -2, 0). Leaving out the base point would give (10, 0, 0).
    const double expected[4][3] = {{0, 2, 0}, {-2, 0, 0}, {0, 0, 2}, {10, -2, 0}};
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(matrix[row][i], expected[row][i], 1e-12) << row;
    }
    ASSERT_NE(containers, nullptr);
    EXPECT_EQ(containers->type, -1);
    EXPECT_EQ(static_cast<std::uint32_t>(containers->value.name[0]), insert.id);
    EXPECT_EQ(containers->next, nullptr);

    // A container that does not insert the entity's block is no answer: the next is asked.
    PromptAnswer wrong = PromptAnswer::of(line);
    wrong.containers = {line};
    model_.add_answer(wrong);
    // The wrong pick is used up, and with no answer after it the prompt ends as a cancel. The
    // owner above holds its own pointer to the first list, so passing containers again does not
    // lose that list.
    EXPECT_EQ(qel_picknested("Pick: ", picked, point, matrix, &containers), RTCANCEL);
}

TEST_F(ModelAnswersTest, CommandsAreRecordedAndCarriedOut) {
    EXPECT_EQ(
        qel_command(RV_STRING, "_LAYER", RV_STRING, "_MAKE", RV_STRING, "DOORS", RV_STRING, "", 0),
        RTNORM);
    // The command is not just noted down: the model makes the layer current, and the LINE below
    // moves LASTPOINT to its end in the same way.
    EXPECT_EQ(model_.variables().text("CLAYER"), "DOORS");
    const double from[3] = {0, 0, 0};
    const double to[3] = {3, 4, 0};
    EXPECT_EQ(qel_command(RV_STRING, "_LINE", RV_POINT3D, from, RV_POINT3D, to, RV_STRING, "", 0),
              RTNORM);
    EXPECT_EQ(model_.variables().point("LASTPOINT"), (Point{3, 4, 0}));
    EXPECT_EQ(qel_command(RV_STRING, "_UCS", RV_STRING, "_Z", RV_REAL, 90.0, 0), RTNORM);
    ASSERT_EQ(model_.commands().size(), 3u);
    // Words are kept as they would be typed: strings in quotes, so that "" stands for Enter, and
    // points as bare coordinates. Index 1 is the LINE, after LAYER and before UCS.
    EXPECT_EQ(model_.commands()[1].words,
              (std::vector<std::string>{"\"_LINE\"", "0,0,0", "3,4,0", "\"\""}));
    EXPECT_TRUE(model_.commands()[2].carried_out);

    // The UCS turned by 90 degrees: its X axis is the world's Y axis.
    QelItem ucs{};
    ucs.type = RV_SHORT;
    ucs.value.int16 = 1;
    // Left at the zero that the braces give it, which is the code of the world system, while 1
    // above is the current UCS.
    QelItem world{};
    world.type = RV_SHORT;
    const double unit[3] = {1, 0, 0};
    double result[3] = {};
    // The 0 before the result treats the triple as a point and not as a displacement. The UCS only
    // turned and kept its origin, so (1, 0, 0) becomes (0, 1, 0), within the rounding of a quarter
    // turn.
    ASSERT_EQ(qel_transform(unit, &ucs, &world, 0, result), RTNORM);
    EXPECT_NEAR(result[0], 0.0, 1e-12);
    EXPECT_NEAR(result[1], 1.0, 1e-12);
}

TEST_F(ModelAnswersTest, TablesErasingAndIntersections) {
    ListOwner layer{qel_tablefind("LAYER", "0", 0)};
    ASSERT_NE(layer.list, nullptr);
    EXPECT_STREQ(find_item(layer.list, 2)->value.string, "0");
    EXPECT_EQ(qel_tablefind("LAYER", "NONE", 0), nullptr);
    std::int32_t style[2] = {};
    EXPECT_EQ(qel_tableobject("STYLE", "STANDARD", style), RTNORM);
    EXPECT_EQ(static_cast<std::uint32_t>(style[0]),
              model_.tables().find("STYLE", "STANDARD")->name.id);
    // The 1 starts the table again from its first record and the 0 asks for the one after. The new
    // drawing has a single linetype, so the second call finds nothing.
    ListOwner first{qel_tablenext("LTYPE", 1)};
    ASSERT_NE(first.list, nullptr);
    EXPECT_EQ(qel_tablenext("LTYPE", 0), nullptr);

    model_.make_entity({{0, std::string("POINT")}, {10, Point{}}});
    const std::int32_t name[2] = {1, 0};
    // Sending an entity's name switches it between erased and present, so the same call twice
    // brings it back. The name stays usable while the entity is erased, though the walk from the
    // start skips it.
    EXPECT_EQ(qel_entsend(name), RTNORM);
    std::int32_t next[2] = {};
    EXPECT_NE(qel_nextentity(nullptr, next), RTNORM) << "erased";
    EXPECT_EQ(qel_entsend(name), RTNORM);
    EXPECT_EQ(qel_nextentity(nullptr, next), RTNORM) << "unerased";

    const double a1[3] = {0, 0, 0}, a2[3] = {2, 0, 0}, b1[3] = {3, -1, 0}, b2[3] = {3, 1, 0};
    model_.make_entity({{0, std::string("LINE")}, {10, Point{0, 5, 0}}, {11, Point{4, 5, 0}}});
    const double near_end[3] = {3.9, 5.05, 0};
    double snapped[3] = {};
    // The point is 0.1 and 0.05 away from the end at (4, 5) and nearly 2 from the midpoint at (2,
    // 5). With both modes allowed, the end must win.
    ASSERT_EQ(qel_snappoint(near_end, "_END,_MID", snapped), RTNORM);
    EXPECT_EQ(snapped[0], 4.0);
    const double nowhere[3] = {40, 40, 0};
    EXPECT_NE(qel_snappoint(nowhere, "_END", snapped), RTNORM) << "nothing within the aperture";

    double crossing[3] = {};
    // With 0 the segments count as endless lines: the first, from x 0 to 2, is carried on to meet
    // the second at (3, 0). With 1 the crossing must lie on both segments, and x 3 is past the end
    // of the first.
    EXPECT_EQ(qel_intersect(a1, a2, b1, b2, 0, crossing), RTNORM);
    EXPECT_EQ(crossing[0], 3.0);
    EXPECT_NE(qel_intersect(a1, a2, b1, b2, 1, crossing), RTNORM) << "off the first segment";
}

TEST_F(ModelAnswersTest, ApplicationsSymbolsAndNames) {
    EXPECT_EQ(qel_applist(), nullptr);
    // This fixture has no Applications object to find and start programs, so a name that belongs
    // to no real program loads without complaint. The repeat in capitals is refused, as names are
    // compared without regard to case.
    EXPECT_EQ(qel_appload("tavrel"), RTNORM);
    EXPECT_EQ(qel_appload("TAVREL"), RTFAULT) << "loaded already";
    EXPECT_EQ(qel_appload("linewick"), RTNORM);
    EXPECT_EQ(qel_appunload("tavrel"), RTNORM);
    EXPECT_EQ(qel_appunload("tavrel"), RTFAULT);
    ListOwner loaded{qel_applist()};
    ASSERT_NE(loaded.list, nullptr);
    EXPECT_STREQ(loaded.list->value.string, "linewick");
    EXPECT_EQ(loaded.list->next, nullptr);

    lisp_.evaluate(model::read_lisp("(setq p '(1.0 2.0 3.0) l '(1 \"a\" (2 . 3)))").at(0));
    QelItem* value = nullptr;
    ASSERT_EQ(qel_getsym("P", &value), RTNORM);
    ListOwner point{value};
    ASSERT_NE(value, nullptr);
    // A list of exactly three reals arrives as one point item and not as a list of three, so a
    // program reading symbols must expect either form.
    EXPECT_EQ(value->type, RV_POINT3D);
    EXPECT_EQ(value->value.point[2], 3.0);
    ASSERT_EQ(qel_getsym("L", &value), RTNORM);
    ListOwner list{value};
    std::vector<int> types;
    for (const QelItem* item = value; item != nullptr; item = item->next)
        types.push_back(item->type);
    // The dotted pair in (1 "a" (2 . 3)) is a list of its own with RV_DOTPAIR between its halves,
    // and each begin has its matching end.
    EXPECT_EQ(types, (std::vector<int>{RV_LISTBEGIN, RV_SHORT, RV_STRING, RV_LISTBEGIN, RV_SHORT,
                                       RV_DOTPAIR, RV_SHORT, RV_LISTEND, RV_LISTEND}));
    EXPECT_EQ(qel_getsym("NOSYMBOL", &value), RTFAULT);

    EXPECT_EQ(qel_namecheck("WALL-2", 0), RTNORM);
    EXPECT_NE(qel_namecheck("no good", 0), RTNORM);
    char name[8] = "door";
    // The text is changed in place, and the size passed is that of the whole buffer, terminator
    // included.
    ASSERT_EQ(qel_strupper(name, sizeof name), RTNORM);
    EXPECT_STREQ(name, "DOOR");
}

TEST_F(ModelAnswersTest, InvokeAndPutsym) {
    ListOwner symbol{qel_buildlist(RV_LISTBEGIN, RV_SHORT, 1, RV_STRING, "two", RV_LISTEND, 0)};
    ASSERT_EQ(qel_putsym("pair", symbol.list), RTNORM);
    EXPECT_EQ(model::print_lisp(*lisp_.symbol("PAIR")), "(1 \"two\")");

    // Stands in for functions that programs define. Returning nullopt says that the name is not
    // known here, which the caller sees as RTFAULT; a value, nil included, counts as an answer.
    // The name arrives in capitals although the call below writes it in small letters.
    lisp_.set_external(
        [](const std::string& name,
           const std::vector<model::LispValue>& arguments) -> std::optional<model::LispValue> {
            if (name != "C:SUM") return std::nullopt;
            double total = 0;
            for (const auto& argument : arguments) total += argument.number();
            return model::LispValue::of_real(total);
        });
    // The first item names the function and the rest are its arguments. A short and a real are
    // mixed on purpose of the sum: 2 + 0.5 = 2.5.
    ListOwner call{qel_buildlist(RV_STRING, "c:sum", RV_SHORT, 2, RV_REAL, 0.5, 0)};
    QelItem* result = nullptr;
    ASSERT_EQ(qel_invoke(call.list, &result), RTNORM);
    ListOwner answer{result};
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type, RV_REAL);
    EXPECT_EQ(result->value.real, 2.5);
    ListOwner unknown{qel_buildlist(RV_STRING, "c:none", 0)};
    EXPECT_EQ(qel_invoke(unknown.list, &result), RTFAULT);
    // A failed call clears the result, so the pointer to the earlier answer does not linger in it.
    // The owner above still frees that answer.
    EXPECT_EQ(result, nullptr);
}

TEST_F(ModelAnswersTest, UnitsFormattedParsedAndConverted) {
    char text[32];
    // A unit or precision of -1 means the drawing's current setting.
    ASSERT_EQ(qel_realtostr(15.5, -1, -1, text, sizeof text), RTNORM);
    EXPECT_STREQ(text, "15.5000") << "LUNITS 2 and LUPREC 4";
    // Mode 4 writes feet and inches with fractions, and precision 1 allows halves: 15.5 is 12 + 3
    // 1/2, hence 1'-3 1/2".
    ASSERT_EQ(qel_realtostr(15.5, 4, 1, text, sizeof text), RTNORM);
    EXPECT_STREQ(text, "1'-3 1/2\"");
    char small[4];
    // Four bytes hold three characters and the terminator. The call still reports RTNORM, so a
    // caller cannot learn from the code that the text was cut.
    ASSERT_EQ(qel_realtostr(15.5, 2, 4, small, sizeof small), RTNORM);
    EXPECT_STREQ(small, "15.") << "cut to the buffer";

    double value = 0;
    ASSERT_EQ(qel_strtodist("1'-3 1/2\"", 4, &value), RTNORM);
    EXPECT_DOUBLE_EQ(value, 15.5);
    EXPECT_NE(qel_strtodist("1'6", 2, &value), RTNORM) << "feet are not decimal units";
    ASSERT_EQ(qel_strtoangle("45d30'", -1, &value), RTNORM);
    // 30 minutes are half a degree, and the result is in radians: 45.5 * pi / 180, about 0.794.
    EXPECT_NEAR(value, 45.5 * 3.14159265358979 / 180, 1e-9);

    ASSERT_EQ(qel_cvunit(1.0, "inch", "mm", &value), RTNORM);
    EXPECT_DOUBLE_EQ(value, 25.4);
    // For areas the length factor is squared, 12 * 12 = 144. A length and an angle share no
    // dimension, so the last conversion is refused.
    ASSERT_EQ(qel_cvunit(1.0, "sq feet", "sq inch", &value), RTNORM);
    EXPECT_NEAR(value, 144.0, 1e-9);
    EXPECT_NE(qel_cvunit(1.0, "inch", "degree", &value), RTNORM);
}

// The display and help: answered as a host does, and recorded in the output.
TEST_F(ModelAnswersTest, DisplayAndHelpAreRecorded) {
    const double from[3] = {0, 0, 0};
    const double to[3] = {3, 4, 0};
    ASSERT_EQ(make(qel_buildlist(RV_GROUP0, "LINE", 10, from, 11, to, 0)), RTNORM);
    std::int32_t line[2] = {};
    ASSERT_EQ(qel_lastentity(line), RTNORM);
    // The record names entities by handle, not by the id in the link's name, so the handle is
    // looked up for the expected lines.
    const std::string handle = model_.drawing().entity(EntityRef{std::uint32_t(line[0])})->handle;

    EXPECT_EQ(qel_textscreen(), RTNORM);
    EXPECT_EQ(qel_redraw(nullptr, 0), RTNORM);
    EXPECT_EQ(qel_redraw(line, 3), RTNORM);
    EXPECT_NE(qel_redraw(line, 9), RTNORM) << "no such mode";
    EXPECT_EQ(qel_drawvector(from, to, 1, 1), RTNORM);
    // A colour followed by pairs of points, here two vectors: one out to (3, 4, 0) and one back.
    QelItem* vectors = qel_buildlist(RV_SHORT, 2, RV_POINT3D, from, RV_POINT3D, to, RV_POINT3D, to,
                                     RV_POINT3D, from, 0);
    // The last column holds the move, 5 along x. The expected line says only that the vectors are
    // transformed and lists the points as they were given.
    const double matrix[4][4] = {{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(qel_grvecs(vectors, nullptr), RTNORM);
    EXPECT_EQ(qel_grvecs(vectors, matrix), RTNORM);
    qel_freelist(vectors);
    EXPECT_EQ(qel_help("quill.hlp", "LINE", 2), RTNORM);
    EXPECT_EQ(qel_help("quill.hlp", nullptr, 3), RTNORM);
    // Erases the line, after which even a valid mode is refused.
    ASSERT_EQ(qel_entsend(line), RTNORM);
    EXPECT_NE(qel_redraw(line, 1), RTNORM) << "erased";

    const std::vector<std::string> expected = {
        "[text screen]",
        "[redraw all mode 0]",
        "[redraw " + handle + " mode 3]",
        "[vector (0.0 0.0 0.0) (3.0 4.0 0.0) colour 1 highlighted]",
        "[vectors 2 (0.0 0.0 0.0) (3.0 4.0 0.0) (3.0 4.0 0.0) (0.0 0.0 0.0)]",
        "[vectors 2 transformed (0.0 0.0 0.0) (3.0 4.0 0.0) (3.0 4.0 0.0) (0.0 0.0 0.0)]",
        "[help quill.hlp \"LINE\" 2]",
        "[help quill.hlp \"\" 3]",
    };
    // The whole output is compared, so the refused redraws must leave no line behind.
    EXPECT_EQ(model_.output(), expected);
}

// Support files: looked up in the drawing's folder, then the support path, case-blind; the
// file dialog answered from the script.
TEST_F(ModelAnswersTest, LocatesFilesAndAnswersTheFileDialog) {
    quill::testing::TempDir root;
    // The same name is put in both folders, so only the order of the search decides which path
    // comes back.
    const std::string in_drawing = root.write("drawing/maps.pth", "x");
    const std::string by_path = root.write("support/maps.pth", "y");
    const std::string render = root.write("support/Render.XMX", "z");
    ASSERT_TRUE(model_.variables().update("DWGPREFIX", root.path("drawing/")));
    model_.set_support_path({root.path("support")});

    char path[512];
    ASSERT_EQ(qel_locatefile("maps.pth", path, sizeof path), RTNORM);
    EXPECT_EQ(std::string(path), in_drawing) << "drawing first";
    ASSERT_EQ(qel_locatefile("render.xmx", path, sizeof path), RTNORM);
    EXPECT_EQ(std::string(path), render);
    // A full path skips the search: this is the copy that lost to the drawing's folder above, and
    // it must be found as named.
    ASSERT_EQ(qel_locatefile(by_path.c_str(), path, sizeof path), RTNORM);
    EXPECT_EQ(std::string(path), by_path);
    EXPECT_EQ(qel_locatefile("missing.pth", path, sizeof path), RTFAULT);
    char small[8];
    // The call is told of 4 bytes in a buffer of 8, so the marks in the second half show any write
    // past the size given.
    std::memset(small, '#', sizeof small);
    qel_locatefile("render.xmx", small, 4);
    EXPECT_EQ(std::string(small + 4, 4), "####") << "nothing written past the buffer";

    model_.add_answer(PromptAnswer::of(std::string("plan.png")));
    // A number in place of a text plays the user who chooses to type the name at the prompt. The
    // result item then holds a short and no path, so its type must be checked before the string is
    // read.
    model_.add_answer(PromptAnswer::of(std::int32_t{1}));
    model_.add_answer(PromptAnswer::cancel());
    QelItem chosen{};
    ASSERT_EQ(qel_filedialog("Save image", "plan", "png", 0, &chosen), RTNORM);
    EXPECT_EQ(chosen.type, RV_STRING);
    EXPECT_STREQ(chosen.value.string, "plan.png");
    ASSERT_EQ(qel_filedialog("Save image", nullptr, "png", 0, &chosen), RTNORM);
    EXPECT_EQ(chosen.type, RV_SHORT) << "the user will type the name";
    // A cancelled dialog gives RTFAULT, unlike the prompts, where a cancel gives RTCANCEL.
    EXPECT_EQ(qel_filedialog("Save image", nullptr, "png", 0, &chosen), RTFAULT);
    EXPECT_EQ(model_.output().front(), "[file dialog \"Save image\" \"plan\" png]");
}

}  // namespace
}  // namespace quillhost
