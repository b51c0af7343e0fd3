// The reader of the shader language: a scanner of tokens and a parser of one record per call,
// written by hand for the grammar
//   record     := header parameters end-of-record | (nothing)
//   header     := "(" digit string ")" | "(" digit digit string string ")"
//   parameter  := "(" digit digit string string ")"
//   string     := quote { character | digit | "(" | ")" } quote
// with the actions of each rule run when the rule is complete.
#include <cstdarg>
#include <cstring>

#include "render/data/data_memory.h"
#include "render/data/shaders.h"

namespace {

// Reads shader lists and preset files into records, one per call. shd_reader_begin sets the file,
// the mode and the names wanted; shd_parse_record then scans tokens, and once a header is complete
// the mode decides whether a record is built, merely marked as found or passed over. A built
// record hangs on the shared reader until the caller takes its parameters or frees it, which must
// happen before the next call, as a header met while one is held is an error. Reader and scanner
// state are static, so only one file can be read at a time.
enum class Token { kCharacter, kDigit, kOpen, kClose, kQuote, kEndOfRecord, kEnd, kInvalid };

// Line and column are those where the token began, so that errors point at its start and not
// behind it.
struct Scanned {
    Token token;
    char character;
    int line;
    int column;
};

// What the scanner and the parser share while a file is read.
struct ScanState {
    bool value_string = false;  // blanks and line feeds count as characters
    // Set between the quotes, where an empty line must not end the record.
    bool in_string = false;
    char buffer[kShaderStringLimit + 1] = {};
    std::size_t length = 0;
};

ScanState& scan_state() {
    static ScanState state;
    return state;
}

// Anything else, such as "/" or "[", is an invalid character inside strings as well, since scan
// makes no exception for them.
bool is_ordinary(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '+' || c == ',' || c == '-' || c == '.' || c == '_';
}

// The next token; the reader's line and column advance past it.
Scanned scan() {
    ShaderReader& reader = shd_reader();
    ScanState& state = scan_state();
    for (;;) {
        // Kept as an int so that EOF stays distinct from a byte of value 255.
        const int c = std::fgetc(reader.input);
        const int line = reader.line;
        const int column = reader.column;
        if (c == EOF) return {Token::kEnd, 0, line, column};
        if (c == '\n') {
            ++reader.line;
            reader.column = 1;
            // In a value a line feed counts as a blank, so a value may run over several lines.
            if (state.in_string && state.value_string) return {Token::kCharacter, ' ', line, column};
            // Column 1 means nothing stood on the line. A line holding even one blank has moved
            // the column on and is skipped without ending the record.
            if (column == 1 && !state.in_string) return {Token::kEndOfRecord, 0, line, column};
            continue;
        }
        // A tab moves to the next stop at 9, 17 and so on: from column 1 or 8 to 9, from 9 to 17.
        reader.column = c == '\t' ? ((column - 1) / 8 + 1) * 8 + 1 : column + 1;
        // Blanks survive only in values. In a name they are dropped, so "my red" is read as myred.
        if (c == ' ' || c == '\t') {
            if (state.in_string && state.value_string) return {Token::kCharacter, ' ', line, column};
            continue;
        }
        const char character = static_cast<char>(c);
        if (c >= '0' && c <= '9') return {Token::kDigit, character, line, column};
        if (c == '(') return {Token::kOpen, character, line, column};
        if (c == ')') return {Token::kClose, character, line, column};
        if (c == '"') return {Token::kQuote, character, line, column};
        if (is_ordinary(c)) return {Token::kCharacter, character, line, column};
        return {Token::kInvalid, character, line, column};
    }
}

// Reports the first error of the file and stops its reading.
void shd_error(const Scanned& at, const char* format, ...) {
    ShaderReader& reader = shd_reader();
    // One mistake can fail several checks on the way out, and only the first is worth an alert.
    if (reader.error) return;
    reader.error = true;
    char message[200];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    char text[400];
    std::snprintf(text, sizeof text, "Error: %s on line %d,\ncolumn %d of %s.\n", message, at.line,
                  at.column, reader.file_name);
    rnd_alert(text);
}

// Accepts 1 to kShaderNameLimit characters. Strings may be longer than names, so a text that
// string() took can still be refused here.
bool shd_name_check(const Scanned& at, const char* name, const char* what) {
    const std::size_t length = std::strlen(name);
    if (length == 0) {
        shd_error(at, "\"\" is an illegal %s", what);
        return false;
    }
    if (length > static_cast<std::size_t>(kShaderNameLimit)) {
        shd_error(at, "the %s has too many characters (%d)", what, static_cast<int>(length));
        return false;
    }
    return true;
}

// One function per grammar rule, each entered with the rule's first token already in token_ and
// left with its last one there. An object lives for a single record; whatever must outlast it
// belongs to the reader.
class RecordParser {
  public:
    int parse();

