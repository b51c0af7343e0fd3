// C:BHATCH, C:BPOLY and BHERRS.
#include "programs/tavrel/tvr_boundary.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "hostlink/qel.h"
#include "programs/tavrel/tvr_support.h"

namespace {

constexpr std::size_t kShownMessage = 50;  // characters of a message in its error text

// What one run changes and puts back.
struct RunState {
    // Filled by tvr_echo_off and tvr_undo_begin in bh_start and handed back by bh_finish.
    int echo = 0;
    int undo = 0;
};

// True only while drive works on arguments; it decides whether bh_error records or reports.
bool argument_mode = false;
// Outlives the run so that bh_bherrs can return it later; the next run that begins frees it.
QelItem* error_list = nullptr;  // newest first

// Records an error of a call with arguments, or reports one of a typed command.
void bh_error(const char* message) {
    const std::string text = bh_error_text(message);
    if (!argument_mode) {
        qel_apperror(text.c_str());
        return;
    }
    QelItem* item = qel_buildlist(RV_STRING, text.c_str(), 0);
    if (item == nullptr) return;
    item->next = error_list;
    error_list = item;
}

// 0 when another command is active (the handler ends); else the run has begun.
int bh_start(RunState& state) {
    // This comes before any change, so the caller may return without bh_finish, and the errors of
    // the earlier run are kept.
    if (tvr_command_active()) return 0;
    qel_retquiet();
    argument_mode = false;
    qel_freelist(error_list);
    error_list = nullptr;
    tvr_echo_off(&state.echo);
    tvr_undo_begin(&state.undo);
    return 1;
}

void bh_finish(const RunState& state) {
    // The reverse of the order in bh_start: the undo group is closed while echo is still off.
    tvr_undo_end(state.undo);
    tvr_echo_restore(state.echo);
}

bool is_point(const QelItem* item) {
    return item != nullptr && (item->type == RV_POINT2D || item->type == RV_POINT3D);
}

// Answers the host command's questions from the arguments; the answer is the entity made.
void drive(bool hatch, const QelItem* arguments) {
    // The arguments are checked before any variable is changed, so these early returns have
    // nothing to restore. Only the boundary function records an error; a hatch just leaves the nil
    // answer.
    if (!is_point(arguments)) {
        if (!hatch) bh_error("bpoly: argument 1 was not a point");
        return;
    }
    const double* inside = arguments->value.point;
    const QelItem* next = arguments->next;
    // The selection set may be given, be nil or be left out: (point nil point) and (point point)
    // both leave the second point as the ray.
    const std::int32_t* boundary_set = nullptr;
    if (next != nullptr && next->type == RV_PICKSET) {
        boundary_set = next->value.name;
        next = next->next;
    } else if (next != nullptr && next->type == RV_NIL) {
        next = next->next;
    }
    std::optional<std::array<double, 3>> ray;
    if (next != nullptr) {
        if (!is_point(next)) {
            if (!hatch) bh_error("bpoly: argument 2 or 3 wrong type");
            return;
        }
        ray = std::array<double, 3>{next->value.point[0], next->value.point[1], 0.0};
    }
    // Both variables are changed for the command and restored below; a return added in between
    // would leave the user's settings altered.
    const int pickstyle = tvr_get_short("PICKSTYLE");
    const int hpbound = tvr_get_short("HPBOUND");
    tvr_set_short("PICKSTYLE", 0);
    tvr_set_short("HPBOUND", 1);
    // The calls from here to the interior point feed one host command, which stays open between
    // them, so their order is that of its prompts.
    if (hatch) {
        qel_command(RV_STRING, "_-bhatch", RV_STRING, "_a", RV_STRING, "_i", RV_STRING, "_n",
                    RV_STRING, "", 0);
        qel_command(RV_STRING, "_a", RV_STRING, "_n", RV_STRING, "", 0);
    } else {
        qel_command(RV_STRING, "_-boundary", RV_STRING, "_a", RV_STRING, "_i", RV_STRING, "_n",
                    RV_STRING, "", RV_STRING, "", 0);
    }
    if (boundary_set != nullptr) {
        qel_command(RV_STRING, "_a", RV_STRING, "_b", RV_STRING, "_n", RV_PICKSET, boundary_set,
                    RV_STRING, "", 0);
    }
    if (ray) {
        constexpr double kOrigin[3] = {0.0, 0.0, 0.0};
        qel_command(RV_STRING, "_a", RV_STRING, "_i", RV_STRING, "_n", RV_STRING, "_a", RV_POINT3D,
                    kOrigin, RV_POINT3D, ray->data(), RV_STRING, "", 0);
    }
    const int last = qel_command(RV_POINT3D, inside, RV_STRING, "", 0);
    tvr_set_short("PICKSTYLE", pickstyle);
    tvr_set_short("HPBOUND", hpbound);
    std::int32_t made[2] = {};
    // The last entity is asked for only if the command ended normally; otherwise the nil set in
    // run stands.
    if (last == RTNORM && qel_lastentity(made) == RTNORM) qel_retname(made, RV_ENTITY);
}

int run(bool hatch) {
    RunState state;
    if (bh_start(state) == 0) return 1;
    const QelItem* arguments = qel_callargs();
    // Typed without arguments, the host command is only started, and its questions are left to the
    // user.
    if (arguments == nullptr) {
        qel_command(RV_STRING, hatch ? "_-bhatch" : "_-boundary", 0);
        bh_finish(state);
        return 1;
    }
    argument_mode = true;
    // Nil is the answer unless drive replaces it with the entity made.
    qel_retnil();
    drive(hatch, arguments);
    bh_finish(state);
    argument_mode = false;
    return 1;
}

}  // namespace

std::string bh_error_text(const char* message) {
    char text[96];
    // The precision cuts the message at 50 bytes, so the text takes at most 7 + 2 + 50 + 1 and the
    // terminator, 61 of the 96.
    std::snprintf(text, sizeof text, "%s%s:\n%.*s\n", "fh_edit", "",
                  static_cast<int>(kShownMessage), message);
    return text;
}

int bh_bhatch() {
    return run(true);
}

int bh_bpoly() {
    return run(false);
}

int bh_bherrs() {
    // Reading does not clear the list: a second call returns the same errors until another run
    // begins.
    if (error_list != nullptr) {
        qel_retlist(error_list);
    } else {
        qel_retnil();
    }
    return 1;
}
