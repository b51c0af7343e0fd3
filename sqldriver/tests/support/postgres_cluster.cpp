// Creating, querying and stopping the throw-away PostgreSQL cluster.
#include "sqldriver/tests/support/postgres_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Sets up a private PostgreSQL server for tests by running its command-line programs as child
// processes, and turns what psql prints into rows and error codes. Start has to succeed before any
// query, since the other calls reach the server through the socket it puts in the cluster
// directory. Statements are written to a script file there, psql runs it, and its output files are
// read back and parsed. RunScript is the shared path for Execute and QueryRows, while Query parses
// looser key and value lines itself. The destructor stops a server that Start brought up.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// In a child process: stdin from `input` (kept when -1), stdout to `output`, stderr to `errors`;
// then the program runs (as the unprivileged user when we are root and `unprivileged`).
[[noreturn]] void exec_program(std::vector<std::string> argv, int input, int output, int errors,
                               bool unprivileged) {
    if (input >= 0) dup2(input, STDIN_FILENO);
    if (output >= 0) dup2(output, STDOUT_FILENO);
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. Redirection comes earlier, so the program writes through descriptors that were
    // opened with the caller's rights.
    if (unprivileged && geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(126);
    }
    // The pointers refer to the strings in argv, which stay alive until execv replaces the
    // process; execv needs the closing null pointer.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // Keeps messages untranslated, as PostgresErrorCode searches for the literal text "ERROR:".
    setenv("LC_ALL", "C", 1);
    // No PATH search takes place, so argv[0] must be a full path such as bin() builds. execv
    // returns only on failure, and _exit then ends the child without running the parent's exit
    // handlers or flushing its copied buffers.
    execv(args[0], args.data());
    _exit(127);
}

// Appending lets successive programs share one log; a caller that wants only the latest output
// must remove the file first, as RunScript does.
int open_appending(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
}

// Runs a program (as the unprivileged user when we are root) with stdout into `output` and
// stderr into `errors` (the same file when `errors` is empty); answers its exit status, -1 when
// it could not run.
int run(std::vector<std::string> argv, const std::string& output, bool unprivileged,
        const std::string& errors = "") {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int fd = open_appending(output);
        exec_program(std::move(argv), -1, fd, errors.empty() ? fd : open_appending(errors),
                     unprivileged);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A program killed by a signal also gives -1. Failures inside the child arrive as ordinary
    // statuses: 126 when dropping privileges failed, 127 when execv did.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string bin(const char* program) {
    return std::string(PostgresCluster::kBin) + "/" + program;
}

// One field of COPY's text form: its escapes undone.
std::string copy_field_text(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as text.
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char c = field[++i];
        switch (c) {
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'v':
                text += '\v';
                break;
            case 'x': {
                // Takes at most two hex digits: in \x41g, end stops at the g, "41" becomes 'A',
                // and i is left on the 1 so that the loop's increment moves on to the g.
                std::size_t end = i + 1;
                while (end < field.size() && end < i + 3 && std::isxdigit(field[end])) ++end;
                text += static_cast<char>(std::stoi(field.substr(i + 1, end - i - 1), nullptr, 16));
                i = end - 1;
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    // Here the first digit is c itself, so the scan starts at i and takes up to
                    // three octal digits: \1012 gives 'A' (octal 101) followed by a plain 2.
                    std::size_t end = i;
                    while (end < field.size() && end < i + 3 && field[end] >= '0' &&
                           field[end] <= '7')
                        ++end;
                    text += static_cast<char>(std::stoi(field.substr(i, end - i), nullptr, 8));
                    i = end - 1;
                } else {
                    text += c;  // \\ and any other escaped character stand for themselves
                }
        }
    }
    return text;
}

}  // namespace

// Splitting on raw tabs is sound because COPY writes a tab inside a value as \t. An empty line
// yields one empty field, not an empty row.
std::vector<std::optional<std::string>> PostgresCopyRow(const std::string& line) {
    std::vector<std::optional<std::string>> row;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        const std::string field = line.substr(start, tab == std::string::npos ? tab : tab - start);
        // NULL is recognised before unescaping: a value whose text is \N arrives as \\N, fails
        // this comparison and decodes to \N.
        row.push_back(field == "\\N" ? std::nullopt : std::optional(copy_field_text(field)));
        if (tab == std::string::npos) return row;
        start = tab + 1;
    }
}

std::string PostgresErrorCode(const std::string& errors) {
    const auto at = errors.find("ERROR:");
    if (at == std::string::npos) return "";
    // Skips the six characters of "ERROR:"; the extraction then passes over the blanks, so "ERROR:
    // 42P01" gives 42P01.
    std::istringstream code(errors.substr(at + 6));
    std::string sqlstate;
    code >> sqlstate;
    return sqlstate;
}

// An empty string means that all four programs can be executed; otherwise the text names the first
// one that cannot. Start reports success the same way.
std::string PostgresCluster::Unavailable() {
    for (const char* program : {"initdb", "pg_ctl", "postgres", "psql"}) {
        if (access(bin(program).c_str(), X_OK) != 0)
            return "PostgreSQL 15 is not installed (no " + bin(program) + ")";
    }
    return "";
}

