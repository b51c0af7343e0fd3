// The render file name given from LISP: checked to be writable without touching an existing
// file, and stored without its extension.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "render/data/pref_setters.h"

namespace {

int refuse_name(int number, const char* name) {
    char text[kRndSharedTextSize];
    std::snprintf(text, sizeof text, rnd_message(61, number), name);
    rnd_print(text);
    return RV_NIL;
}

// Whether the file can be written: an existing one is opened without truncating it, a new one
// is created and removed again.
bool writable(const char* name) {
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(name);
        return true;
    }
    fd = ::open(name, O_WRONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

int rfile_name_check(const QelItem* argument, char* slot) {
    if (argument == nullptr || argument->type != RV_STRING || argument->value.string == nullptr ||
        argument->value.string[0] == '\0') {
        return refuse_name(35, "");
    }
    const char* name = argument->value.string;
    if (name[1] == ':') return refuse_name(35, name);  // the platform knows no drive letters
    if (!writable(name)) return refuse_name(48, name);
    std::string stem(name, std::min<std::size_t>(std::strlen(name), kRenderFileNameSize - 1));
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.erase(dot);
    std::snprintf(slot, kRenderFileNameSize, "%s", stem.c_str());
    return RTNORM;
}
