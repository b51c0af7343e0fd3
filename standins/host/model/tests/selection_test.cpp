// Selection sets: wildcards, filters, every mode against a small drawing (also under modifier
// strings, answered by the user), the open-set limit;
// and the system variables.
#include <gtest/gtest.h>

#include "standins/host/model/host_model.h"
#include "standins/host/model/interactive_selection.h"

namespace quillhost::model {
namespace {

// Checks how entities are chosen, from the wildcard matcher up to complete selections. The fixture
// makes five entities and keeps their names in creation order, so that the tables can state
// results as indices. Non-interactive selections go through pick and HostModel::select;
// interactive ones take answers queued in the model beforehand and run an InteractiveSelection
// over them. The last tests use no fixture and cover the limit on open sets and the type and
// access rules of system variables.
TEST(WildcardTest, Patterns) {
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    };
    // Matching ignores case. A star also matches nothing, while ? needs exactly one character, so
    // "L?E" fails on the four letters of LINE. # stands for a digit, @ for a letter and . for a
    // character that is neither. Commas separate alternatives, and a leading ~ inverts the result.
    const Case cases[] = {
        {"LINE", "LINE", true},    {"line", "LINE", true},
        {"LINE", "L*", true},      {"LINE", "*E", true},
        {"LINE", "L?NE", true},    {"LINE", "L?E", false},
        {"ARC", "LINE,ARC", true}, {"CIRCLE", "LINE,ARC", false},
        {"L1", "L#", true},        {"LA", "L#", false},
        {"LA", "L@", true},        {"L-", "L.", true},
        {"LINE", "~L*", false},    {"ARC", "~L*", true},
        {"", "*", true},           {"", "?", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matches_wildcard(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
    }
}

// Two lines, a circle on layer C with extended data, a closed polyline, a point.
class SelectionTest : public ::testing::Test {
  protected:
    // The order of creation fixes the indices used in every table: 0 line A, 1 line B, 2 circle, 3
    // polyline, 4 point. Inserting an entity earlier would shift the expected results.
    void SetUp() override {
        model_.register_application("TAG");
        add({{0, std::string("LINE")},
             {8, std::string("A")},
             {10, Point{0, 0, 0}},
             {11, Point{4, 0, 0}}});
        add({{0, std::string("LINE")},
             {8, std::string("B")},
             {10, Point{0, 5, 0}},
             {11, Point{4, 9, 0}}});
        add({{0, std::string("CIRCLE")},
             {8, std::string("C")},
             {10, Point{10, 10, 0}},
             {40, 1.0},
             {-3, {}},
             {1001, std::string("TAG")},
             {1000, std::string("t")}});
        // The polyline takes several make_entity calls: a header, three vertices and a SEQEND. It
        // does not go through add, which would record a name after each call; its one name is
        // stored after the SEQEND.
        model_.make_entity({{0, std::string("POLYLINE")}, {70, std::int32_t{1}}});
        for (Point p : {Point{20, 0, 0}, Point{22, 0, 0}, Point{22, 2, 0}}) {
            model_.make_entity({{0, std::string("VERTEX")}, {10, p}});
        }
        model_.make_entity({{0, std::string("SEQEND")}});
        names_.push_back(model_.drawing().last());
        add({{0, std::string("POINT")}, {10, Point{30, 30, 0}}});
    }
    // Must read last() straight after making the entity, before another one takes its place.
    void add(const GroupList& list) {
        model_.make_entity(list);
        names_.push_back(model_.drawing().last());
    }
    // The indices (into names_) the selection takes, or {-1} when it is refused.
    std::vector<int> pick(const std::string& mode, std::vector<Point> points,
                          GroupList filter = {}) {
        const auto set = model_.select({mode, std::move(points), std::move(filter)});
        // No set can mean two things. ERRNO 98 marks a refused request and gives {-1}; otherwise
        // nothing matched and the result is empty.
        if (!set)
            return model_.variables().integer("ERRNO") == 98 ? std::vector<int>{-1}
                                                             : std::vector<int>{};
        std::vector<int> out;
        // Keeps the order of the set. An entity missing from names_ comes out as 5, one past the
        // last index, so it fails the comparison instead of being skipped.
        for (EntityRef name : *model_.selection_sets().find(*set)) {
            out.push_back(
                static_cast<int>(std::find(names_.begin(), names_.end(), name) - names_.begin()));
        }
        return out;
    }

    HostModel model_;
    std::vector<EntityRef> names_;  // line A, line B, circle, polyline, point
};

TEST_F(SelectionTest, EveryMode) {
    struct Case {
        const char* what;
        std::string mode;
        std::vector<Point> points;
        std::vector<int> taken;
    };
    // Line B runs from (0, 5) to (4, 9) and leaves the box at (1, 6), so the window drops it and
    // the crossing takes it. The circle reaches (11, 10), inside the box that starts at x = 10.5,
    // though its centre is outside. The closing edge from (22, 2) to (20, 0) passes x = 21.5 at y
    // = 1.5, between the fence's ends, and exists only because the polyline is closed.
    const Case cases[] = {
        {"all", "X", {}, {0, 1, 2, 3, 4}},
        {"window holds only what is wholly inside", "W", {{-1, -1, 0}, {5, 6, 0}}, {0}},
        {"crossing takes what it touches", "C", {{-1, -1, 0}, {5, 6, 0}}, {0, 1}},
        {"crossing through a circle's edge", "C", {{10.5, 9, 0}, {12, 11, 0}}, {2}},
        {"window polygon", "WP", {{-1, -1, 0}, {5, -1, 0}, {5, 10, 0}, {-1, 10, 0}}, {0, 1}},
        {"crossing polygon", "CP", {{21, -1, 0}, {30, -1, 0}, {30, 1, 0}, {21, 1, 0}}, {3}},
        {"fence", "F", {{2, -1, 0}, {2, 20, 0}}, {0, 1}},
        {"fence across the closing edge", "F", {{21.5, 2, 0}, {21.5, 1.4, 0}}, {3}},
        {"point on a line", ".", {{2, 0.01, 0}}, {0}},
        {"point near nothing", ".", {{50, 50, 0}}, {}},
        {"last", "L", {}, {4}},
        {"unknown mode", "Q", {}, {-1}},
        {"window needs two points", "W", {{0, 0, 0}}, {-1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pick(c.mode, c.points), c.taken) << c.what;
    }
}

TEST_F(SelectionTest, Filters) {
    struct Case {
        const char* what;
        GroupList filter;
        std::vector<int> taken;
    };
    // Each group in a filter must hold, and text values are wildcard patterns that ignore case, so
    // "b" finds layer B. "[AB]" takes nothing: brackets do not form a set of characters here. The
    // polyline and the point were made without group 8 and count as layer 0. The radius filter
    // drops entities that have no matching group 40.
    const Case cases[] = {
        {"type", {{0, std::string("LINE")}}, {0, 1}},
        {"types", {{0, std::string("CIRCLE,POINT")}}, {2, 4}},
        {"layer pattern", {{8, std::string("[AB]")}}, {}},
        {"layer", {{8, std::string("b")}}, {1}},
        {"absent layer is 0", {{8, std::string("0")}}, {3, 4}},
        {"type and layer", {{0, std::string("LINE")}, {8, std::string("A")}}, {0}},
        {"radius", {{40, 1.0}}, {2}},
        {"application", {{-3, {}}, {1001, std::string("TAG")}}, {2}},
        {"other application", {{-3, {}}, {1001, std::string("NONE")}}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pick("X", {}, c.filter), c.taken) << c.what;
    }
}

TEST_F(SelectionTest, PreviousAndImpliedSets) {
    // Called only for its effect: the set it makes becomes the previous one that "P" returns next.
    pick("W", {{-1, -1, 0}, {5, 6, 0}});
    EXPECT_EQ(pick("P", {}), (std::vector<int>{0}));
    model_.set_implied({names_[2], names_[4]});
    EXPECT_EQ(pick("I", {}), (std::vector<int>{2, 4}));
    // The implied set still names the point; the erased entity is left out when the set is used.
    model_.drawing().set_erased(names_[4], true);
    EXPECT_EQ(pick("I", {}), (std::vector<int>{2})) << "erased entities drop out";
}

TEST(SelectionWordsTest, ModifierStrings) {
    // The sign says whether picks add or remove, letters before the colon are modes and those
    // after it modifiers, all put in upper case. The minus starts in removing, but the A mode
    // turns that back to adding.
    const auto words = read_selection_words("-wa:$k");
    ASSERT_TRUE(words);
    EXPECT_EQ(words->modes, "WA");
    EXPECT_EQ(words->modifiers, "$K");
    EXPECT_FALSE(words->removing) << "A takes picks in again";
    EXPECT_TRUE(read_selection_words("-X")->removing);
    EXPECT_TRUE(read_selection_words(":N"));
    // "W" has no sign, "+WC" joins two modes that do not combine, and the empty string asks for
    // nothing. ":N" above passes without a sign because it holds only a modifier.
    for (const char* refused : {"W", "+Q", ":W", "+WC", "+W:$+", ""}) {
        EXPECT_FALSE(read_selection_words(refused)) << refused;
    }
}

// Line A, line B, circle on C, polyline, point; the answers are given before the selection runs.
TEST_F(SelectionTest, PicksUnderModifierStrings) {
    // An empty answer ends the picking; the modes that go on prompting need one at the end of
    // their list.
    const PromptAnswer kEnd = PromptAnswer::empty();
    const auto at = [](double x, double y) { return PromptAnswer::of(Point{x, y, 0}); };
    const auto entity = [this](int index) { return PromptAnswer::of(names_[index]); };
    struct Case {
        const char* mode;
        std::vector<PromptAnswer> answers;
        std::vector<int> taken;  // {-1}: cancelled
        std::size_t left = 0;    // answers not used
    };
    // An entity picked twice is kept once unless D is given. # stops after the first pick and
    // leaves the second answer unused. Under B the direction decides: from (-1, -1) to (5, 6) acts
    // as a window and the reverse as a crossing. "-X:?" starts from all five and removes line A
    // and the point at (30, 30), leaving {1, 2, 3}; with A added the polyline pick adds instead,
    // so all five stay.
    const Case cases[] = {
        {"+.", {at(2, 0.01), entity(2), kEnd}, {0, 2}},
        {"+.", {entity(2), entity(2), kEnd}, {2}},
        {"+.:D", {entity(2), entity(2), kEnd}, {2, 2}},
        {"+#", {entity(4), entity(2)}, {4}, 1},
        {"+M", {entity(4), entity(2), kEnd}, {4, 2}},
        {"+W", {at(-1, -1), at(5, 6), kEnd}, {0}},
        {"+C", {at(-1, -1), at(5, 6), kEnd}, {0, 1}},
        {"+B", {at(-1, -1), at(5, 6), kEnd}, {0}},
        {"+B", {at(5, 6), at(-1, -1), kEnd}, {0, 1}},
        {"+F", {at(2, -1), at(2, 20), kEnd}, {0, 1}},
        {"+G", {PromptAnswer::keyword_of("c"), kEnd}, {2}},
        {"+A", {PromptAnswer::keyword_of("c"), entity(1), kEnd}, {1}},
        {"+X", {}, {0, 1, 2, 3, 4}},
        {"-X:?", {entity(0), at(30, 30), kEnd}, {1, 2, 3}},
        {"-XA:?", {entity(3), kEnd}, {0, 1, 2, 3, 4}},
        {"+L", {}, {4}},
        {"+.", {entity(0), PromptAnswer::cancel()}, {-1}},
    };
    for (const Case& c : cases) {
        for (const PromptAnswer& answer : c.answers) model_.add_answer(answer);
        InteractiveSelection selection(*read_selection_words(c.mode), {}, "", {});
        const auto step = selection.run(model_);
        std::vector<int> out;
        // Cancelling discards the line already picked, so the entities are not read and only -1 is
        // reported.
        if (step == InteractiveSelection::Step::kCancelled) out.push_back(-1);
        for (EntityRef name : out.empty() ? selection.entities() : std::vector<EntityRef>{}) {
            out.push_back(
                static_cast<int>(std::find(names_.begin(), names_.end(), name) - names_.begin()));
        }
        EXPECT_EQ(out, c.taken) << c.mode;
        // Checked before the loop below empties the queue; leftover answers would otherwise be
        // taken by the next case.
        EXPECT_EQ(model_.answers_left(), c.left) << c.mode;
        while (model_.answers_left() != 0) model_.ask("");
    }
}

TEST_F(SelectionTest, ModifierPromptsKeywordsNestingAndFilters) {
    model_.add_answer(PromptAnswer::keyword_of("Undo"));
    model_.add_answer(PromptAnswer::keyword_of("Other"));
    PromptAnswer nested = PromptAnswer::of(names_[0]);
    // These are ordinary entities standing in as containers. Without N the pick resolves to the
    // last one, the circle; the :N selection further down takes the nested line itself.
    nested.containers = {names_[1], names_[2]};  // innermost first
    model_.add_answer(nested);
    model_.add_answer(nested);
    model_.add_answer(PromptAnswer::empty());
    InteractiveSelection selection(*read_selection_words("+.:$K"), {"Pick them:", "Drop them:"},
                                   "Undo Back", {});
    // "Undo" is in the keyword list, so the run returns to the caller. The second run on the same
    // object goes on with the remaining answers, and "Other", which is not in the list, is
    // rejected without ending it.
    ASSERT_EQ(selection.run(model_), InteractiveSelection::Step::kKeyword);
    EXPECT_EQ(selection.keyword(), "Undo");
    ASSERT_EQ(selection.run(model_), InteractiveSelection::Step::kDone);
    EXPECT_EQ(selection.entities(), std::vector<EntityRef>{names_[2]}) << "the outermost reference";
    const auto& output = model_.output();
    // One prompt for each answer over both runs: Undo, Other, the nested pick twice and the empty
    // one.
    EXPECT_EQ(std::count(output.begin(), output.end(), "Pick them:"), 5);
    EXPECT_EQ(std::count(output.begin(), output.end(), "*Invalid selection*"), 1);

    model_.add_answer(nested);
    // Line B passes the type filter but fails on layer A, so only the nested line remains.
    model_.add_answer(PromptAnswer::of(names_[1]));
    model_.add_answer(PromptAnswer::empty());
    InteractiveSelection filtered(*read_selection_words(":N"), {}, "",
                                  {{0, std::string("LINE")}, {8, std::string("A")}});
    ASSERT_EQ(filtered.run(model_), InteractiveSelection::Step::kDone);
    EXPECT_EQ(filtered.entities(), std::vector<EntityRef>{names_[0]}) << "nested; B filtered out";
}

TEST(SelectionSetsTest, AtMostTheLimitOpen) {
    // The setting is the number of sets that may be open at once, kept at 3 so that the fourth
    // select is refused.
    HostModel model(HostModel::Settings{3});
    model.make_entity({{0, std::string("POINT")}, {10, Point{}}});
    std::vector<std::int32_t> sets;
    for (int i = 0; i < 3; ++i) sets.push_back(*model.select({"X", {}, {}}));
    EXPECT_FALSE(model.select({"X", {}, {}}));
    EXPECT_EQ(model.output().back(), "too many selection sets open");
    // Frees one place, which the select below uses. Releasing the same set again returns false.
    ASSERT_TRUE(model.selection_sets().release(sets[1]));
    EXPECT_FALSE(model.selection_sets().release(sets[1]));
    EXPECT_TRUE(model.select({"X", {}, {}}));
    // Adding an entity that is already a member still returns true; the size stays 1.
    EXPECT_TRUE(model.selection_sets().add(sets[0], EntityRef{1}));
    EXPECT_EQ(model.selection_sets().find(sets[0])->size(), 1u) << "an entity is in a set once";
    EXPECT_FALSE(model.selection_sets().remove(sets[0], EntityRef{2})) << "not a member";
    EXPECT_FALSE(model.selection_sets().remove(99, EntityRef{1})) << "no such set";
    EXPECT_TRUE(model.selection_sets().remove(sets[0], EntityRef{1}));
    EXPECT_TRUE(model.selection_sets().find(sets[0])->empty());
}

TEST(SystemVariablesTest, KindsAndReadOnly) {
    SystemVariables variables;
    using R = SystemVariables::SetResult;
    struct Case {
        const char* name;
        GroupValue value;
        R result;
    };
    // Names ignore case. A real is accepted for an integer variable only when it is whole, and
    // 40000 is refused because a signed 16-bit value ends at 32767. An integer is widened for a
    // real variable, but a number is not accepted for a point.
    const Case cases[] = {
        {"clayer", std::string("W"), R::kDone},
        {"LUPREC", 3.0, R::kDone},  // an integral real sets a short
        {"LUPREC", 3.5, R::kBadValue},
        {"LUPREC", std::int32_t{40000}, R::kBadValue},
        {"ELEVATION", std::int32_t{2}, R::kDone},
        {"LASTPOINT", Point{1, 2, 0}, R::kDone},
        {"LASTPOINT", 1.0, R::kBadValue},
        {"VIEWSIZE", 2.0, R::kReadOnly},
        {"DWGNAME", std::string("x"), R::kReadOnly},
        {"NOSUCHVAR", 1.0, R::kUnknown},
    };
    for (const Case& c : cases) EXPECT_EQ(variables.set(c.name, c.value), c.result) << c.name;
    EXPECT_EQ(variables.text("CLAYER"), "W");
    // Still 3 from the first row: the refused 3.5 and 40000 left the stored value alone.
    EXPECT_EQ(variables.integer("LUPREC"), 3);
    EXPECT_EQ(variables.real("ELEVATION"), 2.0);
    EXPECT_TRUE(variables.update("VIEWSIZE", 2.0)) << "the host itself sets read-only ones";
    EXPECT_EQ(variables.real("VIEWSIZE"), 2.0);
}

}  // namespace
}  // namespace quillhost::model
