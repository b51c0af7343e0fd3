// STARTAPP: starts a program from its name and an argument text.
#include <string>

#include "hostlink/qel.h"
#include "platform/win_exec.h"
#include "programs/tavrel/tvr_program.h"

namespace {

constexpr int kDefaultShowMode = 5;  // shown as it is

// The program, quoted when it holds a blank and is not quoted already (so that the line's
// first word is the whole program), then a blank and the arguments when there are any.
std::string command_line(const char* program, const char* arguments) {
    std::string line = program;
    if (line.find(' ') != std::string::npos && line.front() != '"') line = '"' + line + '"';
    if (arguments != nullptr) {
        line += ' ';
        line += arguments;
    }
    return line;
}

}  // namespace

int tvr_startapp() {
    const QelItem* program = qel_callargs();
    const QelItem* arguments = program != nullptr ? program->next : nullptr;
    const QelItem* show = arguments != nullptr ? arguments->next : nullptr;
    const bool usable = program != nullptr && program->type == RV_STRING &&
                        (arguments == nullptr || arguments->type == RV_STRING) &&
                        (show == nullptr || (show->type == RV_SHORT && show->next == nullptr));
    if (!usable) {
        qel_retnil();
        return 1;
    }
    const std::string line = command_line(program->value.string,
                                          arguments != nullptr ? arguments->value.string : nullptr);
    const unsigned started =
        platform::win_exec(line, show != nullptr ? show->value.int16 : kDefaultShowMode);
    if (started > 31) {
        qel_retint(static_cast<int>(started));
    } else {
        qel_retnil();
    }
    return 1;
}
