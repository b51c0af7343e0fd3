// The input utilities against a host that keeps system variables, answers prompts from queues,
// records commands and evaluates expressions for the calculator: keywords with global forms,
// argument mode with its error latch, angle units, expressions, temporary UCSs to depth 5 and
// the UCS options; keywords, entities and selections from arguments and from the host.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "hostlink/apu.h"
#include "hostlink/apu_input_state.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "standins/host/link/tests/in_process_host.h"

namespace {

using quillhost::HostList;
using quillhost::HostReply;
using quillhost::HostRequest;
using quillhost::HostValue;

using std::numbers::pi;
// These are request codes of the host. The same number installs the answer in SetUp and selects
// the queue in prompts_.
constexpr int kAskPoint = 8;
constexpr int kAskReal = 10;
constexpr int kAskString = 12;

// One library call may prompt several times before it returns, so a test queues all replies first
// and then makes the call. Answers can also be replaced in the middle of a test, which several
// tests do for codes such as 25.
class InputTest : public quillhost::testing::InProcessLinkTest {
  protected:
    void SetUp() override {
        InProcessLinkTest::SetUp();
        // UCSICON starts at 1 so that a test can check it is set back. A variable missing from
        // this map is answered with status 4 and no value.
        variables_ = {{"AUNITS", HostValue::make_short(0)},  {"ANGDIR", HostValue::make_short(0)},
                      {"ANGBASE", HostValue::make_real(0)},  {"UCSICON", HostValue::make_short(1)},
                      {"CMDECHO", HostValue::make_short(1)}, {"ERRNO", HostValue::make_short(0)}};
        session_.set_answer(6, [this](const HostRequest& request) {
            const auto name = qlk::read_string(request.area, qlk::value_offset(0));
            const auto found = variables_.find(std::string(name.value_or("")));
            if (found == variables_.end()) return HostReply{4, {}};
            return HostReply{4, {found->second}};
        });
        session_.set_answer(5, [this](const HostRequest& request) {
            const auto name = qlk::read_string(request.area, qlk::value_offset(1));
            HostValue value;
            // Writing a variable sends the value in slot 0 and the name in slot 1. The slot's type
            // decides how the value is loaded: a short as 16 bits, and anything else as a real.
            if (qlk::slot_type(request.area, 0) == qlk::kSlotShort) {
                value = HostValue::make_short(qlk::load_i16(request.area, qlk::value_offset(0)));
            } else {
                value = HostValue::make_real(qlk::load_real(request.area, qlk::value_offset(0)));
            }
            // The new value replaces the old one, so later reads through request 6 and direct
            // looks into variables_ see the same state.
            variables_[std::string(name.value_or(""))] = value;
            return HostReply{4, {}};
        });
        for (int code : {kAskPoint, kAskReal, kAskString, 9, 11, 48}) {
            // code is captured by value, since the loop variable is gone by the time the host
            // calls the lambda.
            session_.set_answer(code, [this, code](const HostRequest&) {
                std::deque<HostReply>& queue = prompts_[code];
                // A queue that has run dry replies 13 without values instead of blocking, so a
                // test that queued too little fails rather than hangs.
                if (queue.empty()) return HostReply{13, {}};
                HostReply reply = queue.front();
                queue.pop_front();
                return reply;
            });
        }
        session_.set_answer(51, [](const HostRequest&) { return HostReply{4, {}}; });
        // Status 5 refuses every selection, the implied one included. Tests that need sets install
        // their own answer for 25.
        session_.set_answer(25, [](const HostRequest&) { return HostReply{5, {}}; });
        session_.set_answer(24, [](const HostRequest&) { return HostReply{4, {}}; });
        // Points come back unchanged, so the coordinates a test queues are also the ones it
        // expects, even while temporary UCSs are in force.
        session_.set_answer(54, [](const HostRequest& request) {
            double p[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = qlk::load_real(request.area, qlk::value_offset(0) + 8 * k);
            }
            return HostReply{4, {HostValue::make_point(p[0], p[1], p[2])}};
        });
        // A command arrives one value per request. Each is appended to command_, and the status 7
        // asks for the next.
        session_.set_answer(19, [this](const HostRequest& request) {
            command_.push_back(request.values.empty() ? HostValue{} : request.values[0]);
            return HostReply{7, {}};  // the next value
        });
        // This request closes the command: the collected values become one entry of commands_, and
        // command_ is emptied for the next one.
        session_.set_answer(-20, [this](const HostRequest&) {
            commands_.push_back(command_);
            command_.clear();
            return HostReply{4, {}};
        });
        session_.set_answer(107, [](const HostRequest&) { return HostReply{4, {}}; });
        // The calculator: ("CAL" expression) gives the number the expression names.
        session_.set_answer(104, [this](const HostRequest& request) {
            calculator_calls_.push_back(request.values);
            // The expression is the last value of the request. "p" gives the point (1,2,3), a text
            // with a decimal point such as "2.5" gives a real, and the rest, such as "7", goes
            // through stoi, which throws if it is no number.
            const std::string& text = request.values.at(request.values.size() - 1).text;
            if (text == "p") return HostReply{4, {HostValue::make_point(1, 2, 3)}};
            if (text.find('.') != std::string::npos) {
                return HostReply{4, {HostValue::make_real(std::stod(text))}};
            }
            return HostReply{4, {HostValue::make_short(std::stoi(text))}};
        });
        start_link();
    }

