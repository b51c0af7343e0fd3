// Reading the fill-pattern file.
#include "programs/tavrel/ps_fill_file.h"

#include <cstring>

#include "hostlink/qel.h"
#include "programs/tavrel/psin.h"
#include "programs/tavrel/psin_file.h"
#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"

namespace {

constexpr int kFillPathSize = 1024;

// `line` upper-cased into `out` of kPsLineSize bytes.
void upcased_copy(const char* line, char* out) {
    // strncpy writes no terminator when the line fills the buffer, hence the explicit 0; a longer
    // line is cut.
    std::strncpy(out, line, kPsLineSize - 1);
    out[kPsLineSize - 1] = 0;
    tvr_upcase(out);
}

}  // namespace

PsFillFile ps_open_fill_file(int not_found, int not_openable) {
    char path[kFillPathSize];
    if (qel_locatefile(kPsFillFile, path, sizeof path) != RTNORM) {
        qel_printf(tvr_text(kTvrPostScriptModule, not_found), kPsFillFile);
        // unique_ptr does not call its deleter for a null pointer, so fclose is not reached with
        // null.
        return {nullptr, std::fclose};
    }
    PsFillFile file(std::fopen(path, "rb"), std::fclose);
    if (!file) qel_printf(tvr_text(kTvrPostScriptModule, not_openable), path);
    return file;
}

// The file position and inside_ carry over from call to call, so each call goes on after the last
// definition; a caller stops at the first false.
bool PsFillSection::next(char* line, int size) {
    char upper[kPsLineSize];
    while (tvr_read_line(line, size, file_) != nullptr) {
        upcased_copy(line, upper);
        if (!inside_) {
            inside_ = std::strcmp(upper, "*FILL") == 0;
            continue;
        }
        if (upper[0] == '*') return false;
        // Six characters are compared, so text after the keyword is allowed. A file that ends here
        // gives null, which turns into false.
        if (std::strncmp(upper, "%@FILL", 6) == 0) return tvr_read_line(line, size, file_);
    }
    return false;
}

bool ps_fill_display_name(const char* definition, std::string* name) {
    if (definition[0] != '/') return false;
    const char* start = std::strchr(definition, '%');
    const char* end = start != nullptr ? std::strchr(start + 1, ',') : nullptr;
    if (end == nullptr) return false;
    char upper[kPsLineSize];
    // For "/Dots 3 %Dots,1,Size=2" the name is "DOTS".
    upcased_copy(std::string(start + 1, end).c_str(), upper);
    *name = upper;
    return true;
}
