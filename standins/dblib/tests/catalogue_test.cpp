// The catalogue: sp_columns for a table of every type, sp_tables, sysobjects kept in step, the
// INFORMATION_SCHEMA views the back end creates, and owners of tables.
#include "standins/dblib/tests/dblib_fixture.h"

namespace dblib::testing {
namespace {

using Catalogue = DblibTest;
using Rows = std::vector<std::vector<std::string>>;

// Types whose server code depends on nullability appear in both forms: int is 56 when NOT NULL and
// 38 when nullable. A nullable smallint is 38 too and differs from int only by its length, 2
// against 4, and a nullable char shares 39 with varchar. For decimal and numeric the length is the
// precision plus 2, so decimal(10,2) gives 12 and numeric(7) gives 9 with scale 0.
TEST_F(Catalogue, SpColumnsDescribesEveryType) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc,
                    "create table every (c char(4) NOT NULL, cn char(5) NULL, v varchar(20) NULL, "
                    "b binary(3) NOT NULL, vb varbinary(6) NULL, i int NOT NULL, in_ int NULL, "
                    "s smallint NOT NULL, sn smallint NULL, t tinyint NOT NULL, bt bit NOT NULL, "
                    "f float NULL, r real NOT NULL, d datetime NOT NULL, dn datetime NULL, "
                    "sd smalldatetime NOT NULL, m money NOT NULL, mn money NULL, "
                    "sm smallmoney NOT NULL, dc decimal(10,2) NULL, nu numeric(7) NULL, "
                    "tx text NULL, im image NULL)"));
    std::vector<ResultSet> results;
    ASSERT_TRUE(run(dbproc, "sp_columns every,KUV", &results));
    ASSERT_EQ(results.size(), 1u);
    // The loop below reads up to row[12], which exists only if the result has 13 columns.
    ASSERT_EQ(results[0].types.size(), 13u);
    // Columns 4 name, 5 ODBC type, 6 type name, 7 precision, 8 length, 9 scale, 11 nullable,
    // 13 server type code.
    const Rows expected = {
        {"c", "1", "char", "4", "4", "NULL", "0", "47"},
        {"cn", "1", "char", "5", "5", "NULL", "1", "39"},
        {"v", "12", "varchar", "20", "20", "NULL", "1", "39"},
        {"b", "-2", "binary", "3", "3", "NULL", "0", "45"},
        {"vb", "-3", "varbinary", "6", "6", "NULL", "1", "37"},
        {"i", "4", "int", "10", "4", "0", "0", "56"},
        {"in_", "4", "int", "10", "4", "0", "1", "38"},
        {"s", "5", "smallint", "5", "2", "0", "0", "52"},
        {"sn", "5", "smallint", "5", "2", "0", "1", "38"},
        {"t", "-6", "tinyint", "3", "1", "NULL", "0", "48"},
        {"bt", "-7", "bit", "1", "1", "NULL", "0", "50"},
        {"f", "6", "float", "15", "8", "0", "1", "109"},
        {"r", "7", "real", "7", "4", "0", "0", "59"},
        {"d", "11", "datetime", "23", "8", "NULL", "0", "61"},
        {"dn", "11", "datetime", "23", "8", "NULL", "1", "111"},
        {"sd", "11", "smalldatetime", "16", "4", "NULL", "0", "58"},
        {"m", "3", "money", "19", "8", "4", "0", "60"},
        {"mn", "3", "money", "19", "8", "4", "1", "110"},
        {"sm", "3", "smallmoney", "10", "4", "4", "0", "122"},
        {"dc", "3", "decimal", "10", "12", "2", "1", "142"},
        {"nu", "2", "numeric", "7", "9", "0", "1", "143"},
        {"tx", "-1", "text", "2147483647", "0", "NULL", "1", "140"},
        {"im", "-4", "image", "2147483647", "0", "NULL", "1", "141"},
    };
    // This has to stop the test on a mismatch, because the loop indexes the rows by the size of
    // expected.
    ASSERT_EQ(results[0].rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The row is counted from 0 and the result's columns from 1, so row[3] is column 4 and
        // row[12] is column 13. Columns 10 and 12 are not compared.
        const std::vector<std::string>& row = results[0].rows[i];
        EXPECT_EQ(row[0], "master");
        EXPECT_EQ(row[1], "KUV");
        EXPECT_EQ(row[2], "every");
        EXPECT_EQ((std::vector<std::string>{row[3], row[4], row[5], row[6], row[7], row[8], row[10],
                                            row[12]}),
                  expected[i]);
    }
    // Another owner, an unknown table: no rows and no error.
    EXPECT_EQ(rows(dbproc, "sp_columns every,dbo"), Rows{});
    // rows also demands exactly one result, so an unknown table has to give an empty result set
    // and not a missing one.
    EXPECT_EQ(rows(dbproc, "sp_columns missing"), Rows{});
    EXPECT_TRUE(take_reports().empty());
}

