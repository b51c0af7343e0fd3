// The defaults of the driver interface's bases.
#include "driver_fixture.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node.h"

namespace {

// Checks what the driver interface's base classes do when a driver overrides nothing. The empty
// subclasses stand for such a driver, and the scan counts its destructions. Calls run under the
// context fixture, and RaisedBy turns a raised error into its code, 0 meaning that nothing was
// raised. Two codes recur: 40975 where a default refuses an operation, and 40971 where an argument
// or something the call depends on is absent.
class BareConnection : public CKuvConnectionBase {};
class BareStatement : public CKuvStatementBase {};
class BareScan : public CKuvTableScanBase {
  public:
    ~BareScan() override { ++deleted; }
    static int deleted;
};
int BareScan::deleted = 0;

}  // namespace

using DriverInterfaceTest = ContextTest;

TEST_F(DriverInterfaceTest, InformationDefaults) {
    CKuvTableBase table;
    // Starts at 9 so that the 0 expected below must have been written by the call.
    std::int32_t value = 9;
    EXPECT_EQ(table.GetInfo(4, &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(table.GetInfo(4, nullptr), 1);
    BareConnection connection;
    // `value` is reused between items, so a default that wrote nothing would show the previous
    // answer: item 1 must replace the -1 of item 0, and item 11 that of item 10.
    for (std::int32_t item = 0; item <= 11; ++item) {
        connection.GetInfo(item, &value);
        const bool all_bits = item == 0 || item == 8 || item == 9 || item == 10;
        EXPECT_EQ(value, all_bits ? -1 : 0) << item;
    }
    // Unlike the table's default above, which accepts null and returns 1, the connection's raises.
    EXPECT_EQ(RaisedBy([&] { connection.GetInfo(0, nullptr); }), 40971);
}

TEST_F(DriverInterfaceTest, DriverDefaults) {
    CKuvDriver driver;
    CKuvUcStr text;
    driver.Identify(&text);
    EXPECT_EQ(Native(text), "Kuv DBMS driver");
    EXPECT_EQ(RaisedBy([&] { driver.Identify(nullptr); }), 40971);
    CKuvConnectionBase* made = nullptr;
    EXPECT_EQ(RaisedBy([&] { driver.Connect(&made, &text, &text, &text); }), 40975);
    // The refused Connect made no connection, so Disconnect gets the address of a null pointer.
    EXPECT_EQ(RaisedBy([&] { driver.Disconnect(&made); }), 40971);
    CKuvConnectionBase* connection = new BareConnection;
    driver.Disconnect(&connection);
    EXPECT_EQ(connection, nullptr);
}

TEST_F(DriverInterfaceTest, RefusedDefaults) {
    BareConnection connection;
    BareStatement statement;
    CKuvTableBase table;
    BareScan scan;
    CKuvNode node;
    const CKuvUcStr text("x");
    const std::function<void()> refused[] = {
        [&] { connection.ExecuteTree(&node); },
        [&] { connection.CreateTable(&node); },
        [&] { connection.DropIndex(&node); },
        [&] { connection.ConnectionExtra(); },
        [&] { connection.RunCommand(&text); },
        [&] { statement.Prepare(&text); },
        [&] { statement.Execute(); },
        [&] { table.GetFlags(nullptr); },
        [&] { table.RowCount(); },
        [&] { table.OpenScan(nullptr, 0, nullptr); },
        [&] { scan.Open(); },
        [&] { scan.BindColumn(0, nullptr); },
        [&] { scan.Fetch(); },
        [&] { scan.DeleteCurrentRow(); },
    };
    // One code is expected throughout, also for the calls given null arguments, such as GetFlags
    // and BindColumn: these refuse without complaining about the argument.
    for (const auto& call : refused) EXPECT_EQ(RaisedBy(call), 40975);
    // Here the argument is checked before the refusal: RunCommand raises 40975 for a text but
    // 40971 for null.
    EXPECT_EQ(RaisedBy([&] { connection.RunCommand(nullptr); }), 40971);
    EXPECT_EQ(RaisedBy([&] { connection.ExecuteTree(nullptr); }), 40971);
    EXPECT_EQ(RaisedBy([&] { connection.ExecuteImmediate(&text); }), 40971);  // no session
}

TEST_F(DriverInterfaceTest, CursorDefaultsDoNothing) {
    CKuvCursorBase cursor;
    // The outer 0 says that nothing was raised, the inner ones that the calls returned 0.
    EXPECT_EQ(RaisedBy([&] {
                  EXPECT_EQ(cursor.Open(), 0);
                  EXPECT_EQ(cursor.Close(), 0);
                  EXPECT_EQ(cursor.Fetch(1, 0), 0);
              }),
              0);
}

TEST_F(DriverInterfaceTest, CloseScanDeletesTheScanAndSucceeds) {
    CKuvTableBase table;
    CKuvTableScanBase* scan = new BareScan;
    // The counter is static and shared by the tests of the process, so it is reset to make the 1
    // below count this close alone.
    BareScan::deleted = 0;
    EXPECT_EQ(table.CloseScan(&scan), 1);
    EXPECT_EQ(scan, nullptr);
    EXPECT_EQ(BareScan::deleted, 1);
    // The first close nulled `scan`, so closing again is an error and not a second delete.
    EXPECT_EQ(RaisedBy([&] { table.CloseScan(&scan); }), 40971);
}

TEST_F(DriverInterfaceTest, CloseTableLeavesABackEndTableToItsOwner) {
    BareConnection connection;
    // On the stack on purpose: CloseTable may null the caller's pointer but must not delete the
    // table.
    RecordingTable table;
    CKuvTableBase* access = &table;
    EXPECT_EQ(connection.CloseTable(&access), 1);
    EXPECT_EQ(access, nullptr);
}

// The default table accesses are query evaluation's table cursors: the updatable one needs a
// service serving the connection (40971 without), the read-only one the outgoing service that
// only statements made for the engine set up (40987 without).
TEST_F(DriverInterfaceTest, DefaultTableAccessNeedsTheServicesOfTheConnection) {
    BareConnection connection;
    connection.SetParts(&TestParts());
    // A non-null marker, never dereferenced: finding null after the raise proves that OpenTable
    // clears the result before it fails.
    CKuvTableBase* access = reinterpret_cast<CKuvTableBase*>(1);
    const CKuvIdentifier name("T"), empty;
    EXPECT_EQ(RaisedBy([&] { connection.OpenTable(&access, &name, &empty, &empty); }), 40971);
    EXPECT_EQ(access, nullptr);
    EXPECT_EQ(RaisedBy([&] { connection.OpenLinkedTable(&access, &name, &empty, &empty, &name); }),
              40987);
    EXPECT_EQ(access, nullptr);
}

TEST_F(DriverInterfaceTest, DefaultsOfTheConnection) {
    BareConnection connection;
    CKuvUcStr collation;
    connection.GetCollationName(nullptr, &collation);
    EXPECT_EQ(Native(collation), KuvDefaultCollationName());
    CKuvNodeFactory* factory = connection.CreateNodeFactory();
    EXPECT_NE(factory, nullptr);
    delete factory;
    // Each default is expected to return 1, which adds up to 5; EndOperation does so even when
    // told of a failure with 0.
    EXPECT_EQ(connection.BeginTransaction(4, 2) + connection.Commit() + connection.Rollback() +
                  connection.BeginOperation() + connection.EndOperation(0),
              5);
}
