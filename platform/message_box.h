// Message boxes (MessageBox) and beeps (MessageBeep), headless.
//
// A box is answered by the user-interface script (ui_script.h): its next step must be
// `answer BUTTON [TEXT]`, with BUTTON one of the box's buttons (IDOK, IDCANCEL, IDABORT,
// IDRETRY, IDIGNORE, IDYES, IDNO) and TEXT, when given, the box's text exactly. A box that
// finds no such step (none left, another kind, a button it lacks, another text) is a failure
// of the script, reported there, and answers as Escape would: IDCANCEL where the box has
// Cancel, else IDOK for MB_OK, IDNO for MB_YESNO and IDABORT for MB_ABORTRETRYIGNORE.
//
// Without a script installed a box answers its default button and writes "caption: text" to
// standard error. Either way the UI log records the box: its caption, text, type and answer.
// A beep is recorded in the log too.
//
// Steps `png FILE` and `clipboard FORMAT FILE` (ui_script.h) before the `answer` run for the box:
// `png` writes its picture, drawn in this plain look (RGB; h is the system font's height):
//   background   light grey (192, 192, 192)
//   caption      a navy (0, 0, 128) band {0, 0, width, h + 4}, the caption in white from (4, 2)
//   icon         a 16 x 16 square at (8, h + 12) with a black frame and a letter in the middle:
//                error red (255, 0, 0) with a white "X", question blue (0, 0, 255) with a white
//                "?", warning yellow (255, 255, 0) with a black "!", information green
//                (0, 128, 0) with a white "i"
//   text         black, one line per line of the text, h + 2 apart, from (32, h + 12) with an
//                icon and (8, h + 12) without
//   buttons      "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No": push buttons as the
//                dialogs draw them (dialog_controls.h), the default one with its second frame;
//                each h + 8 high and 50 wide (wider for a longer label), 6 apart, the row
//                centred, its bottom 8 above the box's
//   size         8 to the right of the widest text line (the caption needs 4 on each side),
//                at least 120 and the button row's width + 16 wide
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

// MessageBox types with the original's values: a button set, an icon, a default button and a
// modality, added together.
namespace box_type {
inline constexpr std::uint32_t kOk = 0x0;                   // MB_OK
inline constexpr std::uint32_t kOkCancel = 0x1;             // MB_OKCANCEL
inline constexpr std::uint32_t kAbortRetryIgnore = 0x2;     // MB_ABORTRETRYIGNORE
inline constexpr std::uint32_t kYesNoCancel = 0x3;          // MB_YESNOCANCEL
inline constexpr std::uint32_t kYesNo = 0x4;                // MB_YESNO
inline constexpr std::uint32_t kRetryCancel = 0x5;          // MB_RETRYCANCEL
inline constexpr std::uint32_t kButtonMask = 0xF;           // MB_TYPEMASK
inline constexpr std::uint32_t kIconError = 0x10;           // MB_ICONHAND, MB_ICONERROR
inline constexpr std::uint32_t kIconQuestion = 0x20;        // MB_ICONQUESTION
inline constexpr std::uint32_t kIconWarning = 0x30;         // MB_ICONEXCLAMATION
inline constexpr std::uint32_t kIconInformation = 0x40;     // MB_ICONASTERISK, MB_ICONINFORMATION
inline constexpr std::uint32_t kIconMask = 0xF0;            // MB_ICONMASK
inline constexpr std::uint32_t kDefaultButton1 = 0x000;     // MB_DEFBUTTON1
inline constexpr std::uint32_t kDefaultButton2 = 0x100;     // MB_DEFBUTTON2
inline constexpr std::uint32_t kDefaultButton3 = 0x200;     // MB_DEFBUTTON3
inline constexpr std::uint32_t kDefaultMask = 0xF00;        // MB_DEFMASK
inline constexpr std::uint32_t kApplicationModal = 0x0000;  // MB_APPLMODAL
inline constexpr std::uint32_t kSystemModal = 0x1000;       // MB_SYSTEMMODAL
inline constexpr std::uint32_t kTaskModal = 0x2000;         // MB_TASKMODAL
}  // namespace box_type

// The answers of boxes and dialogs (IDOK ...).
namespace answer {
inline constexpr int kOk = 1;      // IDOK
inline constexpr int kCancel = 2;  // IDCANCEL
inline constexpr int kAbort = 3;   // IDABORT
inline constexpr int kRetry = 4;   // IDRETRY
inline constexpr int kIgnore = 5;  // IDIGNORE
inline constexpr int kYes = 6;     // IDYES
inline constexpr int kNo = 7;      // IDNO
}  // namespace answer

// MessageBox: shows the box and returns its answer. 0 with kInvalidWindowHandle for an owner
// that names no window of this process (0 is no owner), and with kInvalidMessageBoxStyle for a
// button set above kRetryCancel. A default button beyond the set's buttons is the first.
int message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                std::uint32_t type);

// The name of an answer ("IDYES"); "" for a number that is none.
std::string_view answer_name(int answer);
// The answer a name gives; 0 for a name that is none.
int answer_of_name(std::string_view name);

// MessageBeep: records the beep (its type, 0xFFFFFFFF the speaker's) in the UI log.
void message_beep(std::uint32_t type);

}  // namespace platform
