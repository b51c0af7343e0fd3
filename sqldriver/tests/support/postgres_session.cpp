// Driving psql through two pipes, one marker an exchange.
#include "sqldriver/tests/support/postgres_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Keeps one psql process behind two pipes and turns each request into an exchange: commands go
// down one pipe, followed by an echo of a numbered marker, and output is read from the other until
// that marker returns. QueryRows, Execute and ColumnNames only wrap their text for Exchange, which
// takes the error code from the new part of psql's error file. The exchange counter and the read
// offset of that file carry over from call to call, so exchanges must run one after another, never
// interleaved.
PostgresSession::PostgresSession(PostgresCluster& cluster, const std::string& database) {
    static int sessions = 0;
    errors_ = cluster.Directory() + "/session" + std::to_string(++sessions) + ".err";
    // Our ends close on exec, so that no other program started later holds them open.
    int to_psql[2], from_psql[2];
    if (pipe2(to_psql, O_CLOEXEC) != 0) return;
    if (pipe2(from_psql, O_CLOEXEC) != 0) {
        close(to_psql[0]);
        close(to_psql[1]);
        return;
    }
    pid_ = cluster.StartPsql(database, to_psql[0], from_psql[1], errors_);
    // psql holds its own copies of these ends. If ours stayed open, reading the answers would
    // never reach end of file after psql exits.
    close(to_psql[0]);
    close(from_psql[1]);
    commands_ = fdopen(to_psql[1], "w");
    answers_ = fdopen(from_psql[0], "r");
    std::string sqlstate;
    Exchange("\\set VERBOSITY sqlstate\n", sqlstate);
}

PostgresSession::~PostgresSession() {
    if (commands_) std::fclose(commands_);  // psql ends at the end of its input
    if (answers_) std::fclose(answers_);
    // The wait comes after the command pipe is closed, since psql would otherwise keep waiting for
    // input and this call would not return.
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

std::vector<std::string> PostgresSession::Exchange(const std::string& commands,
                                                   std::string& sqlstate) {
    std::vector<std::string> lines;
    // Stands until the marker is seen, so each early return below reports a lost psql.
    sqlstate = "psql ended";
    if (!commands_ || !answers_) return lines;
    const std::string marker = "--quill-session-marker-" + std::to_string(++exchanges_) + "--";
    const sighandler_t previous = signal(SIGPIPE, SIG_IGN);  // a psql gone fails the write
    const bool sent = std::fputs(commands.c_str(), commands_) >= 0 &&
                      std::fprintf(commands_, "\n\\echo %s\n", marker.c_str()) > 0 &&
                      std::fflush(commands_) == 0;
    signal(SIGPIPE, previous);
    if (!sent) return lines;
    std::string line;
    for (int c; (c = std::fgetc(answers_)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (line == marker) {
            // psql handles its input in order, so once the marker is out, the errors of these
            // commands are already in the file.
            std::ifstream errors(errors_);
            errors.seekg(errors_read_);
            std::stringstream text;
            text << errors.rdbuf();
            // With 120 bytes read before and 30 new ones, the next exchange starts at 150 and does
            // not see this error again.
            errors_read_ += static_cast<long>(text.str().size());
            sqlstate = PostgresErrorCode(text.str());
            return lines;
        }
        lines.push_back(line);
        line.clear();
    }
    return lines;
}

PostgresRows PostgresSession::QueryRows(const std::string& query) {
    PostgresRows result;
    // The ")" on a line of its own, so that a comment ending the query cannot hide it.
    const std::vector<std::string> lines =
        Exchange("COPY (" + query + "\n) TO STDOUT;", result.sqlstate);
    if (!result.sqlstate.empty()) return result;
    for (const std::string& line : lines) result.rows.push_back(PostgresCopyRow(line));
    return result;
}

std::string PostgresSession::Execute(const std::string& statement) {
    std::string sqlstate;
    // The ";" has its own line so that a trailing "--" comment cannot swallow it.
    Exchange(statement + "\n;", sqlstate);
    return sqlstate;
}

std::vector<std::string> PostgresSession::ColumnNames(const std::string& query) {
    std::string sqlstate;
    std::vector<std::string> names = Exchange(query + "\n\\gdesc", sqlstate);
    if (!sqlstate.empty()) return {};
    // A description line is the name, a bar and the type. Cutting at the last bar keeps bars
    // inside a name: "a|b|integer" gives "a|b".
    for (std::string& name : names) name = name.substr(0, name.rfind('|'));
    return names;
}
