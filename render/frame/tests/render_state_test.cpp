// The render state handshake and the movable-memory handles against the fake host: what is
// sent, byte for byte, for each sequence of begin and set.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/endian.h"
#include "render/frame/tests/fake_host.h"
#include "render/frame/tests/handler_doubles.h"

namespace {

// Runs rst_init, rst_begin, rst_set and rst_fill against the fake host, then compares the answers
// and the records the host captured with expected ones. Tests that expect records call
// with_capability first, because the plain fake host reports no display driver and nothing is then
// sent. The expected bytes come from expected_record, so a change to the record's layout has to be
// made there too. The last two tests leave the handshake and check the list of application names
// and the table of memory handles.
class RenderStateTest : public FakeHostTest {
  protected:
    void with_capability() {
        // Set before rst_init, which takes the capability over from the host.
        host().capability = 0x60;
        rst_init();
    }
};

// The record the library must send with `state` and `viewport_change`.
std::array<unsigned char, kRenderStateRecordSize> expected_record(int state, int viewport_change) {
    // Starts as zeros, so a byte not stored below is expected to be zero in the sent record as
    // well.
    std::array<unsigned char, kRenderStateRecordSize> record{};
    platform::store_le16(record.data(), 96);
    platform::store_le16(record.data() + 4, 7);
    platform::store_le16(record.data() + 6, 512);
    platform::store_le16(record.data() + 10, static_cast<std::uint16_t>(state));
    std::memcpy(record.data() + 14, "$$$-$$$$$$$$$", 13);
    // Both texts are copied without their terminators; here the zero at offset 56 ends the name.
    std::memcpy(record.data() + 46, "LUC_RENDER", 10);
    platform::store_le16(record.data() + 78, static_cast<std::uint16_t>(viewport_change));
    return record;
}

struct Step {
    char operation;  // 'b' rst_begin, 's' rst_set
    int state;       // for 's'
    int answer;
};
struct Sent {
    int entry;
    int state;
};
struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Sent> sent;
};

TEST_F(RenderStateTest, SequencesSendTheRecordsOfTheStateMachine) {
    // From released, a request sends an extra record: after set 4, set 6 gives 119 with state 5
    // and then 120 with state 6. A second begin answers 8 and sends nothing.
    const SequenceCase cases[] = {
        {"begin then set 4", {{'b', 0, 0}, {'s', 4, 0}}, {{119, 3}, {120, 4}}},
        {"second begin is busy", {{'b', 0, 0}, {'b', 0, 8}}, {{119, 3}}},
        {"set from the initial state", {{'s', 4, 8}, {'s', 6, 0}}, {}},
        {"set 6 from released",
         {{'b', 0, 0}, {'s', 4, 0}, {'s', 6, 0}},
         {{119, 3}, {120, 4}, {119, 5}, {120, 6}}},
        {"begin from released",
         {{'b', 0, 0}, {'s', 4, 0}, {'b', 0, 0}},
         {{119, 3}, {120, 4}, {119, 5}}},
    };
    for (const SequenceCase& c : cases) {
        // The fixture is set up again for each case, since the size check below must count this
        // case's calls alone.
        SetUp();
        with_capability();
        for (const Step& step : c.steps) {
            const int answer = step.operation == 'b' ? rst_begin() : rst_set(step.state);
            EXPECT_EQ(answer, step.answer) << c.name;
        }
        // An assertion that stops the test, because the loop below indexes the calls by the
        // expected count.
        ASSERT_EQ(host().render_state_calls.size(), c.sent.size()) << c.name;
        for (std::size_t i = 0; i < c.sent.size(); ++i) {
            const FakeRenderStateCall& call = host().render_state_calls[i];
            EXPECT_EQ(call.entry, c.sent[i].entry) << c.name << " #" << i;
            EXPECT_EQ(call.record, expected_record(c.sent[i].state, 0)) << c.name << " #" << i;
        }
    }
}

