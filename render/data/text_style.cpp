// The text style "UMBREL" that the render blocks' attributes are written in, made once per
// drawing with the first font found along the host's search path.
#include <cstdio>
#include <string>

#include "render/data/host_variables.h"
#include "render/data/render_data_init.h"
#include "render/frame/rnd.h"

namespace {
constexpr char kStyle[] = "UMBREL";

// The font of the new style: "simplex", else "txt", else the first style's font file; false
// after message (97,18) when there is none.
bool choose_font(char* font, std::size_t size) {
    char path[512];
    for (const char* name : {"simplex", "txt"}) {
        const std::string file = std::string(name) + ".qsh";
        if (qel_locatefile(file.c_str(), path, sizeof path) == RTNORM) {
            std::snprintf(font, size, "%s", name);
            return true;
        }
    }
    QelItem* first = qel_tablenext("STYLE", 1);
    const QelItem* file = first != nullptr ? gtval(3, first) : nullptr;
    const bool found = file != nullptr && file->value.string != nullptr;
    if (found) std::snprintf(font, size, "%s", file->value.string);
    qel_freelist(first);
    if (!found) rnd_print(rnd_message(97, 18));
    return found;
}
}  // namespace

int style_ensure() {
    if (tbl_exists("STYLE", kStyle)) return 1;
    QelItem saved{};
    std::string previous;
    if (qel_getvar("TEXTSTYLE", &saved) == RTNORM && saved.type == RV_STRING &&
        saved.value.string != nullptr) {
        previous = saved.value.string;
        qel_free(saved.value.string);
    }
    char font[256];
    if (!choose_font(font, sizeof font)) return 0;
    int status = qel_command(RV_STRING, "_.STYLE", RV_STRING, kStyle, RV_STRING, font, RV_REAL,
                             0.2, RV_REAL, 1.0, RV_REAL, 0.0, RV_STRING, "_NO", RV_STRING, "_NO", 0);
    // The host may leave the command open on its last question.
    if (status == RTNORM && var_short("CMDACTIVE") != 0) status = qel_command(RV_STRING, "_NO", 0);
    QelItem restore{};
    restore.type = RV_STRING;
    restore.value.string = const_cast<char*>(previous.c_str());
    if (!previous.empty()) qel_setvar("TEXTSTYLE", &restore);
    if (status != RTNORM || !tbl_exists("STYLE", kStyle)) {
        rnd_print(rnd_message(97, 19));
        return 0;
    }
    return 1;
}
