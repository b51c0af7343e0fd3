// Texts of the runtime message file kuvloc.xmx by group and message number.
#pragma once

class CKuvUcStr;

// Sets `target` to message `index` of group `group` of kuvloc.xmx (starting the runtime first
// when needed). When the runtime cannot be started: `fallback`, or without one "Cannot find
// kuvloc.xmx and no default message"; when the file lacks the message: `fallback`, or "Invalid
// message index and no default message". A pending condition code is left as it was. Returns
// 1; 0 for a null target.
int KuvMessageText(int group, int index, const char* fallback, CKuvUcStr* target);

// KuvMessageText copied into `buffer` of `count` units with CKuvUcStr::CopyUnits (a text that
// does not fit is cut without a terminator). 1, or 0 when a raise on the way was caught.
int KuvMessageTextTo(int group, int index, const char* fallback, char16_t* buffer, int count);
