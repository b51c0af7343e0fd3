// Members that reach other programs, the interpreter and host commands, against the scripted
// host: qel_invoke, the list of programs, loading, LISP symbols and qel_command's answer
// sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "standins/host/link/tests/in_process_host.h"

namespace quillhost {
namespace {

using ProgramMembersTest = testing::InProcessLinkTest;

// The reply's 700-character string does not fit one 495-byte chunk, so the result crosses the link
// as 495 + 205 bytes and must come back joined. The argument list is used for both calls and freed
// once at the end: qel_invoke leaves it with the caller.
TEST_F(ProgramMembersTest, InvokeSendsTheListAndTakesTheResult) {
    start_link();
    const std::string long_text(700, 'i');
    answer(104, {4, {HostValue::make_real(6.5), HostValue::make_string(long_text)}});
    QelItem* arguments = qel_buildlist(RV_STRING, "C:OTHER", RV_SHORT, 4, 0);
    QelItem* result = nullptr;
    ASSERT_EQ(qel_invoke(arguments, &result), RTNORM);
    // sent_values_ was copied while the host served 104. It holds three values for two arguments
    // because the mark that a list follows counts as the first one.
    ASSERT_EQ(sent_values_.size(), 3u);
    EXPECT_EQ(sent_values_[0].type, kListFollows);
    EXPECT_EQ(sent_values_[1], HostValue::make_string("C:OTHER"));
    EXPECT_EQ(sent_values_[2], HostValue::make_short(4));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->value.real, 6.5);
    ASSERT_NE(result->next, nullptr);
    EXPECT_EQ(std::string(result->next->value.string), long_text);
    // The call raises no lasting nesting: the level is back at 0 once the result has been taken.
    EXPECT_EQ(qlk::link().nesting, 0);
    qel_freelist(result);

    answer(104, {5, {}});  // the other program failed
    EXPECT_EQ(qel_invoke(arguments, &result), RTFAULT);
    // result still pointed at the list just freed, so qel_invoke has to overwrite it with null on
    // failure; a caller that frees or reads it afterwards relies on that.
    EXPECT_EQ(result, nullptr);
    qel_freelist(arguments);
}

// Scripted answers belong to the fixture's session, which is new for each test, so the answer for
// 104 set in the test above does not reach this one.
TEST_F(ProgramMembersTest, InvokeRefusedByTheHostFailsAtOnce) {
    start_link();
    QelItem* result = nullptr;
    EXPECT_EQ(qel_invoke(nullptr, &result), RTFAULT);  // no answer for 104: host says 5
    EXPECT_EQ(result, nullptr);
}

TEST_F(ProgramMembersTest, ApplicationsLoadUnloadAndList) {
    start_link();
    answer(107, {4, {}});
    EXPECT_EQ(qel_appload("calvex"), RTNORM);
    // The name travels as a string in slot 3, the slot the prompt members use for their prompt
    // text.
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(3)).value_or(""), "calvex");
    answer(108, {5, {}});
    EXPECT_EQ(qel_appunload("calvex"), RTFAULT);
    // The handler for request 5 keeps a reference to this local, so it may run only while the test
    // body does. It is set after the refused unload, whose code therefore is not in the list.
    HostList errno_values;
    session_.set_answer(5, [&errno_values](const HostRequest& request) {
        errno_values.push_back(HostValue::make_short(qlk::load_i16(request.area, 4)));
        return HostReply{4, {}};
    });
    // 107 is still answered with 4 here, so this RTFAULT comes from the null name and not from a
    // refusal by the host.
    EXPECT_EQ(qel_appload(nullptr), RTFAULT);
    answer(106, {4, {HostValue::make_string("/a/calvex"), HostValue::make_string("/a/tavrel")}});
    QelItem* list = qel_applist();
    ASSERT_NE(list, nullptr);
    // The chain keeps the order of the host's reply: "/a/calvex" is the head and "/a/tavrel" its
    // next.
    EXPECT_STREQ(list->next->value.string, "/a/tavrel");
    qel_freelist(list);
    answer(106, {5, {}});
    EXPECT_EQ(qel_applist(), nullptr);
    // The codes are compared in order of arrival. Their number is not the number of failed calls:
    // three arrive, while two calls fail after the handler was set.
    EXPECT_EQ(errno_values, (HostList{HostValue::make_short(72), HostValue::make_short(81),
                                      HostValue::make_short(81)}));
}

