// The translator: statement boundaries of batches, the rewrites of Transact-SQL forms, the
// statements the connection carries out itself, and refused forms.
#include "standins/dblib/batch_split.h"
#include "standins/dblib/dblib.h"
#include "standins/dblib/sql_translator.h"

#include <gtest/gtest.h>

namespace dblib {
namespace {

// Columns whose names start with "c" are character columns.
class NamedColumns : public SchemaLookup {
  public:
    // Stands in for the server's catalogue, so the tests need no database. The translator asks it
    // whether a bare column is text, which decides whether + means addition or concatenation.
    bool is_character_column(const std::vector<ObjectName>& tables,
                             std::string_view column) override {
        // The emptiness test must come before front(), which is undefined on an empty view.
        // Without tables in scope, no column counts as character.
        return !tables.empty() && !column.empty() && column.front() == 'c';
    }
};

std::vector<std::vector<Token>> statements_of(std::string_view batch) {
    std::vector<Token> tokens;
    TokenizeError error;
    EXPECT_TRUE(tokenize(batch, tokens, error)) << batch;
    // The tokens are moved into split_batch, which returns them grouped by statement. A batch that
    // fails to tokenize is still split, since an expectation does not stop the helper.
    return split_batch(std::move(tokens));
}

// Takes a batch of exactly one statement through all the steps: tokenize, split, translate. The
// database argument is the current one, which decides which qualifiers can be dropped from names.
TranslatedStatement translated(std::string_view text, std::string_view database = "master") {
    const auto statements = statements_of(text);
    EXPECT_EQ(statements.size(), 1u) << text;
    TranslatedStatement statement;
    ServerMessage error;
    NamedColumns columns;
    // at(0) throws when the split gave no statement, which fails the test instead of reading past
    // the end.
    EXPECT_TRUE(translate_statement(statements.at(0), database, columns, statement, error))
        << text << ": " << error.text;
    return statement;
}

TEST(BatchSplit, StatementsEndAtSemicolonsAndStatementWords) {
    // A statement word does not start a new statement where it belongs to the one before: the
    // select that feeds an insert, a union or a view, a select in parentheses, the permissions
    // listed in a grant, "drop column" in an alter and "on delete" in a reference. Words inside
    // strings and comments do not count either, and stretches with only semicolons or comments
    // give no statement, hence the case with 0.
    const struct {
        const char* batch;
        std::size_t statements;
    } cases[] = {
        {"select 1 select 2", 2},
        {"select 1; select 2;", 2},
        {"insert into t select a from u select 1", 2},
        {"insert into t (a) values (1) insert into t (a) values (2)", 2},
        {"create view v as select a from t union all select b from u", 1},
        {"select a from t where a in (select b from u) select 3", 2},
        {"grant select, insert, update, delete on t to public revoke all on t from u", 2},
        {"alter table t drop column c drop table u", 2},
        {"create table t (a int references u on delete cascade) drop table t", 2},
        {"BEGIN TRAN insert into t values (1) COMMIT TRAN", 3},
        {"use db1 select DB_NAME()", 2},
        {"select 'select' -- select\n /* select */ ;;", 1},
        {"  ; -- nothing\n", 0},
        {"sp_columns t,KUV select 1", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statements_of(c.batch).size(), c.statements) << c.batch;
    }
}

// Literals are put in the store's form: 0xabc has an odd number of digits and becomes X'0abc', and
// '1995-6-8' is padded to a full date and time so that text comparison follows time order. A +
// becomes || once either side is character, and the result counts as character in turn: in c1 + c2
// + n both are rewritten although n is numeric, while n + m stays. CONVERT to varchar makes its
// side character, CONVERT to int does not.
TEST(Translator, RewritesTokensNotText) {
    // Owners are dropped from names, and so is the current database, here master; another database
    // stays as a quoted prefix. A column list after a derived table's alias, D(M), has no
    // counterpart in SQLite, so the query is wrapped in a WITH that names the columns.
    const struct {
        const char* text;
        const char* sql;
    } cases[] = {
        {"select [a]]b], \"x\"\"y\" from t", "select \"a]b\", \"x\"\"y\" from t"},
        {"select 0x0aff, 0xabc, 0x from t", "select X'0aff', X'0abc', X'' from t"},
        {"select * from t where d = '1995-6-8 00:00:00' and e < '19950608 10:15:30.5'",
         "select * from t where d = '1995-06-08 00:00:00.000' and e < '1995-06-08 10:15:30.500'"},
        {"select 'a + b', '1995-6-8' + x -- a + b '1995-6-8'\nfrom t",
         "select 'a + b', '1995-06-08 00:00:00.000' || x -- a + b '1995-6-8'\nfrom t"},
        {"select c1 + c2 + n, n + m, (c1 + 'x') + n, 1 + +2 from t",
         "select c1 || c2 || n, n + m, (c1 || 'x') || n, 1 + +2 from t"},
        {"select LTRIM(n) + n, CONVERT(varchar(10),n) + n, CONVERT(int,c) + 1 from t",
         "select LTRIM(n) || n, CONVERT('varchar(10)',n) || n, CONVERT('int',c) + 1 from t"},
        {"select CHARINDEX('x',c), DATALENGTH (c), DATEPART(year,d), SUBSTRING (c,1,2) from t",
         "select CHARINDEX('x',c), DATALENGTH (c), DATEPART('year',d), SUBSTRING (c,1,2) from t"},
        {"SELECT * FROM t FOR BROWSE OF a, b", "SELECT * FROM t "},
        {"CREATE VIEW v AS SELECT a FROM t WHERE a > 1 WITH CHECK OPTION",
         "CREATE VIEW v AS SELECT a FROM t WHERE a > 1 "},
        {"SELECT a AS [with check option] FROM t", "SELECT a AS \"with check option\" FROM t"},
        {"SELECT D.M, [e f].n FROM (SELECT K FROM U) D(M), (SELECT 1, 2) AS [e f] ([m], n)",
         "SELECT D.M, \"e f\".n FROM (WITH D(M) AS (SELECT K FROM U) SELECT * FROM D) D, "
         "(WITH \"e f\"(\"m\", n) AS (SELECT 1, 2) SELECT * FROM \"e f\") AS \"e f\" "},
        {"SELECT * FROM (SELECT K FROM U) D", "SELECT * FROM (SELECT K FROM U) D"},
        {"SELECT * FROM master.KUV.t, master..u x, KUV.v WHERE x.a = KUV.v.a",
         "SELECT * FROM t, u x, v WHERE x.a = v.a"},
        {"SELECT * FROM other..t JOIN Other.dbo.u ON t.a = u.a",
         "SELECT * FROM \"other\".t JOIN \"Other\".u ON t.a = u.a"},
        {"INSERT INTO master.KUV.t (a, b) VALUES ( 12., 'it''s')",
         "INSERT INTO t (a, b) VALUES ( 12., 'it''s')"},
        {"DROP INDEX t.i", "DROP INDEX i"},
        {"ALTER TABLE KUV.t ADD c char(2) NULL", "ALTER TABLE t ADD c char(2) NULL"},
    };
    for (const auto& c : cases) {
        // The comparison is exact, spaces included: dropping FOR BROWSE or WITH CHECK OPTION
        // leaves the space before it, so those expected texts end in one.
        EXPECT_EQ(translated(c.text).sql, c.sql) << c.text;
    }
}

TEST(Translator, RecordsTablesCreatedAndDropped) {
    // The view and its source lie in different databases, so the test can tell the created
    // object's name from the list of other databases the statement touches.
    const TranslatedStatement create =
        translated("CREATE VIEW dbo.v (a) AS SELECT a FROM other..t");
    ASSERT_TRUE(create.created.has_value());
    EXPECT_EQ(create.created->owner, "dbo");
    EXPECT_EQ(create.created->name, "v");
    EXPECT_EQ(create.databases, std::vector<std::string>{"other"});
    const TranslatedStatement drop = translated("DROP TABLE KUV.t");
    ASSERT_TRUE(drop.dropped.has_value());
    EXPECT_EQ(drop.dropped->name, "t");
    // One entry per result column: the datetime type where the expression itself fixes it, as
    // CONVERT and GETDATE do, and 0 for the plain column a.
    EXPECT_EQ(translated("select CONVERT(datetime, x), a, GETDATE( ) from t").result_types,
              (std::vector<int>{DB_TYPE_DATETIME, 0, DB_TYPE_DATETIME}));
}

// These statements are recognised by kind and not only rewritten as SQL; target and arguments
// carry what the connection needs to act on them.
TEST(Translator, ConnectionStatements) {
    EXPECT_EQ(translated("use db1").kind, StatementKind::kUse);
    EXPECT_EQ(translated("use db1").target, "db1");
    EXPECT_EQ(translated("BEGIN TRANSACTION").kind, StatementKind::kBeginTran);
    EXPECT_EQ(translated("COMMIT TRAN").kind, StatementKind::kCommitTran);
    // COMMIT is accepted without TRAN, unlike a bare BEGIN, which the refusal test below expects
    // to fail.
    EXPECT_EQ(translated("COMMIT").kind, StatementKind::kCommitTran);
    EXPECT_EQ(translated("ROLLBACK TRAN t1").kind, StatementKind::kRollbackTran);
    EXPECT_EQ(translated(" GRANT  ALL  ON t TO u WITH GRANT OPTION ").kind,
              StatementKind::kPermission);
    EXPECT_EQ(translated("CREATE DATABASE db2").target, "db2");
    const TranslatedStatement call = translated("sp_columns PARTS,KUV");
    EXPECT_EQ(call.kind, StatementKind::kProcedure);
    EXPECT_EQ(call.target, "sp_columns");
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"PARTS", "KUV"}));
    // Arguments arrive as plain values: the parameter name and its equals sign are dropped, the
    // quotes are removed, and the minus sign is joined to its number.
    EXPECT_EQ(translated("EXEC sp_tables @table_name = 'T%', -1").arguments,
              (std::vector<std::string>{"T%", "-1"}));
}

