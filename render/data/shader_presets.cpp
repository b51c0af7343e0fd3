// Shader presets written into their preset files: a preset replaces the one of the same name
// through a temporary copy of the file, which takes the file's name only once it is complete.
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/file.h"
#include "render/data/finishes.h"
#include "render/data/shader_paths.h"
#include "render/data/shaders.h"
#include "render/dialogs/rdlg.h"

using shader_paths::config_text;
using shader_paths::for_each_folder;
using shader_paths::join_backslash;
using shader_paths::shown;

namespace {

// Saves a named preset into its shader's preset file. Without such a file, one is created holding
// just the new record. Otherwise preset_exists reads the file to learn whether the name is taken,
// and preset_copy reads it again, writing the records into a temporary file in the same folder
// with the new one put in place of the old or added at the end. The two passes share the one
// reader, so they must run one after the other. The original stays untouched until the finished
// copy is moved onto its name.
constexpr char kTemporaryName[] = "xshadex.tmp";

std::string current_folder() {
    char folder[4096] = "";
    if (getcwd(folder, sizeof folder) == nullptr) folder[0] = '\0';
    return folder;
}

// The result is the two-digit kind that begins a parameter line. 0 marks a type that has no stored
// form, and preset_record_write leaves such parameters out.
int kind_of_type(const std::string& type) {
    if (type == "Scalar") return 11;
    if (type == "Color") return 12;
    if (type == "Point") return 13;
    if (type == "String") return 14;
    return 0;
}

// Neither text may hold a quote, because the reader ends a string at the next one it meets.
void write_line(std::FILE* output, int kind, const char* name, const char* value) {
    std::fprintf(output, "(%d \"%s\" \"%s\")\n", kind, name, value);
}

// A record of the copy written back as it was read.
void shd_record_write(std::FILE* output, const ShaderRecord* record) {
    write_line(output, record->kind, record->name, record->shader != nullptr ? record->shader : "");
    for (const ShaderParam* param = record->params; param != nullptr; param = param->next) {
        write_line(output, param->kind, param->name, param->value);
    }
    // The empty line is the reader's end of record. Without it the next header would be parsed as
    // one more parameter.
    std::fputc('\n', output);
}

// Must build the same name as preset_open, or saved presets would not be found again when loading.
std::string file_name_of(const char* shader, int kind) {
    char name[32];
    std::snprintf(name, sizeof name, "%.8s.sp%d", shader, kind);
    return name;
}

}  // namespace

// Null means that no folder has the file, and the caller may create it. An input with a null
// *temporary means that the file exists but can't be rewritten; the alert has been shown and the
// caller still has to close the input.
std::FILE* preset_open_update(const char* name, std::string* directory, std::FILE** temporary) {
    *temporary = nullptr;
    std::FILE* input = nullptr;
    // The answer serves both the chain of attempts below and for_each_folder, which stops on true.
    // *directory is set only on success, so it names the folder of the opened file.
    auto try_folder = [&](const std::string& folder) {
        input = shader_paths::open_file(join_backslash(folder, name), "r");
        if (input != nullptr) *directory = folder;
        return input != nullptr;
    };
    if (!try_folder(current_folder())) {
        const std::string shade = config_text("SHADE");
        if (shade.empty() || !try_folder(shade)) {
            for_each_folder(config_text("QMRK").c_str(), try_folder);
        }
    }
    if (input == nullptr) return nullptr;
    *temporary = shader_paths::open_file(join_backslash(*directory, kTemporaryName), "w");
    if (*temporary == nullptr) {
        const std::string text = "Error: couldn't create a file in\n" + shown(*directory) + ".";
        rnd_alert(text.c_str());
    }
    return input;
}

// A new file goes to the folder of SHADE when that is set, otherwise to the current one. Both are
// searched by preset_open_update, so the next save finds it.
std::FILE* preset_create(const char* name) {
    const std::string shade = config_text("SHADE");
    const std::string folder = shade.empty() ? current_folder() : shade;
    std::FILE* output = shader_paths::open_file(join_backslash(folder, name), "w");
    if (output == nullptr) {
        const std::string text =
            "Error: couldn't create\n\"" + shown(folder) + "\\" + name + "\".";
        rnd_alert(text.c_str());
    }
    return output;
}

// Takes the kind as stored in the file, such as 23, while the reader expects 3 and adds the 20
// itself. Test mode builds no record and only raises the found flag.
int preset_exists(std::FILE* input, const char* preset, const char* shader, int kind) {
    shd_reader_begin(input, "", ShaderMode::kTestPreset, kind - 20, shader, preset, false);
    while (shd_parse_record() == 0 && !shd_reader().found) shd_free_current();
    const bool found = shd_reader().found;
    shd_free_current();
    // preset_copy reads the same handle next and has to start at the first record.
    std::rewind(input);
    return found ? 1 : 0;
}

// The given values replace the ring's own in order, and where they run out the ring's values stay.
void preset_record_write(std::FILE* output, const std::vector<PresetParam>& ring,
                         const std::vector<std::string>* values, int kind, const char* preset,
                         const char* shader) {
    write_line(output, kind + 20, preset, shader);
    std::size_t next_value = 0;
    for (const PresetParam& param : ring) {
        const int param_kind = kind_of_type(param.type);
        // Skipped before a value is taken, so the values count only parameters that are written:
        // for a Scalar, an unlisted type and a Color, the second value goes to the Color.
        if (param_kind == 0) continue;
        std::string value = param.value;
        if (values != nullptr && next_value < values->size()) value = (*values)[next_value++];
        if (param_kind == 11 && value == " ") value.clear();
        write_line(output, param_kind, param.name.c_str(), value.c_str());
    }
    std::fputc('\n', output);
}

