// The dialect tests' fixture.
#include "dialect_fixture.h"

#include "sqldriver/parser/parser.h"
#include "sqldriver/sqlserver/sqlsrv_node_factory.h"
#include "sqldriver/sqlserver/sqlsrv_parameters.h"
#include "sqldriver/syntax/statement_code.h"
#include "standins/dblib/dblib.h"

namespace sqlsrv_testing {

// The tables are made and filled as KUV before ALICE connects and takes KUV as current schema.
// ALICE's connection is the current one when a test starts, until Use picks another.
void DialectTest::SetUp() {
    WriteServerIni("AUTOCOMMIT = ON\n");
    ASSERT_EQ(Connect("KUV"), 0);
    plain = connection;
    ASSERT_EQ(Run("create table T (A int NULL, B varchar(20) NULL, C char(4) NULL, "
                  "D datetime NULL, E varbinary(4) NULL, N float NULL, X int NULL, "
                  "Y int NULL)",
                  kKuvStatementCreateTable),
              0);
    ASSERT_EQ(Run("create table U (K int NULL, V varchar(20) NULL)", kKuvStatementCreateTable),
              0);
    ASSERT_EQ(Run("insert into T (A, B, C, D, X, Y) values (1, 'one', 'ab', "
                  "'19950608 10:15:30.000', 5, 7)",
                  kKuvStatementInsert),
              0);
    ASSERT_EQ(Run("insert into T (A, B, X, Y) values (2, ' two ', 6, 8)", kKuvStatementInsert),
              0);
    ASSERT_EQ(Run("insert into U (K, V) values (1, 'one')", kKuvStatementInsert), 0);
    ASSERT_EQ(Connect("ALICE"), 0);
    schema = connection;
    ASSERT_EQ(Run("KUV", kKuvStatementSetSchema), 0);
    TakeConditions();
}

CKuvSqlSrvConnection* DialectTest::Use(bool schema_set) {
    connection = schema_set ? schema : plain;
    // Changed together with `connection`, so that the helpers here and code that takes the back
    // end from the context work on the same one.
    context.SetBackendData(connection);
    return connection;
}

EKuvErrorCode DialectTest::Translate(const std::string& sql, CKuvUcStr& printed) {
    return Translate(CKuvUcStr(sql.c_str()), printed);
}

EKuvErrorCode DialectTest::Translate(const CKuvUcStr& sql, CKuvUcStr& printed) {
    // Emptied first, so a text that fails to translate cannot be mistaken for the one printed
    // before it.
    printed.Free();
    context.DeleteAreas();  // a request's own: the parse names its parameters in a new one
    CKuvParser parser;
    CKuvSqlSrvNodeFactory factory;
    return RaisedBy([&] {
        parser.SetText(sql);
        parser.Translate(printed, &factory);
    });
}

std::string DialectTest::Shown(const CKuvUcStr& printed) {
    std::string text = KuvSqlSrvNativeText(printed);
    const std::string marker(kKuvSqlSrvMarker, kKuvSqlSrvMarkerSize);
    // Each search starts again from the beginning, which ends only because "<?>" does not itself
    // contain the marker.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker)) {
        text.replace(at, marker.size(), "<?>");
    }
    return text;
}

EKuvErrorCode DialectTest::ExecutePrinted(const CKuvUcStr& printed) {
    // Runs on the connection last chosen by Use, which should be the one the text was translated
    // for.
    return RaisedBy([&] { connection->ExecuteImmediate(&printed); });
}

EKuvErrorCode DialectTest::PreparePrinted(const CKuvUcStr& printed) {
    CKuvStatementBase* statement = nullptr;
    EXPECT_EQ(connection->AllocateStatement(&statement), 1);
    // RaisedBy hands the code back as a value, so the statement is freed below even when Prepare
    // raised.
    const EKuvErrorCode raised = RaisedBy([&] { statement->Prepare(&printed); });
    EXPECT_EQ(connection->FreeStatement(&statement), 1);
    return raised;
}

}  // namespace sqlsrv_testing
