// kuvsql when its querrin dies: killed with SIGKILL in the middle of a transaction, the next
// statement reports the dead server and kuvsql ends with 1; what was committed is in the store
// and what was not is gone; the next kuvsql starts a new querrin, which finds the committed rows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/run_command.h"
#include "testing/temp_dir.h"
#include "testing/wait_until.h"

namespace {

// A program run by the shell with pipes to its standard input and from its standard output
// (with its standard error).
class PipedProgram {
  public:
    explicit PipedProgram(const std::string& command) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            for (const int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~PipedProgram() {
        if (to_ >= 0) close(to_);
        if (from_ >= 0) close(from_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    void Send(const std::string& text) {
        ASSERT_EQ(write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Reads until the output so far holds `text`, or the program closes its output; the output
    // so far.
    const std::string& ReadUntil(const std::string& text) {
        char buffer[4096];
        while (output_.find(text) == std::string::npos) {
            const ssize_t got = read(from_, buffer, sizeof buffer);
            if (got <= 0) break;
            output_.append(buffer, static_cast<std::size_t>(got));
        }
        return output_;
    }
    // Closes its input, reads the rest of its output and waits for its exit status.
    int Finish() {
        close(to_);
        to_ = -1;
        ReadUntil(std::string(1, '\0'));  // to the end
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::string output_;
};

TEST(KuvsqlCrash, AKilledQuerrinLosesOnlyWhatWasNotCommitted) {
    std::signal(SIGPIPE, SIG_IGN);  // a kuvsql that ended early fails a write, not the test
    quill::testing::TempDir dir;
    // querrin runs under a script that records its process id first.
    const std::string pid_file = dir.path("querrin.pid");
    const std::string wrapper = dir.write("querrin", "#!/bin/bash\necho $$ > '" + pid_file +
                                                         "'\nexec -a \"$0\" " QUERRIN_PROGRAM "\n");
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    const std::string settings =
        "Driver = QUERRIN\nSERVER = " + dir.path("server") + "\nTIMEOUT = 30\n";
    dir.write("kuv.ini", "[default]\nAUTOCOMMIT = ON\n" + settings +
                             "[transactions]\nAUTOCOMMIT = OFF\n" + settings +
                             "[QUERRIN]\nPath = " + wrapper + "\n");
    dir.leave("querrin.pid");
    dir.leave("server");
    const std::string kuvsql = "cd '" + dir.path() + "' && KUV='" + dir.path() +
                               "' XDG_DATA_HOME='" + dir.path() +
                               "' " KUVSQL_PROGRAM " --user kuv ";
    const auto run = [&](const std::string& options, const std::string& script) {
        const std::string file = dir.write("script.sql", script);
        return quill::testing::run_command(kuvsql + options + " '" + file + "' 2>&1");
    };
    ASSERT_EQ(run("", "create table t (k integer not null);").status, 0);

    const auto inserts = [](int first, int last) {  // one INSERT a row
        std::string statements;
        for (int k = first; k <= last; ++k)
            statements += "insert into t values (" + std::to_string(k) + ");\n";
        return statements;
    };
    std::string querrin_pid;
    {
        PipedProgram session(kuvsql + "--env transactions");
        // The query begins the session's transaction, which commits rows 1-10; the next
        // transaction gets rows 11-20 and no COMMIT.
        session.Send("select k from t;\n");
        session.ReadUntil("(0 rows)\n");
        session.Send(inserts(1, 10) + "commit;\n" + inserts(11, 20) +
                     "select k from t where k = 20;\n");
        ASSERT_NE(session.ReadUntil("(1 row)\n").find("(1 row)\n"), std::string::npos)
            << session.Output();
        std::ifstream(pid_file) >> querrin_pid;
        ASSERT_FALSE(querrin_pid.empty());
        ASSERT_EQ(kill(std::stoi(querrin_pid), SIGKILL), 0);
        ASSERT_TRUE(
            quill::testing::wait_until([&] { return kill(std::stoi(querrin_pid), 0) != 0; }));
        session.Send("select k from t;\n");
        EXPECT_EQ(session.Finish(), 1) << session.Output();
        const std::string after =
            session.Output().substr(session.Output().rfind("> select k from t\n"));
        EXPECT_NE(after.find("code 45079: server died, connection lost\n"), std::string::npos)
            << after;
    }
    std::string expected;
    for (int k = 1; k <= 10; ++k) expected += std::to_string(k) + "\n";
    EXPECT_EQ(quill::testing::run_command("sqlite3 '" + dir.path("server/master.db") +
                                          "' 'select k from T order by k'")
                  .output,
              expected);
    const auto again = run("--unaligned", "select k from t order by k;");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.output, "> select k from t order by k\n" + expected);
    std::string new_pid;
    std::ifstream(pid_file) >> new_pid;
    EXPECT_NE(new_pid, querrin_pid);
}

}  // namespace
