// The library entry's count and refusal, and the string table.
#include "unisess/session_guard.h"

#include <cstring>
#include <iterator>

#include "platform/message_box.h"
#include "platform/os_version.h"
#include "platform/process.h"

namespace unisess {
namespace {

// The library's string table; its texts are the original's resources.
constexpr const char* kStrings[] = {
    "Error al inicializar Quillmark  ",
    "Sólo está permitida una sesión en Windows.\nPor favor,  ignore el siguiente mensaje de "
    "memoria insuficiente.",
};

// Both sizes count the terminating zero; load_string() cuts a longer text to fit.
constexpr int kCaptionSize = 80;
constexpr int kTextSize = 512;

int count = 0;

EndProcessFunction end_process = platform::end_program;

void refuse_session() {
    char caption[kCaptionSize];
    char text[kTextSize];
    load_string(0, caption, sizeof caption);
    load_string(1, text, sizeof text);
    platform::message_box(0, text, caption,
                          platform::box_type::kIconError | platform::box_type::kSystemModal);
    // A function set by set_end_process() may return. library_entry() then goes on to return 1,
    // and the refused attach stays counted.
    end_process(0);
}

}  // namespace

int library_entry(void* /*module*/, int reason, void* /*reserved*/) {
    if (reason == kProcessAttach) {
        // Takes the count without this attach: the first one sees 0 and passes, the second sees 1
        // and is refused on Win32s.
        const int before = count++;
        if (before != 0 && platform::os_flavour() == platform::OsFlavour::kWin32s) {
            refuse_session();
        }
    } else if (reason == kProcessDetach) {
        --count;
    }
    return 1;
}

int attach_count() {
    return count;
}

int load_string(int id, char* buffer, int size) {
    // Leaves before the buffer is touched, so after an unknown id it holds no terminated string
    // from here.
    if (id < 0 || id >= static_cast<int>(std::size(kStrings)) || size <= 0) return 0;
    const int length = static_cast<int>(std::strlen(kStrings[id]));
    // One place is kept for the terminating zero: with size 6 a longer text gives 5 characters,
    // with size 1 an empty string.
    const int copied = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, kStrings[id], static_cast<std::size_t>(copied));
    buffer[copied] = 0;
    return copied;
}

void set_end_process(EndProcessFunction function) {
    end_process = function != nullptr ? function : platform::end_program;
}

}  // namespace unisess
