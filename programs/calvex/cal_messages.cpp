// Fetching the program's texts.
#include "programs/calvex/cal_messages.h"

#include "msgfile/xmf.h"

// Turns a missing message into an empty text, so callers never get null.
const char* cal_text(int module, int number) {
    const char* text = xmf_get_message(module, number, nullptr);
    return text != nullptr ? text : "";
}
