// The control classes: their state, the item calls, clicks and scrolls, and their pictures.
#include "platform/dialog_controls.h"

#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/case_blind.h"
#include "platform/draw/device_context.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/text.h"
#include "platform/os_failure.h"
#include "platform/plain_look.h"
#include "platform/window.h"
#include "platform/window_family.h"

namespace platform {
namespace {

// The window class name decides the kind; kOther covers any other class and a handle whose class
// name can't be read. paint_control draws nothing for kOther, while click_control still tells the
// parent about a click on one.
enum class ControlKind { kButton, kEdit, kStatic, kScrollBar, kOther };

// What the window itself does not hold; text, style and enabled state are read from the window
// each time. An entry starts with these defaults the first time a control is looked up and goes
// when it gets kDestroy.
struct ControlState {
    // Only 0 or 1: kSetCheck stores wparam != 0 and a click toggles with !.
    int check = 0;
    std::uint32_t limit = 0;  // an edit's text limit; 0 for none
    int position = 0;         // a scroll bar's
    bool pressed = false;     // an owner-drawn button while clicked
};

// The mutex guards the map and is not recursive, so it must be free before anything that sends a
// message or paints, since both can come back to state_of.
struct ControlTable {
    std::mutex lock;
    std::map<WindowHandle, ControlState> controls;
};

ControlTable& control_table() {
    static auto* table = new ControlTable;  // never destroyed, as the window table
    return *table;
}

ControlKind kind_of(WindowHandle control) {
    const auto name = window_class_name(control);
    if (!name) return ControlKind::kOther;
    if (equal_case_blind(*name, "BUTTON")) return ControlKind::kButton;
    if (equal_case_blind(*name, "EDIT")) return ControlKind::kEdit;
    if (equal_case_blind(*name, "STATIC")) return ControlKind::kStatic;
    if (equal_case_blind(*name, "SCROLLBAR")) return ControlKind::kScrollBar;
    return ControlKind::kOther;
}

// The same type bits mean different things in different classes, so a caller must also test
// kind_of before trusting a match.
std::uint32_t type_of(WindowHandle control) {
    return window_style_bits(control) & control_style::kTypeMask;
}

// True for both the plain and the auto radio button; a click moves the check only for the auto
// one.
bool is_radio(WindowHandle control) {
    const std::uint32_t type = type_of(control);
    return kind_of(control) == ControlKind::kButton &&
           (type == control_style::kRadioButton || type == control_style::kAutoRadioButton);
}

// Returns a copy, so the caller works without the lock. operator[] adds a default entry for a
// control not yet in the table, which is why a control needs no set-up when it is created.
ControlState state_of(WindowHandle control) {
    const std::lock_guard guard(control_table().lock);
    return control_table().controls[control];
}

// Changes the state under the lock, then repaints. The inner block ends before paint_control
// because that calls state_of, which takes the same mutex and would deadlock. `change` runs under
// the lock too, so it must only touch the state it is given.
template <class Change>
void change_state(WindowHandle control, Change change) {
    {
        const std::lock_guard guard(control_table().lock);
        change(control_table().controls[control]);
    }
    paint_control(control);
}

// Sends kCommand to the parent with the code in the high word, the low 16 bits of the id in the
// low word and the control's handle as lparam: code 2 from id 5 gives wparam 0x20005. A control
// without a parent notifies nobody.
void notify_dialog(WindowHandle control, std::uint32_t code) {
    const WindowHandle dialog = parent_window(control);
    if (dialog == 0) return;
    const std::uintptr_t wparam = (static_cast<std::uintptr_t>(code) << 16) |
                                  (static_cast<std::uint32_t>(control_id(control)) & 0xFFFF);
    (void)send_message(dialog, message::kCommand, wparam, static_cast<std::intptr_t>(control));
}

// The limit counts bytes: with limit 3, "hello" becomes "hel". Limit 0 leaves the text whole.
std::string cut_to_limit(WindowHandle control, std::string_view text) {
    const std::uint32_t limit = state_of(control).limit;
    return std::string(limit != 0 && text.size() > limit ? text.substr(0, limit) : text);
}

std::intptr_t control_procedure(WindowHandle control, std::uint32_t id, std::uintptr_t wparam,
                                std::intptr_t lparam) {
    switch (id) {
        case message::kGetCheck:
            return state_of(control).check;
        case message::kSetCheck:
            // Any non-zero wparam counts as checked. No notification goes out, so a program
            // setting a check does not trigger its own click handling.
            change_state(control, [&](ControlState& state) { state.check = wparam != 0; });
            return 0;
        case message::kLimitText:
            // Text already in the control stays as it is; the limit applies from the next kSetText
            // on.
            change_state(control, [&](ControlState& state) {
                state.limit = static_cast<std::uint32_t>(wparam);
            });
            return 0;
        case message::kSetSelection:
            return 0;  // no caret here: the selection is not shown
        // A null pointer sets empty text. The cut text is stored and painted before the edit
        // notifies kChange, so a procedure that reads the item back in its handler gets the new
        // text. Setting text again from that handler notifies again.
        case message::kSetText: {
            const char* text = reinterpret_cast<const char*>(lparam);
            (void)set_window_title(control, cut_to_limit(control, text != nullptr ? text : ""));
            paint_control(control);
            if (kind_of(control) == ControlKind::kEdit)
                notify_dialog(control, notification::kChange);
            return 1;
        }
        case message::kClick:
            return click_control(control) == Win32Error::kSuccess;
        case message::kEnable:  // the text turns grey, or black again
            paint_control(control);
            return 0;
        // Erases directly instead of through change_state, which would look the entry up again and
        // paint a window that is going away.
        case message::kDestroy: {
            const std::lock_guard guard(control_table().lock);
            control_table().controls.erase(control);
            return 0;
        }
        default:
            return default_window_procedure(control, id, wparam, lparam);
    }
}

using look::fill;
using look::frame;
using look::kBlack;
using look::kDialogGrey;
using look::kDisabledGrey;
using look::kWhite;

// Draws `text` with its top-left at `at`, "&" left out and the character after it underlined.
void draw_text(DeviceContext dc, Point at, std::string_view text, ColorRef color) {
    (void)set_text_color(dc, color);
    (void)set_background_mode(dc, kTransparent);
    std::string shown;
    std::size_t underlined = std::string::npos;
    // "&Save && exit" is shown as "Save & exit" with the S underlined: a single & marks the next
    // character, a double one gives a plain &. An & at the very end has nothing to mark and is
    // drawn. With several marks the last one wins.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&') underlined = shown.size();
        }
        shown += text[i];
    }
    (void)text_out(dc, at, shown);
    if (underlined == std::string::npos) return;
    // The widths of the text up to and through the marked character give the line's left and right
    // ends; it is one pixel high, in the bottom row of the text's extent.
    const auto before = text_extent(dc, shown.substr(0, underlined));
    const auto through = text_extent(dc, shown.substr(0, underlined + 1));
    if (before && through) {
        fill(dc,
             {at.x + before->width, at.y + through->height - 1, at.x + through->width,
              at.y + through->height},
             color);
    }
}