TEST(Translator, RefusesWhatIsNoTransactSql) {
    for (const char* text :
         {"ATTACH DATABASE '/etc/x' AS x", "PRAGMA writable_schema = 1", "BEGIN", "use a b",
          "sp_columns t u", "END", "select CONVERT(, 1)", "select * from a.b.c.d"}) {
        const auto statements = statements_of(text);
        // An assert, because statements[0] is used below; it also shows that the splitter lets
        // these texts through and the refusal comes from the translator.
        ASSERT_EQ(statements.size(), 1u) << text;
        TranslatedStatement statement;
        ServerMessage error;
        NamedColumns columns;
        EXPECT_FALSE(translate_statement(statements[0], "master", columns, statement, error))
            << text;
        EXPECT_EQ(error.number, 102) << text;
    }
    std::vector<Token> tokens;
    TokenizeError error;
    // An unclosed quote is found earlier than the refusals above, in tokenize, so it has its own
    // error type and its own number, 105.
    EXPECT_FALSE(tokenize("select 'open", tokens, error));
    EXPECT_EQ(unclosed_quote_message(error).number, 105);
    EXPECT_FALSE(tokenize("select [open", tokens, error));
    // The flag tells an unclosed bracketed name from an unclosed string.
    EXPECT_TRUE(error.in_name);
}

}  // namespace
}  // namespace dblib