TEST_F(ProgramMembersTest, SymbolsGetAndPutWithTheirChecks) {
    start_link();
    std::vector<int> errnos;
    session_.set_answer(5, [&errnos](const HostRequest& request) {
        errnos.push_back(qlk::load_i16(request.area, 4));
        return HostReply{4, {}};
    });
    answer(109, {4, {HostValue::make_real(2.0)}});
    QelItem* value = nullptr;
    ASSERT_EQ(qel_getsym("RADIUS", &value), RTNORM);
    EXPECT_EQ(value->value.real, 2.0);
    qel_freelist(value);
    answer(109, {5, {}});
    EXPECT_EQ(qel_getsym("RADIUS", &value), RTFAULT);
    // 109 still answers 5 at this point, so RTFAULT alone would not tell a bad argument from a
    // refusal; the codes collected in errnos do.
    EXPECT_EQ(qel_getsym("", &value), RTFAULT);
    EXPECT_EQ(qel_getsym("RADIUS", nullptr), RTFAULT);

    QelItem* list = qel_buildlist(RV_LISTBEGIN, RV_REAL, 1.0, RV_REAL, 2.0, RV_LISTEND, 0);
    answer(110, {4, {}});
    ASSERT_EQ(qel_putsym("PAIR", list), RTNORM);
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(3)).value_or(""), "PAIR");
    EXPECT_EQ(qlk::slot_type(sent_, 1), qlk::kSlotListFollows);
    // Four values: the opening, 1.0, 2.0 and the closing. Here the mark that a list follows stands
    // in slot 1 and is not counted, unlike in the list of qel_invoke.
    EXPECT_EQ(sent_values_.size(), 4u);
    answer(110, {5, {}});
    EXPECT_EQ(qel_putsym("PAIR", list), RTFAULT);
    EXPECT_EQ(qel_putsym("A B", list), RTFAULT);
    // list->next starts at 1.0, so the chain passed is 1.0, 2.0 and a closing without its opening.
    // It is part of list, which is freed once from its head.
    EXPECT_EQ(qel_putsym("PAIR", list->next), RTFAULT);  // several items without 5016
    qel_freelist(list);
    // Six calls fail but four codes arrive, so a failure does not always report one.
    EXPECT_EQ(errnos, (std::vector<int>{83, 72, 83, 84}));
}

// A host that answers the values of a command with the scripted codes in turn.
class CommandTest : public ProgramMembersTest {
  protected:
    // Both handlers draw from the same queue, so the codes must be listed in the order of the
    // hand-overs, values first and the end last. Calling script again starts a new queue and
    // forgets what was seen.
    void script(std::vector<int> codes) {
        codes_ = std::move(codes);
        seen_.clear();
        session_.set_answer(19, [this](const HostRequest& request) {
            // Just the first value is kept, and a request without values is stored as an empty
            // HostValue of type 0, so that seen_ has one entry per hand-over.
            seen_.push_back(request.values.empty() ? HostValue{} : request.values[0]);
            return HostReply{next_code(), {}};
        });
        session_.set_answer(-20, [this](const HostRequest&) {
            seen_.push_back(HostValue::make_string("end"));
            return HostReply{next_code(), {}};
        });
    }
    int next_code() {
        // A queue that has run out answers 5, a refusal. A script that is too short therefore
        // makes the command fail instead of leaving it waiting.
        const int code = codes_.empty() ? 5 : codes_.front();
        if (!codes_.empty()) codes_.erase(codes_.begin());
        return code;
    }
    std::vector<int> codes_;
    HostList seen_;
};

