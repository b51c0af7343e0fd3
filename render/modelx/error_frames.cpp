// The error frames: the frame stack, the recorded error, raising, the held raise of a host
// callback, the owners' release routines and the checks.
#include <utility>

#include "render/modelx/xch.h"

namespace {

// State shared by the functions here. The two codes differ: `code` holds the first error recorded
// since the last clear, `last_code` the most recent one.
struct ErrorState {
    ErrorFrame* innermost = nullptr;
    int code = 0;
    int last_code = 0;
    // Keeps a missing text apart from an empty one: xch_last_text gives null for the first and ""
    // for the second.
    bool has_text = false;
    std::string last_text;
    bool raise_held = false;
};

ErrorState& error_state() {
    static ErrorState state;
    return state;
}

constexpr int kInternalErrorGroup = 123;
constexpr int kInternalErrorNumber = 10;

// A raise or pop with no frame open is a fault of the calling code: the command ends with the
// internal-error report instead of the process.
[[noreturn]] void frame_stack_fault() {
    rnd_print(rnd_message(kInternalErrorGroup, kInternalErrorNumber));
    rnd_unwind();
}

}  // namespace

int xch_error_code() {
    return error_state().code;
}

int xch_last_code() {
    return error_state().last_code;
}

const char* xch_last_text() {
    const ErrorState& state = error_state();
    return state.has_text ? state.last_text.c_str() : nullptr;
}

// Zero with a null text clears both codes and the text but leaves the frame stack and the held
// raise alone. With other arguments `code` stays as it was, and a text already present is kept, so
// the first text wins.
void xch_set_error(int code, const char* text) {
    ErrorState& state = error_state();
    if (code == 0 && text == nullptr) {
        state.code = 0;
        state.last_code = 0;
        state.has_text = false;
        state.last_text.clear();
        return;
    }
    state.last_code = code;
    if (!state.has_text && text != nullptr) {
        state.has_text = true;
        state.last_text = text;
    }
}

ErrorFrame::~ErrorFrame() {
    ErrorState& state = error_state();
    // A raise unlinks its frame before it throws, so by the time this runs the frame may already
    // be off the stack; unlinking again would drop an outer frame.
    if (state.innermost == this) {
        state.innermost = outer;
    }
}

void xch_push_frame(ErrorFrame* frame) {
    ErrorState& state = error_state();
    frame->outer = state.innermost;
    // The default passes the error on; a handler sets 0 to stop it at this frame.
    frame->pass_on = 1;
    state.innermost = frame;
}

void xch_pop_frame() {
    ErrorState& state = error_state();
    if (state.innermost == nullptr) {
        frame_stack_fault();
    }
    state.innermost = state.innermost->outer;
}

void xch_record_error(int code) {
    ErrorState& state = error_state();
    if (state.code == 0) {
        // The code is cut to 16 bits: 70000 is stored as 4464.
        state.code = static_cast<std::int16_t>(code);
    }
}

void xch_raise(int code, const char* text) {
    ErrorState& state = error_state();
    xch_record_error(code);
    state.last_code = static_cast<std::int16_t>(code);
    // The text may be the last text itself, raised again by a handler.
    std::string copy = text != nullptr ? std::string(text) : std::string();
    state.has_text = text != nullptr;
    state.last_text = std::move(copy);
    if (state.innermost == nullptr) {
        frame_stack_fault();
    }
    // The frame leaves the stack before the throw, so a raise made inside its handler goes to the
    // next outer frame instead of back to itself.
    state.innermost = state.innermost->outer;
    throw XchRaised{};
}

ErrorFrame* xch_innermost_frame() {
    return error_state().innermost;
}

void xch_hold_raise() {
    error_state().raise_held = true;
}

void xch_resume_held_raise() {
    ErrorState& state = error_state();
    if (state.raise_held) {
        // Cleared before the throw, so one held raise is thrown once. Neither the recorded error
        // nor the frame stack is touched here.
        state.raise_held = false;
        throw XchRaised{};
    }
}

void xch_free_ptr(void** block) {
    rnd_free_ptr(block);
}

void xch_release_list(QelItem** list) {
    if (*list != nullptr) {
        qel_freelist(*list);
        *list = nullptr;
    }
}

// Returns for 0 alone; any other code leaves by exception with no text.
int xch_check(int code) {
    if (code != 0) {
        xch_raise(code, nullptr);
    }
    return 0;
}

void xch_check_alloc(const void* block) {
    if (block == nullptr) {
        xch_raise(kXchNoMemory, nullptr);
    }
}

void xch_check_file(const XchFile& file, const char* name, bool for_writing) {
    if (file == nullptr || !file->is_open()) {
        xch_raise(for_writing ? kXchNotOpenedWrite : kXchNotOpenedRead, name);
    }
}

// A cancel gets its own code because xch_report_error prints nothing for it; every other status
// except RTNORM becomes kXchHostCall.
void xch_check_result(int status) {
    if (status == RTNORM) {
        return;
    }
    xch_raise(status == RTCANCEL ? kXchCancel : kXchHostCall, nullptr);
}
