// What the handlers of tavrel share: the program's texts, colour numbers and their names,
// command echo and undo grouping around the host commands a handler sends, the active-command
// test, finding items and comparing reals (the texts: tvr_strings.h).
#pragma once

#include "hostlink/qel.h"

// The modules of the program's message file: the dialog file, the program (its function names,
// colour names and alerts), the dimension styles, the dimension style dialogs' message line,
// the colour dialog, the help browser, the string-list sort.
inline constexpr int kTvrDialogModule = 0;
inline constexpr int kTvrProgramModule = 1;
inline constexpr int kTvrDimStyleModule = 2;
inline constexpr int kTvrDimStyleDialogModule = 3;
inline constexpr int kTvrColourDialogModule = 5;
inline constexpr int kTvrHelpModule = 7;
inline constexpr int kTvrSortModule = 22;

// The text of message `number` of `module` of the program's message file; "" when none.
const char* tvr_text(int module, int number);

// An integer system variable's value (0 when it cannot be read), and setting one as a short.
int tvr_get_short(const char* name);
void tvr_set_short(const char* name, int value);

// Colour numbers of the host: 0 by block, 1..255 colours (1..7 named), 256 by layer.
inline constexpr int kColourByBlock = 0;
inline constexpr int kColourByLayer = 256;

// The colour a text names: a decimal number 0..256 (the whole text, blanks around it
// allowed), or a colour name of either name set, compared ignoring case; -1 when none.
int tvr_parse_colour(const char* text);

// The display text of `colour` into `buffer` of `size` bytes: a number for 8..255, a name for
// 0..7 and 256, the name of colour 0 for anything outside 0..256.
void tvr_colour_text(char* buffer, int size, int colour);

// CMDECHO: tvr_echo_off keeps its value in `saved` and sets it to 0 when it was not;
// tvr_echo_restore sets the kept value back when it was not 0.
void tvr_echo_off(int* saved);
void tvr_echo_restore(int saved);

// Undo grouping around a handler's host commands. tvr_undo_begin turns the host's automatic
// undo off and opens a group unless one is open; `state` says what to undo at the end: 0
// nothing, bit 0 turn automatic undo back on, bit 1 close the group.
void tvr_undo_begin(int* state);
void tvr_undo_end(int state);

// 1 when another host command is active: the alert 1:34 has been shown and the answer is nil,
// and the handler must return at once. Else 0.
int tvr_command_active();

// The first item of `list` of item type `type`, or null.
const QelItem* tvr_find_item(const QelItem* list, int type);

// 1 when two reals count as equal: the same, or so close that |(a + b) / (a - b)| > 2e10.
int tvr_reals_equal(double a, double b);

// Empties the "error" tile of a dialog, where its messages are shown.
void tvr_clear_error_tile(QelDialog dialog);
