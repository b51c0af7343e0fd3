// Texts of the runtime message file by group and message number.
#pragma once

class CKuvUcStr;

// Sets `target` to message `index` of group `group` of the runtime message file, or to
// `fallback` when the file lacks it. Returns 1; 0 for a null target.
//
// Until the runtime message file is read at start-up, every text is its fallback.
int KuvMessageText(int group, int index, const char* fallback, CKuvUcStr* target);