  private:
    // The next token, or false after reporting what stands there instead.
    bool expect(Token wanted);
    // Returns false in every case, so that a rule can report and fail in one statement.
    bool error_at(const Scanned& at);
    // The string beginning at the current token (a quote) into `text` (string kind 1 a name,
    // 2 a value).
    bool string(int kind, char* text);
    bool header();
    bool parameter();
    void shader_header(int kind, const char* name);
    void saved_header(int kind, const char* preset, const char* shader);
    void add_param(int kind, const char* name, const char* value);
    bool begin_current(int kind, const char* name);

    Scanned token_{};
    Scanned start_{};  // the rule's first token, where its actions report
};

bool RecordParser::error_at(const Scanned& at) {
    if (at.token == Token::kInvalid) {
        shd_error(at, "invalid character");
    } else {
        shd_error(at, "syntax error");
    }
    return false;
}

bool RecordParser::expect(Token wanted) {
    token_ = scan();
    return token_.token == wanted || error_at(token_);
}

bool RecordParser::string(int kind, char* text) {
    ScanState& state = scan_state();
    if (token_.token != Token::kQuote) return error_at(token_);
    // Set before the first scan, since the flags decide how the very first character after the
    // quote is treated.
    state.in_string = true;
    state.value_string = kind == 2;
    state.length = 0;
    for (;;) {
        token_ = scan();
        if (token_.token == Token::kQuote) break;
        if (token_.token == Token::kEnd || token_.token == Token::kInvalid) {
            // The flags outlive this parser, so they are cleared on each way out.
            state.in_string = state.value_string = false;
            return error_at(token_);
        }
        // Tested before storing: a string of exactly the limit passes and the next character
        // fails, leaving room for the closing zero in the caller's array of limit + 1.
        if (state.length == kShaderStringLimit) {
            state.in_string = state.value_string = false;
            shd_error(token_, "too many characters in string");
            return false;
        }
        // Digits and parentheses come as tokens of their own but are plain text here, so their
        // character is kept like any other.
        state.buffer[state.length++] = token_.character;
    }
    state.in_string = state.value_string = false;
    std::memcpy(text, state.buffer, state.length);
    text[state.length] = '\0';
    return true;
}

// The record belongs to the reader from here on. One still held means the caller didn't free it
// between two calls, and reading stops.
bool RecordParser::begin_current(int kind, const char* name) {
    ShaderReader& reader = shd_reader();
    if (reader.current != nullptr) {
        rnd_alert("Error: Duplicate current shader.\n");
        reader.error = true;
        return false;
    }
    ShaderRecord* record = data_new<ShaderRecord>();
    shd_strdup(&record->name, name);
    record->kind = static_cast<std::int16_t>(kind);
    reader.current = record;
    return true;
}

// Handles the one-digit header, as in (3 "nullsurf"), which is valid only in the shader list.
void RecordParser::shader_header(int kind, const char* name) {
    ShaderReader& reader = shd_reader();
    if (reader.mode != ShaderMode::kShaderList) {
        shd_error(start_, "missing shader name");
        return;
    }
    if (reader.current != nullptr) {
        begin_current(kind, name);  // the duplicate's alert
        return;
    }
    if (!shd_name_check(start_, name, "shader name")) return;
    if (kind < 1 || kind > 5) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Shader type \"%d\" in shaders.txt\nis out of range (ignored).", kind);
        rnd_alert(text);
        return;
    }
    if (kind != reader.kind) return;
    // With collect set only the one named shader is taken; without it each shader of the wanted
    // kind becomes a record.
    if (reader.collect && (reader.shader == nullptr || std::strcmp(name, reader.shader) != 0)) {
        return;
    }
    // Must be set for the shader list before the parameters arrive, because add_param drops them
    // while nothing is found.
    reader.found = true;
    begin_current(kind, name);
}

