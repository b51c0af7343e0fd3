// The scripted host and the link fixture.
#include "hostlink/tests/scripted_host.h"

#include <string>

#include "hostlink/qlk_texts.h"
#include "msgfile/xmf.h"
#include "platform/module_path.h"
#include "platform/ui_script.h"

namespace qlk::testing {

// Plays the host from a queue of steps, one for each hand-over that needs a scripted answer. A
// test queues steps first; signal_host then records the area and runs the next step on it, and
// wait_host reports whether the host is still there. LinkTest attaches this host to a fresh link
// and checks afterwards that no step is left.
ScriptedHost& ScriptedHost::then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

ScriptedHost& ScriptedHost::answer(int code) {
    return then([code](Area area) { set_code(area, static_cast<std::int16_t>(code)); });
}

ScriptedHost& ScriptedHost::vanish() {
    vanish_after_steps_ = true;
    return *this;
}

bool ScriptedHost::signal_host() {
    Area area = current_area();
    AreaBytes bytes;
    std::copy(area.begin(), area.end(), bytes.begin());
    // The copy is taken before a step writes its answer, so it holds what the program sent.
    handed.push_back(bytes);
    if (code(area) == 4) {
        if (const auto text = read_string(area, kTextOffset)) printed.emplace_back(*text);
        set_code(area, 4);
        return true;
    }
    if (code(area) == 1000 || code(area) == 500) return true;  // the program does not wait
    if (steps_.empty()) {
        if (!vanish_after_steps_) ADD_FAILURE() << "unexpected request " << code(area);
        // Running out of steps loses the host either way, so the next wait fails; without vanish
        // it is a test failure too.
        lost_ = true;
        return true;
    }
    Step step = std::move(steps_.front());
    // The step leaves the queue before it runs, so it can queue further steps itself.
    steps_.pop_front();
    step(area);
    return true;
}

bool ScriptedHost::wait_host() {
    return !lost_;
}

void LinkTest::SetUp() {
    reset_link();
    platform::clear_ui_log();
    ASSERT_EQ(platform::install_ui_script({}), platform::Win32Error::kSuccess);
    const auto self = platform::executable_path();
    ASSERT_TRUE(self.ok());
    ASSERT_NE(xmf_open(self->c_str(), nullptr), -1);
    use_area(area_.data(), &host);
    link().answered = true;  // as after qel_init; the tests of qel_init clear it
}

void LinkTest::TearDown() {
    EXPECT_FALSE(host.steps_left()) << "the program did not make every scripted request";
    reset_link();
    EXPECT_TRUE(platform::take_ui_failures().empty());
    platform::remove_ui_script();
    xmf_close();
}

void put_string_slot(Area area, int slot, const std::string& text) {
    set_slot_type(area, slot, kSlotString);
    write_string(area, value_offset(slot), text);
}

// Slots 1 and 2 keep what the program sent.
void answer_first_contact(Area area, const std::string& path) {
    set_code(area, 4);
    set_slot_type(area, 0, kSlotShort);
    store_i16(area, value_offset(0), 13);
    put_string_slot(area, 3, path);
}

}  // namespace qlk::testing
