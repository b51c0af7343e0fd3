// Creating, querying and stopping the throw-away PostgreSQL cluster.
#include "sqldriver/types/tests/postgres_cluster.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// A root run switches to these ids in the forked child, and Start gives the cluster directory to
// the same pair, so the two uses must match or initdb could not write there.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// A file that cannot be opened reads as an empty string, which Query turns into an empty map.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program (as the unprivileged user when we are root) with stdout and stderr into
// `output`; answers its exit status, -1 when it could not run.
int run(std::vector<std::string> argv, const std::string& output, bool unprivileged) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Opened before the privileges are dropped, so a root run can write here whatever the
        // unprivileged user may do. Appending keeps the messages of initdb and pg_ctl together in
        // one log.
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        // The order matters: after setuid the process may no longer change its groups. A failed
        // step ends the child with 126, so the program is not run as root instead.
        if (unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0)
                _exit(126);
        }
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        setenv("LC_ALL", "C", 1);
        // execv returns only on failure. _exit then skips the exit handlers and stream buffers
        // copied from the parent.
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string bin(const char* program) {
    return std::string(PostgresCluster::kBin) + "/" + program;
}

}  // namespace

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
    if (run({bin("initdb"), "-D", data, "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C",
             "--no-sync"},
            log, true) != 0) {
        return "initdb failed:\n" + read_file(log);
    }
    // A private socket in the directory, no TCP, nothing kept on disk for longer than needed.
    const std::string options = "-c listen_addresses='' -c unix_socket_directories='" + directory_ +
                                "' -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // The -w flag waits until the server accepts connections, so Query can connect as soon as
    // Start has succeeded.
    if (run({bin("pg_ctl"), "-D", data, "-o", options, "-l", directory_ + "/server.log", "-w", "-t",
             "180", "start"},
            log, true) != 0) {
        return "pg_ctl start failed:\n" + read_file(log) + read_file(directory_ + "/server.log");
    }
    running_ = true;
    return "";
}

std::map<std::string, std::string> PostgresCluster::Query(const std::string& statements) {
    const std::string script = directory_ + "/script.sql", output = directory_ + "/output";
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before psql reads it.
    std::ofstream(script) << statements;
    chmod(script.c_str(), 0644);
    run({bin("psql"), "-X", "-q", "-A", "-t", "-h", directory_, "-U", "postgres", "-d", "postgres",
         "-f", script},
        output, true);
    std::map<std::string, std::string> rows;
    std::istringstream lines(read_file(output));
    for (std::string line; std::getline(lines, line);) {
        // Only the first bar splits, so "3|a|b" stores "a|b" under "3"; a repeated key keeps its
        // last value.
        const auto bar = line.find('|');
        if (bar != std::string::npos) rows[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return rows;
}

PostgresCluster::~PostgresCluster() {
    // Runs before temp_ is destroyed, so the server is stopped while its directory still exists.
    // Immediate mode skips the shutdown checkpoint, which discarded data does not need.
    if (running_) {
        run({bin("pg_ctl"), "-D", directory_ + "/data", "-m", "immediate", "-w", "-t", "60",
             "stop"},
            directory_ + "/log", true);
    }
}
