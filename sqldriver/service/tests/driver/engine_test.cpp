// The engine statement and cursor: their conditions, the transaction they start, the
// connection's operation bracket, and the row sources of a cursor.
#include "driver_fixture.h"
#include "test_nodes.h"

namespace {

// Drives engine statements and cursors against the recording connection and checks them in two
// ways: by the code a call raises and by the calls the test doubles logged. The usual path is
// prepare, then execute, or prepare, allocate a cursor, open and fetch. Log lines pile up until a
// test clears them, so what Prepare logs is part of a later comparison unless the log is cleared
// in between.
class EngineTest : public SessionTest {
  protected:
    // A cursor named `name` on a new query statement.
    CKuvEngineCursor* Cursor(const char* name, std::int32_t scroll = 0) {
        CKuvEngineStatement* statement = Prepared("SELECT * FROM T");
        CKuvCursorBase* cursor = nullptr;
        const CKuvIdentifier id(name);
        EXPECT_EQ(RaisedBy([&] { statement->AllocateCursor(&cursor, &id, scroll, 0); }), 0);
        // The cast relies on an engine statement allocating engine cursors.
        return static_cast<CKuvEngineCursor*>(cursor);
    }
};

TEST_F(EngineTest, ExecutingAQueryIsRefusedWithoutTouchingTheConnection) {
    CKuvEngineStatement* statement = Prepared("SELECT * FROM T");
    // Prepare has already logged the node factory and the parse; without this the check for an
    // empty log would fail.
    Doubles().log.clear();
    EXPECT_EQ(RaisedBy([&] { statement->Execute(); }), 1795);
    EXPECT_TRUE(Doubles().log.empty());
    EXPECT_EQ(context.ConditionCode(0), 1795);
}

TEST_F(EngineTest, StatementConditions) {
    CKuvEngineStatement* fresh = nullptr;
    session->AllocateStatement(&fresh);
    CKuvCursorBase* cursor = nullptr;
    const CKuvIdentifier name("C");
    // 1802 is the answer to using a statement that was never prepared, whether to execute it or to
    // allocate a cursor on it.
    EXPECT_EQ(RaisedBy([&] { fresh->Execute(); }), 1802);
    EXPECT_EQ(RaisedBy([&] { fresh->AllocateCursor(&cursor, &name, 0, 0); }), 1802);
    CKuvEngineStatement* insert = Prepared("INSERT INTO T VALUES (1)");
    // Prepared, but not a query, so the code differs from that of the unprepared statement.
    EXPECT_EQ(RaisedBy([&] { insert->AllocateCursor(&cursor, &name, 0, 0); }), 1797);
    Cursor("C");
    CKuvEngineStatement* query = Prepared("SELECT * FROM T");
    // The first cursor C belongs to another statement, so this shows that cursor names must be
    // unique beyond a single statement.
    EXPECT_EQ(RaisedBy([&] { query->AllocateCursor(&cursor, &name, 0, 0); }), 13312);
    EXPECT_EQ(cursor, nullptr);
    CKuvNode not_a_statement;
    EXPECT_EQ(RaisedBy([&] { insert->PrepareTree(nullptr); }), 40971);
    // A node that is no statement is refused with the same code as null.
    EXPECT_EQ(RaisedBy([&] { insert->PrepareTree(&not_a_statement); }), 40971);
}

// A tree the caller parsed is prepared as a parsed text is, and stays the caller's: freeing the
// statement leaves it whole (the sanitizers see a use after free or a second delete).
TEST_F(EngineTest, PreparesACallersTreeAndLeavesItToTheCaller) {
    auto* tree = new TestStatement("INSERT INTO T VALUES (1)", 37, 1, 0);
    CKuvEngineStatement* statement = nullptr;
    session->AllocateStatement(&statement);
    ASSERT_EQ(RaisedBy([&] { statement->PrepareTree(tree); }), 0);
    EXPECT_EQ(statement->Tree(), tree);
    statement->Execute();
    // Neither a node factory nor a parse is logged, since the tree arrived parsed; from the
    // transaction on, the sequence is that of a prepared text.
    const std::vector<std::string> expected = {"begin-transaction 4 2", "prepare-node 37",
                                               "begin-operation", "run 37", "end-operation 1"};
    EXPECT_EQ(Doubles().log, expected);
    const CKuvUcStr text("SELECT * FROM T");
    ASSERT_EQ(RaisedBy([&] { statement->Prepare(&text); }), 0);  // prepared again: owns its own
    // Preparing from text replaced the caller's tree. Reading its code afterwards touches freed
    // memory if the statement deleted it.
    EXPECT_EQ(tree->StatementCode(), 37);
    ASSERT_EQ(RaisedBy([&] { statement->PrepareTree(tree); }), 0);
    session->FreeStatement(&statement);
    EXPECT_EQ(tree->StatementCode(), 37);
    delete tree;
}

TEST_F(EngineTest, DataStatementRunsInsideTheBracketOfATransaction) {
    CKuvEngineStatement* statement = Prepared("INSERT INTO T VALUES (1)");
    statement->Execute();
    statement->Execute();
    // Two executions, yet the transaction begins once and the node is prepared once; the second
    // adds only begin-operation, run and end-operation.
    const std::vector<std::string> expected = {"node-factory",
                                               "parse-with-factory INSERT INTO T VALUES (1)",
                                               "begin-transaction 4 2",
                                               "prepare-node 37",
                                               "begin-operation",
                                               "run 37",
                                               "end-operation 1",
                                               "begin-operation",
                                               "run 37",
                                               "end-operation 1"};
    EXPECT_EQ(Doubles().log, expected);
}

TEST_F(EngineTest, SessionStatementStartsNoTransactionAndNoBracket) {
    Prepared("SET SCHEMA S")->Execute();
    EXPECT_EQ(Count("begin-transaction"), 0);
    EXPECT_EQ(Count("begin-operation"), 0);
    EXPECT_EQ(Count("run 44"), 1);
}

TEST_F(EngineTest, FailedExecuteEndsTheBracketOnceAndIsRecordedOnce) {
    CKuvEngineStatement* statement = Prepared("CREATE TABLE T (A INT)");
    // The double fails inside the bracket, after begin-operation, so the bracket still has to be
    // closed, with 0 for failure.
    Doubles().fail_call = "run";
    Doubles().fail_code = 52992;
    EXPECT_EQ(RaisedBy([&] { statement->Execute(); }), 52992);
    EXPECT_EQ(Count("end-operation 0"), 1);
    EXPECT_EQ(Count("end-operation 1"), 0);
    EXPECT_EQ(RaisedBy([&] { statement->Execute(); }), 52992);
    // Two failed executions with the same code leave one condition, not two.
    EXPECT_EQ(context.ConditionCount(), 1);
}

TEST_F(EngineTest, CursorKeepsItsRowSourcesAsTemplates) {
    CKuvEngineCursor* cursor = Cursor("C");
    CKuvEngineStatement* inner = cursor->InnerStatement();
    // Allocating the cursor leaves its one row source as a template. Open brings the working list
    // from 0 to 1 and Close takes it back to 0.
    EXPECT_EQ(inner->RowSources().GetCount(), 0);
    EXPECT_EQ(inner->TemplateRowSources().GetCount(), 1);
    cursor->Open();
    EXPECT_EQ(inner->RowSources().GetCount(), 1);
    cursor->Close();
    EXPECT_EQ(inner->RowSources().GetCount(), 0);
    // Closing does not free the cursor: it stays in its statement's list.
    EXPECT_EQ(cursor->Statement()->Cursors().Count(), 1);
}

TEST_F(EngineTest, OpenOnAnOpenCursorClosesItFirst) {
    CKuvEngineCursor* cursor = Cursor("C");
    Doubles().log.clear();
    cursor->Open();
    cursor->Open();
    EXPECT_EQ(Count("plan-open"), 2);
    EXPECT_EQ(Count("plan-close"), 1);
    // The second Open closes the cursor first, so there are three brackets: open, close, open.
    EXPECT_EQ(Count("begin-operation"), 3);
    EXPECT_EQ(Count("end-operation 1"), 3);
}

TEST_F(EngineTest, FetchToTheEndAndFetchRules) {
    CKuvEngineCursor* cursor = Cursor("C");
    EXPECT_EQ(RaisedBy([&] { cursor->Fetch(1, 0); }), 9218);
    cursor->Open();
    // The cursor was allocated with scroll 0, so fetch kind 3 is refused even though it is open;
    // kind 1 works.
    EXPECT_EQ(RaisedBy([&] { cursor->Fetch(3, 0); }), 9219);
    EXPECT_EQ(cursor->Fetch(1, 0), 1);
    EXPECT_EQ(cursor->Fetch(1, 0), 1);
    // Cleared after the two successful fetches, so the bracket counted below is that of the third.
    Doubles().log.clear();
    EXPECT_EQ(RaisedBy([&] { cursor->Fetch(1, 0); }), 515);
    // Reaching the end is raised as 515, and the bracket ends with 0 as it does for a failure.
    EXPECT_EQ(Count("end-operation 0"), 1);
    std::int32_t position = 0;
    cursor->GetInfo(5, &position);
    EXPECT_EQ(position, kKuvPlanAfterLast);
}

TEST_F(EngineTest, CursorInformationItems) {
    CKuvEngineCursor* cursor = Cursor("C", 1);
    cursor->Open();
    struct Case {
        std::int32_t item;
        int result;
        std::int32_t value;
    };
    // 77 marks an untouched value: items 1 and 7 return 0 and leave it, while item 11 returns 1
    // and leaves it too.
    for (const Case& c : {Case{2, 1, 1}, Case{3, 1, 0}, Case{4, 1, 1}, Case{5, 1, 1}, Case{6, 1, 0},
                          Case{1, 0, 77}, Case{7, 0, 77}, Case{11, 1, 77}}) {
        std::int32_t value = 77;
        EXPECT_EQ(cursor->GetInfo(c.item, &value), c.result) << c.item;
        EXPECT_EQ(value, c.value) << c.item;
    }
    EXPECT_EQ(cursor->GetInfo(2, nullptr), 0);
    // Constructed directly and never opened, so item 6 gives -1 here, where the opened cursor
    // above gave 0.
    CKuvEngineCursor bare(cursor->Statement(), CKuvIdentifier("B"));
    std::int32_t updatable = 0;
    bare.GetInfo(6, &updatable);
    EXPECT_EQ(updatable, -1);
}

TEST_F(EngineTest, CursorStatesAreRecordedInTheContext) {
    Cursor("C");
    // The cursor is allocated but not opened, and the context already reflects it.
    EXPECT_EQ(context.CursorOpen(), 0);
    EXPECT_EQ(context.CursorAttribute(), 1);
}

}  // namespace
