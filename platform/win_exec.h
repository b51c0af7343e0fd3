// WinExec: runs a program from a command line, as Win32 does for the programs that start
// others by a command text.
//
// The program is the command line's first word, or its first part in double quotes when the
// line begins with one. A program named with a folder ("/" or "\") is found as written; a plain
// name is looked for in the folders of PATH, in order (the current directory is not searched).
// The rest of the line is split into arguments by the rules of the Win32 C run-time:
//   - blanks and tabs separate arguments outside double quotes;
//   - a double quote starts or ends a quoted part; inside one, "" is a literal quote;
//   - 2n backslashes before a quote give n backslashes and the quote acts; 2n + 1 give n
//     backslashes and a literal quote; backslashes before anything else stay as they are.
// The program starts detached (platform::Process::start). Windows are never shown here; the
// show mode is kept with the start, for whoever wants to know how it would have been shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Results of win_exec: above 31 when the program started.
inline constexpr unsigned kWinExecStarted = 33;
inline constexpr unsigned kWinExecFileNotFound = 2;
inline constexpr unsigned kWinExecPathNotFound = 3;
inline constexpr unsigned kWinExecNotAProgram = 11;

// Starts the program of `command_line` with its arguments. kWinExecStarted; else
// kWinExecFileNotFound (no such program, also an empty line), kWinExecPathNotFound (a folder on
// the way is missing) or kWinExecNotAProgram (anything else: not executable, not a program).
unsigned win_exec(std::string_view command_line, int show_mode);

// The program part of `command_line` and the rest's arguments, split as described above.
struct CommandLine {
    std::string program;
    std::vector<std::string> arguments;
};
CommandLine split_command_line(std::string_view command_line);

// What the last successful win_exec of this process started, and how it would have shown it.
struct WinExecRecord {
    std::string program;  // as found
    std::vector<std::string> arguments;
    int show_mode = 0;
};
std::optional<WinExecRecord> last_win_exec();

}  // namespace platform