// Handles the two-digit header of a saved preset, as in (23 "red" "nullsurf"): the kind plus 20,
// the preset and its shader.
void RecordParser::saved_header(int kind, const char* preset, const char* shader) {
    ShaderReader& reader = shd_reader();
    if (reader.mode == ShaderMode::kShaderList) {
        shd_error(start_, "there shouldn't be an extra name");
        return;
    }
    if (reader.current != nullptr) {
        begin_current(kind, preset);
        return;
    }
    if (!shd_name_check(start_, preset, "shader name")) return;
    if (kind < 21 || kind > 25) {
        char text[300];
        std::snprintf(text, sizeof text, "Saved parameter type \"%d\" in %s\nis out of range (ignored).",
                      kind, reader.file_name);
        rnd_alert(text);
        return;
    }
    // All three must agree. For a reader kind of 3 the header has to say 23, and presets of the
    // same name for another shader don't match.
    const bool named = kind == reader.kind + 20 && reader.shader != nullptr &&
                       reader.preset != nullptr && std::strcmp(shader, reader.shader) == 0 &&
                       std::strcmp(preset, reader.preset) == 0;
    switch (reader.mode) {
        case ShaderMode::kListPresets:
            // Here the kind is compared without adding 20, so a caller listing presets has to
            // begin the reader with 21 to 25.
            if (kind == reader.kind) begin_current(kind, preset);
            break;
        case ShaderMode::kReadPreset:
            if (named) {
                reader.found = true;
                begin_current(kind, preset);
            }
            break;
        case ShaderMode::kTestPreset:
            if (named) reader.found = true;
            break;
        case ShaderMode::kCopyPresets:
            // The preset named for replacement is left out; every other one is copied.
            reader.found = named;
            if (!named && begin_current(kind, preset)) {
                shd_strdup(&reader.current->shader, shader);
            }
            break;
        case ShaderMode::kShaderList:
            break;
    }
}

// The mode and the found flag settle whether the parameter is kept. Those of records passed over
// are still parsed, so a syntax error in them stops the reading all the same.
void RecordParser::add_param(int kind, const char* name, const char* value) {
    ShaderReader& reader = shd_reader();
    if (reader.error) return;
    switch (reader.mode) {
        case ShaderMode::kShaderList:
        case ShaderMode::kReadPreset:
            if (!reader.found) return;
            break;
        case ShaderMode::kCopyPresets:
            if (reader.found) return;
            break;
        case ShaderMode::kListPresets:
        case ShaderMode::kTestPreset:
            return;
    }
    if (reader.current == nullptr) {
        shd_error(start_, "attempted to add a parameter to empty shader");
        return;
    }
    if (!shd_name_check(start_, name, "parameter name")) return;
    // The parameter is linked in even so and is freed with the record, since parse returns 1 after
    // any reported error.
    if (kind < 11 || kind > 15) shd_error(start_, "Nonexistant parameter type \"%d\"", kind);
    auto* param = data_new<ShaderParam>();
    param->kind = kind;
    shd_strdup(&param->name, name);
    shd_strdup(&param->value, value);
    // Follows the links to the end, so the list keeps the order of the file and an empty one needs
    // no special case.
    ShaderParam** tail = &reader.current->params;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = param;
}

