// Message texts before the runtime message file is read: the built-in fallbacks.
#include "sqldriver/runtime/message_text.h"

#include "sqldriver/runtime/ucstr.h"

int KuvMessageText(int, int, const char* fallback, CKuvUcStr* target) {
    if (!target) return 0;
    target->Assign(fallback ? fallback : "");
    return 1;
}