// A failed measurement counts as zero size, so painting goes on with the text placed as if it had
// no width or height.
Size extent_of(DeviceContext dc, std::string_view text) {
    auto size = text_extent(dc, text);
    return size ? *size : Size{};
}

}  // namespace

// The static's initialiser runs once, even with several threads, so further calls do nothing. All
// four classes share control_procedure, which tells them apart by kind_of.
void register_control_classes() {
    static const bool registered = [] {
        for (const char* name : {"BUTTON", "EDIT", "STATIC", "SCROLLBAR"}) {
            (void)register_window_class({name, &control_procedure, 0});
        }
        return true;
    }();
    (void)registered;
}

// Draws straight away on the control's own device context and does not wait for a paint message,
// so each state change shows at once. An owner-drawn button is skipped because its dialog draws it
// on kDrawItem.
void paint_control(WindowHandle control) {
    const ControlKind kind = kind_of(control);
    const std::uint32_t type = type_of(control);
    if (kind == ControlKind::kOther ||
        (kind == ControlKind::kButton && type == control_style::kOwnerDraw)) {
        return;
    }
    auto dc = get_dc(control);
    auto bounds = client_rect(control);
    if (!dc || !bounds) return;
    const Rect all = *bounds;
    const std::string text = window_title(control).ok() ? *window_title(control) : "";
    const ControlState state = state_of(control);
    const ColorRef ink = is_window_enabled(control) ? kBlack : kDisabledGrey;
    const Size extent = extent_of(*dc, text);
    const int middle = (all.bottom - extent.height) / 2;
    // The whole area is cleared first, so nothing of the former text or check mark remains under
    // the new picture.
    fill(*dc, all, kDialogGrey);
    if (kind == ControlKind::kButton) {
        if (type == control_style::kCheckBox || type == control_style::kAutoCheckBox ||
            type == control_style::kRadioButton || type == control_style::kAutoRadioButton) {
            // The box is 9 pixels square and centred in height: in a control 21 high it starts at
            // row 6.
            const int top = (all.bottom - 9) / 2;
            fill(*dc, {0, top, 9, top + 9}, kWhite);
            frame(*dc, {0, top, 9, top + 9}, kBlack);
            if (state.check != 0 && is_radio(control)) {
                fill(*dc, {3, top + 3, 6, top + 6}, kBlack);
            } else if (state.check != 0) {
                // Two diagonals of single pixels, columns 2 to 6 and 6 to 2 over the same five
                // rows, make a cross inside the box's border.
                for (int i = 0; i < 5; ++i) {
                    fill(*dc, {2 + i, top + 2 + i, 3 + i, top + 3 + i}, kBlack);
                    fill(*dc, {6 - i, top + 2 + i, 7 - i, top + 3 + i}, kBlack);
                }
            }
            draw_text(*dc, {12, middle}, text, ink);
        } else if (type == control_style::kGroupBox) {
            // The order matters: the frame's top edge runs through the middle of the caption's
            // height, the grey patch then breaks it, and the caption goes into the gap.
            frame(*dc, {0, extent.height / 2, all.right, all.bottom}, kBlack);
            fill(*dc, {6, 0, 8 + extent.width, extent.height}, kDialogGrey);
            draw_text(*dc, {7, 0}, text, ink);
        } else {
            frame(*dc, all, kBlack);
            // The default push button gets a second frame one pixel inside the first.
            if (type == control_style::kDefPushButton) {
                frame(*dc, {1, 1, all.right - 1, all.bottom - 1}, kBlack);
            }
            draw_text(*dc, {(all.right - extent.width) / 2, middle}, text, ink);
        }
    } else if (kind == ControlKind::kEdit) {
        fill(*dc, all, kWhite);
        frame(*dc, all, kBlack);
        draw_text(*dc, {2, 2}, text, ink);
    } else if (kind == ControlKind::kScrollBar) {
        fill(*dc, all, kWhite);
        frame(*dc, all, kBlack);
        const bool vertical = (window_style_bits(control) & control_style::kVertical) != 0;
        // The thumb is a square as wide as the bar is thick, and `room` is the distance it can
        // travel. A horizontal bar of 110 by 10 has room 100, so position 30 puts the thumb at x
        // 30. The position is clamped here, and a bar shorter than its thickness keeps the thumb
        // at 0.
        const int thumb = vertical ? all.right : all.bottom;
        const int room = (vertical ? all.bottom : all.right) - thumb;
        const int at = std::clamp(state.position, 0, 100) * std::max(room, 0) / 100;
        fill(*dc, vertical ? Rect{0, at, thumb, at + thumb} : Rect{at, 0, at + thumb, thumb},
             kBlack);
    } else if (type == control_style::kBlackFrame || type == control_style::kGrayFrame ||
               type == control_style::kWhiteFrame) {
        frame(*dc, all,
              type == control_style::kBlackFrame  ? kBlack
              : type == control_style::kGrayFrame ? kDisabledGrey
                                                  : kWhite);
    } else {
        // Any type other than centred or right starts at the left edge.
        const int left = type == control_style::kCenter  ? (all.right - extent.width) / 2
                         : type == control_style::kRight ? all.right - extent.width
                                                         : 0;
        draw_text(*dc, {left, 0}, text, ink);
    }
    release_dc(control, *dc);
}

