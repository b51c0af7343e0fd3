// Drawing message boxes: a window with the box's caption, icon and text on its own surface and
// its buttons as push-button children.
#include "platform/message_box_picture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialog_controls.h"
#include "platform/draw/device_context.h"
#include "platform/draw/pens_brushes.h"
#include "platform/draw/text.h"
#include "platform/message_box.h"
#include "platform/plain_look.h"
#include "platform/window.h"
#include "platform/window_family.h"

namespace platform::detail {
namespace {

// Builds the window that pictures a message box. make_box_window splits the text into lines, picks
// the icon, measures everything with the screen's device context and only then creates the window,
// because its size comes from the measuring. One BoxLayout feeds the window's size, the face drawn
// on its surface and the rectangles of the button children, so the three agree. The face is drawn
// before the buttons are created and painted, and a failure to get the screen's context or to
// create a window goes back to the caller as an error.
constexpr const char* kBoxClass = "QuillMessageBox";
constexpr int kMargin = 8;
constexpr int kIconSize = 16;
constexpr int kButtonGap = 6;
constexpr int kMinimumButtonWidth = 50;
constexpr int kMinimumBoxWidth = 120;

// Any answer without a case of its own is labelled "No", so a new answer needs a case here.
std::string_view button_label(int answer) {
    switch (answer) {
        case answer::kOk:
            return "OK";
        case answer::kCancel:
            return "Cancel";
        case answer::kAbort:
            return "Abort";
        case answer::kRetry:
            return "Retry";
        case answer::kIgnore:
            return "Ignore";
        case answer::kYes:
            return "Yes";
        default:
            return "No";
    }
}

struct BoxIcon {
    ColorRef fill;
    ColorRef ink;
    std::string_view letter;
};

// The icon of the type; an empty letter for none.
BoxIcon icon_of(std::uint32_t type) {
    // The icon types are codes, not separate bits: 0x30 (warning) contains both 0x10 and 0x20, so
    // the masked value is compared whole.
    switch (type & box_type::kIconMask) {
        case box_type::kIconError:
            return {rgb(255, 0, 0), look::kWhite, "X"};
        case box_type::kIconQuestion:
            return {rgb(0, 0, 255), look::kWhite, "?"};
        case box_type::kIconWarning:
            return {rgb(255, 255, 0), look::kBlack, "!"};
        case box_type::kIconInformation:
            return {rgb(0, 128, 0), look::kWhite, "i"};
        default:
            return {0, 0, ""};
    }
}

// Splits at each '\n' and keeps empty lines: "a\n\nb" gives "a", "" and "b", and an empty text
// gives one empty line, so the result is never empty. The views point into `text`, which must
// outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // On the last line `end` is npos, and the huge count that results is cut by substr to what
        // is left of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

// Where everything goes, measured with the screen's system font.
struct BoxLayout {
    int height_of_line = 0;
    int text_left = kMargin;
    int body_top = 0;
    std::vector<Rect> buttons;
    Size size;
};

// A text that cannot be measured counts as 0 wide, so the layout still completes with its minimum
// sizes.
int width_of(DeviceContext dc, std::string_view text) {
    const auto extent = text_extent(dc, text);
    return extent ? extent->width : 0;
}

// Works from top to bottom: caption band, body, button row. The width is settled only after text
// and buttons are measured, since the row is centred in it. `layout.buttons` keeps the order of
// `buttons`, and make_box_window pairs the two by index.
BoxLayout layout_box(DeviceContext dc, std::string_view caption,
                     const std::vector<std::string_view>& lines, bool with_icon,
                     std::span<const int> buttons) {
    BoxLayout layout;
    const auto cell = text_extent(dc, "X");
    layout.height_of_line = cell ? cell->height : 8;
    const int h = layout.height_of_line;
    // With h = 16 the body starts at 16 + 4 + 8 = 28.
    layout.body_top = h + 4 + kMargin;
    if (with_icon) layout.text_left = kMargin + kIconSize + kMargin;
    int widest = width_of(dc, caption) + 2 * 4;
    for (const std::string_view line : lines) {
        // Each line needs its left offset and a right margin: 100 pixels of text beside an icon
        // need 32 + 100 + 8 = 140.
        widest = std::max(widest, layout.text_left + width_of(dc, line) + kMargin);
    }
    const int text_bottom = layout.body_top + static_cast<int>(lines.size()) * (h + 2);
    const int icon_bottom = with_icon ? layout.body_top + kIconSize : 0;
    // The row goes below whichever reaches lower. With h = 16 and two lines the text ends at 28 +
    // 36 = 64 and the icon at 44, so the row starts at 72; with h = 8 and one line the icon's 36
    // beats the text's 30.
    const int row_top = std::max(text_bottom, icon_bottom) + kMargin;
    std::vector<int> widths;
    int row_width = 0;
    for (const int button : buttons) {
        widths.push_back(std::max(kMinimumButtonWidth, width_of(dc, button_label(button)) + 12));
        // The width just added is already counted in size(), so the gap is left out for the first
        // button only.
        row_width += widths.back() + (widths.size() > 1 ? kButtonGap : 0);
    }
    const int width = std::max({widest, row_width + 2 * kMargin, kMinimumBoxWidth});
    // Two buttons of 50 make a row of 106 and need a box of 122, so the first starts at (122 -
    // 106) / 2 = 8 and the second at 64.
    int left = (width - row_width) / 2;
    for (const int button_width : widths) {
        layout.buttons.push_back({left, row_top, left + button_width, row_top + h + 8});
        left += button_width + kButtonGap;
    }
    layout.size = {width, row_top + h + 8 + kMargin};
    return layout;
}

void draw_box_face(DeviceContext dc, const BoxLayout& layout, std::string_view caption,
                   const std::vector<std::string_view>& lines, const BoxIcon& icon) {
    const int h = layout.height_of_line;
    // The grey covers the whole surface, so it has to come before the band, the icon and the text.
    look::fill(dc, {0, 0, layout.size.width, layout.size.height}, look::kDialogGrey);
    look::fill(dc, {0, 0, layout.size.width, h + 4}, rgb(0, 0, 128));
    (void)set_background_mode(dc, kTransparent);
    (void)set_text_color(dc, look::kWhite);
    (void)text_out(dc, {4, 2}, caption);
    if (!icon.letter.empty()) {
        const Rect square{kMargin, layout.body_top, kMargin + kIconSize,
                          layout.body_top + kIconSize};
        look::fill(dc, square, icon.fill);
        look::frame(dc, square, look::kBlack);
        (void)set_text_color(dc, icon.ink);
        // Half the spare room goes on each side: a letter 8 wide starts 4 in, and a font 12 high
        // starts 2 down.
        const int letter_width = width_of(dc, icon.letter);
        (void)text_out(
            dc, {square.left + (kIconSize - letter_width) / 2, square.top + (kIconSize - h) / 2},
            icon.letter);
    }
    (void)set_text_color(dc, look::kBlack);
    int top = layout.body_top;
    for (const std::string_view line : lines) {
        (void)text_out(dc, {layout.text_left, top}, line);
        top += h + 2;
    }
}

void register_box_class() {
    // The initializer of a local static runs once, even when several threads show their first box
    // together.
    static const bool registered = [] {
        (void)register_window_class({kBoxClass, &default_window_procedure, 0});
        register_control_classes();
        return true;
    }();
    (void)registered;
}

}  // namespace

Result<WindowHandle> make_box_window(std::string_view caption, std::string_view text,
                                     std::uint32_t type, std::span<const int> buttons,
                                     int chosen_default) {
    register_box_class();
    const std::vector<std::string_view> lines = lines_of(text);
    const BoxIcon icon = icon_of(type);
    auto screen = get_dc(0);
    if (!screen) return screen.error();
    const BoxLayout layout = layout_box(*screen, caption, lines, !icon.letter.empty(), buttons);
    // The layout holds plain numbers only, so the screen's context can go before the box exists.
    release_dc(0, *screen);
    auto box = create_placed_window(kBoxClass, caption, 0,
                                    {0, 0, {0, 0, layout.size.width, layout.size.height}, {}});
    if (!box) return box.error();
    if (auto dc = get_dc(*box)) {
        draw_box_face(*dc, layout, caption, lines, icon);
        release_dc(*box, *dc);
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The default is matched by its answer, not by its position; if no button has that answer,
        // all are drawn plain.
        const std::uint32_t style = buttons[i] == chosen_default ? control_style::kDefPushButton
                                                                 : control_style::kPushButton;
        auto button = create_placed_window("BUTTON", button_label(buttons[i]),
                                           style | family_style::kChild | family_style::kVisible,
                                           {*box, buttons[i], layout.buttons[i], {}});
        if (!button) {
            // The caller gets no handle on failure and could not destroy the half-built box
            // itself.
            destroy_window(*box);
            return button.error();
        }
        paint_control(*button);
    }
    return box;
}

}  // namespace platform::detail