std::string PostgresCluster::Start() {
    directory_ = temp_.path("cluster");
    temp_.leave("cluster");
    if (mkdir(directory_.c_str(), 0700) != 0) return "mkdir of " + directory_ + " failed";
    // The unprivileged user passes through the temporary directory to its own.
    if (geteuid() == 0 && (chmod(temp_.path().c_str(), 0711) != 0 ||
                           chown(directory_.c_str(), kNobody, kNogroup) != 0)) {
        return "handing " + directory_ + " to the unprivileged user failed";
    }
    const std::string data = directory_ + "/data", log = directory_ + "/log";
    // initdb refuses to run as root, hence the unprivileged user, who must already own the
    // directory.
    if (run({bin("initdb"), "-D", data, "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C",
             "--no-sync"},
            log, true) != 0) {
        return "initdb failed:\n" + read_file(log);
    }
    // A private socket in the directory, no TCP, nothing kept on disk for longer than needed.
    const std::string options = "-c listen_addresses='' -c unix_socket_directories='" + directory_ +
                                "' -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // With -w, pg_ctl returns once the server accepts connections or 180 seconds have passed, so
    // queries may follow at once.
    if (run({bin("pg_ctl"), "-D", data, "-o", options, "-l", directory_ + "/server.log", "-w", "-t",
             "180", "start"},
            log, true) != 0) {
        return "pg_ctl start failed:\n" + read_file(log) + read_file(directory_ + "/server.log");
    }
    // Set only after pg_ctl has succeeded, so the destructor does not try to stop a server that
    // failed to start.
    running_ = true;
    return "";
}

std::map<std::string, std::string> PostgresCluster::Query(const std::string& statements) {
    const std::string script = directory_ + "/script.sql", output = directory_ + "/output";
    std::ofstream(script) << statements;
    // The unprivileged psql must be able to read the script whatever the umask is.
    chmod(script.c_str(), 0644);
    run({bin("psql"), "-X", "-q", "-A", "-t", "-h", directory_, "-U", "postgres", "-d", "postgres",
         "-f", script},
        output, true);
    std::map<std::string, std::string> rows;
    std::istringstream lines(read_file(output));
    for (std::string line; std::getline(lines, line);) {
        const auto bar = line.find('|');
        // Only the first bar separates key from value: "a|b|c" stores "b|c" under "a". Lines
        // without a bar are skipped, and a repeated key keeps its last value.
        if (bar != std::string::npos) rows[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return rows;
}

PostgresStatus PostgresCluster::RunScript(const std::string& name, const std::string& text,
                                          const std::string& database, const std::string& output) {
    const std::string script = directory_ + "/" + name + ".sql",
                      errors = directory_ + "/" + name + ".err";
    unlink(output.c_str());
    unlink(errors.c_str());
    // ON_ERROR_STOP makes psql end with a nonzero status at the first failing statement, and the
    // sqlstate verbosity puts the bare code after "ERROR:".
    std::ofstream(script) << "\\set ON_ERROR_STOP 1\n\\set VERBOSITY sqlstate\n" << text;
    chmod(script.c_str(), 0644);
    const int status = run(
        {bin("psql"), "-X", "-q", "-h", directory_, "-U", "postgres", "-d", database, "-f", script},
        output, true, errors);
    PostgresStatus result;
    if (status == 0) return result;
    // "psql:<script>:<line>: ERROR:  <sqlstate>"; the line counts the two settings above.
    const std::string text_of_errors = read_file(errors);
    result.sqlstate = PostgresErrorCode(text_of_errors);
    const std::string prefix = "psql:" + script + ":";
    const auto line = text_of_errors.find(prefix);
    if (line != std::string::npos)
        result.line = std::atoi(text_of_errors.c_str() + line + prefix.size()) - 2;
    // A failure without an "ERROR:" line, such as a refused connection, still leaves sqlstate
    // nonempty, which is how QueryRows detects failure.
    if (result.sqlstate.empty())
        result.sqlstate = "psql exit " + std::to_string(status) + ": " + text_of_errors;
    return result;
}

// The query is placed inside COPY's parentheses, so it must be a single one without a closing
// semicolon.
PostgresRows PostgresCluster::QueryRows(const std::string& query) {
    const std::string output = directory_ + "/rows";
    PostgresRows result;
    result.sqlstate =
        RunScript("rows", "COPY (" + query + ") TO STDOUT;\n", "postgres", output).sqlstate;
    if (!result.sqlstate.empty()) return result;
    std::istringstream lines(read_file(output));
    // One line is one row, as COPY writes a newline inside a value as \n.
    for (std::string line; std::getline(lines, line);) result.rows.push_back(PostgresCopyRow(line));
    return result;
}

PostgresStatus PostgresCluster::Execute(const std::string& statements,
                                        const std::string& database) {
    return RunScript("execute", statements, database, directory_ + "/execute.out");
}

pid_t PostgresCluster::StartPsql(const std::string& database, int commands, int answers,
                                 const std::string& errors) {
    // The parent gets the child's pid, or -1 when fork failed, without waiting; reaping the child
    // and closing its own copies of both descriptors is left to the caller.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    exec_program(
        {bin("psql"), "-X", "-q", "-A", "-t", "-h", directory_, "-U", "postgres", "-d", database},
        commands, answers, open_appending(errors), true);
}

PostgresCluster::~PostgresCluster() {
    if (running_) {
        // Immediate mode skips the shutdown checkpoint, which is acceptable for data nobody will
        // read again.
        run({bin("pg_ctl"), "-D", directory_ + "/data", "-m", "immediate", "-w", "-t", "60",
             "stop"},
            directory_ + "/log", true);
    }
}