// The table stays empty, so the types must come from the declarations and the functions, not from
// fetched values. The blanks in GETDATE( ) and DATALENGTH (c) must not keep the functions from
// being recognised.
TEST_F(Catalogue, ColumnTypesOfResultsFollowTheDeclarations) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc, "create table t (c char(2) NULL, d datetime NULL, b binary(2) NULL)"));
    std::vector<ResultSet> results;
    ASSERT_TRUE(run(dbproc,
                    "select c, d, b, CONVERT(datetime, '19950608'), CONVERT(varchar(3), 12345), "
                    "GETDATE( ), DATALENGTH (c), USER_NAME() from t",
                    &results));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].types,
              (std::vector<int>{DB_TYPE_CHAR, DB_TYPE_DATETIME, DB_TYPE_BINARY, DB_TYPE_DATETIME,
                                DB_TYPE_VARCHAR, DB_TYPE_DATETIME, DB_TYPE_INT, DB_TYPE_VARCHAR}));
}

// The listing joins each object to its owner through uid, so it fails both when an object is
// missing and when it is recorded under the wrong user. The two system tables list themselves with
// type S and must survive the drops.
TEST_F(Catalogue, SysobjectsKeepsInStepWithTablesAndViews) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc, "create table t (a int NULL) create view w as select a from t"));
    const std::string listing =
        "select o.name, u.name, o.type from sysobjects o, sysusers u where u.uid = o.uid "
        "order by o.name";
    EXPECT_EQ(rows(dbproc, listing), (Rows{{"sysobjects", "dbo", "S"},
                                           {"sysusers", "dbo", "S"},
                                           {"t", "KUV", "U"},
                                           {"w", "KUV", "V"}}));
    ASSERT_TRUE(run(dbproc, "drop view w drop table t"));
    EXPECT_EQ(rows(dbproc, listing), (Rows{{"sysobjects", "dbo", "S"}, {"sysusers", "dbo", "S"}}));
    // Without an argument sp_tables lists the tables of all owners, and it spells out the type
    // that sysobjects holds as S.
    EXPECT_EQ(rows(dbproc, "sp_tables"),
              (Rows{{"master", "dbo", "sysobjects", "SYSTEM TABLE", "NULL"},
                    {"master", "dbo", "sysusers", "SYSTEM TABLE", "NULL"}}));
}

