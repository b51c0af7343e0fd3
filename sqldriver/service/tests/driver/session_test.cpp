// The session: its state, information items, statements and table registry, in both
// transaction modes.
#include "driver_fixture.h"
#include "sqldriver/runtime/charset.h"
#include "sqldriver/syntax/table_name.h"

namespace {

// Exercises a session directly, without the driver entry, on a connection of the recording back
// end. This capability bit selects the explicit transaction mode. Tests set or clear it in the
// shared doubles while the session is attached, and the session follows the value it finds at the
// time of a call. Results are read from the raised code, the back end's log and the session's own
// statement and table counts.
constexpr std::int32_t kExplicit = 0x00200000;

// A table name node: catalog, schema, table and link name ("" for absent parts).
CKuvTableName* Name(const char* catalog, const char* schema, const char* table,
                    const char* link = "") {
    // The qualified name is handed to the table name, and the tests delete only the latter.
    auto* qualified = new CKuvQualifiedName;
    qualified->SetCatalog(CKuvIdentifier(catalog));
    qualified->SetSchema(CKuvIdentifier(schema));
    qualified->SetName(CKuvIdentifier(table));
    auto* name = new CKuvTableName;
    name->SetQualifiedName(qualified);
    name->SetLinkName(CKuvIdentifier(link));
    return name;
}

}  // namespace

TEST_F(SessionTest, AttachSetsTheSessionState) {
    EXPECT_EQ(Native(session->Authorization()), "usr");
    EXPECT_EQ(Native(session->ServerName()), "srv");
    EXPECT_EQ(session->CharSetName().Text().CompareNoCase(KuvDefaultCharSetName()), 0);
    EXPECT_EQ(session->TimeZone().GetIntervalCode(), 11);
    // The isolation level 4 and access mode 2 are the numbers that appear in the
    // "begin-transaction 4 2" lines.
    EXPECT_EQ(session->IsolationLevel(), 4);
    EXPECT_EQ(session->AccessMode(), 2);
    EXPECT_EQ(session->TransactionActive(), 0);
}

TEST_F(SessionTest, InformationItems) {
    Doubles().capabilities = 0x80;
    session->SetTransactionActive(1);
    struct Case {
        std::int32_t item;
        int result;
        std::int32_t value;  // 77: left unchanged
    };
    const Case cases[] = {{0, 1, static_cast<std::int32_t>(0xFF0000B0)},
                          {1, 1, 1},
                          {3, 0, 77},
                          {8, 1, -1},
                          {9, 1, -1},
                          {11, 1, 77}};
    for (const Case& c : cases) {
        // Set afresh for each item, so that an unchanged 77 shows that the call wrote nothing:
        // item 3 fails that way, while item 11 succeeds.
        std::int32_t value = 77;
        EXPECT_EQ(session->GetInfo(c.item, &value), c.result) << c.item;
        EXPECT_EQ(value, c.value) << c.item;
    }
}

// The first name has no link and the second links to "srv", the session's own server. Both are
// completed to CAT.SCH.T, so the back end opens the table once.
TEST_F(SessionTest, SameTableTwiceSharesTheAccessAndFillsCatalogAndSchema) {
    session->Catalog() = CKuvIdentifier("CAT");
    session->Schema() = CKuvIdentifier("SCH");
    CKuvTableName* first = Name("", "", "T");
    CKuvTableName* second = Name("", "", "T", "srv");  // the session's own server: local
    CKuvTableBase* a = session->OpenTable(first);
    CKuvTableBase* b = session->OpenTable(second);
    EXPECT_EQ(Count("open-table CAT.SCH.T"), 1);
    ASSERT_NE(a, nullptr);
    // OpenTable writes the session's catalog into the caller's node, which had an empty one.
    EXPECT_EQ(Native(first->GetQualifiedName()->GetCatalog().Text()), "CAT");
    delete first;
    delete second;
    (void)b;
}

// Two opens give a use count of 2, and each close takes one off. At 0 the table is closed at once
// with mask 0, but in explicit mode it stays registered until CloseUnusedTables.
TEST_F(SessionTest, ReleasedTablesCloseAtOnceOrAtTheEndOfTheTransaction) {
    for (std::int32_t mask : {0, kExplicit}) {
        Doubles().capabilities = mask;
        Doubles().log.clear();
        CKuvTableName* name = Name("C", "S", "T");
        CKuvTableBase* a = session->OpenTable(name);
        CKuvTableBase* b = session->OpenTable(name);
        ASSERT_EQ(a, b);
        EXPECT_EQ(session->Tables()->UseCount(a), 2);
        // CloseTable clears the pointer it is given, so the address is kept apart to ask for the
        // count later.
        CKuvTableBase* held = a;
        session->CloseTable(&b);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(session->Tables()->UseCount(held), 1);
        session->CloseTable(&a);
        if (mask == kExplicit) {
            EXPECT_EQ(session->Tables()->UseCount(held), 0);
            EXPECT_EQ(Count("close-table"), 0);
            session->CloseUnusedTables();
        }
        EXPECT_EQ(Count("close-table"), 1) << mask;
        // An unregistered table counts as -1, unlike the 0 of one that is registered but unused.
        // The table is already deleted, so its address serves only as a key.
        EXPECT_EQ(session->Tables()->UseCount(held), -1);
        delete name;
    }
}

