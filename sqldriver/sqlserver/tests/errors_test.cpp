// Error translation: what the handlers collect becomes conditions 52992 at the next failed
// check, the back end's messages come from its message file, and server texts stay data.
#include <string>

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/runtime_start.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqlsrv_fixture.h"
#include "standins/dblib/dblib.h"

namespace sqlsrv_testing {
namespace {

using Errors = SqlSrvTest;

// A collected server message.
struct Sent {
    // The fields after the process handle, in the order the message handler takes them. A
    // condition shows them as the text followed by "(Number n, State s, Severity v)", so 208, 1,
    // 16 ends in "(Number 208, State 1, Severity 16)".
    DbInt number;
    int state;
    int severity;
    const char* text;
};

// A connection that is not logged in, attached to the context as a login attaches it, so the
// handlers record into it.
class Collecting : public SqlSrvTest {
  protected:
    // Runs after the members are built, so the context never points at a record that is not
    // constructed yet.
    Collecting() { context.SetBackendData(&record); }
    // Detaches before the members are destroyed: the context belongs to the base class and
    // outlives the record.
    ~Collecting() override { context.SetBackendData(nullptr); }

    // Fakes a client-library handle: the handlers only test it for null.
    DbProcess* const dbproc = reinterpret_cast<DbProcess*>(&record);
    // Declared after the fake handle, which takes no more than this member's address and so may be
    // initialized first.
    CKuvSqlSrvConnection record{&driver};
};

// All cases share one record, so each exact comparison also proves that the previous failed check
// emptied it. A message gives one condition and an error another, in the order the handlers were
// called. The last case reports nothing: the check still raises 52992, but leaves no condition.
TEST_F(Collecting, ReportsBecomeConditionsInArrivalOrder) {
    // An os_error of -1 means there is no operating system part, and the condition then ends in
    // the blank after the error text. With 104 the same blank is followed by "OS error: connection
    // reset". Null texts still give one condition, an empty one. Where error is false the error
    // handler is not called and the remaining error fields go unused.
    const struct {
        std::vector<Sent> messages;
        bool error;
        int os_error;
        const char* error_text;
        const char* os_text;
        std::vector<std::string> conditions;
    } cases[] = {
        {{{208, 1, 16, "Invalid object name 't'."}, {3701, 2, 11, "Cannot drop."}},
         false,
         -1,
         "",
         "",
         {"Invalid object name 't'. (Number 208, State 1, Severity 16)",
          "Cannot drop. (Number 3701, State 2, Severity 11)"}},
        {{},
         true,
         -1,
         "General SQL Server error",
         "",
         {"DB-LIBRARY error: General SQL Server error "}},
        {{},
         true,
         104,
         "Net-Library error",
         "connection reset",
         {"DB-LIBRARY error: Net-Library error OS error: connection reset"}},
        {{}, true, -1, nullptr, nullptr, {""}},
        {{{5701, 1, 0, "Changed database context to 'x'."}},
         true,
         -1,
         "Bad token",
         "",
         {"Changed database context to 'x'. (Number 5701, State 1, Severity 0)",
          "DB-LIBRARY error: Bad token "}},
        {{}, false, -1, "", "", {}},
    };
    for (const auto& c : cases) {
        for (const Sent& m : c.messages) {
            EXPECT_EQ(KuvSqlSrvMessageHandler(dbproc, m.number, m.state, m.severity, m.text), 0);
        }
        if (c.error) {
            // Severity 7 and number 10007 appear in none of the expected conditions; unlike a
            // server message, an error is shown by its texts alone.
            EXPECT_EQ(KuvSqlSrvErrorHandler(dbproc, 7, 10007, c.os_error, c.error_text, c.os_text),
                      DB_INT_CANCEL);
        }
        EXPECT_EQ(RaisedBy([&] { record.CheckResult(DB_FAIL); }), 52992);
        EXPECT_EQ(TakeConditions(), c.conditions);
    }
}

// Success, an informational severity, a null handle and a context without a connection each leave
// nothing to report. A failed check then raises 52992 with an empty condition list, which is how a
// text kept by mistake would show.
TEST_F(Collecting, SuccessDropsWhatWasCollectedAndInformationalErrorsContinue) {
    KuvSqlSrvMessageHandler(dbproc, 5701, 1, 0, "Changed database context to 'x'.");
    KuvSqlSrvErrorHandler(dbproc, 7, 10007, -1, "old error", "");
    // Has to come before the failed check below: without this success, both the message and "old
    // error" would become conditions there.
    record.CheckResult(DB_SUCCEED);
    EXPECT_EQ(KuvSqlSrvErrorHandler(dbproc, DB_SEV_INFO, 10008, -1, "note", ""), DB_INT_CONTINUE);
    // The null handle alone keeps this error out of the record, since the context still has its
    // connection attached. The answer to the client library is to cancel all the same.
    EXPECT_EQ(KuvSqlSrvErrorHandler(nullptr, 8, 20004, -1, "no connection yet", ""), DB_INT_CANCEL);
    EXPECT_EQ(RaisedBy([&] { record.CheckResult(DB_FAIL); }), 52992);
    EXPECT_TRUE(TakeConditions().empty());
    // Without a connection of the context nothing is recorded anywhere.
    context.SetBackendData(nullptr);
    EXPECT_EQ(KuvSqlSrvErrorHandler(dbproc, 7, 10007, -1, "lost", ""), DB_INT_CANCEL);
    KuvSqlSrvMessageHandler(dbproc, 1, 1, 1, "lost");
    // Attached again before the failed check, which would turn either "lost" text into a condition
    // if a handler had kept it.
    context.SetBackendData(&record);
    EXPECT_EQ(RaisedBy([&] { record.CheckResult(DB_FAIL); }), 52992);
    EXPECT_TRUE(TakeConditions().empty());
}

// The record keeps the first twenty messages and drops later ones: the last condition is message
// 20, not message 25.
TEST_F(Collecting, TwentyFiveMessagesGiveTwenty) {
    for (int i = 1; i <= 25; ++i) {
        KuvSqlSrvMessageHandler(dbproc, i, 1, 10, ("message " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(RaisedBy([&] { record.CheckResult(DB_FAIL); }), 52992);
    const std::vector<std::string> texts = TakeConditions();
    // Stops the test on a short list, because the lines below index up to element 19.
    ASSERT_EQ(texts.size(), 20u);
    EXPECT_EQ(texts[0], "message 1 (Number 1, State 1, Severity 10)");
    EXPECT_EQ(texts[19], "message 20 (Number 20, State 1, Severity 10)");
}

// Percent signs must come through unchanged, so the text can never serve as a format string.
// Newline, tab and escape each become one blank. The limit of 127 bytes holds for the server's
// text alone: 200 bytes are cut to 127, and the number, state and severity are added after them.
TEST_F(Collecting, ServerTextsAreDataCutAt127WithControlsAsBlanks) {
    const std::string long_text(200, 'x');
    const struct {
        std::string sent;
        std::string kept;
    } cases[] = {
        {"50%s%n%d done", "50%s%n%d done"},
        {"line one\nline\ttwo\x1b", "line one line two "},
        {long_text, std::string(127, 'x')},
    };
    for (const auto& c : cases) {
        KuvSqlSrvMessageHandler(dbproc, 50000, 1, 16, c.sent.c_str());
        EXPECT_EQ(RaisedBy([&] { record.CheckResult(DB_FAIL); }), 52992);
        EXPECT_EQ(TakeConditions(),
                  std::vector<std::string>{c.kept + " (Number 50000, State 1, Severity 16)"});
    }
}

TEST_F(Collecting, ACutNeverSplitsADoubleByteCharacter) {
    // Copied into a string of its own, because the default character set is changed on the next
    // line and has to be put back by name.
    const std::string before = KuvDefaultCharSetName();
    ASSERT_TRUE(KuvTry([] { KuvSetDefaultCharSet("cp932", nullptr); }));
    // 126 single bytes, then a two-byte character that would end one byte past the 127.
    const std::string sent = std::string(126, 'x') + "\x82\xa0" + "tail";
    // In cp932 the bytes 82 and A0 form one character, here at bytes 127 and 128. A plain cut at
    // 127 would keep the lead byte alone, so the whole character goes and 126 bytes remain.
    KuvSqlSrvMessageHandler(dbproc, 50000, 1, 16, sent.c_str());
    EXPECT_EQ(RaisedBy([&] { record.CheckResult(DB_FAIL); }), 52992);
    const std::vector<std::string> texts = TakeConditions();
    // Restored before the assertion below, which leaves the function when it fails and would
    // otherwise leave cp932 set for later tests.
    KuvSetDefaultCharSet(before.c_str(), nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], std::string(126, 'x') + " (Number 50000, State 1, Severity 16)");
}

TEST_F(Errors, TimeOutOnlySetsTheFlagAndCancels) {
    CKuvSqlSrvConnection record(&driver);
    context.SetBackendData(&record);
    EXPECT_EQ(KuvSqlSrvErrorHandler(nullptr, DB_SEV_TIMEOUT, DB_ERR_TIMEOUT, -1, "time-out", ""),
              DB_INT_CANCEL);
    EXPECT_EQ(RaisedBy([&] { record.CheckResult(DB_FAIL); }), 52992);
    EXPECT_TRUE(TakeConditions().empty()) << "no condition 52992 for a time-out";
    // The record is a local variable and the context outlives it, so it is detached before the
    // test returns.
    context.SetBackendData(nullptr);
}

// With no file open the texts are the same as those in kuvssrv.xmx. An open file that lacks a
// message does not fall back to them: the partial file replaces message 2, while message 5 gives
// the "message not found" text with its index.
TEST_F(Errors, MessagesComeFromTheMessageFileWhenItIsThere) {
    const struct {
        const char* file;  // null: none open
        const char* message2;
        const char* message5;
    } cases[] = {
        {"kuvssrv.xmx", "Invalid user name", "SQL-Server process is busy"},
        {nullptr, "Invalid user name", "SQL-Server process is busy"},
        {PARTIAL_MESSAGES, "Bad user name (test file)",
         "message not found, file index 1 and msg index 5"},
    };
    for (const auto& c : cases) {
        // Closes what the previous case opened; the case with a null file depends on this.
        KuvCloseServerMessages();
        if (c.file) {
            EXPECT_EQ(KuvOpenServerMessages(c.file), 1) << c.file;
        }
        // Added messages go straight to the context's conditions, with no failed check in between.
        KuvSqlSrvAddMessage(kKuvSqlSrvMsgInvalidUser);
        KuvSqlSrvAddMessage(kKuvSqlSrvMsgBusy);
        EXPECT_EQ(TakeConditions(), (std::vector<std::string>{c.message2, c.message5}));
    }
    KuvCloseServerMessages();
    ASSERT_EQ(KuvOpenServerMessages("kuvssrv.xmx"), 1);
    KuvSqlSrvAddMessage(kKuvSqlSrvMsgReopened);
    KuvSqlSrvAddMessage(kKuvSqlSrvMsgNullName);
    // Read before TakeConditions, which takes the conditions away.
    EXPECT_EQ(context.ConditionState(0), std::string("CF000"));
    EXPECT_EQ(TakeConditions(), (std::vector<std::string>{
                                    "Transaction rolled back: the server connection was reopened",
                                    "Catalog name or schema name is NULL"}));
}

}  // namespace
}  // namespace sqlsrv_testing
