// The format dialog: where the dimension text goes, shown in pictures of the host's slides.
#include <cstdlib>

#include "programs/tavrel/tvr_dialog_file.h"
#include "programs/tavrel/tvr_dimstyle_subdialog.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Shows the text placement of a dimension style as pictures that follow the user's choices, and
// writes the choices back on OK. dstyle_format keeps a FormatRun on its stack and points
// format_run at it, which is how the callbacks reach the session. Justification and vertical place
// live in that run, while the toggles and the "jfit" row stay in their tiles and are read back
// when a picture or OK needs them.
constexpr const char* kJustificationSlides[] = {
    "dstyle(dimfh1)", "dstyle(dimfh3)", "dstyle(dimfh2)", "dstyle(dimfh5)", "dstyle(dimfh4)"};
constexpr const char* kInsideOutsideSlides[] = {"dstyle(dimft3)", "dstyle(dimft4)",
                                                "dstyle(dimft2)", "dstyle(dimft1)"};
// Entries 0 to 3 are for "tih" off and 4 to 7 for "tih" on, each half in the order of the "tad"
// rows: row 2 with "tih" on gives 2 + 4 = 6, "dstyle(dimfv3)".
constexpr const char* kVerticalSlides[] = {"dstyle(dimfv5)", "dstyle(dimfv6)", "dstyle(dimfv7)",
                                           "dstyle(dimfv8)", "dstyle(dimfv1)", "dstyle(dimfv2)",
                                           "dstyle(dimfv3)", "dstyle(dimfv4)"};

char kFormatTopic[] = "format_dialog";

// The run in progress (one at a time).
struct FormatRun {
    DimStyleSession* session;
    int family;
    int justification;
    int vertical;
};
FormatRun* format_run = nullptr;

void draw_justification(QelDialog dialog) {
    dstyle_draw_picture(dialog, "horjust_icon", kJustificationSlides[format_run->justification], 0,
                        0, -2);
}
void draw_inside_outside(QelDialog dialog) {
    const int k = dstyle_toggle(dialog, "tih") + 2 * dstyle_toggle(dialog, "toh");
    dstyle_draw_picture(dialog, "tioh_icon", kInsideOutsideSlides[k], 0, 0, -5);
}
void draw_vertical(QelDialog dialog) {
    const int k = format_run->vertical % 4 + 4 * dstyle_toggle(dialog, "tih");
    dstyle_draw_picture(dialog, "tad_icon", kVerticalSlides[k], 25, -5, -14);
}

void enable_justification(QelDialog dialog) {
    const int mode = dstyle_toggle(dialog, "jus") != 0 || format_run->family == kDimLeader;
    qel_dlg_mode_tile(dialog, "horjust", mode);
    qel_dlg_mode_tile(dialog, "horjust_icon", mode);
}

void placement(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    const std::string key = dstyle_key_of(packet);
    if (key == "jus") {
        enable_justification(dialog);
    } else if (key == "horjust") {
        // The remainder keeps the index inside the five slides: "7" gives 2, and text that is no
        // number gives 0.
        format_run->justification = std::abs(std::atoi(packet->value)) % 5;
        draw_justification(dialog);
    } else if (key == "horjust_icon") {
        format_run->justification = (format_run->justification + 1) % 5;
        dstyle_set_row(dialog, "horjust", format_run->justification);
        draw_justification(dialog);
    } else if (key == "tad_icon") {
        format_run->vertical = (format_run->vertical + 1) % 4;
        dstyle_set_row(dialog, "tad", format_run->vertical);
    } else {
        // Keys without a branch of their own, such as "tad" and "txtalign", end here and take the
        // row afresh from "tad".
        format_run->vertical = std::abs(dstyle_row(dialog, "tad")) % 4;
    }
    draw_vertical(dialog);
}

void inside_outside(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    if (dstyle_key_of(packet) == "tioh_icon") {
        // The two toggles form a number from 0 to 3 that a click raises by one: "tih" on and "toh"
        // off is 1, so the next is 2, "tih" off and "toh" on; 3 goes back to 0.
        const int k = (dstyle_toggle(dialog, "tih") + 2 * dstyle_toggle(dialog, "toh") + 1) % 4;
        dstyle_set_toggle(dialog, "tih", k & 1);
        dstyle_set_toggle(dialog, "toh", k & 2);
    }
    draw_inside_outside(dialog);
    // The vertical picture depends on "tih" as well, so it has to be redrawn with this one.
    draw_vertical(dialog);
}

void accept_format(const QelDlgCallbackPacket* packet) {
    QelDialog dialog = packet->dialog;
    tvr_clear_error_tile(dialog);
    DimStyleSession* session = format_run->session;
    if (!dstyle_style_changeable(dialog, *session)) return;
    std::int32_t* integers = session->working.integers;
    integers[kDimTih] = dstyle_toggle(dialog, "tih");
    integers[kDimToh] = dstyle_toggle(dialog, "toh");
    integers[kDimUpt] = dstyle_toggle(dialog, "jus");
    integers[kDimFit] = dstyle_row(dialog, "jfit");
    integers[kDimJust] = format_run->justification;
    integers[kDimTad] = format_run->vertical % 4;
    integers[kDimTofl] = dstyle_toggle(dialog, "tofl");
    dstyle_accept_group(session, kDimFormatGroup);
    qel_dlg_done(dialog, 1);
}

// The toggles are set before the pictures are drawn, because drawing reads them back from the
// tiles. The "horjust" and "tad" rows come from the run, where they are already reduced to their
// range.
void show_format(QelDialog dialog, const DimStyleVars& values) {
    const std::int32_t* integers = values.integers;
    dstyle_set_toggle(dialog, "jus", integers[kDimUpt]);
    dstyle_set_row(dialog, "horjust", format_run->justification);
    dstyle_set_row(dialog, "jfit", integers[kDimFit]);
    dstyle_set_row(dialog, "tad", format_run->vertical);
    dstyle_set_toggle(dialog, "tih", integers[kDimTih]);
    dstyle_set_toggle(dialog, "toh", integers[kDimToh]);
    dstyle_set_toggle(dialog, "tofl", integers[kDimTofl]);
    enable_justification(dialog);
    draw_justification(dialog);
    draw_inside_outside(dialog);
    draw_vertical(dialog);
}

}  // namespace

void dstyle_format(DimStyleSession* session) {
    QelDialog dialog = 0;
    if (qel_dlg_new("dstylex_txtloc", tvr_dialog_file(), nullptr, &dialog) != RTNORM ||
        dialog == 0) {
        return;
    }
    const DimStyleVars shown = dstyle_shown_values(*session, kDimFormatGroup);
    // The session's working copy takes the dialog's values only on OK, over what else is
    // pending: the format's own values start from those shown.
    FormatRun run{session, session->family, std::abs(shown.integers[kDimJust]) % 5,
                  std::abs(shown.integers[kDimTad]) % 4};
    // Must be set before show_format, whose drawing functions read it, and is cleared after the
    // dialog because `run` ends with this function.
    format_run = &run;
    for (const char* key : {"tad", "tad_icon", "jus", "txtalign", "horjust_icon", "horjust"}) {
        qel_dlg_action(dialog, key, placement);
    }
    for (const char* key : {"tioh_icon", "tih", "toh"}) qel_dlg_action(dialog, key, inside_outside);
    dstyle_bind_ending(dialog, accept_format, kFormatTopic);
    show_format(dialog, shown);
    // The status is not looked at: accept_format has already stored the values by the time the
    // dialog ends with OK.
    int status = 0;
    qel_dlg_start(dialog, &status);
    format_run = nullptr;
}