TEST_F(SessionTest, UnaccessibleTableNamesItsParts) {
    // "other" differs from the session's server "srv", so the name is not treated as local.
    CKuvTableName* name = Name("C", "S", "T", "other");  // a linked table: not reachable yet
    EXPECT_EQ(RaisedBy([&] { session->OpenTable(name); }), 14215);
    EXPECT_EQ(context.ConditionCode(0), 14215);
    CKuvUcStr table;
    // Condition item 31 carries the table part of the name that could not be opened.
    context.GetConditionItem(0, 31, &table);
    EXPECT_EQ(Native(table), "T");
    delete name;
}

TEST_F(SessionTest, ExecuteImmediateFreesTheStatementWhenPrepareFails) {
    // Not one of the fixed texts, so the parser raises 14152 after the session has made a
    // statement for it; the count of 0 shows that it was freed.
    const CKuvUcStr text("NOT SQL");
    EXPECT_EQ(RaisedBy([&] { session->ExecuteImmediate(&text); }), 14152);
    EXPECT_EQ(session->Statements().Count(), 0);
}

// An open cursor blocks freeing the statement and preparing the disconnect, both with 9217, and
// neither attempt may drop the statement. Once the cursor is closed, the same call succeeds and
// clears the pointer.
TEST_F(SessionTest, StatementWithOpenCursorIsKept) {
    CKuvEngineStatement* statement = Prepared("SELECT * FROM T");
    CKuvCursorBase* cursor = nullptr;
    const CKuvIdentifier name("C1");
    statement->AllocateCursor(&cursor, &name, 0, 0);
    cursor->Open();
    EXPECT_EQ(RaisedBy([&] { session->FreeStatement(&statement); }), 9217);
    EXPECT_NE(statement, nullptr);
    EXPECT_EQ(RaisedBy([&] { session->PrepareDisconnect(); }), 9217);
    EXPECT_EQ(session->Statements().Count(), 1);
    cursor->Close();
    EXPECT_EQ(RaisedBy([&] { session->FreeStatement(&statement); }), 0);
    EXPECT_EQ(statement, nullptr);
}

// Preparing a statement starts a transaction in either mode. The same active transaction is
// refused with 9473 while the explicit bit is set and accepted once it is cleared.
TEST_F(SessionTest, DisconnectCheckRefusesOnlyAnExplicitActiveTransaction) {
    Prepared("INSERT INTO T VALUES (1)");
    EXPECT_EQ(session->TransactionActive(), 1);
    Doubles().capabilities = kExplicit;
    EXPECT_EQ(RaisedBy([&] { session->PrepareDisconnect(); }), 9473);
    EXPECT_EQ(session->Statements().Count(), 1);
    Doubles().capabilities = 0;
    EXPECT_EQ(RaisedBy([&] { session->PrepareDisconnect(); }), 0);
    // An accepted disconnect check also frees the session's statements, whereas the refused one
    // above kept its statement.
    EXPECT_EQ(session->Statements().Count(), 0);
}

TEST_F(SessionTest, TransactionStartsOnce) {
    session->BeginTransactionIfNeeded();
    session->BeginTransactionIfNeeded();
    // The second call finds the transaction active and does not reach the back end.
    EXPECT_EQ(Count("begin-transaction 4 2"), 1);
}

TEST_F(SessionTest, EngineStatementsMakeTheOutgoingServiceOnce) {
    CKuvEngineStatement* a = nullptr;
    CKuvEngineStatement* b = nullptr;
    session->AllocateEngineStatement(&a);
    session->AllocateEngineStatement(&b);
    EXPECT_EQ(Count("outgoing-initialize"), 1);
    EXPECT_NE(connection->OutgoingService(), nullptr);
    EXPECT_NE(connection->OutgoingConnections(), nullptr);
    // Deleting the connection has to terminate the outgoing service, which both statements shared.
    delete connection;
    // The fixture's member would otherwise keep pointing to the deleted connection.
    connection = nullptr;
    EXPECT_EQ(Count("outgoing-terminate"), 1);
}

TEST_F(SessionTest, FailureIsRecordedOnceInTheContext) {
    // The condition is already there before the failure with the same code, so the count must stay
    // at 1 and not grow to 2.
    context.AddCondition(40971);
    EXPECT_EQ(RaisedBy([&] { session->AllocateStatement(nullptr); }), 40971);
    EXPECT_EQ(context.ConditionCount(), 1);
    EXPECT_EQ(RaisedBy([&] { session->FreeStatement(nullptr); }), 40971);
    EXPECT_EQ(context.ConditionCount(), 1);
}
