// The prompt members against the scripted host: each host answer (value, empty, keyword,
// cancel, refusal, a value of the wrong kind, a lost host) and the status and result it gives;
// what each request carries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "standins/host/link/tests/in_process_host.h"

namespace quillhost {
namespace {

using testing::InProcessLinkTest;

using PromptTest = InProcessLinkTest;

// One row of a table of answers: a label for the failure trace, what the host replies and the
// status the member must return.
struct AnswerCase {
    const char* what;
    HostReply reply;
    int status;
};

// Reply code 4 does not settle the status by itself; the kind of value does. A short is the
// answer, no value is empty, a string is a keyword and a real is a fault. Codes 13 and 5 decide
// without a value.
const std::vector<AnswerCase> kIntegerAnswers = {
    {"value", {4, {HostValue::make_short(7)}}, RTNORM},
    {"empty", {4, {}}, RTEMPTY},
    {"keyword", {4, {HostValue::make_string("Undo")}}, RTKWORD},
    {"cancel", {13, {}}, RTCANCEL},
    {"refused", {5, {}}, RTREJECT},
    {"wrong kind", {4, {HostValue::make_real(1.5)}}, RTFAULT},
};

TEST_F(PromptTest, AskIntGivesEachAnswersStatus) {
    start_link();
    for (const AnswerCase& c : kIntegerAnswers) {
        SCOPED_TRACE(c.what);
        // The first 13 is the request code of qel_askint. The 13 inside the "cancel" row is a
        // reply code and has nothing to do with it.
        answer(13, c.reply);
        // Starts at a number no reply holds, so a call that returned RTNORM without storing
        // anything would be noticed.
        int value = -1;
        EXPECT_EQ(qel_askint("Count: ", &value), c.status);
        if (c.status == RTNORM) {
            EXPECT_EQ(value, 7);
        }
        EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(3)).value_or(""), "Count: ");
        EXPECT_EQ(qlk::slot_type(sent_, 0), qlk::kSlotEnd);
    }
    char keyword[8];
    answer(13, {4, {HostValue::make_string("Undo")}});
    int value = 0;
    ASSERT_EQ(qel_askint("Count: ", &value), RTKWORD);
    EXPECT_EQ(qel_lastkeyword(keyword, sizeof keyword), RTNORM);
    EXPECT_STREQ(keyword, "Undo");
    // Reading the keyword does not use it up: the second call gets it again. A size of 3 leaves
    // room for two characters and the terminating null.
    EXPECT_EQ(qel_lastkeyword(keyword, 3), RTNORM);  // cut to the buffer
    EXPECT_STREQ(keyword, "Un");
    EXPECT_TRUE(printed("Quillmark rejected function"));
}

TEST_F(PromptTest, PointAndRealPromptsSendTheBasePointAndReadTheirKind) {
    start_link();
    const double base[3] = {1, 2, 3};
    double point[3] = {};
    answer(8, {4, {HostValue::make_point(4, 5, 6)}});
    EXPECT_EQ(qel_askpoint(base, "Point: ", point), RTNORM);
    EXPECT_EQ(qlk::slot_type(sent_, 0), qlk::kSlotPoint3D);
    // The z coordinate is the third double of the slot, 2 * 8 = 16 bytes after the start of its
    // value.
    EXPECT_EQ(qlk::load_real(sent_, qlk::value_offset(0) + 16), 3.0);
    EXPECT_EQ(point[2], 6.0);
    answer(53, {4, {HostValue::make_real(2)}});
    EXPECT_EQ(qel_askcorner(base, nullptr, point), RTFAULT);  // a real is not a point
    // The null prompt leaves slot 3 marked as the end instead of holding an empty string.
    EXPECT_EQ(qlk::slot_type(sent_, 3), qlk::kSlotEnd);

    // Gives prompts with different parameters one shape, so that one loop can check them. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    struct RealPrompt {
        int code;
        int (*ask)(double*);
    };
    const RealPrompt prompts[] = {
        {9, [](double* v) { return qel_askdist(nullptr, "D", v); }},
        {11, [](double* v) { return qel_askangle(nullptr, "A", v); }},
        {48, [](double* v) { return qel_askorient(nullptr, "O", v); }},
        {10, [](double* v) { return qel_askreal("R", v); }},
    };
    for (const RealPrompt& prompt : prompts) {
        SCOPED_TRACE(prompt.code);
        double value = 0;
        answer(prompt.code, {4, {HostValue::make_real(2.5)}});
        EXPECT_EQ(prompt.ask(&value), RTNORM);
        EXPECT_EQ(value, 2.5);
        answer(prompt.code, {4, {}});
        EXPECT_EQ(prompt.ask(&value), RTEMPTY);
    }
}

