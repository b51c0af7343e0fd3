// The link's texts from the program's message file, and its message box.
#include "hostlink/qlk_texts.h"

#include <string>

#include "msgfile/xmf.h"
#include "platform/message_box.h"

namespace qlk {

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
    platform::message_box(0, shown, caption, platform::box_type::kOk);
}

}  // namespace qlk
