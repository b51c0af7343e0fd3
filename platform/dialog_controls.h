// The controls of dialogs (the BUTTON, EDIT, STATIC and SCROLLBAR classes) and the item calls
// (CheckDlgButton, IsDlgButtonChecked, CheckRadioButton, GetDlgItemText, SetDlgItemText,
// GetDlgItemInt, SetDlgItemInt, SendDlgItemMessage), and the plain look they are drawn in.
//
// A control is a child window of its dialog (window_family.h); its text is its window title,
// kept as the caller gives it (UTF-8). Controls act on the messages below and notify their
// dialog with kCommand: BN_CLICKED when clicked, EN_CHANGE when an edit's text changes.
//
// The look, drawn into each control's surface whenever its state changes (dialog pictures are
// composed from them, window_paint.h); colours are RGB:
//   dialog background     light grey (192, 192, 192)
//   text                  black; grey (128, 128, 128) when the control is disabled; "&" is not
//                         drawn and underlines the character after it
//   push button           a black frame round the control; the default button a second frame
//                         inside it; its text centred
//   check box, radio      a 9 x 9 white box with a black frame at (0, top + (h - 9) / 2), the
//                         text from x = 12; checked: a check box shows its cross (the two
//                         diagonals of the 5 x 5 inside, from (2, 2)), a radio button a black
//                         3 x 3 dot at (3, 3) of the box
//   group box             a black frame from the middle of the text's height, the text on it
//   static                its text (SS_LEFT, SS_CENTER, SS_RIGHT); the frames SS_BLACKFRAME,
//                         SS_GRAYFRAME and SS_WHITEFRAME a frame of their colour
//   edit                  white with a black frame, its text from (2, 2)
//   scroll bar            white with a black frame and a black thumb square at its position
//   owner-drawn button    nothing of ours: its dialog gets kDrawItem
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/draw/gdi_types.h"
#include "platform/error.h"
#include "platform/messages.h"

