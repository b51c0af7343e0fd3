// The help browser: ZAVOZADED_HELPDLG shows a help file's topics in the dialogs of the host's
// "doshelp.qdl" ("hlp_main", with "hlp_search", "hlp_history" and "hlp_popup" opened from it).
#pragma once

#include <string>

// Request types of ZAVOZADED_HELPDLG.
inline constexpr int kHlpShowTopic = 0;  // the named topic, or the contents
inline constexpr int kHlpNothing = 2;
inline constexpr int kHlpContents = 3;
inline constexpr int kHlpHelpOnHelp = 4;  // the contents of "helphelp.qhp"
inline constexpr int kHlpNothingToo = 9;
inline constexpr int kHlpSearch = 261;  // the keyword search, the topic as its text

// The handler of ZAVOZADED_HELPDLG: (help file, topic, type); answers quietly.
int hlp_helpdlg();

// Shows `file` (found on the host's search path) by `type`, as help on help when
// `help_on_help` is 1: 0, or the error code, already shown in the alert box. A file that is
// not found ends quietly with 0.
int hlp_show_file(const std::string& file, const std::string& topic, int type, int help_on_help);