TEST_F(CommandTest, ValuesGoOneAtATimeAndTheEndFollows) {
    start_link();
    const double point[3] = {1, 2, 3};
    const std::string long_text(800, 'c');
    // Three values take a 7 each and the end takes the 4. The 800-character string uses one code
    // although it needs two chunks, since the handler runs once the whole value is there.
    script({7, 7, 7, 4});
    EXPECT_EQ(qel_command(RV_STRING, "_LINE", RV_POINT3D, point, RV_STRING, long_text.c_str(), 0),
              RTNORM);
    EXPECT_EQ(seen_, (HostList{HostValue::make_string("_LINE"), HostValue::make_point(1, 2, 3),
                               HostValue::make_string(long_text), HostValue::make_string("end")}));
    script({7, 13});
    EXPECT_EQ(qel_command(RV_STRING, "_UNDO", 0), RTCANCEL);  // cancelled at the end
    script({7});
    EXPECT_EQ(qel_command(0), RTREJECT);  // an empty command, -20 refused
    // The empty command still makes two hand-overs: the first takes the 7, the second finds the
    // queue empty and gets 5.
    EXPECT_EQ(seen_.size(), 2u);
}

TEST_F(CommandTest, AnswersDuringTheValuesDecideTheStatus) {
    start_link();
    script({13});
    EXPECT_EQ(qel_command(RV_SHORT, 3, 0), RTCANCEL);
    EXPECT_TRUE(printed("Function cancelled"));
    script({15, 7, 4});  // a prompt of the command: the program answers -3, then goes on
    // The codes go 15 to the value, 7 to the -3 and 4 to the end, which gives the three entries in
    // seen_.
    EXPECT_EQ(qel_command(RV_REAL, 2.5, 0), RTNORM);
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0], HostValue::make_real(2.5));
    EXPECT_EQ(seen_[1].type, 0);  // the -3 carries nothing
    script({9});
    EXPECT_EQ(qel_command(RV_SHORT, 3, 0), RTFAULT);
    EXPECT_TRUE(printed("incorrect request for command list data"));
}

TEST_F(CommandTest, AnEntityWithItsPickPointAndBadArguments) {
    start_link();
    const std::int32_t entity[2] = {11, 12};
    const double point[3] = {5, 6, 0};
    // One 7 is enough for the entity and its point, because they go in a single request; the 4 is
    // for the end. seen_ shows the entity alone as it keeps the first value.
    script({7, 4});
    EXPECT_EQ(qel_command(RV_LISTBEGIN, RV_ENTITY, entity, RV_POINT2D, point, RV_LISTEND, 0),
              RTNORM);
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(seen_[0], HostValue::make_name(RV_ENTITY, 11, 12));
    script({7, 4});
    EXPECT_EQ(qel_command(RV_LISTBEGIN, RV_SHORT, 1, 0), RTFAULT);
    EXPECT_TRUE(printed("invalid entity/point list."));
    EXPECT_EQ(qel_command(RV_SHORT, 1, 4711, 0), RTFAULT);
    // Types and their values both count as arguments: RV_SHORT is #1, the 1 is #2 and 4711 is #3.
    EXPECT_TRUE(printed("Invalid type in qel_command() arg #3"));
}

TEST_F(CommandTest, ALoadDuringACommandRejectsUntilTheMainLoopTakesIt) {
    start_link();
    script({100, 4});
    EXPECT_EQ(qel_command(RV_STRING, "_ZOOM", 0), RTFAULT);
    EXPECT_EQ(seen_.back(), HostValue::make_string("end"));  // -20 was sent
    int value = 0;
    EXPECT_EQ(qel_askint("n", &value), RTREJECT);  // no transfer while interrupted
    // No action is queued with the session, so this 100 is the one that broke into the command: it
    // was kept for the main loop, and taking it clears the interruption.
    EXPECT_EQ(qel_link(1), 100);
    EXPECT_FALSE(qlk::link().interrupted);
}

}  // namespace
}  // namespace quillhost