// With a null preset no record can match, so the readable records are all copied and the caller
// adds the new one. Returns -1 on a malformed file, whose copy must then be thrown away.
int preset_copy(std::FILE* input, std::FILE* output, const std::vector<PresetParam>& ring,
                const std::vector<std::string>* values, int kind, const char* preset,
                const char* shader) {
    shd_reader_begin(input, "", ShaderMode::kCopyPresets, kind, shader, preset, false);
    for (;;) {
        const int parsed = shd_parse_record();
        if (parsed == 1) {
            shd_free_current();
            return -1;
        }
        if (parsed == -1) break;
        if (shd_reader().found) {
            preset_record_write(output, ring, values, kind, preset, shader);
            // A header with an out-of-range type returns before the flag is set anew, so a flag
            // left true would write the preset a second time.
            shd_reader().found = false;
        } else if (shd_reader().current != nullptr) {
            shd_record_write(output, shd_reader().current);
        }
        shd_free_current();
    }
    shd_free_current();
    return 0;
}

// The command holds the kind letter at index 4 and the shader name from index 6: "PARMS nullsurf"
// gives 'S', hence kind 3, and "nullsurf". Returns 1 once the preset is stored, and 0 on failure
// or when replacing was declined.
int preset_write(const char* command, const char* preset, const std::vector<PresetParam>& ring,
                 const std::vector<std::string>* values, bool overwrite) {
    if (std::strlen(command) < 7) return 0;
    const int kind = shd_kind_of_letter(command[4]);
    const char* shader = command + 6;
    const std::string name = file_name_of(shader, kind);
    std::string directory;
    std::FILE* temporary = nullptr;
    std::FILE* input = preset_open_update(name.c_str(), &directory, &temporary);
    if (input == nullptr) {
        std::FILE* output = preset_create(name.c_str());
        if (output == nullptr) return 0;
        preset_record_write(output, ring, values, kind, preset, shader);
        // Buffered text may reach the disk only at closing, so a full disk can show up here first.
        return std::fclose(output) == 0 ? 1 : 0;
    }
    const std::string temporary_path = join_backslash(directory, kTemporaryName);
    // Closes both files and removes the copy, leaving the original as it was. It may run only
    // while the input is still open.
    auto give_up = [&] {
        std::fclose(input);
        if (temporary != nullptr) {
            std::fclose(temporary);
            platform::delete_file(platform::native_path(temporary_path));
        }
        return 0;
    };
    if (temporary == nullptr) return give_up();
    int copied = 0;
    if (preset_exists(input, preset, shader, kind + 20)) {
        // Outside lisp mode the user decides and overwrite is not looked at; in lisp mode nothing
        // is asked and overwrite alone decides.
        if (!rnd_flags().lisp_mode) {
            char question[kRndSharedTextSize];
            std::string upper_name = name;
            text_upper_sbcs(upper_name.data());
            std::snprintf(question, sizeof question, rnd_message(83, 1), preset,
                          shown(directory).c_str(), "\\", upper_name.c_str());
            if (!qdl_confirm_box48(rnd_message(83, 2), question)) return give_up();
        } else if (!overwrite) {
            return give_up();
        }
        copied = preset_copy(input, temporary, ring, values, kind, preset, shader);
    } else {
        copied = preset_copy(input, temporary, ring, values, kind, nullptr, shader);
        if (copied == 0) preset_record_write(temporary, ring, values, kind, preset, shader);
    }
    // Failed writes don't stop the copying, so the stream's error flag is checked once here,
    // before the original is replaced.
    if (copied != 0 || std::ferror(temporary)) return give_up();
    std::fclose(input);
    // The stream is gone even when closing fails, so give_up, which would close it again, can't be
    // used from here on.
    if (std::fclose(temporary) != 0) {
        platform::delete_file(platform::native_path(temporary_path));
        return 0;
    }
    const std::string path = join_backslash(directory, name.c_str());
    if (platform::move_file(platform::native_path(temporary_path), platform::native_path(path),
                            true) != platform::Win32Error::kSuccess) {
        const std::string text = "Error: couldn't rename new\n" + path + ".";
        rnd_alert(text.c_str());
        platform::delete_file(platform::native_path(temporary_path));
        return 0;
    }
    return 1;
}

// Ka, Kd, Ks and roughness are the names shd_apply_nullsurf looks for. It turns roughness back
// into an exponent, while new_color is passed over there. A colour of 1, 0.5 and 0 is stored as
// "1,0.5,0".
std::vector<PresetParam> preset_params_of_finish(const Finish* finish) {
    char colour[96];
    std::snprintf(colour, sizeof colour, "%g,%g,%g", finish->red, finish->green, finish->blue);
    auto scalar = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    return {{"Ka", "Scalar", scalar(finish->ka)},
            {"Kd", "Scalar", scalar(finish->kd)},
            {"Ks", "Scalar", scalar(finish->ks)},
            {"roughness", "Scalar", scalar(mth_recip_min(finish->exponent))},
            {"new_color", "Color", colour}};
}

// The record goes to nullsurf.sp3 under the header kind 23, with the finish's name as the
// preset's.
int preset_save_finish(const Finish* finish, int overwrite) {
    return preset_write("PARMS nullsurf", finish->name, preset_params_of_finish(finish), nullptr,
                        overwrite != 0);
}
