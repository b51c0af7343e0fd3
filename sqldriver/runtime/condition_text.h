// Conditions of the text services whose texts come from the runtime message file and are
// formatted with the condition's arguments (printf conversions).
#pragma once

#include "sqldriver/runtime/error_codes.h"

// Adds condition `code` to the current request context (nothing without one), its text
// message `index` of group `group` of the runtime message file formatted with the arguments.
// `fallback` is the built-in text; it is used as well when the file's text has other
// conversions than it, so that a message file never decides what the arguments are read as.
void KuvRecordFormatted(EKuvErrorCode code, int group, int index, const char* fallback, ...);

// One condition of a message group: its code, its message number and its built-in text.
struct KuvConditionMessage {
    EKuvErrorCode code;
    int index;
    const char* fallback;
};

// The entry of `code` in `table` of `count` entries, or null.
const KuvConditionMessage* KuvFindConditionMessage(const KuvConditionMessage* table, int count,
                                                   EKuvErrorCode code);
