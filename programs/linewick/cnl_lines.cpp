// The construction-line command and its options.
#include "programs/linewick/cnl_lines.h"

#include <cmath>
#include <cstring>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "programs/linewick/cnl_echo.h"
#include "programs/linewick/cnl_entities.h"
#include "programs/linewick/cnl_messages.h"
#include "programs/linewick/cnl_pick.h"
#include "programs/linewick/cnl_setup.h"
#include "programs/linewick/cnl_state.h"
#include "programs/linewick/cnl_view.h"
#include "programs/linewick/support.h"

namespace {

// Serves a command loop that asks for a keyword, looks it up in a table of option functions and
// repeats the chosen function until it returns 0. An option takes its points and directions from
// prompts or nested picks, then either makes the line itself or passes a direction or base point
// to cnl_drag_line, which follows the cursor until a pick places the line. A return of 1 means
// "once more", also after an unsuitable pick, while 0 leads back to the keyword prompt. Points
// asked for or tracked are flattened to z = 0 of the UCS.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Raw input events of the drag.
constexpr int kEventKey = 2;
constexpr int kEventPick = 3;
constexpr int kEventTrack = 5;
constexpr int kEventOtherInput = 6;
constexpr int kEventMenu = 11;
constexpr int kEventMenuItem = 12;

// The layer is read from the shared state at each call, so a line goes to whichever layer is
// current at that moment.
void make_line(const double* p, const double* d) {
    cnl_make_cline(p, d, cnl_state().current_layer);
}

void make_line_in_bracket(const double* p, const double* d) {
    cnl_in_undo_group([&] { make_line(p, d); });
}

// A point asked at a prompt, flattened to z = 0: true on RTNORM.
bool ask_flat_point(int prompt, double* point) {
    if (apu_ask_point(nullptr, cnl_command_text(prompt), point) != RTNORM) return false;
    point[2] = 0.0;
    return true;
}

int line_horizontal() {
    cnl_say(22);
    const double direction[3] = {1, 0, 0};
    return cnl_drag_line(direction, 1, false);
}

int line_vertical() {
    cnl_say(23);
    const double direction[3] = {0, 1, 0};
    return cnl_drag_line(direction, 1, false);
}

int line_cross() {
    double point[3];
    if (!ask_flat_point(24, point)) return 0;
    const double across[3] = {1, 0, 0};
    const double up[3] = {0, 1, 0};
    // One undo group spans both lines, so the crossing is undone as a whole. make_line is used
    // directly because the group is already open.
    cnl_in_undo_group([&] {
        make_line(point, across);
        make_line(point, up);
    });
    return 1;
}

int line_angle() {
    double angle = 0.0;
    if (apu_ask_real(cnl_command_text(25), &angle) != RTNORM) return 0;
    // Degrees become a unit vector: an angle of 30 gives about (0.866, 0.5, 0).
    const double direction[3] = {std::cos(angle * kRadiansPerDegree),
                                 std::sin(angle * kRadiansPerDegree), 0};
    cnl_say(26);
    return cnl_drag_line(direction, 0, false);
}

int line_through() {
    double base[3];
    if (!ask_flat_point(27, base)) return 0;
    cnl_say(28);
    return cnl_drag_line(base, 0, true);
}

int line_along() {
    CnlPick pick;
    if (!pick.ask(cnl_command_text(52))) return 0;
    double a[3];
    double b[3];
    // An entity carrying this application's data is refused with the same message as one that has
    // no straight segment.
    if (pick.segment(a, b) && !cnl_has_app_data(pick.entity(), cnl_state().application)) {
        a[2] = b[2] = 0.0;
        const double direction[3] = {b[0] - a[0], b[1] - a[1], 0};
        make_line_in_bracket(a, direction);
        return 1;
    }
    cnl_say(53);
    pick.release();
    return 1;
}

// Lines by dragging along a direction taken from a picked segment: parallel (the segment's own)
// or perpendicular to it.
int line_from_segment(int prompt, int no_segment, int degenerate, int instruction,
                      bool perpendicular) {
    CnlPick pick;
    if (!pick.ask(cnl_command_text(prompt))) return 0;
    double a[3];
    double b[3];
    if (!pick.segment(a, b)) {
        cnl_say(no_segment);
        pick.release();
        return 1;
    }
    // Coinciding ends give no direction to drag along. The pick is still held on this return, so
    // its destructor removes the highlight.
    if (sup_same_point(a, b)) {
        cnl_say(degenerate);
        qel_retquiet();
        return 1;
    }
    const double dx = b[0] - a[0];
    const double dy = b[1] - a[1];
    double direction[3] = {dx, dy, 0};
    // A quarter turn clockwise: a segment running (3, 4) gives (4, -3), whose dot product with it
    // is 12 - 12 = 0.
    if (perpendicular) sup_set_point(direction, dy, -dx, 0);
    cnl_say(instruction);
    return cnl_drag_line(direction, 0, false);
}

int line_parallel() {
    return line_from_segment(44, 45, 46, 47, false);
}

int line_perpendicular() {
    return line_from_segment(48, 49, 50, 51, true);
}

int line_bisector() {
    CnlPick first;
    if (!first.ask(cnl_command_text(29))) return 0;
    double a1[3];
    double a2[3];
    if (!first.segment(a1, a2)) {
        cnl_say(30);
        first.release();
        return 1;
    }
    CnlPick second;
    // Giving up here returns 1, so the option starts over at its first prompt; only giving up the
    // first pick ends it. The first pick's highlight goes with its destructor.
    if (!second.ask(cnl_command_text(31))) return 1;
    double b1[3];
    double b2[3];
    if (!second.segment(b1, b2)) {
        cnl_say(32);
        second.release();
        return 1;
    }
    a1[2] = a2[2] = b1[2] = b2[2] = 0.0;
    double p[3];
    double d[3];
    // Without a bisector nothing is drawn or said, and the option simply asks again.
    if (sup_bisector(a1, a2, first.point(), b1, b2, second.point(), p, d)) {
        make_line_in_bracket(p, d);
    }
    return 1;
}

int line_tangent_point() {
    double from[3];
    if (!ask_flat_point(33, from)) return 0;
    CnlPick pick;
    if (!pick.ask(cnl_command_text(34))) return 1;
    CnlCircle circle;
    if (!pick.circle(circle)) {
        cnl_say(35);
        pick.release();
        qel_retquiet();
        return 1;
    }
    if (!cnl_circle_in_ucs_plane(circle)) {
        cnl_say(36);
        qel_retquiet();
        return 1;
    }
    // A LINE started and ended at the point makes it the host's last point, from which the
    // tangent snap measures.
    cnl_echo_off();
    qel_command(RV_STRING, "_.LINE", RV_POINT3D, from, RV_STRING, "", 0);
    cnl_echo_restore();
    double tangent[3];
    // The snap runs at the picked point, so it must come after the LINE above has set the point it
    // measures from.
    if (qel_snappoint(pick.point(), "_tangent", tangent) == RTNORM) {
        const double direction[3] = {tangent[0] - from[0], tangent[1] - from[1], 0};
        make_line(from, direction);
    } else {
        cnl_say(37);
    }
    return 1;
}

int line_tangent_circles() {
    CnlPick first;
    if (!first.ask(cnl_command_text(38))) return 0;
    CnlCircle c1;
    if (!first.circle(c1)) {
        cnl_say(39);
        first.release();
        qel_retquiet();
        return 1;
    }
    if (!cnl_circle_in_ucs_plane(c1)) {
        cnl_say(40);
        qel_retquiet();
        return 1;
    }
    CnlPick second;
    if (!second.ask(cnl_command_text(41))) return 1;
    CnlCircle c2;
    if (!second.circle(c2)) {
        cnl_say(42);
        second.release();
        qel_retquiet();
        return 1;
    }
    if (!cnl_circle_in_ucs_plane(c2)) {
        cnl_say(43);
        qel_retquiet();
        return 1;
    }
    c1.centre[2] = c2.centre[2] = 0.0;
    // Tangent i fills two rows: 2i is its point on the first circle, 2i + 1 its point on the
    // second. Two circles have at most four common tangents, hence eight rows and four spans.
    double tangents[8][3];
    const int count = sup_circle_tangents(c1.centre, c2.centre, c1.radius, c2.radius, tangents);
    // Circles without a common tangent, such as one lying wholly inside the other, end this round
    // silently.
    if (count == 0) return 1;
    // The line whose tangent points lie nearest the two picks.
    double spans[4];
    for (int i = 0; i < count; ++i) {
        spans[i] = qel_distance(first.point(), tangents[2 * i]) +
                   qel_distance(second.point(), tangents[2 * i + 1]);
    }
    int nearest = 0;
    // With spans of 7, 2, 9 and 5 the index is 1, so the line runs from row 2 to row 3.
    sup_min_index(spans, count, &nearest);
    const double* t1 = tangents[2 * nearest];
    const double* t2 = tangents[2 * nearest + 1];
    const double direction[3] = {t2[0] - t1[0], t2[1] - t1[1], t2[2] - t1[2]};
    make_line_in_bracket(t1, direction);
    return 1;
}

// run returns 0 to go back to the keyword prompt and anything else to be called again at once.
struct LineOption {
    int keyword;  // message of module 30
    int (*run)();
};

// Rows are matched by message text, not by position, so their order is free as long as the texts
// differ.
constexpr LineOption kLineOptions[] = {
    {11, line_horizontal},    {12, line_vertical},        {13, line_cross},
    {14, line_angle},         {15, line_through},         {16, line_bisector},
    {17, line_tangent_point}, {18, line_tangent_circles}, {19, line_parallel},
    {20, line_perpendicular}, {21, line_along},
};

}  // namespace

