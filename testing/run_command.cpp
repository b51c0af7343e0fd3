// Running a shell command through popen and reading its output to the end.
#include "testing/run_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace quill::testing {

// Runs shell commands and collects their standard output, with Python readers built on top. Output
// is read to its end before pclose waits, so a command with much to write cannot block on a full
// pipe. A command ended by a signal gets status -1, like one that could not be started.
CommandResult run_command(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.output.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    result.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Setting optionxform to str stops configparser from lowercasing the keys. A missing section
// raises in Python, giving a nonzero status and no output.
CommandResult configparser_section(const std::string& ini, const std::string& section) {
    return run_command(
        "python3 -c \"import configparser, sys; c = configparser.ConfigParser(); "
        "c.optionxform = str; c.read(sys.argv[1]); "
        "[print(k + '=' + v) for k, v in c[sys.argv[2]].items()]\" '" +
        ini + "' '" + section + "'");
}

CommandResult read_as_transact_sql(const std::string& list) {
    return run_command(
        "/usr/bin/python3 -c \"import sys, sqlglot\n"
        "for line in open(sys.argv[1]):\n"
        "    try:\n"
        "        sqlglot.parse_one(line, read='tsql')\n"
        "    except Exception as error:\n"
        "        print('unread:', line.strip(), error)\n"
        "print('done')\" '" +
        list + "' 2>&1");
}

// Counts marks in the output, so a reader that failed to start also gives 0; the closing "done" of
// read_as_transact_sql tells the two apart.
int unread_as_transact_sql(const std::string& list) {
    const std::string output = read_as_transact_sql(list).output;
    int unread = 0;
    for (std::size_t at = output.find("unread:"); at != std::string::npos;
         at = output.find("unread:", at + 1)) {
        ++unread;
    }
    return unread;
}

}  // namespace quill::testing
