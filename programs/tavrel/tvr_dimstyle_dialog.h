// C:DSTYLE: the dimension style dialog "dstyle", where the user picks a style and a family,
// saves and renames styles, and on OK makes the chosen style current.
#pragma once

#include <string>

#include "hostlink/qel.h"

// The handler of C:DSTYLE: result 1, or 3 when it was called with arguments.
int dstyle_command();

// The style name check of Save and Rename on the upper-cased name: 0 when refused (the message
// is shown in the dialog's message line and "editstyle" gets the focus), else 1.
int dstyle_check_name(QelDialog dialog, const std::string& name, int family);
