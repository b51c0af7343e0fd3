// The DDL our trees print, beside PostgreSQL 15: each statement is parsed and printed, and the
// printed text runs inside a transaction after the fixtures it names, which is rolled back.
//
// What PostgreSQL lacks is checked by the golden texts of the grammar test only: CREATE
// CATALOG, CREATE ASSERTION, character sets, SQL-92's CREATE COLLATION and CREATE TRANSLATION,
// and SET CONSTRAINTS on named constraints.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sqldriver/parser/tests/value_fixture.h"
#include "sqldriver/tests/support/postgres_cluster.h"

namespace {

using kuv_parser_test::RunRule;
using kuv_parser_test::SqlOf;

const char* const kFixtures =
    "CREATE ROLE u1; CREATE TABLE u (b INTEGER PRIMARY KEY); "
    "CREATE TABLE f (a INTEGER, b INTEGER, c INTEGER); CREATE VIEW fv AS SELECT a FROM f; "
    "CREATE INDEX fi ON f (c);";

const char* const kStatements[] = {
    "CREATE TABLE t (a INTEGER NOT NULL, b INTEGER, c VARCHAR(5) DEFAULT 'x', "
    "CONSTRAINT k UNIQUE (a) DEFERRABLE INITIALLY DEFERRED, FOREIGN KEY (b) REFERENCES u (b) "
    "MATCH FULL ON DELETE CASCADE ON UPDATE SET NULL, CHECK (a > 0))",
    "CREATE TABLE t (a INTEGER PRIMARY KEY, b INTEGER REFERENCES u ON DELETE SET DEFAULT "
    "ON UPDATE NO ACTION, c CHAR(2) NOT NULL UNIQUE)",
    "CREATE UNIQUE INDEX i ON f (a, b)",
    "CREATE VIEW v (x) AS SELECT a FROM f WHERE a > 1 WITH LOCAL CHECK OPTION",
    "CREATE VIEW v AS SELECT a, b FROM f WITH CHECK OPTION",
    "CREATE SCHEMA s AUTHORIZATION u1",
    "CREATE SCHEMA AUTHORIZATION u1",
    "CREATE DOMAIN d AS INTEGER DEFAULT 0 CHECK (VALUE > 0)",
    "ALTER TABLE f ADD COLUMN d INTEGER",
    "ALTER TABLE f ADD CONSTRAINT k2 UNIQUE (b)",
    "ALTER TABLE f ALTER COLUMN c SET DEFAULT 5",
    "ALTER TABLE f DROP COLUMN b CASCADE",
    "GRANT SELECT, UPDATE (a, b) ON f TO PUBLIC, u1",
    "GRANT ALL PRIVILEGES ON TABLE f TO u1 WITH GRANT OPTION",
    "REVOKE INSERT, UPDATE (a) ON TABLE f FROM PUBLIC, u1 CASCADE",
    "DROP TABLE f CASCADE",
    "DROP VIEW fv RESTRICT",
    "DROP INDEX fi",
};

TEST(StatementPostgresTest, PrintedDefinitionsRunInPostgres) {
    const std::string unavailable = PostgresCluster::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    PostgresCluster cluster;
    ASSERT_EQ(cluster.Start(), "");
    std::string script;
    int n = 0;
    for (const char* text : kStatements) {
        const CKuvParserProbe::Outcome ours = RunRule(CKuvParserProbe::kStatement, text);
        ASSERT_EQ(ours.error, 0) << text;
        // The case's mark prints only when every statement before it in the transaction ran.
        script += std::string("BEGIN; ") + kFixtures + " " + SqlOf(*ours.tree) + "; SELECT 'case" +
                  std::to_string(n++) + "|ok'; ROLLBACK;\n";
    }
    const std::map<std::string, std::string> marks = cluster.Query(script);
    for (int i = 0; i < n; ++i) {
        const auto mark = marks.find("case" + std::to_string(i));
        EXPECT_TRUE(mark != marks.end() && mark->second == "ok") << kStatements[i];
    }
}

}  // namespace
