// Shaders described outside the drawing: the shader list "shaders.txt" and the preset files, both
// in one language of records read one at a time, and the short parameter texts that finishes
// carry in their attributes.
//
// The language: a record is a header line and parameter lines, ended by an empty line:
//   (3 "nullsurf")            a shader header: kind digit, name
//   (23 "shiny" "nullsurf")   a preset header: kind + 20, preset name, shader name
//   (11 "Ka" "0.3")           a parameter: kind, name, value
// Letters, digits, "+", ",", "-", ".", "_" are characters, "(", ")" and the double quote
// delimiters, blanks and tabs separate; anything else is an invalid character. A value (a second
// string) keeps its blanks, a name loses them. Where a record should begin, anything but "("
// ends the reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "render/frame/rnd.h"

struct Finish;

// Parameter kinds: 11 real, 12 colour ("r,g,b"), 13 point, 14 text; 15 is accepted too.
struct ShaderParam {
    std::int32_t kind;
    char* name;   // the host heap
    char* value;  // the host heap
    ShaderParam* next;
};

// What one reading asks for (shd_reader_begin): mode 0 the shader list, 1 list presets, 2 read one
// preset, 3 test for a preset, 4 copy presets; the requested kind (2 displacement, 3 surface,
// 4 atmosphere; in the preset modes the header kind 22, 23, 24).
enum class ShaderMode { kShaderList = 0, kListPresets, kReadPreset, kTestPreset, kCopyPresets };

inline constexpr int kShaderNameLimit = 128;
inline constexpr int kShaderStringLimit = 257;

struct ShaderRecord {
    char* name;    // the shader's, or the preset's in a preset file
    char* shader;  // a copied preset's shader; null otherwise
    std::int16_t kind;
    ShaderParam* params;
    std::int32_t word;
};

struct ShaderReader {
    ShaderMode mode = ShaderMode::kShaderList;
    int kind = 0;
    const char* shader = nullptr;  // the requested shader and preset names (the caller's)
    const char* preset = nullptr;
    bool collect = false;
    bool found = false;
    bool error = false;
    int line = 1;
    int column = 1;
    char file_name[kShaderNameLimit + 1] = {};
    std::FILE* input = nullptr;
    ShaderRecord* current = nullptr;
};
ShaderReader& shd_reader();

// A new reading of `input`, named `file_name` in messages: the state reset, line and column 1.
void shd_reader_begin(std::FILE* input, const char* file_name, ShaderMode mode, int kind,
                      const char* shader, const char* preset, bool collect);
// One record: 0 when one was parsed, -1 at the end of the input, 1 after an error (reported once
// per file: "Error: %s on line %d,\ncolumn %d of %s.\n", alerted) or a stack overflow.
int shd_parse_record();
ShaderParam* shd_take_params();  // the current record's list; the record is released
void shd_free_current();         // the current record with its list

// The parameters of shader `shader` into `slot`: its defaults from "shaders.txt" (no preset), or
// the preset of that name from the shader's preset file. 1, or 0 after an alert. The letters
// 'A', 'D' and 'S' give the kinds 4, 2 and 3.
int shd_preset_load(char letter, ShaderParam** slot, const char* shader, const char* preset);
int shd_kind_of_letter(char letter);  // 4, 2, 3, or 0

// The file opened for reading under its plain name, else in the folder of SHADE, else in each
// folder of QMRK; null after one alert naming where it looked.
std::FILE* shd_file_open(const char* name);
// The preset file "%s.sp%d" of the shader (8 characters of its name) and kind letter.
std::FILE* preset_open(const char* shader, char letter);
// "/" turned into "\"; longer than `width`: "..." and the longest tail from a "\" that fits.
void path_shorten(char* path, std::size_t width);

// ---- Parameter texts: (kind "name" "value") ... ----------------------------------------------

// The text's parameters into `list`: 1 (an empty text gives no parameters), or 0 with nothing.
int shd_parse_params(const char* text, ShaderParam** list);
void shd_params_free(ShaderParam** slot);
// A shader text of at most 128 characters with "(": its first token, the shader name, becomes the
// text itself; the second, when asked, a new text (null when empty). Without "(": unchanged. 1, or
// 0 after alerting (82,2), (82,3) or (82,4).
int shd_split_surface(char* text, char** second);
// For "nullsurf": Ka, Kd, Ks and roughness (the exponent 1 / r, r at least 0.001) into the finish;
// any of them marks it present.
void shd_apply_nullsurf(const char* shader, const ShaderParam* list, Finish* finish);

// The token at `*cursor` into `buffer` (`size` bytes; blanks and parentheses before it skipped; a
// quoted token keeps both quotes, another runs to "(" or a blank): 1, or 0 at the end.
int shd_next_token(const char** cursor, char* buffer, std::size_t size);
void shd_trim_quotes(char* text);  // trailing blanks and one pair of "" or [] removed
void shd_strdup(char** slot, const char* text);
void shd_commas_to_blanks(char* text);

// ---- Presets written ---------------------------------------------------------------------------

// One parameter of a preset to be written: its name, type name ("Scalar", "Color", "Point",
// "String"; others are not written) and value text.
struct PresetParam {
    std::string name;
    std::string type;
    std::string value;
};

// The preset file `name` found as for reading (current folder, SHADE, QMRK folders), quietly;
// where found, its folder in `directory` and a new "xshadex.tmp" there in `temporary` (null after
// an alert when it cannot be made). Null when the file is nowhere.
std::FILE* preset_open_update(const char* name, std::string* directory, std::FILE** temporary);
// The preset file created in SHADE's folder, else the current one; null after an alert.
std::FILE* preset_create(const char* name);
// 1 when `input` holds the preset of header kind `kind` (22..24), shader and name; rewound.
int preset_exists(std::FILE* input, const char* preset, const char* shader, int kind);
// The presets of `input` copied to `output`, the one named `preset` (null: none) replaced by the
// new one: 0, or -1 after a reading error.
int preset_copy(std::FILE* input, std::FILE* output, const std::vector<PresetParam>& ring,
                const std::vector<std::string>* values, int kind, const char* preset,
                const char* shader);
// The preset record: header, one line per parameter of a known type (the next of `values` when
// given), the empty line.
void preset_record_write(std::FILE* output, const std::vector<PresetParam>& ring,
                         const std::vector<std::string>* values, int kind, const char* preset,
                         const char* shader);
// Writes the preset `preset` for the command text "PARM" + kind letter + blank + shader name:
// 1, or 0 when refused, declined or failed (the old file then stays as it was).
int preset_write(const char* command, const char* preset, const std::vector<PresetParam>& ring,
                 const std::vector<std::string>* values, bool overwrite);
std::vector<PresetParam> preset_params_of_finish(const Finish* finish);
// The finish as a preset of "nullsurf" named like it: 1 or 0.
int preset_save_finish(const Finish* finish, int overwrite);