Win32Error check_dlg_button(WindowHandle dialog, int id, int check) {
    const WindowHandle control = dialog_item(dialog, id);
    if (control == 0) return last_error();
    return send_message(control, message::kSetCheck, check != 0, 0).error();
}

// Reads the state without a message; a missing item answers 0, just as an unchecked one does.
int is_dlg_button_checked(WindowHandle dialog, int id) {
    const WindowHandle control = dialog_item(dialog, id);
    return control != 0 ? state_of(control).check : 0;
}

// The item must exist before anything changes. Then each child with an id in first to last gets
// kSetCheck: for 10, 12 and 11, items 10 and 12 are cleared and 11 is set. An id outside the range
// leaves the whole range cleared.
Win32Error check_radio_button(WindowHandle dialog, int first, int last, int id) {
    if (dialog_item(dialog, id) == 0) return last_error();
    for (const WindowHandle child : child_windows(dialog)) {
        const int child_id = control_id(child);
        if (child_id < first || child_id > last) continue;
        (void)send_message(child, message::kSetCheck, child_id == id, 0);
    }
    return Win32Error::kSuccess;
}

Win32Error set_dlg_item_text(WindowHandle dialog, int id, std::string_view text) {
    const WindowHandle control = dialog_item(dialog, id);
    if (control == 0) return last_error();
    // kSetText reads a C string, and a string_view need not end in a null, so a terminated copy is
    // passed that lives until the message is answered. Going through the message applies the
    // limit, the repaint and an edit's kChange.
    const std::string terminated(text);
    return send_message(control, message::kSetText, 0,
                        reinterpret_cast<std::intptr_t>(terminated.c_str()))
        .error();
}

