// The statement grammar: data changes, transactions and SET, table, domain, view and index
// definitions, character sets, collations, translations, assertions and privileges. Each
// statement parses whole and prints its exact text, which reads back as the same print; every
// error code of the statement rules is met at its edge; the trees carry the codes the rules
// store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "sqldriver/parser/tests/value_fixture.h"
#include "sqldriver/syntax/node_classes.h"

namespace {

using kuv_parser_test::RunRule;
using kuv_parser_test::SqlOf;
using Probe = CKuvParserProbe;

// Hands the text to the statement rule through the shared fixture. The print checks, the error
// table and the tree checks come through here, so they exercise the same rule. Error 0 in the
// outcome means the text parsed, and any other value is the code that stopped it.
Probe::Outcome RunStatementText(const std::string& text) {
    return RunRule(Probe::kStatement, text);
}

// The tree of a statement that parses.
std::unique_ptr<CKuvNode> TreeOf(const std::string& text) {
    // The outcome owns the tree until the return below, so it is kept in a local instead of being
    // read from a temporary.
    Probe::Outcome out = RunStatementText(text);
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and will not
    // compile in a function that returns one. A failed parse is therefore reported here but still
    // goes on to the return, and the caller has to deal with a null tree.
    EXPECT_EQ(out.error, 0) << text;
    // The explicit move is needed: the tree is a member of a local and not a local itself, so it
    // would not be moved implicitly, and a unique_ptr cannot be copied. The caller becomes the
    // owner.
    return std::move(out.tree);
}

// One row of the print tables. The flag comes last and has a default, so a row gives only its two
// texts unless its print cannot be parsed again.
struct PrintCase {
    const char* text;
    // The exact print, spaces included. Doubled, leading and trailing blanks in these strings are
    // what the nodes write, so tidying them up makes the case fail.
    const char* sql;
    // SET TRANSACTION prints its modes without ISOLATION LEVEL: its text does not read back.
    bool reads_back = true;
};

// Takes one row through parse, print, clone and second parse. The fatal assertions return from
// this helper only, so the calling loop still goes on to the next row, and each message carries a
// statement text to tell which row failed.
void ExpectPrints(const PrintCase& c) {
    Probe::Outcome out = RunStatementText(c.text);
    ASSERT_EQ(out.error, 0) << c.text;
    // Fatal because the tree is dereferenced on the next line, where a null would end the whole
    // test run instead of failing one case.
    ASSERT_TRUE(out.tree) << c.text;
    const std::string printed = SqlOf(*out.tree);
    // The left side is a std::string, so this compares characters and not pointers.
    EXPECT_EQ(printed, c.sql) << c.text;
    // A copy prints the same, and the print reads back as the same print.
    std::unique_ptr<CKuvNode> copy(out.tree->Clone());
    // Compared with the actual print and not with the expected text, so a wrong print is reported
    // once above and this line fails only when the clone differs from its source.
    EXPECT_EQ(SqlOf(*copy), printed) << c.text;
    // Leaves only after the print and clone checks, so rows that do not read back still have both
    // of those tested.
    if (!c.reads_back) return;
    // Parses the print and not the original text. The print has to be a fixed point: "VALUES (?,
    // :p)" prints as "VALUES (?, ?)", and that text must then print as itself, although it is no
    // longer what was written.
    Probe::Outcome again = RunStatementText(printed);
    // Fatal because a failed parse leaves no tree to dereference below. The message shows the
    // print, since that is the text that was refused.
    ASSERT_EQ(again.error, 0) << printed;
    EXPECT_EQ(SqlOf(*again.tree), printed) << c.text;
}

// Unquoted names print in upper case. A positioned DELETE or UPDATE may leave out its table, and
// the empty place shows as two blanks, as in "DELETE  WHERE CURRENT OF C". A named parameter among
// values prints as a plain "?", while INTO targets keep their names (":x" gives ":X"). The
// parentheses around an INSERT query are dropped.
TEST(StatementGrammarTest, DataChangesParseAndPrint) {
    const PrintCase cases[] = {
        {"DELETE FROM t", "DELETE FROM T"},
        {"DELETE FROM s.t WHERE a = 1", "DELETE FROM S.T WHERE A=1"},
        {"DELETE FROM t WHERE CURRENT OF c", "DELETE FROM T WHERE CURRENT OF C"},
        {"DELETE WHERE CURRENT OF c", "DELETE  WHERE CURRENT OF C"},
        {"UPDATE t SET a = 1, b = NULL, c = DEFAULT WHERE d > 2",
         "UPDATE T SET A=1, B=NULL, C=DEFAULT WHERE D>2"},
        {"UPDATE t SET a = a + 1", "UPDATE T SET A=A+1"},
        {"UPDATE t SET a = ? WHERE CURRENT OF c", "UPDATE T SET A=? WHERE CURRENT OF C"},
        {"UPDATE SET a = 1 WHERE CURRENT OF c", "UPDATE  SET A=1 WHERE CURRENT OF C"},
        {"INSERT INTO t DEFAULT VALUES", "INSERT INTO T DEFAULT VALUES"},
        {"INSERT INTO t (a, b) VALUES (1, 2)", "INSERT INTO T (A, B) VALUES (1, 2)"},
        {"INSERT INTO t (SELECT * FROM u)", "INSERT INTO T SELECT * FROM U"},
        {"INSERT INTO t SELECT a FROM u WHERE b = 1", "INSERT INTO T SELECT A FROM U WHERE B=1"},
        {"INSERT INTO t VALUES (?, :p)", "INSERT INTO T VALUES (?, ?)"},
        {"SELECT a, b INTO :x, :y FROM t WHERE c = 1",
         "SELECT A, B INTO :X, :Y FROM T WHERE C=1"},
        {"SELECT DISTINCT a INTO :x FROM t", "SELECT DISTINCT A INTO :X FROM T"},
        {"SELECT * INTO :x, :y FROM t", "SELECT * INTO :X, :Y FROM T"},
    };
    for (const PrintCase& c : cases) ExpectPrints(c);
}

// The modes print in a fixed order: isolation, access, size. A missing isolation level prints as
// SERIALIZABLE, and a missing size, or size 0, as 32. The access mode depends on the rest: READ
// UNCOMMITTED alone gains READ ONLY, but a statement giving only DIAGNOSTICS SIZE 5 prints no
// access mode at all.
TEST(StatementGrammarTest, TransactionAndSetStatementsParseAndPrint) {
    // Two values change shape in print. USER brings its own blanks, hence the double blank after
    // SCHEMA, and the hours of the time zone interval are padded to four digits, so '05:00'
    // becomes '0005:00', which reads back unchanged.
    const PrintCase cases[] = {
        {"SET TRANSACTION READ ONLY", "SET TRANSACTION SERIALIZABLE, READ ONLY, DIAGNOSTICS SIZE 32",
         false},
        {"SET TRANSACTION ISOLATION LEVEL READ COMMITTED, READ ONLY, DIAGNOSTICS SIZE 5",
         "SET TRANSACTION READ COMMITTED, READ ONLY, DIAGNOSTICS SIZE 5", false},
        {"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED",
         "SET TRANSACTION READ UNCOMMITTED, READ ONLY, DIAGNOSTICS SIZE 32", false},
        {"SET TRANSACTION DIAGNOSTICS SIZE 5", "SET TRANSACTION SERIALIZABLE, DIAGNOSTICS SIZE 5",
         false},
        {"SET TRANSACTION DIAGNOSTICS SIZE 0", "SET TRANSACTION SERIALIZABLE, DIAGNOSTICS SIZE 32",
         false},
        {"SET TRANSACTION READ WRITE, ISOLATION LEVEL REPEATABLE READ",
         "SET TRANSACTION REPEATABLE READ, READ WRITE, DIAGNOSTICS SIZE 32", false},
        {"SET CONSTRAINTS ALL IMMEDIATE", "SET CONSTRAINTS ALL IMMEDIATE"},
        {"SET CONSTRAINTS a, s.b DEFERRED", "SET CONSTRAINTS A, S.B DEFERRED"},
        {"SET CATALOG 'c1'", "SET CATALOG 'c1'"},
        {"SET SCHEMA ?", "SET SCHEMA ?"},
        {"SET SCHEMA USER", "SET SCHEMA  USER "},
        {"SET NAMES 'latin1'", "SET NAMES 'latin1'"},
        {"SET SESSION AUTHORIZATION 'bob'", "SET SESSION AUTHORIZATION 'bob'"},
        {"SET TIME ZONE LOCAL", "SET TIME ZONE LOCAL"},
        {"SET TIME ZONE INTERVAL -'05:00' HOUR TO MINUTE",
         "SET TIME ZONE INTERVAL -'0005:00' HOUR TO MINUTE"},
    };
    for (const PrintCase& c : cases) ExpectPrints(c);
}

// Type names print in their long form: INT as INTEGER, VARCHAR(5) as CHARACTER VARYING(5). Clauses
// take a fixed order too: ON DELETE comes before ON UPDATE even when written the other way round.
// Writing one constraint attribute makes both appear, so NOT DEFERRABLE alone also prints
// INITIALLY IMMEDIATE, and INITIALLY IMMEDIATE alone also prints NOT DEFERRABLE.
TEST(StatementGrammarTest, TableDefinitionsParseAndPrint) {
    // Long rows are split into adjacent literals that the compiler joins with nothing in between,
    // so a blank at a split has to sit inside one of the halves. Constraints carry blanks of their
    // own, which is why UNIQUE and NOT NULL end up three blanks apart.
    const PrintCase cases[] = {
        {"CREATE TABLE t (a INT, b CHAR(10) DEFAULT USER NOT NULL, PRIMARY KEY (a))",
         "CREATE TABLE T(A INTEGER, B CHARACTER(10) DEFAULT  USER  NOT NULL ,  PRIMARY KEY  (A))"},
        {"CREATE LOCAL TEMPORARY TABLE t (a INT) ON COMMIT PRESERVE ROWS",
         "CREATE LOCAL TEMPORARY TABLE T(A INTEGER) ON COMMIT PRESERVE ROWS"},
        {"CREATE GLOBAL TEMPORARY TABLE t (a INT) ON COMMIT DELETE ROWS",
         "CREATE GLOBAL TEMPORARY TABLE T(A INTEGER) ON COMMIT DELETE ROWS"},
        {"CREATE TABLE t (d DATE DEFAULT CURRENT_DATE, n INT DEFAULT NULL, c VARCHAR(5) "
         "DEFAULT 'x' NOT NULL COLLATE k)",
         "CREATE TABLE T(D DATE DEFAULT CURRENT_DATE, N INTEGER DEFAULT NULL, "
         "C CHARACTER VARYING(5) DEFAULT 'x' NOT NULL  COLLATE K)"},
        // The NOT of NOT NULL is given back by the attributes; UNIQUE keeps its own.
        {"CREATE TABLE t (a INT UNIQUE NOT NULL)", "CREATE TABLE T(A INTEGER UNIQUE   NOT NULL )"},
        {"CREATE TABLE t (a INT NOT NULL NOT DEFERRABLE)",
         "CREATE TABLE T(A INTEGER NOT NULL  INITIALLY IMMEDIATE  NOT DEFERRABLE )"},
        // INITIALLY comes first whatever the order written.
        {"CREATE TABLE t (a INT, CONSTRAINT k UNIQUE (a) DEFERRABLE INITIALLY DEFERRED)",
         "CREATE TABLE T(A INTEGER,  CONSTRAINT K UNIQUE  (A) INITIALLY DEFERRED  DEFERRABLE )"},
        {"CREATE TABLE t (a INT CHECK (a > 0) INITIALLY IMMEDIATE)",
         "CREATE TABLE T(A INTEGER CHECK (A>0) INITIALLY IMMEDIATE  NOT DEFERRABLE )"},
        {"CREATE TABLE t (a INT, FOREIGN KEY (a) REFERENCES u (b) MATCH FULL ON DELETE CASCADE "
         "ON UPDATE SET NULL)",
         "CREATE TABLE T(A INTEGER,  FOREIGN KEY (A) REFERENCES U(B)  MATCH FULL  ON DELETE "
         "CASCADE  ON UPDATE SET NULL )"},
        {"CREATE TABLE t (a INT REFERENCES u ON UPDATE SET DEFAULT ON DELETE NO ACTION)",
         "CREATE TABLE T(A INTEGER REFERENCES U ON DELETE NO ACTION  ON UPDATE SET DEFAULT )"},
        {"CREATE TABLE t (a INT REFERENCES u MATCH PARTIAL)",
         "CREATE TABLE T(A INTEGER REFERENCES U MATCH PARTIAL )"},
        {"CREATE TABLE c.s.t (a d1)", "CREATE TABLE C.S.T(A D1)"},
    };
    for (const PrintCase& c : cases) ExpectPrints(c);
}

// Optional words are filled in by the print: ADD c1 becomes ADD COLUMN C1, a domain gains its AS,
// and a bare WITH CHECK OPTION becomes WITH CASCADED CHECK OPTION. A view's column list may repeat
// a name, as in (a, a), whereas the column lists of an index, a UNIQUE constraint and an INSERT
// are refused for it with 14213 in the error table.
TEST(StatementGrammarTest, SchemaDefinitionsParseAndPrint) {
    // Dropping a table, view, domain or schema is written with CASCADE or RESTRICT here because
    // the rule demands one; without it the error table expects 14194. Dropping an index or a
    // catalog takes neither. The same split holds for constraints: ALTER TABLE needs the
    // behaviour, ALTER DOMAIN does not.
    const PrintCase cases[] = {
        {"ALTER TABLE t ADD COLUMN c1 INTEGER", "ALTER TABLE T ADD COLUMN C1 INTEGER"},
        {"ALTER TABLE t ADD c1 INTEGER", "ALTER TABLE T ADD COLUMN C1 INTEGER"},
        {"ALTER TABLE t ADD CONSTRAINT k UNIQUE (c1)",
         "ALTER TABLE T ADD  CONSTRAINT K UNIQUE  (C1)"},
        {"ALTER TABLE t ALTER COLUMN c1 DROP DEFAULT", "ALTER TABLE T ALTER COLUMN C1 DROP DEFAULT"},
        {"ALTER TABLE t ALTER c1 SET DEFAULT 5", "ALTER TABLE T ALTER COLUMN C1 SET DEFAULT 5"},
        {"ALTER TABLE t DROP COLUMN c1 RESTRICT", "ALTER TABLE T DROP COLUMN C1 RESTRICT"},
        {"ALTER TABLE t DROP c1 CASCADE", "ALTER TABLE T DROP COLUMN C1 CASCADE"},
        {"ALTER TABLE t DROP CONSTRAINT k CASCADE", "ALTER TABLE T DROP CONSTRAINT K CASCADE"},
        {"CREATE DOMAIN d AS INTEGER DEFAULT 0 CHECK (VALUE > 0)",
         "CREATE DOMAIN D AS INTEGER DEFAULT 0 CHECK ( VALUE >0)"},
        {"CREATE DOMAIN d CHAR(4) CONSTRAINT k CHECK (VALUE <> 'x') COLLATE c",
         "CREATE DOMAIN D AS CHARACTER(4) CONSTRAINT K CHECK ( VALUE <>'x') COLLATE C"},
        {"ALTER DOMAIN d DROP DEFAULT", "ALTER DOMAIN D DROP DEFAULT "},
        {"ALTER DOMAIN d SET DEFAULT 1", "ALTER DOMAIN D SET DEFAULT 1"},
        {"ALTER DOMAIN d DROP CONSTRAINT k", "ALTER DOMAIN D DROP CONSTRAINT K"},
        {"ALTER DOMAIN d ADD CHECK (VALUE > 1)", "ALTER DOMAIN D ADD  CHECK ( VALUE >1)"},
        {"CREATE VIEW v AS SELECT * FROM t WITH CHECK OPTION",
         "CREATE VIEW V AS SELECT * FROM T WITH CASCADED CHECK OPTION"},
        {"CREATE VIEW v (a, a) AS SELECT b, c FROM t WITH LOCAL CHECK OPTION",
         "CREATE VIEW V (A, A) AS SELECT B, C FROM T WITH LOCAL CHECK OPTION"},
        {"CREATE UNIQUE INDEX i ON t (a, b)", "CREATE UNIQUE INDEX I ON T (A, B) "},
        {"CREATE INDEX s.i ON s.t (a)", "CREATE INDEX S.I ON S.T (A) "},
        {"CREATE SCHEMA AUTHORIZATION u", "CREATE SCHEMA  AUTHORIZATION  U"},
        {"CREATE SCHEMA c.s AUTHORIZATION u DEFAULT CHARACTER SET latin1",
         "CREATE SCHEMA C.S AUTHORIZATION  U DEFAULT CHARACTER SET LATIN1"},
        {"CREATE CATALOG c", "CREATE CATALOG C"},
        {"DROP TABLE t CASCADE", "DROP TABLE T CASCADE"},
        {"DROP VIEW v RESTRICT", "DROP VIEW V RESTRICT"},
        {"DROP DOMAIN d CASCADE", "DROP DOMAIN D CASCADE"},
        {"DROP SCHEMA c.s RESTRICT", "DROP SCHEMA C.S RESTRICT"},
        {"DROP INDEX i", "DROP INDEX I"},
        {"DROP CATALOG c", "DROP CATALOG C"},
        {"DROP CHARACTER SET cs", "DROP CHARACTER SET CS"},
        {"DROP COLLATION k", "DROP COLLATION K"},
        {"DROP TRANSLATION tr", "DROP TRANSLATION TR"},
        {"DROP ASSERTION x", "DROP ASSERTION X"},
    };
    for (const PrintCase& c : cases) ExpectPrints(c);
}

// GRANT and REVOKE print with a leading blank, and an object named without a kind prints as TABLE.
// INITIALLY DEFERRED on its own makes the assertion DEFERRABLE, the opposite of what INITIALLY
// IMMEDIATE gives in the table definitions. Quotes inside an EXTERNAL name stay doubled in the
// print, otherwise 'it''s' would not read back.
TEST(StatementGrammarTest, CharacterSetsAndPrivilegesParseAndPrint) {
    const PrintCase cases[] = {
        {"CREATE CHARACTER SET cs AS GET latin1 COLLATE k",
         "CREATE CHARACTER SET CS AS GET LATIN1 COLLATE K"},
        {"CREATE CHARACTER SET cs GET latin1 COLLATION FROM DESC (k)",
         "CREATE CHARACTER SET CS AS GET LATIN1 COLLATION FROM  DESC (K)"},
        {"CREATE CHARACTER SET cs GET latin1 COLLATION FROM EXTERNAL ('x''y')",
         "CREATE CHARACTER SET CS AS GET LATIN1 COLLATION FROM  EXTERNAL ('x''y')"},
        {"CREATE COLLATION k FOR latin1 FROM DEFAULT PAD SPACE",
         "CREATE COLLATION K FOR LATIN1 FROM  DEFAULT  PAD SPACE"},
        {"CREATE COLLATION k FOR latin1 FROM TRANSLATION tr THEN COLLATION k2 NO PAD",
         "CREATE COLLATION K FOR LATIN1 FROM  TRANSLATION TR THEN COLLATION K2 NO PAD"},
        {"CREATE COLLATION k FOR latin1 FROM k0", "CREATE COLLATION K FOR LATIN1 FROM  K0"},
        {"CREATE TRANSLATION tr FOR a TO b FROM IDENTITY",
         "CREATE TRANSLATION TR FOR A TO B FROM  IDENTITY "},
        {"CREATE TRANSLATION tr FOR a TO b FROM EXTERNAL ('it''s')",
         "CREATE TRANSLATION TR FOR A TO B FROM  EXTERNAL ('it''s')"},
        {"CREATE TRANSLATION tr FOR a TO b FROM tr0", "CREATE TRANSLATION TR FOR A TO B FROM  TR0"},
        {"CREATE ASSERTION x CHECK (1 = 1) INITIALLY DEFERRED",
         "CREATE ASSERTION X CHECK (1=1) INITIALLY DEFERRED  DEFERRABLE "},
        {"GRANT ALL PRIVILEGES ON TABLE t TO PUBLIC",
         " GRANT ALL PRIVILEGES  ON TABLE T TO  PUBLIC"},
        {"GRANT SELECT, UPDATE (a, b) ON t TO PUBLIC, u WITH GRANT OPTION",
         " GRANT SELECT,UPDATE(A, B) ON TABLE T TO  PUBLIC,U WITH GRANT OPTION "},
        {"GRANT USAGE ON COLLATION k TO u", " GRANT USAGE ON COLLATION K TO U"},
        {"GRANT REFERENCES (a) ON DOMAIN d TO u", " GRANT REFERENCES(A) ON DOMAIN D TO U"},
        {"GRANT INSERT ON CHARACTER SET cs TO u", " GRANT INSERT ON CHARACTER SET CS TO U"},
        {"GRANT DELETE ON TRANSLATION tr TO u", " GRANT DELETE ON TRANSLATION TR TO U"},
        {"REVOKE GRANT OPTION FOR UPDATE (a, b) ON TABLE t FROM u CASCADE",
         " REVOKE GRANT OPTION FOR UPDATE(A, B) ON TABLE T FROM U CASCADE"},
        {"REVOKE SELECT ON t FROM PUBLIC, u", " REVOKE SELECT ON TABLE T FROM  PUBLIC,U"},
    };
    for (const PrintCase& c : cases) ExpectPrints(c);
}

// Every code of the statement rules, each at an edge of its rule.
TEST(StatementGrammarTest, EveryErrorAtItsEdge) {
    // Many rows differ from a valid statement by a single token: "DELETE WHERE a = 1" fails with
    // 14176, while "DELETE WHERE CURRENT OF c" parses in the print test. When a rule is loosened,
    // a row here may turn into a valid statement and then belongs in a print table.
    const struct {
        const char* text;
        // Written as a number and not by name, so renumbering a code fails here even if its name
        // stays. One code may serve several rules: 14213 answers a repeated column in a table, an
        // INSERT list, an index, a UNIQUE constraint and a privilege, but a column assigned twice
        // in UPDATE has its own, 14232.
        EKuvErrorCode code;
    } cases[] = {
        // DELETE and UPDATE: a searched statement needs its table.
        {"DELETE", 14176},
        {"DELETE WHERE a = 1", 14176},
        {"UPDATE SET a = 1", 14176},
        {"UPDATE SET a = 1 WHERE b = 2", 14176},
        {"DELETE FROM 5", 14153},
        {"UPDATE 5 SET a = 1", 14153},
        {"DELETE FROM t WHERE CURRENT c", 14154},
        {"DELETE FROM t WHERE CURRENT OF 5", 14155},
        {"UPDATE t a = 1", 14156},
        {"UPDATE t SET = 1", 14124},
        {"UPDATE t SET a = 1, 5", 14094},
        {"UPDATE t SET a 1", 14157},
        {"UPDATE t SET a = 1, a = 2", 14232},
        // INSERT and its column-list attempt.
        {"INSERT t VALUES (1)", 14158},
        {"INSERT INTO 5 VALUES (1)", 14176},
        {"INSERT INTO t DEFAULT", 14159},
        {"INSERT INTO t (a, a) VALUES (1, 2)", 14213},
        // SELECT INTO through the retry.
        {"SELECT a, b INTO :x FROM t", 14137},
        {"SELECT a INTO x FROM t", 14124},
        {"SELECT a, b INTO :x, y FROM t", 14160},
        // SET TRANSACTION: defaults and conflicts.
        {"SET TRANSACTION", 14164},
        {"SET TRANSACTION ISOLATION READ COMMITTED", 14242},
        {"SET TRANSACTION ISOLATION LEVEL READ", 14243},
        {"SET TRANSACTION ISOLATION LEVEL REPEATABLE", 14168},
        {"SET TRANSACTION ISOLATION LEVEL CHAOS", 14246},
        {"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE, ISOLATION LEVEL SERIALIZABLE", 14244},
        {"SET TRANSACTION READ", 14241},
        {"SET TRANSACTION READ ONLY, READ WRITE", 14161},
        {"SET TRANSACTION DIAGNOSTICS 5", 14162},
        {"SET TRANSACTION DIAGNOSTICS SIZE 'x'", 14163},
        {"SET TRANSACTION DIAGNOSTICS SIZE 1, DIAGNOSTICS SIZE 2", 14245},
        {"SET TRANSACTION READ WRITE, ISOLATION LEVEL READ UNCOMMITTED", 14165},
        {"SET CONSTRAINTS DEFERRED", 14124},
        {"SET CONSTRAINTS a,", 14160},
        {"SET CONSTRAINTS a LATER", 14166},
        // SET values that are not simple character values.
        {"SET SCHEMA 5", 14087},
        {"SET SCHEMA s1", 14093},
        {"SET SESSION 'bob'", 14169},
        {"SET TIME LOCAL", 14090},
        {"SET TIME ZONE INTERVAL '1' YEAR", 14087},
        // CREATE TABLE and its elements.
        {"CREATE GLOBAL TABLE t (a INT)", 14170},
        {"CREATE LOCAL t (a INT)", 14170},
        {"CREATE LOCAL TEMPORARY t (a INT)", 14171},
        {"CREATE TABLE (a INT)", 14176},
        {"CREATE TABLE t a INT", 14096},
        {"CREATE TABLE t (a INT", 14092},
        {"CREATE TABLE t (PRIMARY KEY (a))", 14190},
        {"CREATE TABLE t (a INT, a CHAR)", 14213},
        {"CREATE TABLE t (a INT) ON COMMIT DELETE ROWS", 14173},
        {"CREATE LOCAL TEMPORARY TABLE t (a INT) ON DELETE ROWS", 14172},
        {"CREATE LOCAL TEMPORARY TABLE t (a INT) ON COMMIT DROP ROWS", 14174},
        {"CREATE LOCAL TEMPORARY TABLE t (a INT) ON COMMIT DELETE", 14175},
        {"CREATE TABLE t (a INT DEFAULT USER)", 14087},
        {"CREATE TABLE t (a INT DEFAULT CURRENT_DATE)", 14087},
        {"CREATE TABLE t (a INT COLLATE x)", 14087},
        {"CREATE TABLE t (a INT DEFAULT a)", 14236},
        {"CREATE TABLE t (a INT CONSTRAINT NOT NULL)", 14167},
        {"CREATE TABLE t (a INT NOT 5)", 14180},
        {"CREATE TABLE t (a INT PRIMARY)", 14181},
        {"CREATE TABLE t (a INT CONSTRAINT k 5)", 14182},
        {"CREATE TABLE t (a INT, 5)", 14182},
        {"CREATE TABLE t (a INT REFERENCES 5)", 14184},
        {"CREATE TABLE t (a INT REFERENCES u MATCH SOME)", 14185},
        {"CREATE TABLE t (a INT REFERENCES u ON DELETE DROP)", 14186},
        {"CREATE TABLE t (a INT REFERENCES u ON DELETE NO)", 14186},
        {"CREATE TABLE t (a INT REFERENCES u ON DELETE CASCADE ON DELETE SET NULL)", 14187},
        {"CREATE TABLE t (a INT REFERENCES u ON INSERT CASCADE)", 14188},
        {"CREATE TABLE t (a INT, FOREIGN (a) REFERENCES u)", 14189},
        {"CREATE TABLE t (a INT, FOREIGN KEY (a) u)", 14183},
        {"CREATE TABLE t (a INT, UNIQUE (a, a))", 14213},
        {"CREATE TABLE t (a INT UNIQUE INITIALLY LATER)", 14177},
        {"CREATE TABLE t (a INT UNIQUE INITIALLY DEFERRED NOT DEFERRABLE)", 14179},
        // ALTER TABLE, domains, views and indexes.
        {"ALTER TABLE 5", 14126},
        {"ALTER TABLE t RENAME", 14191},
        {"ALTER TABLE t ALTER COLUMN 5", 14132},
        {"ALTER TABLE t ALTER c DROP 5", 14192},
        {"ALTER TABLE t ALTER c SET 5", 14193},
        {"ALTER TABLE t DROP COLUMN c", 14194},
        {"ALTER TABLE t DROP CONSTRAINT k", 14194},
        {"ALTER TABLE t DROP CONSTRAINT 5", 14167},
        {"CREATE DOMAIN 5 INT", 14132},
        {"CREATE DOMAIN d INT DEFAULT USER", 14087},
        {"CREATE DOMAIN d INT COLLATE c", 14087},
        {"CREATE DOMAIN d INT CONSTRAINT k NOT NULL", 14182},
        {"ALTER DOMAIN 5 DROP DEFAULT", 14126},
        {"ALTER DOMAIN d DROP CONSTRAINT 5", 14191},
        {"ALTER DOMAIN d SET 5", 14191},
        {"ALTER DOMAIN d SET DEFAULT d", 14236},
        {"ALTER DOMAIN d RENAME", 14191},
        {"CREATE VIEW 5 AS SELECT a FROM t", 14126},
        {"CREATE VIEW v SELECT a FROM t", 14138},
        {"CREATE VIEW v AS SELECT a FROM t WITH OPTION", 14196},
        {"CREATE UNIQUE i ON t (a)", 14211},
        {"CREATE INDEX ON t (a)", 14126},
        {"CREATE INDEX i t (a)", 14205},
        {"CREATE INDEX i ON (a)", 14176},
        {"CREATE INDEX i ON t (a, a)", 14213},
        {"CREATE SCHEMA s AUTHORIZATION 5", 14212},
        {"CREATE SCHEMA s DEFAULT SET x", 14197},
        {"CREATE SCHEMA s CREATE TABLE t (a INT)", 14152},
        {"CREATE CATALOG", 14126},
        // DROP: required and refused behaviours, every kind.
        {"DROP TABLE t", 14194},
        {"DROP VIEW v", 14194},
        {"DROP DOMAIN d", 14194},
        {"DROP SCHEMA s", 14194},
        {"DROP INDEX i CASCADE", 14152},
        {"DROP CATALOG c CASCADE", 14152},
        {"DROP CHARACTER cs", 14197},
        {"DROP TABLE", 14126},
        {"DROP PROCEDURE p", 2560},
        // Character sets, collations, translations and assertions.
        {"CREATE CHARACTER cs GET latin1", 14197},
        {"CREATE CHARACTER SET 5", 14126},
        {"CREATE CHARACTER SET cs latin1", 14198},
        {"CREATE CHARACTER SET cs GET 5", 14198},
        {"CREATE CHARACTER SET cs GET l COLLATION DESC (k)", 14100},
        {"CREATE CHARACTER SET cs GET l COLLATION FROM DESC k", 14096},
        {"CREATE CHARACTER SET cs GET l COLLATION FROM DESC (5)", 14202},
        {"CREATE CHARACTER SET cs GET l COLLATION FROM DESC (k", 14092},
        {"CREATE CHARACTER SET cs GET l COLLATION FROM TRANSLATION 5", 14201},
        {"CREATE CHARACTER SET cs GET l COLLATION FROM TRANSLATION tr THEN k", 14202},
        {"CREATE CHARACTER SET cs GET l COLLATION FROM 5", 14202},
        {"CREATE COLLATION k latin1 FROM DEFAULT", 14199},
        {"CREATE COLLATION k FOR latin1 DEFAULT", 14100},
        {"CREATE COLLATION k FOR latin1 FROM EXTERNAL(5)", 14203},
        {"CREATE COLLATION k FOR latin1 FROM EXTERNAL 'x'", 14096},
        {"CREATE COLLATION k FOR latin1 FROM EXTERNAL ('x'", 14092},
        {"CREATE COLLATION k FOR latin1 FROM DEFAULT NO SPACE", 14200},
        {"CREATE COLLATION k FOR latin1 FROM DEFAULT PAD", 14200},
        {"CREATE TRANSLATION tr FOR a b FROM IDENTITY", 14204},
        {"CREATE TRANSLATION tr FOR a TO b FROM 5", 14202},
        {"CREATE ASSERTION x (1 = 1)", 14182},
        {"CREATE ASSERTION CHECK (1 = 1)", 14126},
        // GRANT and REVOKE.
        {"GRANT ALL ON t TO u", 14210},
        {"GRANT SELECT, ELECT ON t TO u", 14210},
        {"GRANT SELECT t TO u", 14205},
        {"GRANT SELECT ON PROCEDURE p TO u", 14208},
        {"GRANT SELECT ON TABLE 5 TO u", 14126},
        {"GRANT SELECT ON t u", 14204},
        {"GRANT SELECT ON t TO 5", 14124},
        {"GRANT SELECT ON t TO u,", 14209},
        {"GRANT SELECT ON t TO u WITH OPTION", 14206},
        {"GRANT UPDATE (a, a) ON t TO u", 14213},
        {"REVOKE GRANT FOR SELECT ON t FROM u", 14206},
        {"REVOKE GRANT OPTION SELECT ON t FROM u", 14207},
        {"REVOKE SELECT ON t TO u", 14100},
    };
    // The element type has no name, so auto is the practical way to bind to it.
    for (const auto& c : cases) {
        Probe::Outcome out = RunStatementText(c.text);
        // The exact code is compared, not just failure, since a text refused by the wrong rule
        // would otherwise pass. It is not fatal, so the tree check below runs as well.
        EXPECT_EQ(out.error, c.code) << c.text;
        // An error comes with no tree: whatever the rules had built before the failing token must
        // not reach the caller.
        EXPECT_FALSE(out.tree) << c.text;
    }
}

// The codes the rules store in the nodes, where the print does not show them.
TEST(StatementGrammarTest, TreesCarryTheirCodes) {
    // The constraint stands between the second and third columns on purpose. It shows that columns
    // and constraints are kept in separate lists, whatever their order in the text.
    std::unique_ptr<CKuvNode> tree = TreeOf(
        "CREATE LOCAL TEMPORARY TABLE t (a INT, b INT, CONSTRAINT k UNIQUE (a), c INT) "
        "ON COMMIT PRESERVE ROWS");
    // The pointer only borrows from the unique_ptr and is valid until tree is assigned again. A
    // cast from null gives null, so a failed parse and a node of the wrong class both stop at the
    // assertion below.
    auto* table = dynamic_cast<CKuvCreateTable*>(tree.get());
    ASSERT_NE(table, nullptr);
    // LOCAL TEMPORARY is stored as 2.
    EXPECT_EQ(table->GetScope(), 2);
    // PRESERVE ROWS is stored as 2.
    EXPECT_EQ(table->GetOnCommit(), 2);
    // Four elements were written, and they split into three columns and one constraint.
    EXPECT_EQ(table->ColumnCount(), 3);
    EXPECT_EQ(table->ConstraintCount(), 1);
    // Indexes start at 0 and skip the constraint: a is 0, b is 1, and c is 2 although it is the
    // fourth element.
    EXPECT_EQ(SqlOf(*table->GetColumn(2)), "C INTEGER");
    // One past the last column gives null, so a caller may walk the list until null. The
    // constraint list below behaves the same way at index 1.
    EXPECT_EQ(table->GetColumn(3), nullptr);
    EXPECT_EQ(table->GetConstraint(1), nullptr);

    // The assignment destroys the previous tree, and table points into freed memory until the cast
    // on the next line sets it again.
    tree = TreeOf("CREATE TABLE t (a INT NOT NULL NOT DEFERRABLE)");
    table = dynamic_cast<CKuvCreateTable*>(tree.get());
    ASSERT_NE(table, nullptr);
    // Fatal because the constraint at index 0 is dereferenced on the next line.
    ASSERT_EQ(table->GetColumn(0)->ConstraintCount(), 1);
    const CKuvConstraintAttrs* attrs = table->GetColumn(0)->GetConstraint(0)->GetAttrs();
    ASSERT_NE(attrs, nullptr);
    // INITIALLY was not written. The rule fills in 1, which is IMMEDIATE, as the print of this
    // same statement shows.
    EXPECT_EQ(attrs->GetInitially(), 1);
    // 0 records the written NOT DEFERRABLE.
    EXPECT_EQ(attrs->GetDeferrable(), 0);

    tree = TreeOf("GRANT SELECT, UPDATE (a, b) ON t TO PUBLIC, u WITH GRANT OPTION");
    auto* grant = dynamic_cast<CKuvGrant*>(tree.get());
    ASSERT_NE(grant, nullptr);
    // SELECT and UPDATE make two. The column list (a, b) belongs to UPDATE and adds nothing to the
    // count.
    EXPECT_EQ(grant->GetPrivileges()->Degree(), 2);
    EXPECT_EQ(grant->GetGrantees()->Degree(), 2);
    // PUBLIC takes a place in the list but has no node, so it counts in Degree while its item is
    // null. Code that walks the grantees has to test each item before using it.
    EXPECT_EQ(grant->GetGrantees()->GetItem(0), nullptr);  // PUBLIC
    EXPECT_EQ(grant->GetGrantOption(), 1);
    tree = TreeOf("REVOKE SELECT ON t FROM u");
    ASSERT_NE(dynamic_cast<CKuvRevoke*>(tree.get()), nullptr);
    // An absent GRANT OPTION FOR is stored as -1 and not 0, so testing the value as a boolean
    // would take it for present.
    EXPECT_EQ(dynamic_cast<CKuvRevoke*>(tree.get())->GetGrantOptionFor(), -1);

    // The temporary tree lives to the end of the full expression, long enough for Kind to be read
    // from it.
    EXPECT_EQ(TreeOf("DELETE FROM t WHERE CURRENT OF c")->Kind(), kKuvNodeDeletePositioned);
    tree = TreeOf("DELETE FROM t");
    // Checked before the static_cast below, which does not verify the class itself. The INSERT and
    // CREATE VIEW checks further down rely on the same order.
    ASSERT_EQ(tree->Kind(), kKuvNodeDeleteSearched);
    // With no WHERE the condition is null, which means that every row is deleted. Code that reads
    // the condition must allow for that.
    EXPECT_EQ(static_cast<CKuvDeleteSearched*>(tree.get())->GetCondition(), nullptr);
    tree = TreeOf("INSERT INTO t (SELECT * FROM u)");
    ASSERT_EQ(tree->Kind(), kKuvNodeInsert);
    // A parenthesis after the table name can open a column list or a query. Null columns show that
    // it was taken as a query here and that nothing of a column list was left behind.
    EXPECT_EQ(static_cast<CKuvInsert*>(tree.get())->GetColumns(), nullptr);

    tree = TreeOf("SET TRANSACTION DIAGNOSTICS SIZE 5");
    auto* transaction = dynamic_cast<CKuvSetTransaction*>(tree.get());
    ASSERT_NE(transaction, nullptr);
    // No level was written, and the stored value is 4, the default that prints as SERIALIZABLE.
    EXPECT_EQ(transaction->GetIsolation(), 4);
    // 0 stands for an access mode that was not given, which is why the print of this statement
    // names neither READ ONLY nor READ WRITE.
    EXPECT_EQ(transaction->GetAccess(), 0);
    EXPECT_EQ(transaction->GetDiagnosticsSize(), 5);

    tree = TreeOf("CREATE VIEW v AS SELECT * FROM t WITH CHECK OPTION");
    ASSERT_EQ(tree->Kind(), kKuvNodeCreateView);
    // A bare WITH CHECK OPTION is stored as 1, the value that prints as CASCADED.
    EXPECT_EQ(static_cast<CKuvCreateView*>(tree.get())->GetCheckOption(), 1);
}

}  // namespace
