// xmf_demo: opens its own executable, which carries a compiled message block at its end, and
// prints a few of its texts through the message-file library, one of them a format.
#include <cstdio>
#include <cstring>

#include "msgfile/xmf.h"
#include "platform/module_path.h"

namespace {

constexpr int kTexts = 0;  // module of the demonstration texts
constexpr int kUsage = 1;  // module of the --help text

int print_help() {
    std::fputs(xmf_get_message(kUsage, 1, nullptr), stdout);
    std::fputs(xmf_get_message(kUsage, 2, nullptr), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto self = platform::executable_path();
    if (!self) {
        std::fprintf(stderr, "xmf_demo: cannot find its own program file\n");
        return 1;
    }
    // The default error callback prints the error and ends the program with status 1.
    if (xmf_open(self->c_str(), nullptr) == -1) return 1;
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        const int status = print_help();
        xmf_close();
        return status;
    }

    std::printf(xmf_get_message(kTexts, 1, nullptr), self->c_str());
    int greeting = 0;
    std::puts(xmf_get_message(kTexts, 2, &greeting));
    std::printf(xmf_get_message(kTexts, 3, nullptr), 2, 3, 2 + 3, greeting);
    int length = 0;
    const char* bytes = xmf_get_message(kTexts, 4, &length);  // plain bytes, no terminator
    std::printf("  Plain bytes: %.*s\n", length, bytes);
    xmf_close();
    return 0;
}
