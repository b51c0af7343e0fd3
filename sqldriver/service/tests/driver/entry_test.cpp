// The driver entry on the recording back end: the identification text, the roads that the
// version digits choose, the disconnect check, termination.
#include <algorithm>
#include <cstdio>
#include <string>

#include "driver_fixture.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/heap.h"
#include "testing/temp_dir.h"

namespace {

// Drives a driver entry over the recording back end and judges it by the code raised, the handle
// returned and the lines logged. The constructor initializes the entry and the destructor
// terminates it, so a test that terminates it early has to initialize it again. Connect stores the
// version digits before it calls the entry, because the back end builds its identification from
// them when asked. Where a test compares log lines of a later call, it first clears what the
// connect logged. Capability bits and forced failures are set in the same shared doubles.
class EntryTest : public ContextTest {
  protected:
    EntryTest() { entry.Initialize(&context); }
    ~EntryTest() override { entry.Terminate(&context); }

    // Connects with the back end's digits set to `digits`; 0 when refused.
    KuvServiceHandle Connect(const char* digits) {
        // With "13013" the back end identifies itself as "KUV-130130000-SQLSRV-...", unless a test
        // has set a whole identification text, which then takes precedence.
        Doubles().digits = digits;
        KuvServiceHandle connection = 0;
        const CKuvUcStr server("srv"), user("usr"), password("pw");
        // The code is kept in a member because the return value can only say that the connect was
        // refused, not why.
        raised = RaisedBy([&] { entry.Connect(&context, &connection, &server, &user, &password); });
        return connection;
    }

