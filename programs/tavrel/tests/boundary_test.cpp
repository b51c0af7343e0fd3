// C:BHATCH, C:BPOLY and BHERRS against the host model: the word streams the host command gets
// for each shape of arguments, the answer, the errors kept for BHERRS, and the system
// variables a run puts back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "programs/tavrel/tests/tavrel_host.h"
#include "programs/tavrel/tvr_boundary.h"

namespace tavrel::testing {
namespace {

using quillhost::HostAction;
using quillhost::HostList;
using quillhost::HostValue;
using Words = std::vector<std::string>;

// Fixture that gives each test a drawing with one line, a selection set holding it, and known
// system variables. A test queues a load, its calls and an unload, and nothing is checked until
// run_program has played them. The checks then read the host model's commands and variables and
// the session's results.
class BoundaryTest : public TavrelTest {
  protected:
    BoundaryTest() {
        namespace model = quillhost::model;
        model_.make_entity(
            {{0, std::string("LINE")}, {10, model::Point{0, 0, 0}}, {11, model::Point{4, 4, 0}}});
        line_ = model_.drawing().last();
        // The set's number goes into the call's argument and into the expected word stream, so
        // both must come from this one field.
        set_ = *model_.open_set({line_});
        // Values other than those a run sets, to see them put back.
        model_.variables().set("PICKSTYLE", std::int32_t{3});
        model_.variables().set("HPBOUND", std::int32_t{0});
        model_.variables().set("CMDECHO", std::int32_t{1});
    }

    // The words of every command the host recorded, leaving out the undo commands around them.
    std::vector<Words> host_commands() const {
        // Recorded string words keep their quotes, which is why the filter compares with a quoted
        // _UNDO and the expected streams below are quoted too.
        std::vector<Words> out;
        for (const auto& command : model_.commands()) {
            if (command.words.front() != "\"_UNDO\"") out.push_back(command.words);
        }
        return out;
    }

    // The numbers repeat those set in the constructor and must change together with them. It is
    // meaningful only after run_program.
    void expect_restored() {
        EXPECT_EQ(model_.variables().integer("PICKSTYLE"), 3);
        EXPECT_EQ(model_.variables().integer("HPBOUND"), 0);
        EXPECT_EQ(model_.variables().integer("CMDECHO"), 1);
        EXPECT_EQ(model_.undo_depth(), 0) << "every undo group is closed";
    }

