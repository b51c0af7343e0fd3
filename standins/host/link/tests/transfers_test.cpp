// Lists in batches from the host's side: the layout of the host's batches and long strings,
// and the program's batches taken apart, malformed ones refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostlink/qlk_area.h"
#include "standins/host/link/host_session.h"
#include "standins/host/link/slot_values.h"
#include "standins/host/link/transfers.h"

namespace quillhost {
namespace {

// Each write_next overwrites the same area, so a frame has to be checked before the next is
// written. The 900 bytes split into 495 + 405.
TEST(OutgoingList, EndsBatchesWithAMarkerAndGivesLongStringsABatchOfTheirOwn) {
    HostList values;
    values.push_back(HostValue::make_short(1));
    values.push_back(HostValue::make_short(2));
    values.push_back(HostValue::make_string(std::string(900, 'x')));
    values.push_back(HostValue::make_real(4.0));
    OutgoingList list(values);
    // The two shorts and a marker; the string's two chunks; the batch again with the real.
    ASSERT_EQ(list.frames(), 4u);
    qlk::AreaBytes area{};
    list.write_next(area);
    EXPECT_EQ(qlk::slot_type(area, 0), qlk::kSlotShort);
    EXPECT_EQ(qlk::slot_type(area, 2), qlk::kSlotContinue);
    list.write_next(area);
    EXPECT_EQ(qlk::slot_type(area, 0), qlk::kSlotLongString);
    // A long-string frame has the total length at byte 4, the kind of the value at byte 8 and up
    // to 495 bytes of text from byte 12.
    EXPECT_EQ(qlk::load_i32(area, 4), 900);
    EXPECT_EQ(qlk::load_i32(area, 8), qlk::kSlotString);
    EXPECT_EQ(area[12], 'x');
    list.write_next(area);
    // Text byte 899 is number 899 - 495 = 404 of the second chunk, the last one used.
    EXPECT_EQ(area[12 + 404], 'x');  // the second chunk holds bytes 495-899, zero-padded
    EXPECT_EQ(area[12 + 405], 0);
    list.write_next(area);
    EXPECT_TRUE(list.done());
    // The string keeps its place in the list: slot 0 of the resumed batch stands for the text
    // already sent, and the real follows in slot 1.
    EXPECT_EQ(qlk::slot_type(area, 0), qlk::kSlotLongString);
    EXPECT_EQ(qlk::slot_type(area, 1), qlk::kSlotReal);
    EXPECT_EQ(qlk::slot_type(area, 2), qlk::kSlotEnd);
}

// A batch has 19 slots, 0 to 18. With 19 items no slot is left for the end, so it takes a frame of
// its own; a reader must accept a batch that starts with the end.
TEST(OutgoingList, NineteenItemsFillABatchAndTheEndComesNext) {
    HostList values(19, HostValue::make_real(1.0));
    OutgoingList list(values);
    ASSERT_EQ(list.frames(), 2u);
    qlk::AreaBytes area{};
    list.write_next(area);
    EXPECT_EQ(qlk::slot_type(area, 18), qlk::kSlotReal);
    list.write_next(area);
    EXPECT_EQ(qlk::slot_type(area, 0), qlk::kSlotEnd);
}

TEST(OutgoingList, PointsCarryZAndGroupsTheirWords) {
    HostValue point = HostValue::make_group(10);
    point.point = {1, 2, 3};
    OutgoingList list({point});
    qlk::AreaBytes area{};
    list.write_next(area);
    // Group 10 becomes 0x1000 + 10 = 0x100A, with a flag added because the point has a z. The cast
    // compares the word as unsigned bits.
    EXPECT_EQ(static_cast<std::uint16_t>(qlk::slot_type(area, 0)), 0x100A | qlk::kGroupHasZ);
    EXPECT_EQ(qlk::load_real(area, qlk::value_offset(0) + 16), 3.0);
}

TEST(IncomingList, AssemblesChunksAndRefusesMalformedBatches) {
    IncomingList list;
    qlk::AreaBytes area{};
    qlk::set_slot_type(area, 0, qlk::kSlotLongString);
    // 600 is the length of the whole text, not of this chunk: 495 bytes come now, and of the next
    // 495 just the first 105 belong to the text.
    qlk::store_i32(area, 4, 600);
    qlk::store_i32(area, 8, qlk::kSlotString);
    std::memset(area.data() + 12, 'a', 495);
    EXPECT_EQ(list.take(area), IncomingList::Step::kMore);
    std::memset(area.data() + 12, 'b', 495);
    // The text is complete here, yet the step is still kMore: the list ends with an end slot, not
    // with the last chunk.
    EXPECT_EQ(list.take(area), IncomingList::Step::kMore);
    qlk::AreaBytes last{};
    // The batch after the chunks marks with kSlotCarried where the assembled string belongs.
    qlk::set_slot_type(last, 0, qlk::kSlotCarried);
    qlk::store_i32(last, 8, qlk::kSlotString);
    qlk::set_slot_type(last, 1, qlk::kSlotEnd);
    EXPECT_EQ(list.take(last), IncomingList::Step::kDone);
    ASSERT_EQ(list.values().size(), 1u);
    EXPECT_EQ(list.values()[0].text, std::string(495, 'a') + std::string(105, 'b'));

    IncomingList unterminated;
    qlk::AreaBytes bad;
    // Filling the area with a non-zero byte leaves no terminating null, so the string in slot 0
    // would run past the end of the area.
    bad.fill('z');
    qlk::set_slot_type(bad, 0, qlk::kSlotString);
    EXPECT_EQ(unterminated.take(bad), IncomingList::Step::kMalformed);

    IncomingList carried_without_chunks;
    // The same batch was accepted above. Here no chunks came first, so the carried slot has no
    // text to stand for.
    EXPECT_EQ(carried_without_chunks.take(last), IncomingList::Step::kMalformed);
}

TEST(IncomingList, GroupFourIsBinaryUnlessADimensionStyle) {
    qlk::AreaBytes area{};
    qlk::set_slot_type(area, 0, static_cast<std::int16_t>(qlk::group_word(4)));
    const std::uint8_t bytes[] = {'A', 'B'};
    qlk::write_binary(area, qlk::value_offset(0), bytes);
    qlk::set_slot_type(area, 1, qlk::kSlotEnd);
    IncomingList list;
    ASSERT_EQ(list.take(area), IncomingList::Step::kDone);
    // The bytes are written without a null, so the length of two comes from the binary value
    // itself.
    EXPECT_EQ(list.values()[0].text, "AB");
}

}  // namespace
}  // namespace quillhost