    static CKuvConnectionBase* AsConnection(KuvServiceHandle h) {
        // A handle is the address of a CKuvDriverHandle. The dynamic cast gives null for a handle
        // of another kind, but it reads the object, so a handle already released must not be
        // passed.
        return dynamic_cast<CKuvConnectionBase*>(reinterpret_cast<CKuvDriverHandle*>(h));
    }
    static bool Logged(const std::string& line) {
        const auto& log = Doubles().log;
        // The whole line has to be equal, arguments included, whereas Count accepts a prefix.
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    CKuvDriverEntry entry{TestParts()};
    EKuvErrorCode raised = 0;
};

// "KUV-130130000" is exactly 13 characters, 4 of prefix and 9 digits, and passes. One digit fewer
// fails on length, and the third text is long enough but fails on its prefix.
TEST_F(EntryTest, IdentificationTextNeedsThePrefixAndThirteenCharacters) {
    struct Case {
        const char* text;
        EKuvErrorCode code;
    };
    for (const Case& c : {Case{"KUV-130130000", 0}, Case{"KUV-13013000", 45081},
                          Case{"KVV-130130000-SQLSRV", 45081}}) {
        // This text replaces the one made from the digits, so the "13013" passed to Connect below
        // does not influence the identification.
        Doubles().identification = c.text;
        Doubles().log.clear();
        KuvServiceHandle connection = Connect("13013");
        EXPECT_EQ(raised, c.code) << c.text;
        // The identification is checked before the back end's connect is called, so a refused text
        // leaves no connect line.
        EXPECT_EQ(Logged("connect srv usr"), c.code == 0) << c.text;
        if (connection) entry.Disconnect(&context, &connection);
    }
}

// The fifth digit chooses the road: 0 runs the parsed tree, 1 parses but sends the original text,
// 2 sends the text unparsed, 3 sends the translation, and 4 is refused with 40972.
TEST_F(EntryTest, ParseModeDecidesHowTextReachesTheBackEnd) {
    struct Case {
        const char* digits;
        const char* logged;  // the back end's call; null when refused
        int parsed;
    };
    const Case cases[] = {
        {"13010", "execute-tree", 1},
        {"13011", "execute-immediate INSERT INTO T VALUES (1)", 1},
        {"13012", "execute-immediate INSERT INTO T VALUES (1)", 0},
        {"13013", "execute-immediate translated: INSERT INTO T VALUES (1)", 1},
        {"13014", nullptr, 0},
    };
    for (const Case& c : cases) {
        KuvServiceHandle connection = Connect(c.digits);
        Doubles().log.clear();
        const CKuvUcStr text("INSERT INTO T VALUES (1)");
        const EKuvErrorCode code =
            RaisedBy([&] { entry.ExecuteImmediate(&context, connection, &text); });
        EXPECT_EQ(code, c.logged ? 0 : 40972) << c.digits;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.digits;
        }
        // Count matches prefixes, so "parse-with-factory", which the translating road logs, counts
        // as a parse too.
        EXPECT_EQ(Count("parse") > 0, c.parsed == 1) << c.digits;
        entry.Disconnect(&context, &connection);
    }
}

// In "13013" the fourth digit, 1, asks for the check on the engine and the fifth, 3, for the
// translation. The whole log is compared, so a second parse or a changed order fails the test.
TEST_F(EntryTest, SqlServerDigitsCheckPrepareOnTheEngineThenTranslate) {
    KuvServiceHandle connection = Connect("13013");
    Doubles().log.clear();
    KuvServiceHandle statement = 0;
    const CKuvUcStr text("SELECT * FROM T");
    ASSERT_EQ(RaisedBy([&] { entry.Prepare(&context, connection, &statement, &text); }), 0);
    // One parse: the engine checks the tree the translation was printed from.
    const std::vector<std::string> expected = {
        "node-factory",          "parse-with-factory SELECT * FROM T",
        "begin-transaction 4 2", "prepare-node 18",
        "allocate-statement",    "prepare translated: SELECT * FROM T"};
    EXPECT_EQ(Doubles().log, expected);
    // The statement used for the check must not stay behind in the session's list.
    EXPECT_EQ(KuvSessionOf(*AsConnection(connection))->Statements().Count(), 0);
    entry.FreeStatement(&context, &statement);
    EXPECT_EQ(statement, 0u);
}

// A translated statement that fails before the back end runs it has its translation discarded,
// so that nothing its printing marked on the connection refuses the next statement.
TEST_F(EntryTest, AFailedTranslatedStatementDiscardsItsTranslation) {
    KuvServiceHandle connection = Connect("13013");
    KuvServiceHandle statement = 0;
    // The fixed parser does not know this text, so both roads fail with its syntax error before
    // the back end gets a statement.
    const CKuvUcStr text("SELECT FROM T");
    for (const bool prepare : {true, false}) {
        // Cleared in each pass, or the discard logged by Prepare would satisfy the check for
        // ExecuteImmediate.
        Doubles().log.clear();
        EXPECT_NE(RaisedBy([&] {
                      if (prepare) {
                          entry.Prepare(&context, connection, &statement, &text);
                      } else {
                          entry.ExecuteImmediate(&context, connection, &text);
                      }
                  }),
                  0);
        EXPECT_TRUE(Logged("discard-translation")) << prepare;
    }
    Doubles().log.clear();
    const CKuvUcStr good("SELECT * FROM T");
    ASSERT_EQ(RaisedBy([&] { entry.Prepare(&context, connection, &statement, &good); }), 0);
    EXPECT_FALSE(Logged("discard-translation"));
    entry.FreeStatement(&context, &statement);
    entry.Disconnect(&context, &connection);
}

// Here the fourth digit is 2, while the fifth is still the accepted 3. The refusal has to come
// before a back end statement is allocated, or one would be left without a handle.
TEST_F(EntryTest, CheckDigitOutsideZeroAndOneRefusesPrepare) {
    KuvServiceHandle connection = Connect("13023");
    KuvServiceHandle statement = 0;
    const CKuvUcStr text("SELECT * FROM T");
    EXPECT_EQ(RaisedBy([&] { entry.Prepare(&context, connection, &statement, &text); }), 40972);
    EXPECT_EQ(Count("allocate-statement"), 0);
}

TEST_F(EntryTest, SessionAnswersForTheConnectionWhenDigitTwoIsTwo) {
    Doubles().capabilities = 0x80;
    KuvServiceHandle connection = Connect("12003");
    std::uint32_t mask = 0;
    context.Capabilities(&mask);
    // The recording connection would answer 0x80 alone, so the larger mask shows that the session
    // gave the answer.
    EXPECT_EQ(mask, 0xFF0000B0u);
    std::int32_t value = 0;
    entry.GetInfo(&context, connection, 0, &value);
    EXPECT_EQ(value, static_cast<std::int32_t>(0xFF0000B0));
    Doubles().log.clear();
    KuvServiceHandle statement = 0;
    const CKuvUcStr text("SELECT * FROM T");
    entry.Prepare(&context, connection, &statement, &text);
    // With these digits the text goes through as written and unparsed, although the last digit is
    // 3 as in "13013".
    EXPECT_TRUE(Logged("prepare SELECT * FROM T"));
    EXPECT_EQ(Count("parse"), 0);
    // Preset to a value other than the expected 0, so that a call that wrote nothing would be
    // noticed.
    value = 5;
    entry.GetInfo(&context, statement, 0, &value);  // the statement's own answer
    EXPECT_EQ(value, 0);
}

TEST_F(EntryTest, DisconnectChecksTheTransactionUnlessDigitFourIsOne) {
    // The bit that session_test.cpp calls kExplicit; without it an active transaction does not
    // hold up a disconnect.
    Doubles().capabilities = 0x00200000;
    for (const char* digits : {"13013", "13003"}) {
        KuvServiceHandle connection = Connect(digits);
        KuvSessionOf(*AsConnection(connection))->SetTransactionActive(1);
        const EKuvErrorCode code = RaisedBy([&] { entry.Disconnect(&context, &connection); });
        // Index 3 is the fourth digit: '1' in "13013", which skips the check, and '0' in "13003",
        // which is refused with 9473 and keeps its handle.
        if (digits[3] == '1') {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(connection, 0u);
        } else {
            EXPECT_EQ(code, 9473);
            ASSERT_NE(connection, 0u);
            // With the transaction marked inactive the same connection passes the check and can be
            // released.
            KuvSessionOf(*AsConnection(connection))->SetTransactionActive(0);
            entry.Disconnect(&context, &connection);
        }
    }
}

// The forced failure is raised as the back end logs "disconnect", before it clears the pointer or
// drops the connection. The entry must likewise leave its handle and the session as they were, so
// that the disconnect can be tried again.
TEST_F(EntryTest, ABackEndThatRefusesTheDisconnectKeepsConnectionAndSession) {
    KuvServiceHandle connection = Connect("13013");
    CKuvConnectionBase* open = AsConnection(connection);
    CKuvSession* session = KuvSessionOf(*open);
    Doubles().fail_call = "disconnect";
    Doubles().fail_code = 9473;
    EXPECT_EQ(RaisedBy([&] { entry.Disconnect(&context, &connection); }), 9473);
    EXPECT_EQ(AsConnection(connection), open);
    EXPECT_EQ(KuvSessionOf(*open), session);
    // While the failure stays set, the retry below would be refused as well.
    Doubles().fail_call.clear();
    EXPECT_EQ(RaisedBy([&] { entry.Disconnect(&context, &connection); }), 0);
    EXPECT_EQ(connection, 0u);
}

TEST_F(EntryTest, TerminateWithRollbackRollsEveryConnectionBack) {
    // The handles are dropped on purpose: terminating has to reach connections that the caller
    // never disconnected.
    Connect("13013");
    Connect("13013");
    Doubles().log.clear();
    entry.TerminateWithRollback(&context);
    EXPECT_EQ(Doubles().log, (std::vector<std::string>{"rollback", "rollback", "close-all"}));
    // The entry was just terminated and needs a new start before it can connect again.
    entry.Initialize(&context);
    Connect("13013");
    Doubles().log.clear();
    entry.Terminate(&context);
    EXPECT_EQ(Doubles().log, (std::vector<std::string>{"close-all"}));
    // Leaves the entry initialized for the fixture's destructor, which terminates it once more.
    entry.Initialize(&context);
}

// A statement prepared on the engine belongs to the session, not to the back end: its count goes
// from 0 to 1 and back to 0, and the back end sees no "free-statement".
TEST_F(EntryTest, EngineStatementIsFreedThroughTheSession) {
    KuvServiceHandle connection = Connect("13013");
    KuvServiceHandle statement = 0;
    const CKuvUcStr text("INSERT INTO T VALUES (1)");
    entry.PrepareOnEngine(&context, connection, &statement, &text);
    CKuvSession* session = KuvSessionOf(*AsConnection(connection));
    EXPECT_EQ(session->Statements().Count(), 1);
    EXPECT_TRUE(Logged("outgoing-initialize"));
    entry.Execute(&context, statement);
    // 37 is the fixed parser's statement code for the INSERT text.
    EXPECT_TRUE(Logged("run 37"));
    entry.FreeStatement(&context, &statement);
    EXPECT_EQ(session->Statements().Count(), 0);
    EXPECT_EQ(Count("free-statement"), 0);
}

// The memory log shows the first bytes of every block on the driver's heap, so a password kept
// there after the connect would be written out with them.
TEST_F(EntryTest, AConnectKeepsNoPasswordOnTheHeap) {
    KuvServiceHandle connection = 0;
    Doubles().digits = "13013";
    {
        // The inner scope destroys these strings before the memory report, so a password found
        // there could only be a copy kept by the driver.
        const CKuvUcStr server("srv"), user("usr"), password("Pw9fsecret");
        ASSERT_EQ(
            RaisedBy([&] { entry.Connect(&context, &connection, &server, &user, &password); }), 0);
    }
    ASSERT_NE(connection, 0u);

    quill::testing::TempDir dir;
    dir.leave("memory.log");
    KuvMemSetLogFile(dir.path("memory.log").c_str());
    KuvMemReport("Connected");
    KuvMemSetLogFile(nullptr);
    const std::string log = dir.read("memory.log");
    // Proves that the report was written; in an empty log the searches below would succeed without
    // showing anything.
    ASSERT_NE(log.find("Connected"), std::string::npos);
    // The password's first characters as the dump writes them: 16-bit units in hexadecimal and
    // as text.
    EXPECT_EQ(log.find("500077003900"), std::string::npos) << log;
    // In the text form each character is followed by a dot for the zero high byte of its 16-bit
    // unit.
    EXPECT_EQ(log.find("P.w.9."), std::string::npos) << log;
    entry.Disconnect(&context, &connection);
}

// The failure strikes while the back end logs the call, before it has made a connection, so the
// handle must still be 0.
TEST_F(EntryTest, FailedConnectLeavesNothing) {
    Doubles().fail_call = "connect";
    Doubles().fail_code = 52992;
    EXPECT_EQ(Connect("13013"), 0u);
    EXPECT_EQ(raised, 52992);
}

TEST_F(EntryTest, NullArgumentsAreRefused) {
    std::int32_t value = 0;
    EXPECT_EQ(RaisedBy([&] { entry.GetInfo(&context, 0, 0, &value); }), 40971);
    // Handle 1 names no object, so the null context has to be refused before the handle is
    // followed.
    EXPECT_EQ(RaisedBy([&] { entry.Execute(nullptr, 1); }), 40971);
}

}  // namespace