    void TearDown() override {
        // The command is ended while its input state still exists, and only then is the state
        // reset. apu::input() is shared between tests, so without the reset a keyword list or a
        // remembered UCS would reach the next one.
        apu_end_command();
        apu::input() = {};
        InProcessLinkTest::TearDown();
    }

    // Starts a command called with `arguments` (none: typed).
    void begin(QelItem* arguments) {
        // The old list is taken out of the link before it is freed, so the link never points at
        // released memory. The new list passes to the link and is freed by the next begin, so a
        // test must not free it itself.
        QelItem* previous = qlk::link().call_args;
        qlk::link().call_args = nullptr;  // the library's own list is not released otherwise
        qel_freelist(previous);
        qlk::link().call_args = arguments;
        // The arguments are in place before the command starts. A failure here returns from begin
        // alone, and the test that called it goes on.
        ASSERT_EQ(apu_begin_command(0), RTNORM);
    }

    void queue(int code, HostReply reply) { prompts_[code].push_back(std::move(reply)); }
    void queue_point(double x, double y, double z) {
        queue(kAskPoint, {4, {HostValue::make_point(x, y, z)}});
    }
    void queue_keyword(int code, const char* keyword) {
        queue(code, {4, {HostValue::make_string(keyword)}});
    }

    // The UCS options of the commands run so far ("_3", "_PREV" ...).
    std::vector<std::string> ucs_options() const {
        std::vector<std::string> options;
        for (const HostList& command : commands_) {
            // The size is checked first because a command may consist of its name only. Commands
            // other than _.UCS are left out.
            if (command.size() >= 2 && command[0].text == "_.UCS")
                options.push_back(command[1].text);
        }
        return options;
    }