    // The only entity the fixture draws, hence the one expected as the drawing's last.
    quillhost::model::EntityRef line_;
    std::int32_t set_ = 0;
};

// The height of 5 shows which points keep their z: the internal point reaches the command as
// 1,2,5, but the ray point 7,8 as 7,8,0.
HostValue point(double x, double y) {
    return HostValue::make_point(x, y, 5);
}

TEST_F(BoundaryTest, EachShapeOfArgumentsGivesItsWordStreamAndAnswersTheLastEntity) {
    session_.add_action(HostAction::load());
    call(kBoundaryHatch, {point(1, 2)});
    call(kBoundaryPolyline, {point(1, 2), HostValue::make_name(RV_PICKSET, set_, 0)});
    // Nil holds the place of the boundary set, so that the ray point can stand third. The stream
    // then has "_i" where a given set produces "_b", and the ray runs from 0,0,0 to 7,8,0.
    call(kBoundaryPolyline + kLocalised,
         {point(1, 2), HostValue::make_marker(RV_NIL), point(7, 8)});
    // Without arguments just the bare command word is sent, and these two calls add nothing to the
    // three entity answers counted below.
    call(kBoundaryHatch, {});
    call(kBoundaryPolyline, {});
    session_.add_action(HostAction::unload());
    run_program();

    const std::string set = "<selection set " + std::to_string(set_) + ">";
    const std::vector<Words> expected = {
        {"\"_-bhatch\"", "\"_a\"", "\"_i\"", "\"_n\"", "\"\"", "\"_a\"", "\"_n\"", "\"\"", "1,2,5",
         "\"\""},
        {"\"_-boundary\"", "\"_a\"", "\"_i\"", "\"_n\"", "\"\"", "\"\"", "\"_a\"", "\"_b\"",
         "\"_n\"", set, "\"\"", "1,2,5", "\"\""},
        {"\"_-boundary\"", "\"_a\"", "\"_i\"", "\"_n\"", "\"\"", "\"\"", "\"_a\"", "\"_i\"",
         "\"_n\"", "\"_a\"", "0,0,0", "7,8,0", "\"\"", "1,2,5", "\"\""},
        {"\"_-bhatch\""},
        {"\"_-boundary\""},
    };
    EXPECT_EQ(host_commands(), expected);
    const HostList last_entity{
        HostValue::make_name(RV_ENTITY, static_cast<std::int32_t>(line_.id), 0)};
    const auto& results = session_.results();
    ASSERT_GE(results.size(), 3u);
    int answered_entity = 0;
    // A comparison adds 1 or 0, so the other answers, such as the quiet markers, are passed over.
    for (const HostList& result : results) answered_entity += result == last_entity;
    EXPECT_EQ(answered_entity, 3) << "each call with arguments answers the drawing's last entity";
    expect_restored();
}

TEST_F(BoundaryTest, BadArgumentsAreKeptForBherrsAndAGoodCallClearsThem) {
    session_.add_action(HostAction::load());
    call(kBoundaryPolyline, {HostValue::make_string("inside")});
    // BHERRS is asked after each boundary call, so every answer can be matched to the call just
    // before it.
    call(kBoundaryErrors, {});
    call(kBoundaryPolyline, {point(1, 2), HostValue::make_string("not a point")});
    call(kBoundaryErrors, {});
    // The same wrong argument as in the first call, yet BHERRS then answers nil: C:BHATCH leaves
    // no text, and the one from the call before is gone as well.
    call(kBoundaryHatch, {HostValue::make_string("inside")});
    call(kBoundaryErrors, {});
    call(kBoundaryPolyline, {point(1, 2)});
    call(kBoundaryErrors, {});
    session_.add_action(HostAction::unload());
    run_program();

    std::vector<HostList> errors;
    const auto& results = session_.results();
    // Each boundary call answers quiet, then nil (then the entity); each BHERRS once: a list, or
    // nil just before the next call's quiet answer, or last.
    for (std::size_t i = 0; i < results.size(); ++i) {
        const bool listed = !results[i].empty() && results[i][0].type == quillhost::kListFollows;
        // The nil of a failed call is followed by the answer of BHERRS, not by a quiet marker, so
        // it is not taken for an error answer. After the failed C:BHATCH the results run quiet,
        // nil, nil, quiet, and only the second nil is kept.
        if (listed || (results[i].empty() && i + 1 < results.size() &&
                       results[i + 1] == HostList{HostValue::make_marker(RV_QUIET)})) {
            errors.push_back(results[i]);
        }
    }
    // The last answer has no successor for the loop to look at, so it is added by hand as the
    // fourth.
    errors.push_back(results.back());
    ASSERT_EQ(errors.size(), 4u);
    // Stops the test before the text at index 1 is read from a shorter list.
    ASSERT_EQ(errors[0].size(), 2u);
    EXPECT_EQ(errors[0][1].text, "fh_edit:\nbpoly: argument 1 was not a point\n");
    ASSERT_EQ(errors[1].size(), 2u);
    EXPECT_EQ(errors[1][1].text, "fh_edit:\nbpoly: argument 2 or 3 wrong type\n");
    EXPECT_EQ(errors[2], HostList{}) << "C:BHATCH ends silently";
    EXPECT_EQ(errors[3], HostList{}) << "nil after a good call";
    EXPECT_TRUE(host_commands().size() == 1u) << "only the good call reached the host";
    expect_restored();
}

// The limit counts the message alone, not the "fh_edit:" line before it: 53 characters are cut to
// 50. An empty message still gets its line end.
TEST(BoundaryErrorTextTest, KeepsAtMostFiftyCharactersOfTheMessage) {
    const std::string fifty(50, 'x');
    EXPECT_EQ(bh_error_text("short"), "fh_edit:\nshort\n");
    EXPECT_EQ(bh_error_text((fifty + "cut").c_str()), "fh_edit:\n" + fifty + "\n");
    EXPECT_EQ(bh_error_text(""), "fh_edit:\n\n");
}

TEST_F(BoundaryTest, WhileAnotherCommandIsActiveNothingIsSent) {
    model_.variables().update("CMDACTIVE", std::int32_t{1});
    session_.add_action(HostAction::load());
    call(kBoundaryHatch, {point(1, 2)});
    call(kBoundaryPolyline, {});
    session_.add_action(HostAction::unload());
    run_program();
    EXPECT_TRUE(model_.commands().empty());
    // Exactly one nil for each call, with no quiet marker ahead of it as in a call that goes on to
    // check its arguments.
    EXPECT_EQ(session_.results(), (std::vector<HostList>{HostList{}, HostList{}}));
    int alerts = 0;
    for (const std::string& text : model_.output()) {
        alerts += text == "Another command is active: finish it first.";
    }
    // One alert for each of the two calls, so the form without arguments is refused as well.
    EXPECT_EQ(alerts, 2);
    expect_restored();
}

}  // namespace
}  // namespace tavrel::testing
