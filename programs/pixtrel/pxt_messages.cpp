// Fetching and printing the program's texts.
#include "programs/pixtrel/pxt_messages.h"

#include <cstdarg>
#include <cstdio>

#include "hostlink/qel.h"
#include "msgfile/xmf.h"

const char* pxt_text(int module, int number) {
    return xmf_get_message(module, number, nullptr);
}

void pxt_print(int module, int number, ...) {
    char text[256];
    va_list args;
    va_start(args, number);
    // Texts longer than 255 characters are cut.
    std::vsnprintf(text, sizeof text, pxt_text(module, number), args);
    va_end(args);
    // The "%s" keeps a percent sign in the finished text from being read as a conversion.
    qel_printf("%s", text);
}
