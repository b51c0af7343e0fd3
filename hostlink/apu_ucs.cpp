// Coordinate systems asked by the utilities: the UCS options and their points, a UCS made
// current, points mapped from the remembered UCS, and the drawing variables saved around the
// UCS commands.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "hostlink/apu.h"
#include "hostlink/apu_input_state.h"
#include "hostlink/apu_support.h"

namespace {

using apu::input;
using apu::kTiny;
using apu::Point;

// Message numbers, given to input_text for prompts and option words and to print_message for
// refusals. The axis words must stay consecutive from kTextAxisX (93, 94, 95), since ask_axis
// subtracts to get the axis index.
enum UcsText : int {
    kTextUcsPrompt = 75,
    kTextUcsOptions = 76,
    kTextUcsKeywords = 77,
    kTextDefaultOption = 78,
    kTextThreePoint = 79,
    kTextOrigin = 80,
    kTextXPoint = 81,
    kTextXAtOrigin = 82,
    kTextPlanePoint = 83,
    kTextPlaneAtX = 84,
    kTextPlaneAtOrigin = 85,
    kTextCollinear = 86,
    kTextZAxis = 87,
    kTextZOrigin = 88,
    kTextZPoint = 89,
    kTextZAtOrigin = 90,
    kTextView = 91,
    kTextViewOrigin = 92,
    kTextAxisX = 93,
    kTextAxisZ = 95,
    kTextAxisPromptStart = 96,
    kTextAxisPromptEnd = 97,
    kTextPrevious = 98,
    kTextNoPrevious = 99,
    kTextEntity = 100,
    kTextEntityFromArguments = 101,
};

// The plain value a drawing variable takes while a UCS command runs. `real` picks the type it is
// set with: THICKNESS gets the real 0.0, LUNITS the short 1.
struct VariableDefault {
    const char* name;
    bool real;
    int value;
};
constexpr VariableDefault kDrawingVariables[] = {
    {"CMDECHO", false, 0},  {"BLIPMODE", false, 0}, {"HIGHLIGHT", false, 0}, {"UCSICON", false, 0},
    {"AUNITS", false, 0},   {"LUNITS", false, 1},   {"ORTHOMODE", false, 0}, {"OSMODE", false, 0},
    {"SNAPMODE", false, 0}, {"THICKNESS", true, 0}, {"ELEVATION", true, 0},  {"ANGDIR", false, 0},
};

double distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Compares whole words without regard to case: an option "view" matches a word "VIEW", but "v"
// does not, so abbreviations must be expanded before they get here.
bool same_word(const std::string& option, int number) {
    const std::string word = apu::input_text(number);
    if (option.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // toupper takes only unsigned char values or EOF, so a plain char with a negative value
        // has to be cast first.
        if (std::toupper(static_cast<unsigned char>(option[i])) !=
            std::toupper(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

// A point of the UCS options. A wrong point prints its message and asks again interactively;
// in argument mode it fails.
class PointAsker {
  public:
    // Asks with `prompt`; RTNORM, RTEMPTY or the failure.
    int ask(const std::string& prompt, double* point) {
        return apu_ask_value('P', nullptr, prompt.c_str(), point);
    }

    // Prints `number`; true when the point should be asked again.
    bool refused(int number) {
        // The message is printed first, so argument mode shows it too; a failed print ends the
        // retry loop even when interactive.
        return apu::print_message(kApuInputModule, number) && !input().argument_mode;
    }
};

// Asks for the points in order, each checked against those already accepted, so a refusal repeats
// only the point in question. Any status but RTNORM from a prompt, an empty answer included, goes
// straight back to the caller.
int ask_three_points(bool origin_given, double* origin, double* x_point, double* plane_point) {
    PointAsker asker;
    int status = RTNORM;
    // With origin_given, `origin` already holds the point typed at the option prompt, and the
    // short circuit skips this question.
    if (!origin_given && (status = asker.ask(apu::input_text(kTextOrigin), origin)) != RTNORM) {
        return status;
    }
    for (;;) {
        if ((status = asker.ask(apu::input_text(kTextXPoint), x_point)) != RTNORM) return status;
        // Two points closer than kTiny give no direction for the X axis.
        if (distance(origin, x_point) >= kTiny) break;
        if (!asker.refused(kTextXAtOrigin)) return RTFAULT;
    }
    for (;;) {
        if ((status = asker.ask(apu::input_text(kTextPlanePoint), plane_point)) != RTNORM) {
            return status;
        }
        int problem = 0;
        // The coincidence tests come before the collinear one, so that a point lying on another
        // gets the more exact message.
        if (distance(plane_point, x_point) < kTiny) {
            problem = kTextPlaneAtX;
        } else if (distance(plane_point, origin) < kTiny) {
            problem = kTextPlaneAtOrigin;
        } else if (apu_collinear(origin, x_point, plane_point)) {
            problem = kTextCollinear;
        }
        if (problem == 0) return RTNORM;
        if (!asker.refused(problem)) return RTFAULT;
    }
}

int ask_z_axis(double* origin, double* x_point, double* plane_point) {
    PointAsker asker;
    int status = asker.ask(apu::input_text(kTextZOrigin), origin);
    if (status != RTNORM) return status;
    double z_point[3];
    for (;;) {
        if ((status = asker.ask(apu::input_text(kTextZPoint), z_point)) != RTNORM) return status;
        if (distance(origin, z_point) >= kTiny) break;
        if (!asker.refused(kTextZAtOrigin)) return RTFAULT;
    }
    // Turns the axis into the same three points the other options give, so the caller needs no
    // special case.
    apu_ucs_from_z(origin, z_point, x_point, plane_point);
    return RTNORM;
}

// Builds a system parallel to the screen: the display's X and Y directions are turned into UCS
// directions and added to the chosen origin.
int ask_view(double* origin, double* x_point, double* plane_point) {
    int status = PointAsker().ask(apu::input_text(kTextViewOrigin), origin);
    // An empty answer stands for the remembered origin; with no remembered UCS the RTEMPTY goes
    // back to the caller.
    if (status == RTEMPTY && input().remembered_ucs) {
        std::memcpy(origin, (*input().remembered_ucs)[0].data(), 3 * sizeof(double));
        status = apu_wcs_to_ucs(origin, origin);
        if (status == RTNORM) status = apu_point_from_saved_ucs(origin);
    }
    if (status != RTNORM) return status;
    QelItem display{};
    // The transform's system codes: 2 is the display, 1 the current UCS.
    display.type = RV_SHORT;
    display.value.int16 = 2;
    QelItem ucs{};
    ucs.type = RV_SHORT;
    ucs.value.int16 = 1;
    const double units[2][3] = {{1, 0, 0}, {0, 1, 0}};
    double* targets[2] = {x_point, plane_point};
    for (int i = 0; i < 2; ++i) {
        double along[3];
        // The displacement flag 1 makes the unit vector a direction, so the offset between the two
        // origins is not added.
        if (qel_transform(units[i], &display, &ucs, 1, along) != RTNORM) return RTFAULT;
        // An origin of (5,5,0) and a direction of (1,0,0) give the point (6,5,0).
        for (int k = 0; k < 3; ++k) targets[i][k] = origin[k] + along[k];
    }
    return RTNORM;
}

// Puts the new X axis along the chosen axis and the plane point along the one after it, in cyclic
// order. `option` must be one of the three axis word numbers.
int ask_axis(int option, double* origin, double* x_point, double* plane_point) {
    const std::string word = apu::input_text(option);
    const std::string prompt =
        apu::input_text(kTextAxisPromptStart) + word + apu::input_text(kTextAxisPromptEnd);
    const int status = PointAsker().ask(prompt, origin);
    if (status != RTNORM) return status;
    const int axis = option - kTextAxisX;  // X, Y, Z
    for (int k = 0; k < 3; ++k) {
        x_point[k] = origin[k] + (k == axis ? 1.0 : 0.0);
        // For Z the axis is 2 and (2 + 1) % 3 is 0: from origin (0,0,0), x_point is (0,0,1) and
        // plane_point is (1,0,0).
        plane_point[k] = origin[k] + (k == (axis + 1) % 3 ? 1.0 : 0.0);
    }
    return RTNORM;
}

int ask_entity(double* origin, double* x_point, double* plane_point) {
    // Picking needs the user, so argument mode is refused before the pick starts.
    if (input().argument_mode) {
        apu::print_message(kApuInputModule, kTextEntityFromArguments);
        return RTFAULT;
    }
    // The pick also gives a Z point, which is dropped: the three other points already fix the
    // system.
    double z_point[3];
    return apu_pick_geometry(nullptr, 0, origin, x_point, plane_point, z_point);
}

// Appends to the list only when the variable could be read, so the restore never sets a value that
// was not kept.
int save_variable(const char* name) {
    QelItem value{};
    const int status = qel_getvar(name, &value);
    if (status == RTNORM) input().saved_variables.push_back({name, value, true});
    return status;
}

}  // namespace

namespace apu {

// With a null origin only the option is sent, as for "_PREV"; otherwise all three points must be
// given. The drawing variables are restored whether or not the command succeeded, and the result
// is the command's status, not the restore's.
int ucs_command(const char* option, const double* origin, const double* x_point,
                const double* plane_point) {
    apu_save_drawing_vars();
    const int status = origin != nullptr
                           ? qel_command(RV_STRING, "_.UCS", RV_STRING, option, RV_POINT3D, origin,
                                         RV_POINT3D, x_point, RV_POINT3D, plane_point, 0)
                           : qel_command(RV_STRING, "_.UCS", RV_STRING, option, 0);
    apu_restore_drawing_vars();
    return status;
}

}  // namespace apu

// Turns an option into three points in the current UCS. A null `option` prompts for one; a given
// one skips the prompt. A word that matches no option gives RTFAULT. Only success replaces the
// remembered UCS, so a cancelled or failed request leaves the earlier one for the previous option.
int apu_ask_ucs_points(const char* prompt, const char* option, double* origin, double* x_point,
                       double* plane_point) {
    for (;;) {
        std::string chosen = option != nullptr ? option : "";
        bool origin_given = false;
        if (option == nullptr) {
            const std::string asked =
                (prompt != nullptr ? std::string(prompt) : apu::input_text(kTextUcsPrompt)) +
                apu::input_text(kTextUcsOptions);
            // The input bits and keywords are shared state that must be set before the question
            // they belong to, and again on each turn of the loop.
            input().bits = 0;
            input().keywords = apu::input_text(kTextUcsKeywords);
            const int status = apu_ask_value('P', nullptr, asked.c_str(), origin);
            if (status == RTKWORD) {
                char keyword[apu::kKeywordLimit + 1];
                apu_last_keyword(keyword, sizeof keyword);
                chosen = keyword;
            } else if (status == RTNORM || status == RTEMPTY) {
                // A point or an empty answer takes the default option. A point also counts as its
                // origin, already stored in `origin`; after an empty answer the option asks for
                // its own.
                chosen = apu::input_text(kTextDefaultOption);
                origin_given = status == RTNORM;
            } else {
                return status;
            }
        }
        // Stays RTFAULT when no branch below recognises the word.
        int status = RTFAULT;
        if (same_word(chosen, kTextThreePoint)) {
            status = ask_three_points(origin_given, origin, x_point, plane_point);
        } else if (same_word(chosen, kTextZAxis)) {
            status = ask_z_axis(origin, x_point, plane_point);
        } else if (same_word(chosen, kTextView)) {
            status = ask_view(origin, x_point, plane_point);
        } else if (same_word(chosen, kTextAxisX) || same_word(chosen, kTextAxisX + 1) ||
                   same_word(chosen, kTextAxisZ)) {
            // The Y axis has no enumerator of its own; its word is number 94, one past kTextAxisX.
            const int axis = same_word(chosen, kTextAxisX)       ? kTextAxisX
                             : same_word(chosen, kTextAxisX + 1) ? kTextAxisX + 1
                                                                 : kTextAxisZ;
            status = ask_axis(axis, origin, x_point, plane_point);
        } else if (same_word(chosen, kTextPrevious)) {
            if (!input().remembered_ucs) {
                if (!apu::print_message(kApuInputModule, kTextNoPrevious) ||
                    input().argument_mode) {
                    return RTFAULT;
                }
                // Dropping the given option makes the next turn prompt, instead of meeting the
                // same missing UCS again.
                option = nullptr;
                continue;
            }
            double* targets[3] = {origin, x_point, plane_point};
            for (int i = 0; i < 3; ++i) {
                // The remembered points are kept in world coordinates, so they are converted to
                // the UCS that is current now.
                std::memcpy(targets[i], (*input().remembered_ucs)[i].data(), 3 * sizeof(double));
                apu_wcs_to_ucs(targets[i], targets[i]);
            }
            status = RTNORM;
        } else if (same_word(chosen, kTextEntity)) {
            status = ask_entity(origin, x_point, plane_point);
        }
        if (status != RTNORM) return status;
        // World coordinates keep the remembered points meaningful after the current UCS changes.
        std::array<Point, 3> world;
        const double* points[3] = {origin, x_point, plane_point};
        for (int i = 0; i < 3; ++i) apu_ucs_to_wcs(points[i], world[i].data());
        input().remembered_ucs = world;
        return RTNORM;
    }
}

// Asks for a UCS and makes it current. The counters move only after the command has succeeded, so
// a cancelled question or a refused command leaves them as they were.
int apu_ucs_3point(const char* prompt) {
    double origin[3];
    double x_point[3];
    double plane_point[3];
    const int asked = apu_ask_ucs_points(prompt, nullptr, origin, x_point, plane_point);
    if (asked != RTNORM) return asked;
    const int status = apu::ucs_command("_3", origin, x_point, plane_point);
    if (status != RTNORM) return status;
    // Only the first UCS saves the icon setting; a later one would save the 3 set below. The read
    // comes after ucs_command, which puts UCSICON back itself.
    if (input().ucs_count++ == 0) {
        if (const auto icon = apu::number_variable("UCSICON")) {
            input().saved_ucsicon = static_cast<std::int16_t>(*icon);
        }
        apu::set_short_variable("UCSICON", 3);
    }
    ++input().ucs_depth;
    return RTNORM;
}

// Takes coordinates given in the remembered UCS and replaces them with those of the same place in
// the current UCS. It makes the remembered UCS current, reads the point out to world coordinates,
// goes back with "_PREV" and converts again. Without a temporary or a remembered UCS, or with
// collinear points that define no plane, `point` stays as it is and the result is RTNORM.
int apu_point_from_saved_ucs(double* point) {
    if (!input().temporary_ucs || !input().remembered_ucs) return RTNORM;
    const std::array<Point, 3>& world = *input().remembered_ucs;
    if (apu_collinear(world[0].data(), world[1].data(), world[2].data())) return RTNORM;
    double current[3][3];
    // Converted before the switch, while the UCS in which the command reads its points is still
    // current.
    for (int i = 0; i < 3; ++i) apu_wcs_to_ucs(world[i].data(), current[i]);
    if (apu::ucs_command("_3P", current[0], current[1], current[2]) != RTNORM) return RTFAULT;
    apu_ucs_to_wcs(point, point);
    if (apu::ucs_command("_PREV") != RTNORM) return RTFAULT;
    return apu_wcs_to_ucs(point, point);
}

// Holds a single save: a second call before the restore empties the list and records the plain
// values instead. Pair each call with apu_restore_drawing_vars and do not nest them; ucs_command
// makes such a pair itself.
int apu_save_drawing_vars() {
    input().saved_variables.clear();
    for (const VariableDefault& variable : kDrawingVariables) {
        // A variable the host cannot read is neither saved nor changed.
        if (save_variable(variable.name) != RTNORM) continue;
        QelItem plain{};
        if (variable.real) {
            plain.type = RV_REAL;
            plain.value.real = variable.value;
        } else {
            plain.type = RV_SHORT;
            plain.value.int16 = static_cast<std::int16_t>(variable.value);
        }
        qel_setvar(variable.name, &plain);
    }
    return RTNORM;
}

int apu_restore_drawing_vars() {
    int status = RTNORM;
    for (const apu::SavedVariable& variable : input().saved_variables) {
        // One failure does not stop the rest from being set back; it only turns the result into
        // RTFAULT.
        if (qel_setvar(variable.name, &variable.value) != RTNORM) status = RTFAULT;
    }
    // Emptied even after a failure, so a second restore sets nothing and gives RTNORM.
    input().saved_variables.clear();
    return status;
}

// Keeps CMDECHO apart from the drawing variables' list, so a ucs_command between this and
// apu_echo_restore saves and restores the 0 without losing the first value.
int apu_echo_off() {
    QelItem echo{};
    if (qel_getvar("CMDECHO", &echo) != RTNORM) return RTFAULT;
    input().saved_echo = echo;
    return apu::set_short_variable("CMDECHO", 0);
}

// Works once for each apu_echo_off: the saved value is cleared even when setting it fails, and a
// further call gives RTFAULT.
int apu_echo_restore() {
    if (!input().saved_echo) return RTFAULT;
    const int status = qel_setvar("CMDECHO", &*input().saved_echo);
    input().saved_echo.reset();
    return status;
}
