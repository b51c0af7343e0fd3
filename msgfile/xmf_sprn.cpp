// The error texts, their composition with the revision line, and the default error callback.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "msgfile/xmf_state.h"
#include "platform/process.h"

namespace xmf_detail {

extern const char kSprnId[] = "$Id: xmf_sprn.cpp 1.4 2026/12/16 18:55:00 quill Exp $";

}  // namespace xmf_detail

using namespace xmf_detail;

namespace {

constexpr std::size_t kTextSize = 256;
constexpr char kEllipsis[] = "...";

// The texts of codes 1 to 18; codes 1 to 4 take a path.
constexpr const char* kErrorTexts[] = {
    nullptr,
    "Can't open compiled message file '%s'",
    "Error loading ctype definitions from compiled message file '%s'",
    "Error loading alphabetic mode from compiled message file '%s'",
    "Not a regular compiled message file '%s'",
    "Odd malloc buffer: %04lx",
    "Error loading message %d:%d from compiled message file.",
    "Invalid message number %d:%d",
    "Could not find first token in list. %d:%d",
    "Token count (%d) does not match specified element count %d\nMessage %d:%d",
    "Error loading header of message %d:%d from compiled messge file.",
    "Error reading compiled message file header.",
    "Error reading file index table.",
    "Error reading message offset table.",
    "Error getting %ld bytes of memory.",
    "Incorrect XMX file binary format.",
    "Not able to retrieve message %d:%d. Initialization failure.",
    "Unknown platform type. Can't initialize the byteswapping function.",
    "Invalid module id %d",
};
constexpr int kLastCode = static_cast<int>(std::size(kErrorTexts)) - 1;

bool takes_path(int code) {
    return code >= 1 && code <= 4;
}

// Advances `used` past what vsnprintf wrote into `text`, never beyond its last byte.
void append(char* text, std::size_t& used, const char* format, std::va_list args) {
    const int written = std::vsnprintf(text + used, kTextSize - used, format, args);
    if (written > 0) used = std::min(kTextSize - 1, used + static_cast<std::size_t>(written));
}

void append(char* text, std::size_t& used, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    append(text, used, format, args);
    va_end(args);
}

// Copies `path` into `fitted`, keeping at most `room` characters: a longer path keeps its last
// characters behind "...", where the file name is.
void fit_path(const char* path, std::size_t room, char* fitted) {
    const std::size_t length = std::strlen(path);
    if (length <= room) {
        std::memcpy(fitted, path, length + 1);
        return;
    }
    const std::size_t ellipsis = std::min(room, sizeof kEllipsis - 1);
    std::memcpy(fitted, kEllipsis, ellipsis);
    const std::size_t tail = room - ellipsis;
    std::memcpy(fitted + ellipsis, path + length - tail, tail + 1);
}

}  // namespace

void xmf_error(int code, ...) {
    char text[kTextSize];
    std::size_t used = 0;
    append(text, used, "XMFLIB :%2d ", code);
    char revision[kXmfRevisionTextSize];
    xmf_revision_text(revision);
    std::va_list args;
    va_start(args, code);
    if (code < 1 || code > kLastCode) {
        append(text, used, "%s", "Unknown error type.");
    } else if (takes_path(code)) {
        const char* format = kErrorTexts[code];
        // What the text holds besides the path: the code's text without "%s", the line end,
        // the revision line and its line end, and the NUL.
        const std::size_t others = used + std::strlen(format) - 2 + 1 + std::strlen(revision) + 2;
        const char* path = va_arg(args, const char*);
        char fitted[kTextSize];
        fit_path(path != nullptr ? path : "", kTextSize - std::min(kTextSize, others), fitted);
        append(text, used, format, fitted);
    } else {
        append(text, used, kErrorTexts[code], args);
    }
    va_end(args);
    append(text, used, "\n%s\n", revision);
    state().on_error(text);
}

int xmf_default_error_handler(const char* text) {
    std::printf("%s\n\n", text);
    xmf_close();
    platform::end_program(1);
}
