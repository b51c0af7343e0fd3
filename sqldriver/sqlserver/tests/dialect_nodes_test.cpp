// Dialect forms no SQL-92 text parses to: a literal without a value or NULL, a catalog without a
// schema, and printing outside a request of this back end.
#include "dialect_fixture.h"
#include "sqldriver/sqlserver/sqlsrv_dialect_names.h"
#include "sqldriver/sqlserver/sqlsrv_dialect_values.h"
#include "sqldriver/types/integer.h"

namespace sqlsrv_testing {
namespace {

std::string Printed(CKuvNode& node) {
    CKuvUcStr text;
    node.PrintSql(text);
    return Native(text);
}

CKuvSqlSrvQualifiedName* CatalogAndName() {
    auto* name = new CKuvSqlSrvQualifiedName;
    name->SetCatalog(CKuvIdentifier("master"));
    name->SetName(CKuvIdentifier("t"));
    return name;
}

using DialectNodes = DialectTest;

TEST_F(DialectNodes, LiteralsWithoutAValueOrNull) {
    Use(false);
    CKuvSqlSrvLiteral literal;
    EXPECT_EQ(Printed(literal), "Literal");
    auto* value = new CKuvInteger;
    value->SetNull();
    literal.SetValue(value);
    EXPECT_EQ(Printed(literal), "null");
    EXPECT_EQ(connection->TakeUnsupported(), 0);
}

TEST_F(DialectNodes, ACatalogWithoutASchemaTakesTheCurrentSchemaOrTwoPeriods) {
    std::unique_ptr<CKuvSqlSrvQualifiedName> name(CatalogAndName());
    Use(false);
    EXPECT_EQ(Printed(*name), "MASTER..T");
    Use(true);
    EXPECT_EQ(Printed(*name), "MASTER.[KUV].T");
    // A column's qualifier never takes the current schema.
    CKuvSqlSrvColumnRef column;
    column.SetName(CatalogAndName(), CKuvIdentifier("a"));
    EXPECT_EQ(Printed(column), "MASTER..T.A");
}

TEST_F(DialectNodes, OutsideARequestOfThisBackEndNothingIsReported) {
    Use(true);
    context.SetBackendData(nullptr);
    std::unique_ptr<CKuvSqlSrvQualifiedName> name(CatalogAndName());
    EXPECT_EQ(Printed(*name), "MASTER..T");
    CKuvSqlSrvTableName table;
    table.SetQualifiedName(CatalogAndName());
    table.SetLinkName(CKuvIdentifier("far"));
    EXPECT_EQ(Printed(table), "MASTER..T");
    EXPECT_EQ(schema->TakeUnsupported(), 0);
    EXPECT_EQ(plain->TakeUnsupported(), 0);
}

}  // namespace
}  // namespace sqlsrv_testing