    std::map<std::string, HostValue> variables_;
    std::map<int, std::deque<HostReply>> prompts_;
    HostList command_;
    std::vector<HostList> commands_;
    std::vector<HostList> calculator_calls_;
};

TEST_F(InputTest, KeywordsMatchWithAbbreviationsAndGlobalWords) {
    struct Case {
        const char* list;
        const char* answer;
        const char* keyword;
    };
    // An answer must reach at least the capitals and may not run past the word: "n" is too short
    // for NE, "lines" too long for Line. With global words, a plain answer is compared with the
    // local half and one with an underscore with the global half, and the result is always the
    // global word in the same position.
    const Case cases[] = {
        {"NEar,NE Line", "ne", "NEar"},
        {"NEar,NE Line", "near", "NEar"},
        {"NEar,NE Line", "n", ""},
        {"NEar,NE Line", "l", "Line"},
        {"NEar,NE Line", "lines", ""},
        {"Cerca,CE Linea _NEar,NE Line", "ce", "NEar"},  // local answer, global keyword
        {"Cerca,CE Linea _NEar,NE Line", "_li", "Line"},
        {"Cerca,CE Linea _NEar,NE Line", "_ce", ""},
        {"eXit", "x", ""},  // the abbreviation is the run before the first lower case: "e"
        {"eXit", "ex", "eXit"},
    };
    for (const Case& c : cases) {
        // The list is written straight into the shared state, so the matching is tested without a
        // prompt.
        apu::input().keywords = c.list;
        EXPECT_EQ(apu_match_keyword(c.answer), c.keyword) << c.list << " / " << c.answer;
    }
    apu::input() = {};
    // A leading apostrophe or underscore and the (c:...) form are ignored, as is case, and
    // underscores separate the words of the list. Abbreviations do not count here: "tuc" is not
    // TUCS.
    EXPECT_TRUE(apu_word_in_list("'cal", "CAL"));
    EXPECT_TRUE(apu_word_in_list("(c:cal)", "TUCS_CAL"));
    EXPECT_TRUE(apu_word_in_list("_tucs", "TUCS"));
    EXPECT_FALSE(apu_word_in_list("tuc", "TUCS"));
}

TEST_F(InputTest, AnglesFromArgumentsInTheUsersUnits) {
    struct Case {
        int aunits, angdir;
        double angbase;
        int letter;
        double argument;
        double radians;
    };
    // 100 grads are a quarter turn, and with ANGDIR 1 they are measured clockwise: 2 pi - pi/2 = 3
    // pi / 2. The letter O adds ANGBASE where A ignores it, which the two rows with argument 0
    // show. -90 degrees comes back as 3 pi / 2.
    const Case cases[] = {
        {2, 0, 0, 'A', 100, pi / 2},    {2, 1, 0, 'A', 100, 3 * pi / 2},
        {0, 0, pi / 2, 'O', 0, pi / 2}, {0, 0, pi / 2, 'A', 0, 0},
        {3, 0, 0, 'A', 1.5, 1.5},       {0, 0, 0, 'A', -90, 3 * pi / 2},
    };
    for (const Case& c : cases) {
        variables_["AUNITS"] = HostValue::make_short(c.aunits);
        variables_["ANGDIR"] = HostValue::make_short(c.angdir);
        variables_["ANGBASE"] = HostValue::make_real(c.angbase);
        begin(qel_buildlist(RV_REAL, c.argument, 0));
        // The expected angles all lie from 0 up, so -1 would expose a result that was never
        // written.
        double angle = -1;
        ASSERT_EQ(apu_ask_value(c.letter, nullptr, "Angle: ", &angle), RTNORM);
        EXPECT_NEAR(angle, c.radians, 1e-12) << c.aunits << " " << c.angdir << " " << c.argument;
    }
}

TEST_F(InputTest, ArgumentsWithKeywordsAndTheErrorLatch) {
    const double at[3] = {4, 5, 6};
    // The asks below consume these in order: a keyword, a point, a string that is no keyword, and
    // an integer that must stay unread.
    begin(qel_buildlist(RV_STRING, "ne", RV_POINT3D, at, RV_STRING, "no", RV_SHORT, 3, 0));
    ASSERT_EQ(apu_ask_options(0, "NEar,NE Line _NEar,NE Line"), RTNORM);
    double value[3];
    // A string that matches the options ends the ask with RTKWORD. The coordinates are not filled,
    // and the word has to be fetched separately.
    EXPECT_EQ(apu_ask_point(nullptr, "Point: ", value), RTKWORD);
    char keyword[8];
    EXPECT_EQ(apu_last_keyword(keyword, sizeof keyword), RTNORM);
    EXPECT_STREQ(keyword, "NEar");
    EXPECT_EQ(apu_last_keyword(keyword, sizeof keyword), RTFAULT);  // taken once
    // The keyword used up one argument only, so the point behind it is still there for the next
    // ask.
    EXPECT_EQ(apu_ask_point(nullptr, "Point: ", value), RTNORM);
    EXPECT_EQ(value[2], 6.0);
    ASSERT_EQ(apu_ask_options(0, "Line"), RTNORM);
    EXPECT_EQ(apu_ask_real("Real: ", value), RTFAULT);  // "no" is not a keyword
    EXPECT_TRUE(printed("That answer is not one of the keywords."));
    EXPECT_EQ(apu_ask_real("Real: ", value), RTFAULT);  // the latch: 3 is not even read
    // Beginning a new command clears the latch; otherwise the valid 3 would be refused as well.
    begin(qel_buildlist(RV_SHORT, 3, 0));
    int integer = 0;
    EXPECT_EQ(apu_ask_int("Count: ", &integer), RTNORM);
    EXPECT_EQ(integer, 3);
    EXPECT_EQ(apu_ask_int("Count: ", &integer), RTEMPTY);  // none left
    // The same exhausted list gives RTEMPTY without options and RTFAULT once bit 1 forbids empty
    // input.
    ASSERT_EQ(apu_ask_options(1, nullptr), RTNORM);
    EXPECT_EQ(apu_ask_int("Count: ", &integer), RTFAULT);  // bit 1: no empty input
}

TEST_F(InputTest, ExpressionsThroughTheCalculator) {
    // Each calculator call takes two arguments, the word and its expression. The different
    // spellings, "cal" and "'CAL", check that the word is recognized in either form.
    begin(qel_buildlist(RV_STRING, "cal", RV_STRING, "2.5", RV_STRING, "'CAL", RV_STRING, "p", 0));
    double value[3] = {};
    ASSERT_EQ(apu_ask_real("Real: ", value), RTNORM);
    EXPECT_EQ(value[0], 2.5);
    ASSERT_EQ(apu_ask_point(nullptr, "Point: ", value), RTNORM);
    // The middle coordinate of (1,2,3) is compared, so a point cut down to its first number would
    // be noticed.
    EXPECT_EQ(value[1], 2.0);
    ASSERT_EQ(calculator_calls_.size(), 2u);
    // Whatever the caller's spelling, the word goes to the host as CAL.
    EXPECT_EQ(calculator_calls_[0].at(1), HostValue::make_string("CAL"));

    begin(nullptr);  // typed: a point where an integer is wanted asks again
    // The word answers the prompt for the real, and the expression is then asked as a string. "p"
    // gives a point, which is refused with a message, and only the expression is asked again; "7"
    // gives the integer 7, which is accepted as the real 7.0.
    queue_keyword(kAskReal, "CAL");
    queue_keyword(kAskString, "p");
    queue_keyword(kAskString, "7");
    ASSERT_EQ(apu_ask_real("Real: ", value), RTNORM);
    EXPECT_EQ(value[0], 7.0);
    EXPECT_TRUE(printed("does not give a number"));
}

TEST_F(InputTest, TemporaryUcsNestsFiveDeepAndIsUndone) {
    begin(nullptr);
    // Each round queues one keyword and the three points it uses up: origin, X point and a point
    // on the plane. Nothing is asked yet, as a single call further down runs through all five
    // levels.
    for (int depth = 0; depth < 5; ++depth) {
        queue_keyword(kAskPoint, "T3P");  // a temporary UCS by three points
        queue_point(depth, 0, 0);
        queue_point(depth + 1, 0, 0);
        queue_point(depth, 1, 0);
    }
    queue_keyword(kAskPoint, "TUCS");  // a sixth: refused
    // The refused sixth level takes no points, so this one answers the original prompt.
    queue_point(9, 8, 7);
    double point[3] = {};
    ASSERT_EQ(apu_ask_point(nullptr, "Point: ", point), RTNORM);
    EXPECT_EQ(point[0], 9.0);
    EXPECT_TRUE(printed("at most 5 deep"));
    // Five levels are opened and all five are taken back before the call returns, one _PREV for
    // each _3, so the user's own UCS is current again.
    EXPECT_EQ(ucs_options(), (std::vector<std::string>{"_3", "_3", "_3", "_3", "_3", "_PREV",
                                                       "_PREV", "_PREV", "_PREV", "_PREV"}));
    EXPECT_EQ(apu::input().ucs_depth, 0);
    // The flag stays set after the levels are undone, while the depth is back at 0.
    EXPECT_TRUE(apu::input().temporary_ucs);
    EXPECT_EQ(variables_["UCSICON"], HostValue::make_short(1));  // set back
    // The check comes before the dereference, since the remembered UCS is optional. It is the last
    // one opened: depth 4 had its origin at (4,0,0), hence 4.0.
    ASSERT_TRUE(apu::input().remembered_ucs);
    EXPECT_EQ((*apu::input().remembered_ucs)[0][0], 4.0);

    // Only the refused X point is asked again, and the origin is kept. The queue therefore reads:
    // option, origin (1,1,1), bad X point, X point (2,1,1), plane point (1,2,1), and finally the
    // answer (5,5,5).
    queue_keyword(kAskPoint, "TUCS");  // the option asked: a point is the 3-point origin
    queue_point(1, 1, 1);
    queue_point(1, 1, 1);  // the X point at the origin: refused, asked again
    queue_point(2, 1, 1);
    queue_point(1, 2, 1);
    queue_point(5, 5, 5);
    ASSERT_EQ(apu_ask_point(nullptr, "Point: ", point), RTNORM);
    EXPECT_TRUE(printed("must differ from the origin"));
    EXPECT_EQ(point[2], 5.0);
}

TEST_F(InputTest, KeywordArgumentsMatchTheOptionsOrAreRefused) {
    const struct {
        const char* argument;
        int bits;
        int status;
        const char* word;  // into a buffer of 4
    } kCases[] = {
        {"arc", 0, RTNORM, "Arc"},
        {"_LINE", 0, RTNORM, "Lin"},  // the global word, cut to the buffer
        {"Other", 0x80, RV_STRING, "Oth"},
        {"Other", 0, RTFAULT, ""},
    };
    for (const auto& c : kCases) {
        begin(qel_buildlist(RV_STRING, c.argument, 0));
        ASSERT_EQ(apu_ask_options(c.bits, "Line Arc _Line Arc"), RTNORM);
        // The buffer is filled first so that the last case proves a refusal empties it. With room
        // for 4, three characters and the terminator fit, so Line arrives as Lin.
        char word[4] = "xxx";
        EXPECT_EQ(apu_ask_keyword("Kind: ", word, sizeof word), c.status) << c.argument;
        EXPECT_STREQ(word, c.word) << c.argument;
    }
    EXPECT_TRUE(printed("Other is not one of the keywords"));
    begin(qel_buildlist(RV_SHORT, 3, 0));
    char word[8];
    // A number is no keyword at all, so this is a fault too, and the second ask fails because of
    // the first.
    EXPECT_EQ(apu_ask_keyword("Kind: ", word, sizeof word), RTFAULT);
    EXPECT_EQ(apu_ask_keyword("Kind: ", word, sizeof word), RTFAULT) << "the latch";

    begin(nullptr);  // typed: the host's keyword answer
    queue(52, {4, {HostValue::make_string("Arc")}});
    // SetUp has no answer for 52. This one takes the front without checking for an empty queue, so
    // exactly as many replies must be queued as the call will request.
    session_.set_answer(52, [this](const HostRequest&) {
        HostReply reply = prompts_[52].front();
        prompts_[52].pop_front();
        return reply;
    });
    EXPECT_EQ(apu_ask_keyword("Kind: ", word, sizeof word), RTNORM);
    EXPECT_STREQ(word, "Arc");
}

TEST_F(InputTest, EntitiesFromArgumentsAndPicks) {
    const std::int32_t line[2] = {7, 0};
    const double at[3] = {1, 2, 3};
    std::int32_t entity[2] = {};
    double point[3] = {};
    // An entity may come bare or as a list of the entity and its pick point, and a keyword may
    // stand in the place of either. Each ask takes one of these, the whole list counting as one.
    begin(qel_buildlist(RV_ENTITY, line, RV_LISTBEGIN, RV_ENTITY, line, RV_POINT3D, at, RV_LISTEND,
                        RV_STRING, "Undo", 0));
    ASSERT_EQ(apu_ask_options(0, "Undo"), RTNORM);
    EXPECT_EQ(apu_ask_entity("Line: ", entity, point), RTNORM);
    EXPECT_EQ(entity[0], 7);
    EXPECT_EQ(apu_ask_entity("Line: ", entity, point), RTNORM);
    EXPECT_EQ(point[1], 2.0) << "the list's pick point";
    ASSERT_EQ(apu_ask_options(0, "Undo"), RTNORM);
    EXPECT_EQ(apu_ask_entity("Line: ", entity, point), RTKWORD);
    char keyword[8];
    EXPECT_EQ(apu_last_keyword(keyword, sizeof keyword), RTNORM);
    EXPECT_STREQ(keyword, "Undo");
    EXPECT_EQ(apu_last_keyword(keyword, sizeof keyword), RTFAULT) << "cleared";

    // Each malformed argument: its message and RTFAULT.
    const struct {
        QelItem* arguments;
        const char* message;
    } kRefused[] = {
        {qel_buildlist(RV_LISTBEGIN, RV_SHORT, 1, RV_LISTEND, 0), "go on with an entity name"},
        {qel_buildlist(RV_LISTBEGIN, RV_ENTITY, line, RV_LISTEND, 0), "go on with a point"},
        {qel_buildlist(RV_LISTBEGIN, RV_ENTITY, line, RV_POINT3D, at, RV_SHORT, 1, 0),
         "is not closed"},
        {qel_buildlist(RV_REAL, 1.5, 0), "must be an entity"},
        {qel_buildlist(RV_STRING, "Nope", 0), "Nope is not one of the keywords"},
    };
    for (const auto& c : kRefused) {
        // A new command for each case is necessary: the fault of the one before would otherwise be
        // latched, and the message tested would never be printed.
        begin(c.arguments);
        EXPECT_EQ(apu_ask_entity("Line: ", entity, point), RTFAULT) << c.message;
        EXPECT_TRUE(printed(c.message)) << c.message;
    }
    begin(qel_buildlist(RV_ENTITY, line, 0));
    EXPECT_EQ(apu_ask_entity("Line: ", entity, point), RTNORM);
    // Running out of arguments is a fault for an entity, whereas the integer ask reports RTEMPTY
    // in that situation.
    EXPECT_EQ(apu_ask_entity("Line: ", entity, point), RTFAULT);
    EXPECT_TRUE(printed("No argument is left for the entity"));

    begin(nullptr);  // typed: the host's pick
    // With no argument list the ask goes to the host, whose reply gives the entity first and the
    // pick point second.
    session_.set_answer(32, [](const HostRequest&) {
        return HostReply{4,
                         {HostValue::make_name(RV_ENTITY, 9, 0), HostValue::make_point(4, 5, 6)}};
    });
    EXPECT_EQ(apu_ask_entity("Line: ", entity, point), RTNORM);
    EXPECT_EQ(entity[0], 9);
    EXPECT_EQ(point[2], 6.0);
}

TEST_F(InputTest, SelectionsFromTheImpliedSetArgumentsAndTheHost) {
    int added = 0;
    // The counter is raised before it is used, so the first set made is named 41 and cannot be
    // confused with the set 12 given as an argument.
    session_.set_answer(33, [&added](const HostRequest&) {
        ++added;
        return HostReply{4, {HostValue::make_name(RV_PICKSET, 40 + added, 0)}};
    });
    const std::int32_t line[2] = {7, 0};
    const std::int32_t given[2] = {12, 0};
    std::int32_t set[2] = {};
    // The four asks below meet one argument each: an entity that must first be made into a set, a
    // ready set, a keyword and a number that is no selection.
    begin(qel_buildlist(RV_ENTITY, line, RV_PICKSET, given, RV_STRING, "All", RV_SHORT, 1, 0));
    EXPECT_EQ(apu_ask_selection(nullptr, nullptr, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(set[0], 41) << "the entity made a set";
    EXPECT_EQ(apu_ask_selection(nullptr, nullptr, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(set[0], 12) << "the caller's set given on";
    ASSERT_EQ(apu_ask_options(0, "All"), RTNORM);
    EXPECT_EQ(apu_ask_selection(nullptr, nullptr, nullptr, nullptr, set), RTKWORD);
    EXPECT_EQ(apu_ask_selection(nullptr, nullptr, nullptr, nullptr, set), RTFAULT);
    EXPECT_TRUE(printed("must be a selection"));
    EXPECT_EQ(apu_ask_selection("_I", nullptr, nullptr, nullptr, set), RTFAULT)
        << "no implied selection (the host refused _I)";

    // A mode or points given: the host's selection, even in argument mode; it refuses here.
    begin(qel_buildlist(RV_ENTITY, line, 0));
    EXPECT_EQ(apu_ask_selection("_X", nullptr, nullptr, nullptr, set), RTREJECT);
}

TEST_F(InputTest, SetsGivenBackNoLongerCountAgainstTheCommandsTwenty) {
    int made = 0;
    std::vector<std::int32_t> released;
    // Selections succeed from here on and are named 1, 2, 3 and so on, which replaces the refusal
    // installed in SetUp.
    session_.set_answer(25, [&made](const HostRequest&) {
        ++made;
        return HostReply{4, {HostValue::make_name(RV_PICKSET, made, 0)}};
    });
    session_.set_answer(24, [&released](const HostRequest& request) {
        released.push_back(qlk::load_i32(request.area, qlk::value_offset(0)));
        return HostReply{4, {}};
    });
    begin(nullptr);
    std::int32_t set[2] = {};
    // 25 rounds go beyond the limit of 20, so the 21st would fail if sets given back still
    // counted.
    for (int layer = 0; layer < 25; ++layer) {
        ASSERT_EQ(apu_ask_selection("_X", nullptr, nullptr, nullptr, set), RTNORM) << layer;
        EXPECT_EQ(apu_release_selection(set), RTNORM);
    }
    EXPECT_EQ(released.size(), 25u);
    EXPECT_EQ(apu_release_selection(set), RTREJECT) << "given back once only";
    // The count is unchanged, so the second release was turned down without asking the host.
    EXPECT_EQ(released.size(), 25u);

    // Held, they count: the 21st is released at once and refused.
    for (int held = 0; held < 20; ++held) {
        ASSERT_EQ(apu_ask_selection("_X", nullptr, nullptr, nullptr, set), RTNORM) << held;
    }
    EXPECT_EQ(apu_ask_selection("_X", nullptr, nullptr, nullptr, set), RTFAULT);
    // The host had already made the 21st set when the limit was found exceeded, so it is released
    // to avoid a leak: 25 + 1 = 26.
    EXPECT_EQ(released.size(), 26u);

    // The caller's own set, given as an argument, stays the caller's (no implied selection).
    session_.set_answer(25, [](const HostRequest&) { return HostReply{5, {}}; });
    const std::int32_t given[2] = {99, 0};
    begin(qel_buildlist(RV_PICKSET, given, 0));
    ASSERT_EQ(apu_ask_selection(nullptr, nullptr, nullptr, nullptr, set), RTNORM);
    // Cleared only now, so that sets the earlier command still held do not count if they were
    // released in the meantime.
    released.clear();
    EXPECT_EQ(apu_release_selection(set), RTREJECT);
    EXPECT_TRUE(released.empty());
}

TEST_F(InputTest, TheOtherUcsOptions) {
    begin(nullptr);
    double origin[3], x_point[3], plane[3];
    // The lambda reads the three arrays by reference and so compares the result of the latest
    // call. The nine numbers are the origin, the X point and the plane point in this order.
    const auto expect_frame = [&](const char* option, std::vector<double> want) {
        const std::vector<double> got = {origin[0],  origin[1], origin[2], x_point[0], x_point[1],
                                         x_point[2], plane[0],  plane[1],  plane[2]};
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(got[k], want[k], 1e-12) << option << " coordinate " << k;
        }
    };
    // This depends on the reset in TearDown: a UCS remembered by an earlier test would be accepted
    // here, and the X and its point would stay in the queue.
    queue_keyword(kAskPoint, "Previous");  // none remembered yet: asked again
    queue_keyword(kAskPoint, "X");
    queue_point(2, 0, 0);
    ASSERT_EQ(apu_ask_ucs_points(nullptr, nullptr, origin, x_point, plane), RTNORM);
    EXPECT_TRUE(printed("No UCS has been remembered"));
    // The point becomes the origin, the new X axis runs along the named axis and the new Y along
    // the one that follows in the cycle X, Y, Z. After Z comes X, so the next frame has its plane
    // point at (1,0,1).
    expect_frame("X", {2, 0, 0, 3, 0, 0, 2, 1, 0});

    queue_point(0, 0, 1);
    ASSERT_EQ(apu_ask_ucs_points(nullptr, "Z", origin, x_point, plane), RTNORM);
    expect_frame("Z", {0, 0, 1, 0, 0, 2, 1, 0, 1});

    // The Z axis: the other two axes by the arbitrary axis rule, right-handed around it.
    queue_point(1, 1, 1);
    queue_point(1, 1, 1);  // no length: asked again
    // 3 units from the origin, so the checks below also show that the length does not carry over
    // into the axes.
    queue_point(1, 1, 4);
    ASSERT_EQ(apu_ask_ucs_points(nullptr, "ZAxis", origin, x_point, plane), RTNORM);
    EXPECT_TRUE(printed("Z axis point must differ"));
    double x_axis[3], y_axis[3], normal[3];
    for (int k = 0; k < 3; ++k) {
        x_axis[k] = x_point[k] - origin[k];
        y_axis[k] = plane[k] - origin[k];
    }
    // The cross product gives the direction of Z and the handedness, and the dot product at the
    // end shows that the two axes are perpendicular.
    apu_vec_cross(normal, x_axis, y_axis);
    EXPECT_NEAR(normal[0], 0.0, 1e-12);
    EXPECT_NEAR(normal[1], 0.0, 1e-12);
    EXPECT_NEAR(normal[2], 1.0, 1e-12) << "unit axes around +Z";
    EXPECT_NEAR(x_axis[0] * y_axis[0] + x_axis[1] * y_axis[1] + x_axis[2] * y_axis[2], 0.0, 1e-12);

    // The view: its X and Y axes (the display's, here the UCS's) from the origin.
    queue_point(5, 5, 0);
    ASSERT_EQ(apu_ask_ucs_points(nullptr, "View", origin, x_point, plane), RTNORM);
    expect_frame("View", {5, 5, 0, 6, 5, 0, 5, 6, 0});

    // Previous: the UCS remembered last, in world coordinates.
    ASSERT_EQ(apu_ask_ucs_points(nullptr, "Previous", origin, x_point, plane), RTNORM);
    // No point was queued for this call. The frame equals that of the View because the call before
    // it left it as the remembered UCS.
    expect_frame("Previous", {5, 5, 0, 6, 5, 0, 5, 6, 0});

    begin(qel_buildlist(RV_STRING, "Entity", 0));
    // With arguments present nobody is there to pick, so the option fails at once instead of
    // prompting.
    EXPECT_EQ(apu_ask_ucs_points(nullptr, "Entity", origin, x_point, plane), RTFAULT);
    EXPECT_TRUE(printed("cannot be picked from arguments"));
}

}  // namespace
