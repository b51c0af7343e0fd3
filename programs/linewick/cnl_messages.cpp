// Fetching and printing the program's texts.
#include "programs/linewick/cnl_messages.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "hostlink/qel.h"
#include "msgfile/xmf.h"

const char* cnl_text(int module, int number) {
    const char* text = xmf_get_message(module, number, nullptr);
    return text != nullptr ? text : "";
}

void cnl_print(int module, int number, ...) {
    va_list args;
    va_start(args, number);
    va_list counting;
    va_copy(counting, args);
    const char* format = cnl_text(module, number);
    // The buffer is sized to the formatted text, so a long layer name is never cut.
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    qel_printf("%s", text.data());
}

const char* cnl_command_text(int number) {
    return cnl_text(kCnlModuleCommands, number);
}

void cnl_say(int number) {
    cnl_print(kCnlModuleCommands, number);
}
