// Where the shader list and the preset files are found, and a shader's parameters read from them.
#include <unistd.h>

#include <cstring>
#include <string>

#include "render/data/shader_paths.h"
#include "render/data/shaders.h"

using shader_paths::config_text;
using shader_paths::for_each_folder;
using shader_paths::join_backslash;
using shader_paths::shown;

// Finds shader files and reads one shader's parameters from them. A name is tried as given, then
// in the folder of SHADE, then in the folders of QMRK, and when none has it an alert lists the
// places, cut by path_shorten to fit. shd_preset_load chooses between the shader list and a preset
// file, starts the shared reader with the wanted kind and names, and hands the open file to
// read_found_record, which reads up to the match and closes it.
void path_shorten(char* path, std::size_t width) {
    for (char* at = path; *at != '\0'; ++at) {
        if (*at == '/') *at = '\\';
    }
    const std::size_t length = std::strlen(path);
    if (length <= width || width < 4) return;
    // Three places go to the dots: for width 48 the last 45 characters are searched for a
    // backslash, so the result never exceeds 48 and fits back into the longer path.
    const std::size_t room = width - 3;
    const char* tail = nullptr;
    for (const char* at = path + length - room; at < path + length; ++at) {
        if (*at == '\\') {
            tail = at;
            break;
        }
    }
    std::string shortened = "...";
    shortened += tail != nullptr ? tail : path + length - room;
    std::memcpy(path, shortened.c_str(), shortened.size() + 1);
}

std::FILE* shd_file_open(const char* name) {
    if (std::FILE* file = shader_paths::open_file(name, "r")) return file;
    const std::string shade = config_text("SHADE");
    if (!shade.empty()) {
        if (std::FILE* file = shader_paths::open_file(join_backslash(shade, name), "r")) return file;
    }
    const std::string paths = config_text("QMRK");
    std::FILE* found = nullptr;
    // Answering true stops the walk, so the first folder holding the file wins and no later
    // attempt overwrites the open handle.
    for_each_folder(paths.c_str(), [&](const std::string& folder) {
        found = shader_paths::open_file(join_backslash(folder, name), "r");
        return found != nullptr;
    });
    if (found != nullptr) return found;

    char directory[4096] = "";
    if (getcwd(directory, sizeof directory) == nullptr) directory[0] = '\0';
    std::string text = std::string("Couldn't find \"") + name + "\"\n  in " +
                       shown(std::string(directory) + '\\') + " (current directory)";
    text += "\n  or " + shown(shade + '\\') + " (SHADE)";
    for_each_folder(paths.c_str(), [&](const std::string& folder) {
        text += "\n  or " + shown(folder + '\\');
        return false;
    });
    rnd_alert(text.c_str());
    return nullptr;
}

int shd_kind_of_letter(char letter) {
    return letter == 'A' ? 4 : letter == 'D' ? 2 : letter == 'S' ? 3 : 0;
}

// Only the first eight characters of the shader name count, so "nullsurf" with 'S' gives
// "nullsurf.sp3". Longer names may share a file, which is why saved records carry the full shader
// name too.
std::FILE* preset_open(const char* shader, char letter) {
    char name[32];
    std::snprintf(name, sizeof name, "%.8s.sp%d", shader, shd_kind_of_letter(letter));
    return shd_file_open(name);
}

namespace {

// Records until one completes with the found flag: 1 with its parameters in `slot`; 0 at the end
// or after an error. The file is closed.
int read_found_record(std::FILE* file, ShaderParam** slot) {
    int result = 0;
    for (;;) {
        const int parsed = shd_parse_record();
        if (parsed != 0) break;
        // A matching record without parameters still gives 1, with a null list.
        if (shd_reader().found) {
            *slot = shd_take_params();
            result = 1;
            break;
        }
        shd_free_current();
    }
    shd_free_current();
    std::fclose(file);
    return result;
}

}  // namespace

// On 1 the caller owns the list in *slot; on 0 it is null. Without a preset name the shader's own
// record in the list is read, otherwise the saved one.
int shd_preset_load(char letter, ShaderParam** slot, const char* shader, const char* preset) {
    *slot = nullptr;
    const int kind = shd_kind_of_letter(letter);
    if (preset == nullptr) {
        std::FILE* file = shd_file_open("shaders.txt");
        if (file == nullptr) return 0;
        shd_reader_begin(file, "shaders.txt", ShaderMode::kShaderList, kind, shader, nullptr, true);
        if (read_found_record(file, slot)) return 1;
        // The reader has already shown an alert for a malformed file, so "couldn't find" is kept
        // for files that were read without error.
        if (shd_reader().error) return 0;
        const char* kind_text = kind == 4 ? "n atmosphere" : kind == 2 ? " displacement" : " surface";
        const std::string text = std::string("Couldn't find a") + kind_text +
                                 " shader called\n\"" + shader + "\" in shaders.txt.";
        rnd_alert(text.c_str());
        return 0;
    }
    std::FILE* file = preset_open(shader, letter);
    if (file == nullptr) return 0;
    char name[32];
    std::snprintf(name, sizeof name, "%.8s.sp%d", shader, kind);
    shd_reader_begin(file, name, ShaderMode::kReadPreset, kind, shader, preset, true);
    if (read_found_record(file, slot)) return 1;
    if (shd_reader().error) return 0;
    char text[400];
    std::snprintf(text, sizeof text, "Couldn't find a preset list called \"%s\"\nfor the \"%s\" shader.",
                  preset, shader);
    rnd_alert(text);
    return 0;
}