// `size` counts the terminating null: "Hello" into a buffer of 4 gives "Hel" and returns 3. A
// missing item returns 0 and leaves the buffer untouched; an empty text also returns 0 but writes
// the null.
std::uint32_t get_dlg_item_text(WindowHandle dialog, int id, char* buffer, std::uint32_t size) {
    const WindowHandle control = dialog_item(dialog, id);
    if (control == 0 || size == 0 || buffer == nullptr) return 0;
    const std::string text = window_title(control).ok() ? *window_title(control) : "";
    const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<std::uint32_t>(copied);
}

Win32Error set_dlg_item_int(WindowHandle dialog, int id, std::int32_t value) {
    return set_dlg_item_text(dialog, id, std::to_string(value));
}

// `translated` tells a real 0 from a failure.
std::int32_t get_dlg_item_int(WindowHandle dialog, int id, bool& translated) {
    translated = false;
    const WindowHandle control = dialog_item(dialog, id);
    if (control == 0) return 0;
    const std::string text = window_title(control).ok() ? *window_title(control) : "";
    std::int32_t value = 0;
    // The whole text must be a number that fits: "-42" gives -42, while "42x", " 42", "+42", an
    // empty text and an out-of-range value give 0 with `translated` false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    translated = error == std::errc{} && end == text.data() + text.size() && !text.empty();
    return translated ? value : 0;
}

Result<std::intptr_t> send_dlg_item_message(WindowHandle dialog, int id, std::uint32_t message,
                                            std::uintptr_t wparam, std::intptr_t lparam) {
    const WindowHandle control = dialog_item(dialog, id);
    if (control == 0) return last_error();
    return send_message(control, message, wparam, lparam);
}