// Each event either ends the drag without a line (key, menu, other input), makes the line (pick)
// or moves the band (tracking). Every way out takes the band off first, so none is left on the
// screen.
int cnl_drag_line(const double* v, int cursor, bool through) {
    bool shown = false;
    double band_point[3] = {0, 0, 0};
    double band_direction[3] = {0, 0, 0};
    // The same cnl_draw_band call both shows and removes a band. band_point and band_direction
    // must therefore keep the values last drawn until this has run.
    const auto take_band_off = [&] {
        if (shown) cnl_draw_band(band_point, band_direction);
        shown = false;
    };
    // The line's point and direction at a cursor position.
    const auto line_at = [&](const QelItem& value, double* point, double* direction) {
        sup_set_point(point, value.value.point[0], value.value.point[1], 0.0);
        // The line goes through the cursor with the direction from the base to it, so it passes
        // through both: base (1, 1) and cursor (4, 5) give (3, 4, 0).
        if (through) {
            sup_set_point(direction, point[0] - v[0], point[1] - v[1], 0.0);
        } else {
            sup_copy_point(v, direction);
        }
    };
    int type = cursor;
    QelItem value{};
    while (qel_readinput(5, &type, &value) == RTNORM) {
        if (type == kEventKey || type == kEventOtherInput || type == kEventMenu ||
            type == kEventMenuItem) {
            take_band_off();
            return 0;
        }
        if (type == kEventPick) {
            double point[3];
            double direction[3];
            line_at(value, point, direction);
            // The band of the last tracked position comes off before the line is made.
            take_band_off();
            make_line_in_bracket(point, direction);
            return 1;
        }
        if (type == kEventTrack) {
            take_band_off();
            line_at(value, band_point, band_direction);
            // Only a band that was really drawn counts as shown; otherwise the next removal would
            // draw one instead.
            shown = cnl_draw_band(band_point, band_direction) == 1;
            // qel_readinput overwrote type with the event, so the cursor kind is put back for the
            // next request.
            type = cursor;
        }
    }
    take_band_off();
    return 1;
}

int cnl_cnline() {
    if (!cnl_check_ready()) return 1;
    cnl_update_view_box();
    for (;;) {
        apu_ask_options(0, cnl_command_text(9));
        char answer[133] = {};
        const int asked = apu_ask_keyword(cnl_command_text(10), answer, sizeof answer);
        if (asked == RTCANCEL || asked == RTFAULT || asked == RTEMPTY) break;
        // Any other result is neither an answer nor an end, so the prompt is repeated.
        if (asked != RTNORM) continue;
        const LineOption* chosen = nullptr;
        for (const LineOption& option : kLineOptions) {
            if (std::strcmp(answer, cnl_command_text(option.keyword)) == 0) chosen = &option;
        }
        if (chosen == nullptr) break;
        // The option does its work in the condition: each call is one round, and 0 returns to the
        // keyword prompt.
        while (chosen->run() != 0) {
        }
    }
    qel_retquiet();
    return 1;
}
