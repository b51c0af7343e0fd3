// The statement texts the back end sends, as it prints them: every one executes through the
// stand-in, and those a Transact-SQL parser can read are also read by an independent one
// (sqlglot, dialect "tsql").
#include <filesystem>
#include <fstream>

#include "standins/dblib/tests/dblib_fixture.h"
#include "testing/run_command.h"

namespace dblib::testing {
namespace {

struct Golden {
    const char* text;
    bool parser_reads;  // false: sqlglot 10.6 cannot read it (procedure calls, TRAN words,
                        // FOR BROWSE, GRANT and REVOKE, an owner in CREATE INDEX)
};

// In execution order, on table t of the fixture. The ten-byte parameter marker never reaches the
// stand-in (the back end puts literals in its place), so no text holds it.
constexpr Golden kGolden[] = {
    {"sp_tables SCHEMATA, INFORMATION_SCHEMA", false},
    {"select USER_NAME()", true},
    {"select DB_NAME()", true},
    {"use master", true},
    {"SELECT USER_NAME()", true},
    {"BEGIN TRAN", true},
    {"INSERT INTO master.KUV.t (a, b, c, d, e, n) VALUES ( 1, 'it''s', 'abc', "
     "'1995-6-8 00:00:00', 0x0aff, 12.)",
     true},
    {"INSERT INTO master..t (a, d) VALUES ( 2, '1900-1-1 10:15:30')", true},
    {"INSERT INTO KUV.t (a, b, c, d) VALUES ( 3, 'x', NULL, '1995-06-08 10:15:30.500')", true},
    {"COMMIT TRAN", false},
    {"SELECT * FROM master.KUV.t WHERE a > 0 AND b = 'it''s' AND d <= '1995-6-8 00:00:00'", true},
    {"SELECT * FROM master..t WHERE c IS NULL", true},
    {"SELECT * FROM KUV.t WHERE a <> 1 AND a >= 1 AND a < 5 AND a = 2", true},
    {"SELECT b + c, CONVERT(float,a), CHARINDEX('t',b), DATALENGTH (c), DATEPART(year,d), "
     "DATEPART(month,d), DATEPART(day,d), DATEPART(hour,d), DATEPART(minute,d), "
     "DATEPART(second,d), SUBSTRING (b,1,2), LTRIM(b), RTRIM(b), GETDATE( ), USER_NAME() , "
     "SUSER_NAME()  FROM KUV.t",
     true},
    {"SELECT a FROM KUV.t WHERE d = '1900-1-1 10:15:30'", true},
    {"SELECT a FROM KUV.t FOR BROWSE", false},
    {"SELECT a, b FROM KUV.t FOR BROWSE OF b", false},
    {"SELECT a FROM KUV.t ORDER BY 1 DESC", true},
    {"CREATE TABLE u (k char(3) NOT NULL, v varchar(10) NULL, f float NULL, r real NULL, "
     "i int NULL, s smallint NULL, w datetime NULL, x binary(2) NULL, y varbinary(4) NULL)",
     true},
    {"ALTER TABLE KUV.u ADD z int NULL", true},
    {"CREATE INDEX ui ON KUV.u (k)", false},
    {"SELECT x.a FROM KUV.t x, KUV.u WHERE x.b = u.v AND x.a IN (SELECT i FROM KUV.u)", true},
    {"CREATE VIEW w AS SELECT a, b FROM KUV.t", true},
    {"DROP VIEW w ", true},
    {"sp_columns u,KUV", false},
    {" GRANT  SELECT ,  INSERT  ON u TO public", false},
    {" GRANT  ALL  ON u TO public WITH GRANT OPTION ", false},
    {" REVOKE  ALL  ON u FROM public", false},
    {"create view SCHEMATA(CATALOG_NAME, SCHEMA_NAME, SCHEMA_OWNER) as select 'master', name, "
     "name from sysusers where uid != gid",
     true},
    {"create view TABLES(TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE) as select "
     "'master', u.name, o.name, o.type from sysusers u, sysobjects o where u.uid = o.uid and "
     "u.name != 'INFORMATION_SCHEMA' and (o.type = 'S' or o.type = 'U' or o.type = 'V')",
     true},
    {"grant select on SCHEMATA to public", false},
    {"BEGIN TRAN", true},
    {"DELETE FROM KUV.t WHERE a = 3", true},
    {"UPDATE KUV.t SET b='y' WHERE a = 2", true},
    {"ROLLBACK TRAN", false},
};

using GoldenTexts = DblibTest;

TEST_F(GoldenTexts, EveryTextExecutes) {
    DbProcess* dbproc = open("KUV");
    ASSERT_TRUE(run(dbproc,
                    "create table t (a int NULL, b varchar(10) NULL, c char(4) NULL, "
                    "d datetime NULL, e varbinary(4) NULL, n float NULL)"));
    for (const Golden& golden : kGolden) {
        EXPECT_TRUE(run(dbproc, golden.text)) << golden.text;
        for (const Report& report : take_reports()) {
            EXPECT_EQ(report.severity, 0) << golden.text << ": " << report.text;
        }
    }
    const std::vector<std::vector<std::string>> expected = {
        {"1", "it's", "abc ", "1995-06-08 00:00:00.000", "0AFF", "12"},
        {"2", "NULL", "NULL", "1900-01-01 10:15:30.000", "NULL", "NULL"},
        {"3", "x", "NULL", "1995-06-08 10:15:30.500", "NULL", "NULL"},  // rolled back delete
    };
    EXPECT_EQ(rows(dbproc, "select * from t order by a"), expected);
}

TEST_F(GoldenTexts, TransactSqlParserReadsThem) {
    std::string texts;
    for (const Golden& golden : kGolden) {
        if (golden.parser_reads) texts += std::string(golden.text) + '\n';
    }
    const std::string list = dir_.write("texts.txt", texts);
    EXPECT_EQ(quill::testing::read_as_transact_sql(list).output, "done\n");
}

}  // namespace
}  // namespace dblib::testing