TEST_F(PromptTest, AskStringCutsTheAnswerAndTakesALongOne) {
    start_link();
    const std::string text(600, 's');
    answer(12, {4, {HostValue::make_string(text)}});
    char buffer[200];
    ASSERT_EQ(qel_askstring(1, "Text: ", buffer, sizeof buffer), RTNORM);
    // The buffer could take 199 characters, so the cut at 132 is a limit of qel_askstring itself.
    // With the 10-byte buffer below, the size decides: nine characters and the null.
    EXPECT_EQ(std::string(buffer), std::string(132, 's'));
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(0)), 1);
    char small[10];
    answer(12, {4, {HostValue::make_string("hello world")}});
    ASSERT_EQ(qel_askstring(0, "Text: ", small, sizeof small), RTNORM);
    EXPECT_STREQ(small, "hello wor");
    answer(12, {13, {}});
    EXPECT_EQ(qel_askstring(0, "Text: ", small, sizeof small), RTCANCEL);
    // The buffer still held "hello wor" from the call before, so a cancel has to empty it.
    EXPECT_STREQ(small, "");
    // A prompt too long for slot 3 is refused, not cut.
    EXPECT_EQ(qel_askstring(0, std::string(480, 'p').c_str(), small, sizeof small), RTFAULT);
}

TEST_F(PromptTest, AskKeywordFillsTheBufferOrGivesEmpty) {
    start_link();
    char buffer[16] = "x";
    answer(52, {4, {HostValue::make_string("Both")}});
    // A string is the normal result here, whereas qel_askint reports the same kind of reply as
    // RTKWORD.
    EXPECT_EQ(qel_askkeyword("Which: ", buffer, sizeof buffer), RTNORM);
    EXPECT_STREQ(buffer, "Both");
    answer(52, {4, {}});
    EXPECT_EQ(qel_askkeyword("Which: ", buffer, sizeof buffer), RTEMPTY);
    EXPECT_STREQ(buffer, "");
    answer(51, {4, {}});
    // A reply of 4 without values means success for qel_askoptions, not RTEMPTY, as it asks for no
    // value. The flags 1 | 4 arrive as 5 in slot 0 and the keywords in slot 1.
    EXPECT_EQ(qel_askoptions(1 | 4, "Both Left"), RTNORM);
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(0)), 5);
    EXPECT_EQ(qlk::read_string(sent_, qlk::value_offset(1)).value_or(""), "Both Left");
}

TEST_F(PromptTest, ReadInputReportsBreaksAndReadsTheValue) {
    start_link();
    // type goes both ways: with flags 4 its 3 is sent as the cursor kind, and afterwards it holds
    // the kind the host reported.
    int type = 3;
    QelItem value{};
    // The first value of the reply is the kind of input and the second the input itself; a kind of
    // -1 is a break and needs no second value.
    answer(42, {4, {HostValue::make_short(3), HostValue::make_point(1, 2, 0)}});
    EXPECT_EQ(qel_readinput(4, &type, &value), RTNORM);
    EXPECT_EQ(qlk::load_i16(sent_, qlk::value_offset(1)), 3);  // cursor kind with flags 4
    EXPECT_EQ(type, 3);
    EXPECT_EQ(value.type, RV_POINT3D);
    answer(42, {4, {HostValue::make_short(-1)}});
    EXPECT_EQ(qel_readinput(8, &type, &value), RTCANCEL);
    // Flag 8 keeps the break silent. This check must come before the call with flags 0, because
    // printed() searches the texts the session has gathered and would then find that message.
    EXPECT_FALSE(printed("console break"));
    EXPECT_EQ(qel_readinput(0, &type, &value), RTCANCEL);
    EXPECT_TRUE(printed("console break"));
    answer(42, {4, {HostValue::make_short(2)}});
    EXPECT_EQ(qel_readinput(0, &type, &value), RTFAULT);  // slot 1 holds nothing
}

TEST_F(PromptTest, ALostHostFailsPromptsAndAClosedLinkRejectsAtOnce) {
    start_link();
    // The host may be lost only after start_link, whose handshake needs it. From here signal_host
    // returns false.
    wakeup_.lose_host();
    int value = 0;
    char buffer[8];
    EXPECT_EQ(qel_askint("Count: ", &value), RTFAULT);
    EXPECT_EQ(qel_askkeyword("Which: ", buffer, sizeof buffer), RTFAULT);
    // Failed hand-overs did not close the link by themselves, or the second prompt would have
    // given RTREJECT. The host is still lost, so RTREJECT now shows that the flag is looked at
    // before a hand-over is tried.
    qlk::link().closed = true;
    EXPECT_EQ(qel_askkeyword("Which: ", buffer, sizeof buffer), RTREJECT);
    int type = 0;
    // The closed link gives its status even with a null place for the value.
    EXPECT_EQ(qel_readinput(0, &type, nullptr), RTREJECT);
    EXPECT_EQ(qel_retreal(1.0), RTREJECT);
}

}  // namespace
}  // namespace quillhost
