// Message texts of the runtime message file, through the reader the start-up opened, with the
// callers' fallbacks where the runtime is not started or the file lacks a message.
#include "sqldriver/runtime/message_text.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/runtime_start.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/xmx_reader.h"

int KuvMessageText(int group, int index, const char* fallback, CKuvUcStr* target) {
    if (!target) return 0;
    if (!KuvLibraryInit()) {
        target->Assign(fallback ? fallback : "Cannot find kuvloc.xmx and no default message");
        return 1;
    }
    CKuvXmxReader* reader = KuvMessageFile();
    if (!reader->HasMessage(group, index) || !reader->MessageText(group, index, target)) {
        target->Assign(fallback ? fallback : "Invalid message index and no default message");
    }
    return 1;
}

int KuvMessageTextTo(int group, int index, const char* fallback, char16_t* buffer, int count) {
    return KuvTry([&] {
        CKuvUcStr text;
        KuvMessageText(group, index, fallback, &text);
        text.CopyUnits(buffer, count);
    });
}
