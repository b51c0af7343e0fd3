// The construction-circle command and its options.
#include "programs/linewick/cnl_circles.h"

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

// Draws construction circles in a loop that runs until the user ends it. A picked point becomes a
// centre and leads to a radius prompt, while a keyword is looked up in a table and runs the
// matching option. The options gather their input through host prompts or an entity pick, flatten
// the geometry to Z 0 and hand it to one helper that creates the circle. A cancelled prompt inside
// an option draws nothing and returns to the main prompt, so circles already made stay.
constexpr double kUcsNormal[3] = {0, 0, 1};

// The circle made in one undo group with the echo off.
void make_circle(const double* centre, double radius, const double* normal) {
    cnl_in_undo_group([&] { cnl_make_ccircle(centre, radius, normal, cnl_state().current_layer); });
}

// Flattens the caller's centre in place, but only after the distance prompt, which therefore still
// measures from the point as picked.
void circle_radius(double* centre) {
    double radius = 0.0;
    if (apu_ask_dist(centre, cnl_command_text(60), &radius) == RTNORM) {
        centre[2] = 0.0;
        make_circle(centre, radius, kUcsNormal);
    }
    qel_retquiet();
}

void circle_3points() {
    double p1[3];
    double p2[3];
    double p3[3];
    // The && chain stops at the first prompt that doesn't return RTNORM, so no point is used
    // unset. Both later prompts take p1 as their base point.
    if (apu_ask_point(nullptr, cnl_command_text(61), p1) == RTNORM &&
        apu_ask_point(p1, cnl_command_text(62), p2) == RTNORM &&
        apu_ask_point(p1, cnl_command_text(63), p3) == RTNORM) {
        p1[2] = p2[2] = p3[2] = 0.0;
        double centre[3];
        double radius = 0.0;
        // Without a circle through the points, centre and radius are not used and message 64 is
        // shown instead.
        if (sup_circle_3points(p1, p2, p3, centre, &radius)) {
            make_circle(centre, radius, kUcsNormal);
        } else {
            cnl_say(64);
        }
    }
    qel_retquiet();
}

void circle_diameter() {
    double p1[3];
    double p2[3];
    if (apu_ask_point(nullptr, cnl_command_text(65), p1) == RTNORM &&
        apu_ask_point(p1, cnl_command_text(66), p2) == RTNORM) {
        // Z is cleared before measuring so that the radius is the distance in the plane. Points
        // (0,0) and (6,8) give centre (3,4) and radius 5.
        p1[2] = p2[2] = 0.0;
        const double centre[3] = {(p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2, 0.0};
        make_circle(centre, qel_distance(centre, p1), kUcsNormal);
    }
    qel_retquiet();
}

// The circle of a pick usable here: circular (else message `not_circular`, the entity
// un-highlighted) and in the UCS's XY plane (else `not_parallel`).
bool usable_circle(CnlPick& pick, CnlCircle& circle, int not_circular, int not_parallel) {
    if (!pick.circle(circle)) {
        cnl_say(not_circular);
        pick.release();
        return false;
    }
    if (!cnl_circle_in_ucs_plane(circle)) {
        cnl_say(not_parallel);
        return false;
    }
    circle.centre[2] = 0.0;
    return true;
}

void circle_copy() {
    CnlPick pick;
    if (!pick.ask(cnl_command_text(67))) return;
    CnlCircle circle;
    if (usable_circle(pick, circle, 68, 69)) make_circle(circle.centre, circle.radius, kUcsNormal);
    qel_retquiet();
}

void circle_offset() {
    CnlPick pick;
    if (!pick.ask(cnl_command_text(70))) return;
    CnlCircle circle;
    if (!usable_circle(pick, circle, 71, 72)) {
        qel_retquiet();
        return;
    }
    double offset = 0.0;
    const int asked = apu_ask_real(cnl_command_text(73), &offset);
    if (asked == RTNORM) {
        apu_ask_options(0, cnl_command_text(74));
        char side[133] = {};
        // Anything but a cancel draws a circle: the keyword of message 76 selects the inner side,
        // and every other answer the outer one.
        if (apu_ask_keyword(cnl_command_text(75), side, sizeof side) != RTCANCEL) {
            // The sign of the offset is dropped, since the side decides the direction. With radius
            // 5, an offset of 2 or -2 gives 3 inside and 7 outside.
            if (std::strcmp(side, cnl_command_text(76)) == 0) {
                make_circle(circle.centre, circle.radius - std::fabs(offset), kUcsNormal);
            } else {
                make_circle(circle.centre, circle.radius + std::fabs(offset), circle.normal);
            }
        }
    } else if (asked == RTEMPTY) {
        double through[3];
        if (apu_ask_point(nullptr, cnl_command_text(77), through) == RTNORM) {
            through[2] = 0.0;
            // The Z term is zero because usable_circle has flattened the centre. Centre (3,4) and
            // point (6,8) give reach (3,4,0) and radius 5.
            const double reach[3] = {through[0] - circle.centre[0], through[1] - circle.centre[1],
                                     -circle.centre[2]};
            make_circle(circle.centre, sup_length(reach), kUcsNormal);
        }
    }
    qel_retquiet();
}

struct CircleOption {
    int keyword;  // message of module 30
    void (*run)();
};

// The keyword is compared by strcmp with the message text, so a row matches only when both agree
// exactly, including case.
constexpr CircleOption kCircleOptions[] = {
    {56, circle_3points},
    {57, circle_diameter},
    {58, circle_copy},
    {59, circle_offset},
};

}  // namespace

int cnl_cncircle() {
    if (!cnl_check_ready()) return 1;
    cnl_update_view_box();
    for (;;) {
        apu_ask_options(0, cnl_command_text(54));
        double centre[3];
        const int asked = apu_ask_point(nullptr, cnl_command_text(55), centre);
        if (asked == RTNORM) {
            circle_radius(centre);
            continue;
        }
        // A failed or refused input would fail again at once: it ends the command too.
        if (asked == RTCANCEL || asked == RTEMPTY || asked == RTFAULT || asked == RTREJECT) break;
        // Any other result code just repeats the prompt.
        if (asked != RTKWORD) continue;
        char keyword[133] = {};
        apu_last_keyword(keyword, sizeof keyword);
        const CircleOption* chosen = nullptr;
        for (const CircleOption& option : kCircleOptions) {
            if (std::strcmp(keyword, cnl_command_text(option.keyword)) == 0) chosen = &option;
        }
        // A keyword that matches no row ends the command.
        if (chosen == nullptr) break;
        chosen->run();
    }
    qel_retquiet();
    return 1;
}