TEST_F(RenderStateTest, WithoutCapabilityNothingIsSent) {
    rst_init();  // the fake host answers -1: no display driver
    EXPECT_EQ(rst_state().capability, 0);
    EXPECT_EQ(rst_begin(), 0);
    // Without the capability a repeated begin is not busy: it answers 0, not 8.
    EXPECT_EQ(rst_begin(), 0);
    EXPECT_EQ(rst_set(4), 0);
    EXPECT_TRUE(host().render_state_calls.empty());
}

TEST_F(RenderStateTest, HostRefusalIsTheAnswer) {
    with_capability();
    host().render_state_answer = 2;
    EXPECT_EQ(rst_begin(), 2);
}

TEST_F(RenderStateTest, GrantedDisplayIsQueriedAgain) {
    with_capability();
    // Drops the calls counted during setup, so the counts below start from zero.
    handler_doubles().calls.clear();
    EXPECT_EQ(rst_begin(), 0);
    EXPECT_EQ(handler_doubles().calls["rdev_query_display"], 1);
    EXPECT_EQ(rst_set(4), 0);
    host().render_state_answer = 2;
    EXPECT_EQ(rst_begin(), 2);
    // Still 1: neither the set nor the refused begin queried the display.
    EXPECT_EQ(handler_doubles().calls["rdev_query_display"], 1);
}

TEST_F(RenderStateTest, ViewportChangeIsReportedOnce) {
    with_capability();
    unsigned char record[kRenderStateRecordSize];
    // The order matters, as each fill reports a change against the one before: turning on gives 1,
    // turning off gives 2, a repeat gives 0.
    const std::pair<bool, int> steps[] = {{true, 1}, {true, 0}, {false, 2}, {false, 0}};
    for (const auto& [flag, change] : steps) {
        rst_state().viewport_rendering = flag;
        rst_fill(record);
        EXPECT_EQ(platform::load_le16(record + 78), change) << flag;
    }
}

TEST_F(RenderStateTest, ApplicationNamesListTheLibrarysThree) {
    rst_init();
    std::vector<std::string> names;
    for (const QelItem* item = rnd_app_names(); item != nullptr; item = item->next) {
        EXPECT_EQ(item->type, 1001);
        names.push_back(item->value.string);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"LUC_RENDER", "LUC_INVOKE", "LUC_FINISH"}));
}

TEST_F(RenderStateTest, HandlesFillTheTableAndLockBySize) {
    MemHandle handles[kMemHandleSlots + 1];
    // A size of zero is refused and uses up no slot, as the loop below still gets slot 0 first.
    EXPECT_EQ(hmem_alloc(&handles[0], 0), -1);
    for (int i = 0; i < kMemHandleSlots; ++i) {
        EXPECT_GE(hmem_alloc(&handles[i], 8192), 0) << i;
        // The slot index is the handle modulo 100.
        EXPECT_EQ(handles[i].handle % 100, i);
    }
    EXPECT_EQ(hmem_alloc(&handles[kMemHandleSlots], 8192), -1);

    void* same = hmem_lock(&handles[0], 8192);
    EXPECT_EQ(handles[0].block, same);
    void* other = hmem_lock(&handles[1], 100);
    EXPECT_NE(other, nullptr);
    // A lock of 100 bytes differs from the 8192 allocated: it returns a block but leaves the
    // handle's own pointer null.
    EXPECT_EQ(handles[1].block, nullptr);
    hmem_free(other);  // clears slot 1, which held the block's address
    EXPECT_EQ(hmem_release(&handles[1]), 0);
    hmem_free(same);
    for (int i = 0; i < kMemHandleSlots; ++i) {
        // Slot 1 was cleared by hmem_free, so its release answers 0 again; the others answer 1.
        EXPECT_EQ(hmem_release(&handles[i]), i == 1 ? 0 : 1) << i;
    }
    MemHandle bad{-1, nullptr};
    EXPECT_EQ(hmem_lock(&bad, 10), nullptr);
    // One message in total, so the refused allocations above may not print either.
    EXPECT_EQ(host().printed.size(), 1u);
}

}  // namespace
