// Formatting condition texts of the runtime message file with their arguments.
#include "sqldriver/runtime/condition_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "sqldriver/runtime/message_text.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// Formats a condition's message with its arguments and adds it to the current request context.
// KuvRecordFormatted fetches the text from the message file, lets `conversions` compare its format
// with the built-in fallback, and formats whichever is used into a buffer of 512 bytes, cutting
// longer texts.
constexpr int kTextBytes = 512;

// The conversions of a printf format in order ("%04X%s" for "U+%04X in %s"), "%%" left out.
std::string conversions(const char* format) {
    std::string result;
    for (const char* p = std::strchr(format, '%'); p; p = std::strchr(p, '%')) {
        // The span covers flags, width and length modifiers: for "%04X" it is 2, so 4 characters
        // are appended. "%ld" keeps its l and thus differs from "%d".
        const std::size_t span = std::strcspn(p + 1, "diouxXeEfgGcsp%");
        if (p[1 + span] == '\0') {
            // An unfinished conversion is kept to the end of the format, so it counts as a
            // difference from a fallback without it.
            result.append(p);
            break;
        }
        if (p[1 + span] != '%') result.append(p, span + 2);
        p += span + 2;
    }
    return result;
}

}  // namespace

void KuvRecordFormatted(EKuvErrorCode code, int group, int index, const char* fallback, ...) {
    CKuvRequestContextBase* context = KuvCurrentContext();
    if (!context) return;
    CKuvUcStr message;
    KuvMessageText(group, index, fallback, &message);
    char format[kTextBytes];
    message.ToNative(format, sizeof format);
    // Both lists must agree in order and spelling: "%d" against a fallback's "%s" selects the
    // fallback.
    const char* used = conversions(format) == conversions(fallback) ? format : fallback;
    char text[kTextBytes];
    va_list arguments;
    va_start(arguments, fallback);
    std::vsnprintf(text, sizeof text, used, arguments);
    va_end(arguments);
    context->SetConditionCode(code);
    context->SetConditionText(CKuvUcStr(text));
    context->CommitCondition();
}

const KuvConditionMessage* KuvFindConditionMessage(const KuvConditionMessage* table, int count,
                                                   EKuvErrorCode code) {
    for (int i = 0; i < count; ++i) {
        if (table[i].code == code) return &table[i];
    }
    return nullptr;
}
