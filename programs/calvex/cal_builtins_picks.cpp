// The built-in functions that ask the user: object snaps, radii, the normal of a picked arc, the
// functions on two picked end points, and CUR. A cancelled or refused prompt ends the evaluation
// without a message.
#include <string>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "programs/calvex/cal_builtin_functions.h"
#include "programs/calvex/cal_builtin_support.h"
#include "programs/calvex/cal_messages.h"

namespace calvex {
namespace {

// The values are the message numbers that cal_text looks up in kCalPromptModule, so a number may
// change only together with the text stored under it.
enum PromptText : int {
    kRadiusPrompt = 1,
    kNormalPrompt = 2,
    kFirstEndPoint = 3,
    kSecondEndPoint = 4,
    kEndPointsCoincide = 5,
    kFirstLine = 6,
    kSecondLine = 7,
    kCursorPrompt = 8,
    kSnapBefore = 9,
    kSnapAfter = 10,
};

// Copies the text into a std::string so that callers can join several pieces into one prompt.
std::string prompt_text(int number) {
    return cal_text(kCalPromptModule, number);
}

// A point snapped with `mode` ("_END" ...): the host's LASTPOINT becomes it.
void snapped(const char* mode) {
    if (!no_arguments(mode)) return;
    // Adding 1 to `mode` skips its leading underscore: "_END" goes to the host as the snap mode,
    // while the prompt shows END between the two texts.
    const std::string prompt = prompt_text(kSnapBefore) + (mode + 1) + prompt_text(kSnapAfter);
    Vec point;
    if (apu_pick_snapped_point(prompt.c_str(), mode, point.p) != RTNORM) return cal_error(0);
    // Runs only after a successful pick, so a cancelled prompt does not set the last point. A
    // later "@" in the same expression reads LASTPOINT and therefore starts from this point.
    set_last_point(point);
    result_vector(point);
}

// Two distinct end points picked for the function `name`; false (the evaluation ended) when a
// pick failed.
bool two_end_points(const std::string& name, Vec& first, Vec& second) {
    const std::string first_prompt = prompt_text(kFirstEndPoint) + name + ":\n";
    const std::string second_prompt = prompt_text(kSecondEndPoint) + name + ":\n";
    // Asks for both points again until they lie at least kTiny apart. VEE1 and PLDEE divide by the
    // distance between the points and rely on this.
    for (;;) {
        // The || skips the second prompt when the first pick fails, so one cancel is enough to
        // leave the function.
        if (apu_pick_snapped_point(first_prompt.c_str(), "_END", first.p) != RTNORM ||
            apu_pick_snapped_point(second_prompt.c_str(), "_END", second.p) != RTNORM) {
            cal_error(0);
            return false;
        }
        if (length(second - first) >= kTiny) return true;
        qel_printf("%s", cal_text(kCalPromptModule, kEndPointsCoincide));
    }
}

// The end points of a function without arguments.
bool picked_without_arguments(const char* name, Vec& first, Vec& second) {
    // The argument check comes first, so a call with wrong arguments is refused before the user is
    // asked for anything.
    return no_arguments(name) && two_end_points(name, first, second);
}

// PLTEE(t) and PLDEE(dist): one scalar, then the two end points.
bool picked_with_scalar(const char* name, const char* usage, double& s, Vec& first, Vec& second) {
    if (!arguments_are("s", usage)) return false;
    // The scalar is copied out of the shared argument area before the prompts start.
    s = scalar_argument(0);
    return two_end_points(name, first, second);
}

}  // namespace

void fn_end() {
    snapped("_END");
}

void fn_mid() {
    snapped("_MID");
}

void fn_cen() {
    snapped("_CEN");
}

void fn_int() {
    snapped("_INT");
}

void fn_nea() {
    snapped("_NEA");
}

void fn_nod() {
    snapped("_NOD");
}

void fn_qua() {
    snapped("_QUA");
}

void fn_per() {
    snapped("_PER");
}

void fn_tan() {
    snapped("_TAN");
}

void fn_ins() {
    snapped("_INS");
}

void fn_rad() {
    if (!no_arguments("RAD")) return;
    double radius = 0.0;
    if (apu_pick_radius(cal_text(kCalPromptModule, kRadiusPrompt), &radius) != RTNORM) {
        return cal_error(0);
    }
    result_real(radius);
}

void picked_normal() {
    // The pick fills four points, but the normal needs just two of them: it is the direction from
    // the origin to the point on the Z axis, scaled to length 1.
    Vec origin, x_point, y_point, z_point;
    if (apu_pick_geometry(cal_text(kCalPromptModule, kNormalPrompt), 0, origin.p, x_point.p,
                          y_point.p, z_point.p) != RTNORM) {
        return cal_error(0);
    }
    const Vec normal = z_point - origin;
    result_vector((1.0 / length(normal)) * normal);
}

void fn_mee() {
    Vec a, b;
    // The midpoint is the mean of the two points: (0,0,0) and (4,2,0) give (2,1,0).
    if (picked_without_arguments("MEE", a, b)) result_vector(0.5 * (a + b));
}

void fn_dee() {
    Vec a, b;
    if (picked_without_arguments("DEE", a, b)) result_real(length(b - a));
}

void fn_nee() {
    Vec a, b;
    if (!picked_without_arguments("NEE", a, b)) return;
    Vec normal;
    // xy_normal can refuse a direction even though two_end_points accepted the points as distinct,
    // so its answer is tested before `normal` is used.
    if (!xy_normal(b - a, normal)) return cal_error(kLine2dCoincide, "NEE");
    result_vector(normal);
}

void fn_vee() {
    Vec a, b;
    if (picked_without_arguments("VEE", a, b)) result_vector(b - a);
}

void fn_vee1() {
    Vec a, b;
    // The length cannot be zero here, because two_end_points returns true only for points at least
    // kTiny apart.
    if (picked_without_arguments("VEE1", a, b)) result_vector((1.0 / length(b - a)) * (b - a));
}

void fn_pltee() {
    double t = 0.0;
    Vec a, b;
    // Weights the points by t: 0 gives the first point, 1 the second, 0.25 a quarter of the way.
    // Values outside 0 to 1 are accepted and give points on the line beyond the picked ends.
    if (picked_with_scalar("PLTEE", "PLTEE(t)", t, a, b)) result_vector(t * b + (1.0 - t) * a);
}

void fn_pldee() {
    double dist = 0.0;
    Vec a, b;
    if (!picked_with_scalar("PLDEE", "PLDEE(dist)", dist, a, b)) return;
    // Turns the distance into the fraction of the segment that PLTEE takes as t: a distance of 5
    // on a segment of length 20 gives 0.25. A negative distance lands before the first point.
    const double h = dist / length(b - a);
    result_vector(h * b + (1.0 - h) * a);
}

void fn_ille() {
    if (!no_arguments("ILLE")) return;
    Vec a1, a2, b1, b2;
    // The line's own text stands in for the function name in the prompts. A failed pick has
    // already recorded its error inside two_end_points, so a plain return is enough.
    if (!two_end_points(prompt_text(kFirstLine), a1, a2) ||
        !two_end_points(prompt_text(kSecondLine), b1, b2)) {
        return;
    }
    Vec crossing;
    if (qel_intersect(a1.p, a2.p, b1.p, b2.p, 0, crossing.p) != RTNORM) {
        return cal_error(kNoIntersection, "ILLE");
    }
    result_vector(crossing);
}

void fn_cur() {
    if (!no_arguments("CUR")) return;
    qel_askoptions(9, nullptr);
    Vec point;
    if (qel_askpoint(nullptr, cal_text(kCalPromptModule, kCursorPrompt), point.p) != RTNORM) {
        return cal_error(0);
    }
    set_last_point(point);
    result_vector(point);
}

}  // namespace calvex
