// The library's 17 commands: each row's English function name, the number of its localised name
// in message group 88, and its dispatch code; defined in the host when a drawing opens and
// removed when it closes.
#include "render/frame/rnd.h"

namespace {
struct CommandRow {
    const char* name;
    int localised;  // message (88, localised)
    int code;
};

constexpr CommandRow kCommandRows[] = {
    {"c:rconfig", 32, 101},  {"c:replay", 33, 104},  {"c:render", 34, 1004}, {"c:saveimg", 38, 113},
    {"c:light", 40, 121},    {"c:scene", 41, 123},   {"c:rpref", 42, 124},   {"c:stats", 43, 125},
    {"c:finish", 45, 127},   {"c:rendscr", 49, 131}, {"c:rmat", 58, 136},    {"c:kbmin", 59, 137},
    {"c:kbmout", 60, 138},   {"c:fbconv", 61, 140},  {"c:matlib", 56, 139},  {"c:showmat", 64, 143},
    {"c:rfileopt", 66, 144},
};

bool commands_defined = false;

int refuse(int message, const char* name) {
    qel_printf(rnd_message(88, message), name);
    return RTFAULT;
}
}  // namespace

int rnd_define_commands() {
    for (const CommandRow& row : kCommandRows) {
        if (qel_definefunc(row.name, row.code) != RTNORM) {
            return refuse(31, row.name);
        }
        const char* localised = rnd_message(88, row.localised);
        if (qel_definefunc(localised, row.code) != RTNORM) {
            return refuse(31, localised);
        }
    }
    commands_defined = true;
    return 1;
}

int rnd_undefine_commands() {
    if (!commands_defined) {
        return 1;
    }
    commands_defined = false;
    for (const CommandRow& row : kCommandRows) {
        if (qel_undefinefunc(row.name, row.code) == 0) {
            return refuse(74, row.name);
        }
        const char* localised = rnd_message(88, row.localised);
        if (qel_undefinefunc(localised, row.code) == 0) {
            return refuse(74, localised);
        }
    }
    return 1;
}