// Two connections share the database: KUV owns a table and reads the views, and a user named
// INFORMATION_SCHEMA creates them. The schema name in the later queries is thus simply the owner
// of the views.
TEST_F(Catalogue, InformationSchemaViewsOfTheBackEnd) {
    DbProcess* kuv = open("KUV");
    ASSERT_TRUE(run(kuv, "create table PARTS (N int NULL)"));
    DbProcess* owner = open("INFORMATION_SCHEMA");
    // The lookup finds nothing before the view exists, and the same call from the other connection
    // finds it afterwards.
    EXPECT_EQ(rows(owner, "sp_tables SCHEMATA, INFORMATION_SCHEMA"), Rows{});
    // The texts exactly as the back end sends them, with the database name for "%s".
    const auto create_view = [&](const char* format) {
        // dbfcmd puts the database name in place of %s, and the result is then cancelled instead
        // of being read to its end. The next text still starts a new command, because a dbsqlexec
        // lies in between.
        return dbfcmd(owner, format, "master") == DB_SUCCEED && dbsqlexec(owner) == DB_SUCCEED &&
               dbresults(owner) == DB_SUCCEED && dbcancel(owner) == DB_SUCCEED;
    };
    // The filter uid != gid is what leaves just the three users expected below. The name is
    // selected twice, so schema and owner are equal in each row.
    ASSERT_TRUE(
        create_view("create view SCHEMATA(CATALOG_NAME, SCHEMA_NAME, SCHEMA_OWNER) as "
                    "select '%s', name, name from sysusers where uid != gid"));
    ASSERT_TRUE(
        create_view("create view TABLES(TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, "
                    "TABLE_TYPE) as select '%s', u.name, o.name, o.type from sysusers u, "
                    "sysobjects o where u.uid = o.uid and u.name != 'INFORMATION_SCHEMA' "
                    "and (o.type = 'S' or o.type = 'U' or o.type = 'V')"));
    // A grant is accepted without any message and written down with its full text and the user who
    // issued it; the query on quill_permissions at the end of the test reads both back.
    EXPECT_TRUE(run(owner, "grant select on SCHEMATA to public"));
    EXPECT_TRUE(run(owner, "grant select on TABLES to public"));
    // Reports of all connections go into one list, so this covers everything done by both users so
    // far.
    EXPECT_TRUE(take_reports().empty());

    EXPECT_EQ(rows(kuv, "sp_tables SCHEMATA, INFORMATION_SCHEMA"),
              (Rows{{"master", "INFORMATION_SCHEMA", "SCHEMATA", "VIEW", "NULL"}}));
    // There is no order by, so the expected order is the one in which the view returns its rows:
    // dbo, then the two users in the order in which they connected.
    EXPECT_EQ(rows(kuv, "SELECT * FROM INFORMATION_SCHEMA.SCHEMATA"),
              (Rows{{"master", "dbo", "dbo"},
                    {"master", "KUV", "KUV"},
                    {"master", "INFORMATION_SCHEMA", "INFORMATION_SCHEMA"}}));
    // PARTS is the only row left: the view itself drops the objects owned by INFORMATION_SCHEMA,
    // which are the two views, and the WHERE clause drops the system tables.
    EXPECT_EQ(rows(kuv, "SELECT * FROM master.INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE <> 'S'"),
              (Rows{{"master", "KUV", "PARTS", "U"}}));
    // The four rows are the columns named in the view's own column list, TABLE_CATALOG to
    // TABLE_TYPE.
    EXPECT_EQ(rows(kuv, "sp_columns TABLES,INFORMATION_SCHEMA").size(), 4u);
    EXPECT_EQ(rows(kuv, "select statement, grantor from quill_permissions"),
              (Rows{{"grant select on SCHEMATA to public", "INFORMATION_SCHEMA"},
                    {"grant select on TABLES to public", "INFORMATION_SCHEMA"}}));
}

TEST_F(Catalogue, OwnersAreChecked) {
    DbProcess* dbproc = open("KUV");
    // KUV may create a table for dbo by naming that owner, and the table is then recorded under
    // dbo, not under the user who is connected.
    ASSERT_TRUE(run(dbproc, "create table KUV.t (a int NULL) create table dbo.u (a int NULL)"));
    EXPECT_EQ(rows(dbproc,
                   "select u.name from sysobjects o, sysusers u where u.uid = o.uid and "
                   "o.name = 'u'"),
              (Rows{{"dbo"}}));
    // One, two and three part names all resolve, and a bare t finds the table of the connected
    // user.
    EXPECT_TRUE(run(dbproc, "select * from KUV.t select * from master.dbo.u select * from t"));
    // The owner is part of the lookup: t exists, but under KUV, so dbo.t is an unknown object,
    // 208. Creating for an owner that is no user is a different error, 2760.
    EXPECT_FALSE(run(dbproc, "select * from dbo.t"));
    EXPECT_FALSE(run(dbproc, "create table nobody.v (a int NULL)"));
    EXPECT_EQ(take_numbers(), (std::vector<int>{208, 2760}));
}

}  // namespace
}  // namespace dblib::testing
