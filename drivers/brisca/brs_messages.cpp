// brisca's message boxes.
#include "drivers/brisca/brs_messages.h"

#include <cstdio>

namespace brisca {

namespace {

// Sends message boxes through a replaceable function pointer, which starts as a fallback that
// prints caption and text to standard error and answers as if OK was pressed.
int to_standard_error(platform::WindowHandle, std::string_view text, std::string_view caption,
                      unsigned) {
    // The views need not end in a zero, so their lengths are passed.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return kBrsAnswerOk;
}

BrsMessageBoxFunction message_box = &to_standard_error;

}  // namespace

int brs_message_box(platform::WindowHandle owner, std::string_view text, std::string_view caption,
                    unsigned style) {
    return message_box(owner, text, caption, style);
}

void brs_set_message_box(BrsMessageBoxFunction function) {
    // Null brings back the fallback, so the pointer stays callable.
    message_box = function != nullptr ? function : &to_standard_error;
}

}  // namespace brisca