// The token after the first digit tells the two forms apart: in (23 ... it is a digit and the kind
// is 2 * 10 + 3, in (3 "... it is a quote.
bool RecordParser::header() {
    if (!expect(Token::kDigit)) return false;
    const int first = token_.character - '0';
    token_ = scan();
    char name[kShaderStringLimit + 1];
    if (token_.token == Token::kDigit) {
        const int kind = first * 10 + (token_.character - '0');
        char shader[kShaderStringLimit + 1];
        token_ = scan();
        if (!string(1, name)) return false;
        token_ = scan();
        // Read as a value, so blanks in the shader name are kept, unlike those in the preset name
        // before it.
        if (!string(2, shader) || !expect(Token::kClose)) return false;
        // Run only after the closing parenthesis, so that a header cut short starts no record.
        saved_header(kind, name, shader);
        return true;
    }
    if (!string(1, name) || !expect(Token::kClose)) return false;
    shader_header(first, name);
    return true;
}

bool RecordParser::parameter() {
    if (!expect(Token::kDigit)) return false;
    const int first = token_.character - '0';
    if (!expect(Token::kDigit)) return false;
    const int kind = first * 10 + (token_.character - '0');
    char name[kShaderStringLimit + 1];
    char value[kShaderStringLimit + 1];
    token_ = scan();
    if (!string(1, name)) return false;
    token_ = scan();
    if (!string(2, value) || !expect(Token::kClose)) return false;
    add_param(kind, name, value);
    return true;
}

// Returns 0 after a complete record, 1 after an error and -1 when no record begins here. One empty
// line ends a record, and the next must open with "(": a second empty line gives -1.
int RecordParser::parse() {
    ShaderReader& reader = shd_reader();
    start_ = token_ = scan();
    if (token_.token == Token::kInvalid) {
        error_at(token_);
        return 1;
    }
    if (token_.token != Token::kOpen) return -1;  // the end, or whatever ends the reading
    // header() returns true even when its action reported an error, so the reader's flag is asked
    // as well.
    if (!header() || reader.error) return 1;
    for (;;) {
        start_ = token_ = scan();
        // Needed after the last record too: the end of the file at this place is a syntax error.
        if (token_.token == Token::kEndOfRecord) return 0;
        if (token_.token != Token::kOpen) {
            error_at(token_);
            return 1;
        }
        if (!parameter() || reader.error) return 1;
    }
}

void free_params(ShaderParam* param) {
    while (param != nullptr) {
        ShaderParam* next = param->next;
        rnd_free(param->name);
        rnd_free(param->value);
        rnd_free(param);
        param = next;
    }
}

}  // namespace

ShaderReader& shd_reader() {
    static ShaderReader reader;
    return reader;
}

// The shader and preset pointers are kept, not copied, and must stay valid until the reading is
// over; the file name is copied. The file is read from its present position and is left for the
// caller to close.
void shd_reader_begin(std::FILE* input, const char* file_name, ShaderMode mode, int kind,
                      const char* shader, const char* preset, bool collect) {
    shd_free_current();
    ShaderReader& reader = shd_reader();
    reader.mode = mode;
    reader.kind = kind;
    reader.shader = shader;
    reader.preset = preset;
    reader.collect = collect;
    reader.found = false;
    reader.error = false;
    reader.line = 1;
    reader.column = 1;
    std::snprintf(reader.file_name, sizeof reader.file_name, "%s", file_name);
    reader.input = input;
    scan_state() = ScanState{};
}

int shd_parse_record() {
    RecordParser parser;
    return parser.parse();
}

ShaderParam* shd_take_params() {
    ShaderReader& reader = shd_reader();
    if (reader.current == nullptr) return nullptr;
    ShaderParam* params = reader.current->params;
    // Detached first, or freeing the record would free the list about to be returned. The caller
    // releases it with shd_params_free.
    reader.current->params = nullptr;
    shd_free_current();
    return params;
}

// Does nothing when no record is held, so callers may use it after records that were passed over.
// The next header relies on current being null afterwards.
void shd_free_current() {
    ShaderReader& reader = shd_reader();
    if (reader.current == nullptr) return;
    free_params(reader.current->params);
    rnd_free(reader.current->name);
    if (reader.current->shader != nullptr) rnd_free(reader.current->shader);
    data_free(&reader.current);
}

void shd_params_free(ShaderParam** slot) {
    free_params(*slot);
    *slot = nullptr;
}
