// 64 sessions at once in environment "transactions", each through kuvsql's client library and
// its own connection to one querrin, each adding 1 to the one row of table C and committing:
// once by UPDATE C SET N = N + 1, once by reading N and writing the value read plus 1. A session
// refused for a lock or a conflicting write rolls back and tries again. N ends at 64 in the
// store, as sqlite3 reads it, and every session ends within the time limit.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "standins/host/kuvsql/sql_client.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

constexpr int kSessions = 64;
constexpr int kAttempts = 500;  // per session, far more than 64 sessions can refuse it
constexpr auto kTimeLimit = std::chrono::minutes(3);
// The refusals that a session answers with ROLLBACK and a new try.
constexpr const char* kRetryCodes[] = {"code 40983:", "code 40981:"};

// The two ways a session adds 1.
enum class Increment { kUpdateInPlace, kReadThenWrite };

class KuvsqlConcurrency : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string settings =
            "Driver = QUERRIN\nSERVER = " + dir_.path("server") + "\nTIMEOUT = 30\n";
        dir_.write("kuv.ini", "[default]\nAUTOCOMMIT = ON\n" + settings +
                                  "[transactions]\nAUTOCOMMIT = OFF\n" + settings +
                                  "[QUERRIN]\nPath = " QUERRIN_PROGRAM "\n");
        dir_.leave("server");
        // A querrin of this test's own, which reads this test's kuv.ini.
        const char* space = std::getenv("QUILL_NAMESPACE");
        setenv("QUILL_NAMESPACE",
               ((space ? space : "") + std::string("_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())
                   .c_str(),
               1);
        setenv("KUV", dir_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
        std::ostringstream out;
        KuvSqlClient setup(out);
        ASSERT_TRUE(setup.Connect("default", "kuv")) << out.str();
        ASSERT_TRUE(setup.Run("CREATE TABLE C (N INTEGER NOT NULL)")) << out.str();
        ASSERT_TRUE(setup.RunDirective("\\command INSERT INTO C VALUES (0)", 1)) << out.str();
    }

    // Runs the sessions at once, all connected before any adds; every session's failure, or
    // the hang of one.
    void RunSessions(Increment increment) {
        std::latch connected(kSessions);
        std::vector<std::future<std::string>> sessions;
        for (int i = 0; i < kSessions; ++i) {
            sessions.push_back(std::async(std::launch::async, [increment, &connected] {
                return AddOne(increment, connected);
            }));
        }
        const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
        for (auto& session : sessions) {
            if (session.wait_until(deadline) != std::future_status::ready) {
                ADD_FAILURE() << "a session did not end within the time limit";
                std::_Exit(1);  // its thread cannot be joined
            }
            const std::string failure = session.get();
            EXPECT_TRUE(failure.empty()) << failure;
        }
    }

    std::string StoredCount() {
        return quill::testing::run_command("sqlite3 -cmd '.timeout 10000' '" +
                                           dir_.path("server/master.db") + "' 'select N from C'")
            .output;
    }

  private:
    static bool Refused(const std::string& output) {
        for (const char* code : kRetryCodes) {
            if (output.find(code) != std::string::npos) return true;
        }
        return false;
    }

    // One session: connects, waits for the others to, adds 1 and commits, retrying after a refusal;
    // what went wrong, or nothing.
    static std::string AddOne(Increment increment, std::latch& connected) {
        std::ostringstream out;
        KuvSqlClient client(out, false, KuvTableStyle::kUnaligned);
        const bool connect = client.Connect("transactions", "kuv");
        connected.arrive_and_wait();
        if (!connect) return "connect: " + out.str();
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            out.str("");
            bool done = false;
            if (increment == Increment::kUpdateInPlace) {
                done = client.Run("UPDATE C SET N = N + 1") && client.Run("COMMIT");
            } else if (client.Run("SELECT N FROM C")) {
                const int read = std::atoi(out.str().c_str());
                done = client.Run("UPDATE C SET N = " + std::to_string(read + 1)) &&
                       client.Run("COMMIT");
            }
            if (done) return client.Disconnect() ? "" : "disconnect: " + out.str();
            const std::string refusal = out.str();
            if (!Refused(refusal)) return "refused: " + refusal;
            out.str("");
            if (!client.Run("ROLLBACK")) return "rollback: " + out.str();
        }
        return "still refused after " + std::to_string(kAttempts) + " attempts";
    }

    quill::testing::TempDir dir_;
};

TEST_F(KuvsqlConcurrency, UpdatesInPlaceAddUp) {
    RunSessions(Increment::kUpdateInPlace);
    EXPECT_EQ(StoredCount(), std::to_string(kSessions) + "\n");
}

TEST_F(KuvsqlConcurrency, ReadsThenWritesAddUp) {
    RunSessions(Increment::kReadThenWrite);
    EXPECT_EQ(StoredCount(), std::to_string(kSessions) + "\n");
}

}  // namespace
