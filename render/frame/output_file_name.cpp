// The output file's name asked of the user.
#include <cstdio>
#include <cstring>

#include "render/frame/product_info.h"
#include "render/output/file_output_state.h"

namespace {

// Gets a file name from the user, through a text prompt while a script runs and through the file
// dialog otherwise, and answers 1 only when a name was stored.
constexpr int kCommandActiveScript = 4;  // the host runs a script file

}  // namespace

int dlg_ask_file_name(const char* title, char* name, std::size_t size) {
    QelItem active{};
    if (qel_getvar("CMDACTIVE", &active) == RTNORM && active.value.int16 == kCommandActiveScript) {
        return qel_askstring(1, rnd_message(30, 1), name, static_cast<int>(size)) == RTNORM ? 1
                                                                                           : 0;
    }
    QelItem chosen{};
    const char* extension = fout_extension();
    if (extension[0] == '.') ++extension;
    if (qel_filedialog(title, "", extension, 7, &chosen) != RTNORM) return 0;
    // A short instead of a string means that no name was chosen; the value 1 also prints message
    // (30,2).
    if (chosen.type == RV_SHORT) {
        if (chosen.value.int16 == 1) rnd_print(rnd_message(30, 2));
        return 0;
    }
    if (chosen.type != RV_STRING || chosen.value.string == nullptr) return 0;
    std::snprintf(name, size, "%s", chosen.value.string);
    // The name has been copied by now, so the host's string can go.
    qel_free(chosen.value.string);
    rnd_drop_extension(name);
    return 1;
}