namespace platform {

namespace control_style {
inline constexpr std::uint32_t kTypeMask = 0x000F;
inline constexpr std::uint32_t kPushButton = 0x0;       // BS_PUSHBUTTON
inline constexpr std::uint32_t kDefPushButton = 0x1;    // BS_DEFPUSHBUTTON
inline constexpr std::uint32_t kCheckBox = 0x2;         // BS_CHECKBOX
inline constexpr std::uint32_t kAutoCheckBox = 0x3;     // BS_AUTOCHECKBOX
inline constexpr std::uint32_t kRadioButton = 0x4;      // BS_RADIOBUTTON
inline constexpr std::uint32_t kGroupBox = 0x7;         // BS_GROUPBOX
inline constexpr std::uint32_t kAutoRadioButton = 0x9;  // BS_AUTORADIOBUTTON
inline constexpr std::uint32_t kOwnerDraw = 0xB;        // BS_OWNERDRAW
inline constexpr std::uint32_t kLeft = 0x0;             // SS_LEFT
inline constexpr std::uint32_t kCenter = 0x1;           // SS_CENTER
inline constexpr std::uint32_t kRight = 0x2;            // SS_RIGHT
inline constexpr std::uint32_t kBlackFrame = 0x7;       // SS_BLACKFRAME
inline constexpr std::uint32_t kGrayFrame = 0x8;        // SS_GRAYFRAME
inline constexpr std::uint32_t kWhiteFrame = 0x9;       // SS_WHITEFRAME
inline constexpr std::uint32_t kVertical = 0x1;         // SBS_VERT (scroll bars)
}  // namespace control_style

namespace message {
inline constexpr std::uint32_t kSetText = 0x000C;       // WM_SETTEXT
inline constexpr std::uint32_t kDrawItem = 0x002B;      // WM_DRAWITEM: lparam a DrawItem*
inline constexpr std::uint32_t kKeyDown = 0x0100;       // WM_KEYDOWN: wparam the key
inline constexpr std::uint32_t kHScroll = 0x0114;       // WM_HSCROLL
inline constexpr std::uint32_t kVScroll = 0x0115;       // WM_VSCROLL
inline constexpr std::uint32_t kSetSelection = 0x00B1;  // EM_SETSEL: wparam start, lparam end
inline constexpr std::uint32_t kLimitText = 0x00C5;     // EM_LIMITTEXT: wparam bytes (0: none)
inline constexpr std::uint32_t kGetCheck = 0x00F0;      // BM_GETCHECK
inline constexpr std::uint32_t kSetCheck = 0x00F1;      // BM_SETCHECK: wparam 0 or 1
inline constexpr std::uint32_t kClick = 0x00F5;         // BM_CLICK
}  // namespace message

namespace notification {
inline constexpr std::uint32_t kClicked = 0x0000;  // BN_CLICKED
inline constexpr std::uint32_t kChange = 0x0300;   // EN_CHANGE
}  // namespace notification

inline constexpr std::uint32_t kScrollThumbPosition = 4;  // SB_THUMBPOSITION
inline constexpr std::uint32_t kKeyReturn = 0x0D;         // VK_RETURN
inline constexpr std::uint32_t kKeyEscape = 0x1B;         // VK_ESCAPE

// What kDrawItem gives an owner-drawn button's dialog (DRAWITEMSTRUCT).
struct DrawItem {
    std::uint32_t control_type = 4;  // ODT_BUTTON
    int control_id = 0;
    std::uint32_t action = 1;  // ODA_DRAWENTIRE
    std::uint32_t state = 0;   // kSelected while pressed
    WindowHandle item = 0;
    DeviceContext dc{};
    Rect rect;
    static constexpr std::uint32_t kSelected = 0x0001;  // ODS_SELECTED
};

// Makes the control classes known (once per process; the dialogs do it themselves).
void register_control_classes();

// CheckDlgButton and BM_SETCHECK: 0 or 1. kControlIdNotFound for no such item.
Win32Error check_dlg_button(WindowHandle dialog, int id, int check);
// IsDlgButtonChecked: 0 or 1; 0 for no such item.
int is_dlg_button_checked(WindowHandle dialog, int id);
// CheckRadioButton: checks `id` and clears the others of first .. last.
Win32Error check_radio_button(WindowHandle dialog, int first, int last, int id);
// SetDlgItemText: the control's text (an edit's cut to its limit) and its picture; an edit
// notifies EN_CHANGE.
Win32Error set_dlg_item_text(WindowHandle dialog, int id, std::string_view text);
// GetDlgItemText: at most `size` - 1 bytes and a zero into `buffer`; the bytes copied (0 with
// nothing written for a size of 0 or no such item).
std::uint32_t get_dlg_item_text(WindowHandle dialog, int id, char* buffer, std::uint32_t size);
// SetDlgItemInt and GetDlgItemInt: the text as a decimal number; `translated` says whether the
// whole text was one (within 32 bits).
Win32Error set_dlg_item_int(WindowHandle dialog, int id, std::int32_t value);
std::int32_t get_dlg_item_int(WindowHandle dialog, int id, bool& translated);
// SendDlgItemMessage.
Result<std::intptr_t> send_dlg_item_message(WindowHandle dialog, int id, std::uint32_t message,
                                            std::uintptr_t wparam, std::intptr_t lparam);

// What a click does, as the user's would: nothing for a disabled control (kAccessDenied);
// an auto check box toggles, an auto radio button is checked and clears the auto radio buttons
// of its group; an owner-drawn button is drawn pressed and released; then BN_CLICKED.
Win32Error click_control(WindowHandle control);
// A scroll bar moved to `position`: its thumb, then kHScroll or kVScroll with SB_THUMBPOSITION.
Win32Error scroll_control(WindowHandle control, int position);
// The scroll bar's position.
int scroll_position(WindowHandle control);

// Draws the control's picture (see above); the dialogs call it when the state changes.
void paint_control(WindowHandle control);

}  // namespace platform