// Refuses a dead handle or a disabled control and records why. Otherwise the check changes first
// and the parent hears kClicked after, so its procedure already sees the new state. Plain check
// boxes and radio buttons only notify; changing their check is left to the dialog.
Win32Error click_control(WindowHandle control) {
    if (!is_window(control)) {
        return detail::record_failure("click", std::to_string(control),
                                      Win32Error::kInvalidWindowHandle, "no such control");
    }
    if (!is_window_enabled(control)) {
        return detail::record_failure("click", std::to_string(control), Win32Error::kAccessDenied,
                                      "the control is disabled");
    }
    const std::uint32_t type = type_of(control);
    if (kind_of(control) == ControlKind::kButton) {
        if (type == control_style::kAutoCheckBox) {
            change_state(control, [](ControlState& state) { state.check = !state.check; });
        } else if (type == control_style::kAutoRadioButton) {
            // The auto radio buttons of the group: from the one with kGroup before it to the
            // next with kGroup.
            const std::vector<WindowHandle> siblings = child_windows(parent_window(control));
            const auto at = std::ranges::find(siblings, control);
            // With radio buttons A (kGroup) and B followed by C (kGroup), a click on B goes back
            // to A, then forward over A and B, and stops at C. Without any kGroup before it the
            // group starts at the first child.
            auto first = at;
            while (first != siblings.begin() &&
                   (window_style_bits(*first) & family_style::kGroup) == 0) {
                --first;
            }
            for (auto it = first; it != siblings.end(); ++it) {
                // The first control usually carries kGroup itself, so it must not end its own
                // group.
                if (it != first && (window_style_bits(*it) & family_style::kGroup) != 0) break;
                // Check boxes and other controls inside the group keep their state.
                if (is_radio(*it) && type_of(*it) == control_style::kAutoRadioButton) {
                    (void)send_message(*it, message::kSetCheck, *it == control, 0);
                }
            }
        } else if (type == control_style::kOwnerDraw) {
            const WindowHandle dialog = parent_window(control);
            // The dialog draws the button pressed, gets kClicked, then draws it released. The
            // device context is fetched anew for each drawing and released before the
            // notification; if the handler destroyed the button, the second fetch fails and the
            // loop ends.
            for (const bool pressed : {true, false}) {
                auto dc = get_dc(control);
                auto bounds = client_rect(control);
                if (!dc || !bounds) break;
                // The item lives on this stack frame, so the procedure may use its pointer and
                // device context only while it handles kDrawItem.
                DrawItem item{4,       control_id(control),
                              1,       pressed ? DrawItem::kSelected : 0u,
                              control, *dc,
                              *bounds};
                (void)send_message(dialog, message::kDrawItem,
                                   static_cast<std::uintptr_t>(control_id(control)),
                                   reinterpret_cast<std::intptr_t>(&item));
                release_dc(control, *dc);
                if (pressed) notify_dialog(control, notification::kClicked);
            }
            return Win32Error::kSuccess;
        }
    }
    notify_dialog(control, notification::kClicked);
    return Win32Error::kSuccess;
}

// Stores and paints the new position, then tells the parent, so scroll_position already answers
// the new value inside the handler. The bar's direction picks kVScroll or kHScroll.
Win32Error scroll_control(WindowHandle control, int position) {
    if (!is_window(control) || kind_of(control) != ControlKind::kScrollBar) {
        return detail::record_failure("scroll", std::to_string(control),
                                      Win32Error::kInvalidWindowHandle, "no such scroll bar");
    }
    change_state(control, [&](ControlState& state) { state.position = position; });
    const bool vertical = (window_style_bits(control) & control_style::kVertical) != 0;
    // The position goes into the high word as 16 bits and the scroll code into the low word;
    // position 30 puts 0x1E in the high word.
    const std::uintptr_t wparam =
        (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(position)) << 16) |
        kScrollThumbPosition;
    return send_message(parent_window(control), vertical ? message::kVScroll : message::kHScroll,
                        wparam, static_cast<std::intptr_t>(control))
        .error();
}

// Gives the position as stored, not clamped to 0 to 100 as in the picture; 0 for a bar that was
// never moved.
int scroll_position(WindowHandle control) {
    return state_of(control).position;
}

}  // namespace platform
