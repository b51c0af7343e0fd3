// The read-only table cursor over a recording outgoing service: the link name's login, the one
// outgoing connection per server, the describe and select texts with their markers, the rows,
// the end of the rows, the refusals, and the caller's context around every call.
#include <gtest/gtest.h>

#include <memory>

#include "sqldriver/eval/position_map.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/tablecursors/read_only_table_cursor.h"
#include "sqldriver/tablecursors/read_only_table_scan.h"
#include "sqldriver/tablecursors/table_cursors.h"
#include "sqldriver/tablecursors/tests/cursor_fixture.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/row.h"

namespace table_cursor_tests {
namespace {

using Strings = std::vector<std::string>;

// Drives the read-only cursor through its public opener and checks two things: what it returns,
// and what the recording service logged. The log shows how many connections, prepares and opens a
// sequence of calls caused, which return values alone would not. Most tests attach the outgoing
// service first, then open a table, open a scan, bind columns and fetch. Failures are provoked by
// naming the log line at which the service must raise.
CKuvIdentifier Delimited(const char* text) {
    CKuvIdentifier identifier;
    identifier.Set(1, CKuvUcStr(), CKuvUcStr(text));
    return identifier;
}

// Character values come back padded to their declared length, so expectations on CHAR(8) columns
// carry the trailing blanks.
std::string Text(const CKuvValue& value) {
    CKuvUcStr text;
    value.GetString(text);
    return value.IsNull() ? "NULL" : Native(text);
}

class ReadOnlyCursorTest : public CursorTest {
  protected:
    // A cursor on T of the server `link` names.
    std::unique_ptr<CKuvTableBase> Opened(const CKuvIdentifier& link, const char* catalog = "",
                                          const char* schema = "") {
        const CKuvIdentifier table("T"), cat(catalog), sch(schema);
        return std::unique_ptr<CKuvTableBase>(
            KuvOpenLinkedTableCursor(&connection, &link, &cat, &sch, &table));
    }
};

TEST_F(ReadOnlyCursorTest, NeedsTheEnginesOutgoingService) {
    // Without AttachOutgoing the connection has just its serving service, and the cursor does not
    // fall back on that one.
    EXPECT_EQ(RaisedBy([&] { Opened(CKuvIdentifier("OTHER")); }), 40987);
    EXPECT_TRUE(CallerHas(40987));
}

TEST_F(ReadOnlyCursorTest, LogsInWithTheLinkNamesPartsOncePerServer) {
    AttachOutgoing();
    auto first = Opened(Delimited("other/kim/se/cret"), "CAT", "SCH");
    auto second = Opened(Delimited("other/kim/se/cret"));
    auto regular = Opened(CKuvIdentifier("third"));
    // Three cursors make two connections, because the first two share server and login. The
    // undelimited `third` reaches the service in upper case, while the delimited name keeps its
    // case.
    EXPECT_EQ(outgoing->Lines("connect"),
              (Strings{"connect other kim se/cret", "connect THIRD  "}));
    EXPECT_EQ(outgoing->Lines("immediate"), (Strings{"immediate SET TRANSACTION READ ONLY",
                                                     "immediate SET TRANSACTION READ ONLY"}));
    // Connections are shared but descriptions are not: each cursor prepares its own select to
    // learn its columns, and frees that statement again.
    EXPECT_EQ(outgoing->Lines("prepare"), (Strings{"prepare Select * From CAT.SCH.T For Read Only",
                                                   "prepare Select * From T For Read Only",
                                                   "prepare Select * From T For Read Only"}));
    EXPECT_EQ(outgoing->Lines("free").size(), 3u);
    CKuvColumnList* columns = nullptr;
    ASSERT_EQ(first->DescribeColumns(&columns), 1);
    EXPECT_EQ(columns->GetCount(), 4);
    // The column list belongs to whoever asked for it.
    delete columns;
    std::int32_t flags = 0;
    first->GetFlags(&flags);
    EXPECT_EQ(flags, kKuvTableReadOnly);
    // The double holds no rows in this test, so the count is an assumed size and not a measured
    // one.
    EXPECT_EQ(first->RowCount(), 32000);

    // Another login to a server already connected is refused, and its password is nowhere.
    EXPECT_EQ(RaisedBy([&] { Opened(Delimited("other/kim/guess")); }), 2052);
    EXPECT_TRUE(CallerHas(2052));
    EXPECT_FALSE(CallerMentions("guess"));
    EXPECT_FALSE(CallerMentions("se/cret"));
    // The refusal comes before the service is asked, so the count of connects stays at two.
    EXPECT_EQ(outgoing->Lines("connect").size(), 2u);
}

TEST_F(ReadOnlyCursorTest, ScanSelectsTheBoundColumnsUnderKeyMarkers) {
    AttachOutgoing();
    AddRow("1,x,-,10");
    AddRow("2,-,y,20");
    auto table = Opened(CKuvIdentifier("OTHER"));
    CKuvDouble key;
    key.SetLong(5);
    CKuvPositionMap keys;
    AddKeysOnAAndB(keys, &key);
    CKuvTableScanBase* scan = nullptr;
    ASSERT_EQ(table->OpenScan(&scan, 0, &keys), 1);
    CKuvCharString b(8);
    CKuvDouble d;
    // Positions count from 0, so 1 is B and 3 is D. Only bound columns enter the select list; A
    // appears in the condition without being fetched.
    scan->BindColumn(1, &b);
    scan->BindColumn(3, &d);
    ASSERT_EQ(scan->Open(), 1);
    // The last prepare is looked at because the first one was the describing select made when the
    // table was opened.
    EXPECT_EQ(outgoing->Lines("prepare").back(),
              "prepare Select B,D FROM T WHERE A=? AND B IS NULL for read only");
    EXPECT_EQ(outgoing->Lines("allocate"), Strings{"allocate C1"});
    // The double does not evaluate the WHERE clause, so both rows come back although A = 5 matches
    // neither. The test is about the text and the markers, not about filtering.
    ASSERT_EQ(scan->Fetch(), 1);
    EXPECT_EQ(Text(b), "x       ");
    EXPECT_EQ(Text(d), "10");
    ASSERT_EQ(scan->Fetch(), 1);
    EXPECT_EQ(Text(b), "NULL");
    EXPECT_EQ(Text(d), "20");
    // The end of the rows is no condition of the caller's.
    EXPECT_EQ(scan->Fetch(), 0);
    EXPECT_EQ(caller.ConditionCount(), 0) << caller.ConditionCode(0);

    // Every open reads the live key value again; the query is prepared once.
    key.SetLong(7);
    ASSERT_EQ(scan->Close(), 1);
    ASSERT_EQ(scan->Open(), 1);
    EXPECT_EQ(outgoing->Lines("open"), (Strings{"open 5", "open 7"}));
    // One prepare described the table and one made the select; the second open added none.
    EXPECT_EQ(outgoing->Lines("prepare").size(), 2u);

    // A second scan gets a name of its own.
    CKuvTableScanBase* other = nullptr;
    // With no keys there is no WHERE clause, and with nothing bound the select list falls back to
    // the first column, A.
    table->OpenScan(&other, 0, nullptr);
    other->Open();
    EXPECT_EQ(outgoing->Lines("prepare").back(), "prepare Select A FROM T for read only");
    EXPECT_EQ(outgoing->Lines("allocate").back(), "allocate C2");
    EXPECT_EQ(table->CloseScan(&other), 1);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(table->CloseScan(&scan), 1);
    // The first line is the explicit Close before the reopening. The other two come from
    // CloseScan, which closes a scan that is still open.
    EXPECT_EQ(outgoing->Lines("close"), (Strings{"close C1", "close C2", "close C1"}));
}

TEST_F(ReadOnlyCursorTest, RefusesEveryChangeAndAScanItDidNotHandOut) {
    AttachOutgoing();
    auto table = Opened(CKuvIdentifier("OTHER"));
    CKuvTableScanBase* scan = nullptr;
    table->OpenScan(&scan, 0, nullptr);
    CKuvRow row(4);
    EXPECT_EQ(RaisedBy([&] { table->InsertRow(&row); }), 40986);
    // The scan has not been opened, so the refusal does not depend on there being a current row.
    EXPECT_EQ(RaisedBy([&] { scan->UpdateCurrentRow(&row); }), 40986);
    EXPECT_EQ(RaisedBy([&] { scan->DeleteCurrentRow(); }), 40986);
    EXPECT_TRUE(CallerHas(40986));
    CKuvTableScanBase* none = nullptr;
    EXPECT_EQ(RaisedBy([&] { table->CloseScan(&none); }), 40971);
    EXPECT_EQ(RaisedBy([&] { table->CloseScan(nullptr); }), 40971);
    CKuvTableScanBase stranger;
    CKuvTableScanBase* foreign = &stranger;
    EXPECT_EQ(RaisedBy([&] { table->CloseScan(&foreign); }), 40971);
    // A refused scan is left alone: the pointer is not cleared, and the object, which lives on the
    // stack here, is not deleted.
    EXPECT_EQ(foreign, &stranger);
}

// Every call that talks to the service, returned or raised, leaves the caller's context
// current; a failure's conditions reach the caller.
TEST_F(ReadOnlyCursorTest, TheCallersContextIsCurrentAgainAfterEveryCall) {
    AttachOutgoing();
    AddRow("1,x,y,10");
    // The empty string is the round without a failure. "prepare Select A" spares the describing
    // "prepare Select *", so the table still opens and the failure falls in the scan's own Open.
    for (const char* failing : {"", "prepare Select A", "allocate", "open", "fetch", "close"}) {
        SCOPED_TRACE(failing);
        // Otherwise an 8448 left by the previous round would satisfy the check below.
        caller.ClearConditions();
        outgoing->fail_on = failing;
        outgoing->fail_code = 8448;
        auto table = Opened(CKuvIdentifier("OTHER"));
        CKuvTableScanBase* scan = nullptr;
        table->OpenScan(&scan, 0, nullptr);
        // A raise ends the body at once: when "open" fails, Fetch and Close are not reached, and
        // the context check after the body covers that path.
        const EKuvErrorCode raised = RaisedBy([&] {
            scan->Open();
            EXPECT_EQ(KuvCurrentContext(), &caller);
            scan->Fetch();
            EXPECT_EQ(KuvCurrentContext(), &caller);
            scan->Close();
        });
        EXPECT_EQ(KuvCurrentContext(), &caller);
        EXPECT_EQ(raised, *failing ? 8448 : 0);
        EXPECT_EQ(CallerHas(8448), *failing != 0);
        // This stands outside RaisedBy while `fail_on` is still set, so closing a scan after its
        // failure has to go through without raising again.
        table->CloseScan(&scan);
        EXPECT_EQ(KuvCurrentContext(), &caller);
    }
    // The failure now falls in the opening of the table itself; `fail_code` is still 8448 from the
    // loop.
    outgoing->fail_on = "prepare Select *";
    EXPECT_EQ(RaisedBy([&] { Opened(CKuvIdentifier("OTHER")); }), 8448);
    EXPECT_EQ(KuvCurrentContext(), &caller);
    EXPECT_EQ(outgoing->calls_outside_their_context, 0);
}

}  // namespace
}  // namespace table_cursor_tests
