// The link's texts from the program's message file, and its message box.
#include "hostlink/qlk_texts.h"

#include <cstdio>
#include <string>

#include "msgfile/xmf.h"

namespace qlk {
namespace {

void write_to_stderr(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

MessageBoxFunction message_box = write_to_stderr;

}  // namespace

const char* link_text(int number) {
    // Asking with no file open would reach the message library's error routine, whose default
    // ends the program.
    if (xmf_file_info() == nullptr) return "";
    return xmf_get_message(kLinkModule, number, nullptr);
}

void abort_box(const char* text) {
    // Both may be texts of the message cache: copy the first before fetching the second.
    const std::string shown = text;
    const std::string caption = link_text(kTextAbortCaption);
    message_box(shown.c_str(), caption.c_str());
}

void set_message_box(MessageBoxFunction function) {
    message_box = function != nullptr ? function : write_to_stderr;
}

}  // namespace qlk