namespace quillhost {
namespace {

// A session past its handshake, fed hand-overs directly.
class SessionTest : public ::testing::Test {
  protected:
    // The session takes -1 as the first contact and then 103; until both are served it does not
    // treat codes as ordinary hand-overs. The tests below start after that.
    void SetUp() override {
        qlk::set_code(area_, -1);
        session_.serve(area_);
        qlk::set_code(area_, 103);
        session_.serve(area_);
    }
    // Request and answer share area_: the code is written, served in place and read back. Slots
    // left from an earlier hand-over stay there unless a test resets them.
    int hand_over(int code) {
        qlk::set_code(area_, static_cast<std::int16_t>(code));
        session_.serve(area_);
        return qlk::code(area_);
    }

    HostSession session_{HostSession::Options{}};
    qlk::AreaBytes area_{};
};

TEST_F(SessionTest, APrintInTheMiddleOfAListDoesNotTakeABatch) {
    session_.set_answer(77, [](const HostRequest&) {
        return HostReply{4, HostList(25, HostValue::make_short(1))};
    });
    EXPECT_EQ(hand_over(77), 4);
    // The first batch takes 19 of the 25 shorts, so slot 18 is in use and six remain.
    EXPECT_EQ(qlk::slot_type(area_, 18), qlk::kSlotShort);
    qlk::write_string(area_, qlk::kTextOffset, "Quillmark rejected function");
    EXPECT_EQ(hand_over(4), 4);
    EXPECT_EQ(session_.printed(), std::vector<std::string>{"Quillmark rejected function"});
    EXPECT_EQ(hand_over(28), 4);  // the continuation gets the second batch
    // The remaining six shorts fill slots 0 to 5. Had the print taken a batch, they would already
    // be gone.
    EXPECT_EQ(qlk::slot_type(area_, 5), qlk::kSlotShort);
    EXPECT_EQ(qlk::slot_type(area_, 6), qlk::kSlotEnd);
}

TEST_F(SessionTest, MinusFiveDropsTheLongStringBeingSent) {
    session_.set_answer(77, [](const HostRequest&) {
        return HostReply{4, {HostValue::make_string(std::string(2000, 's'))}};
    });
    EXPECT_EQ(hand_over(77), 4);
    // 2000 bytes need five chunks (4 * 495 + 20). The reply brings the first, so four are still
    // waiting when -5 arrives.
    EXPECT_EQ(qlk::slot_type(area_, 0), qlk::kSlotLongString);
    EXPECT_EQ(hand_over(-5), 4);
    EXPECT_EQ(hand_over(78), 5);  // the next request is a request again (none in the table)
}

TEST_F(SessionTest, TurnCodesAreTurnsOnlyWhenNothingElseIsUnderWay) {
    // Asks at_turn without serving the area, so the session's state does not move and several
    // codes can be tried against it.
    const auto turn = [this](int code) {
        qlk::set_code(area_, static_cast<std::int16_t>(code));
        return session_.at_turn(area_);
    };
    HostSession fresh{HostSession::Options{}};
    qlk::set_code(area_, -1);
    EXPECT_FALSE(fresh.at_turn(area_)) << "the first contact";
    for (int code : {1, 3, -1, -3}) EXPECT_TRUE(turn(code)) << code;
    EXPECT_FALSE(turn(4));

    // A call's arguments are fetched with -1; a 1 or 3 instead refuses the call.
    session_.add_action(HostAction::call(2, {HostValue::make_short(5)}));
    // The queued call goes out as 102 at this turn. Until its arguments have been fetched, -1
    // belongs to the call and is no turn.
    EXPECT_EQ(hand_over(1), 102);
    EXPECT_FALSE(turn(-1));
    EXPECT_TRUE(turn(3));
    EXPECT_EQ(hand_over(-1), 4);
    EXPECT_TRUE(turn(1));

    // After request 104 the program asks for the result with 1.
    session_.set_answer(104, [](const HostRequest&) { return HostReply{}; });
    EXPECT_EQ(hand_over(104), 4);
    // The area is reused, so old slots would travel with the next code; an end in slot 0 makes it
    // carry no values.
    qlk::set_slot_type(area_, 0, qlk::kSlotEnd);
    EXPECT_EQ(hand_over(1), 103);
    // After the 103, one more 1 fetches the result, so it is not a turn until that has been done.
    EXPECT_FALSE(turn(1));
    EXPECT_EQ(hand_over(1), 4);

    // A -3 after a command's prompt (14) refuses the prompt; a long answer being read is no turn.
    session_.set_answer(19, [](const HostRequest&) { return HostReply{14, {}}; });
    qlk::set_slot_type(area_, 0, qlk::kSlotEnd);
    EXPECT_EQ(hand_over(19), 14);
    EXPECT_FALSE(turn(-3));
    // Just the -3 is bound to the open prompt; -1 remains a turn.
    EXPECT_TRUE(turn(-1));
    session_.set_answer(77, [](const HostRequest&) {
        return HostReply{4, {HostValue::make_string(std::string(2000, 's'))}};
    });
    EXPECT_EQ(hand_over(77), 4);
    // Four of the five chunks are still to be read, so even a 1 continues that answer.
    EXPECT_FALSE(turn(1));
}

}  // namespace
}  // namespace quillhost
