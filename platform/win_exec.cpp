// WinExec over Process::start: the command line split as Win32 splits it, the program found as
// written or on PATH.
#include "platform/win_exec.h"

#include <sys/stat.h>

#include <mutex>

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// Turns a command line into a running program in three steps: split_command_line cuts it into a
// program and arguments, find_on_path resolves a program named without a folder, and win_exec
// starts the result and turns a failure into one of the kWinExec codes. Only a successful start
// replaces last_record, which win_exec and last_win_exec share under record_lock.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// One argument from `at`, which sits on its first character; `at` ends past it.
std::string next_argument(std::string_view text, std::size_t& at) {
    std::string argument;
    // A blank ends the argument only while this is false; a quote that is never closed therefore
    // takes the rest of the text, blanks included.
    bool quoted = false;
    while (at < text.size() && (quoted || !is_blank(text[at]))) {
        const char c = text[at];
        if (c == '\\') {
            std::size_t count = 0;
            while (at < text.size() && text[at] == '\\') ++count, ++at;
            // The whole run has been counted, so the character after it decides. Three backslashes
            // and a quote give one backslash and a literal quote, which is consumed here; two and
            // a quote give one backslash, and the quote is left for the next round to open or
            // close the quoted part.
            if (at < text.size() && text[at] == '"') {
                argument.append(count / 2, '\\');
                if (count % 2 == 1) {
                    argument += '"';
                    ++at;
                }
            } else {
                argument.append(count, '\\');
            }
        } else if (c == '"') {
            // The part stays quoted after a doubled quote: "a""b c" is the single argument a"b c.
            if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
                argument += '"';
                at += 2;
            } else {
                quoted = !quoted;
                ++at;
            }
        } else {
            argument += c;
            ++at;
        }
    }
    return argument;
}

// The program of a plain name: the first regular file of that name in PATH's folders.
std::optional<std::string> find_on_path(const std::string& name) {
    const char* path = environment_variable("PATH");
    if (path == nullptr) return std::nullopt;
    const std::string_view folders(path);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find(':', start);
        // In the last folder end is npos, and substr cuts the oversized count down to what is
        // left.
        const std::string_view folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = std::string(folder) + "/" + name;
            struct stat status {};
            // stat follows symbolic links, so a link to a regular file counts, while a directory
            // of that name is passed over.
            if (syscalls().stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
                return candidate;
            }
        }
        if (end == std::string_view::npos) return std::nullopt;
        start = end + 1;
    }
}

std::mutex record_lock;
std::optional<WinExecRecord> last_record;

}  // namespace

CommandLine split_command_line(std::string_view command_line) {
    CommandLine line;
    std::size_t at = 0;
    while (at < command_line.size() && is_blank(command_line[at])) ++at;
    if (at < command_line.size() && command_line[at] == '"') {
        const std::size_t close = command_line.find('"', at + 1);
        // Backslashes have no special meaning in the program part, unlike in the arguments.
        // Without a closing quote the count exceeds the text and the program is all the rest.
        line.program = std::string(command_line.substr(at + 1, close - at - 1));
        at = close == std::string_view::npos ? command_line.size() : close + 1;
    } else {
        const std::size_t start = at;
        while (at < command_line.size() && !is_blank(command_line[at])) ++at;
        line.program = std::string(command_line.substr(start, at - start));
    }
    for (;;) {
        while (at < command_line.size() && is_blank(command_line[at])) ++at;
        if (at == command_line.size()) return line;
        line.arguments.push_back(next_argument(command_line, at));
    }
}

unsigned win_exec(std::string_view command_line, int show_mode) {
    CommandLine line = split_command_line(command_line);
    if (line.program.empty()) return kWinExecFileNotFound;
    std::string program = line.program;
    if (program.find_first_of("/\\") == std::string::npos) {
        const auto found = find_on_path(program);
        if (!found) return kWinExecFileNotFound;
        program = *found;
    }
    const auto started = Process::start(program, line.arguments);
    if (!started) {
        switch (started.error()) {
            case Win32Error::kFileNotFound:
                return kWinExecFileNotFound;
            case Win32Error::kPathNotFound:
                return kWinExecPathNotFound;
            default:
                return kWinExecNotAProgram;
        }
    }
    // Taken only after the start succeeded, so a failed call leaves the previous record as it was.
    const std::lock_guard lock(record_lock);
    last_record = WinExecRecord{std::move(program), std::move(line.arguments), show_mode};
    return kWinExecStarted;
}

std::optional<WinExecRecord> last_win_exec() {
    const std::lock_guard lock(record_lock);
    return last_record;
}

}  // namespace platform
