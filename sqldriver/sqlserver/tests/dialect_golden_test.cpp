// The golden table of the dialect (dialect_goldens.txt): each SQL-92 text, translated by the real
// parser with the back end's node factory, prints the Transact-SQL of its row; its clone prints
// the same; a statement runs on the stand-in with the effect its row names (checked with the
// sqlite3 tool), or, when unsupported, raises 2560 at execution and at preparation with nothing
// sent; and the independent Transact-SQL parser reads every text but those the table marks.
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "dialect_fixture.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/sqlserver/sqlsrv_node_factory.h"
#include "sqldriver/sqlserver/sqlsrv_parameters.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "testing/run_command.h"

namespace sqlsrv_testing {
namespace {

// One row of the table:
//   in: SQL-92 text           out: the Transact-SQL printed ("<?>" for a marker)
//   with: words among         schema (user ALICE, the current schema KUV), unsupported, query (runs
//                             as a query), norun (not run: a part of a statement, or a text the
//                             stand-in cannot run, said in a comment), unread (sqlglot cannot
//                             read it)
//   check: SQL the sqlite3 tool runs on master after the statement, expect: its output ("\n"
//   between lines; nothing for no line)
struct Golden {
    int line = 0;
    std::string in, out, check, expect;
    bool schema = false, unsupported = false, query = false, run = true, read = true;
};

std::string Unescaped(std::string text) {
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at)) {
        text.replace(at, 2, "\n");
        ++at;
    }
    return text;
}

std::vector<Golden> ReadGoldens() {
    std::ifstream file(DIALECT_GOLDENS);
    std::vector<Golden> goldens;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t colon = line.find(':');
        const std::string key = line.substr(0, colon);
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
        if (key == "in") {
            goldens.emplace_back();
            goldens.back().line = number;
            goldens.back().in = value;
            continue;
        }
        if (goldens.empty()) {
            ADD_FAILURE() << "line " << number << ": no case begun";
            continue;
        }
        Golden& golden = goldens.back();
        if (key == "out") {
            golden.out = value;
        } else if (key == "check") {
            golden.check = value;
        } else if (key == "expect") {
            golden.expect = value.empty() ? "" : Unescaped(value) + "\n";
        } else if (key == "with") {
            std::istringstream words(value);
            for (std::string word; words >> word;) {
                golden.schema |= word == "schema";
                golden.unsupported |= word == "unsupported";
                golden.query |= word == "query";
                golden.run &= word != "norun";
                golden.read &= word != "unread";
            }
        } else {
            ADD_FAILURE() << "line " << number << ": unknown key " << key;
        }
    }
    return goldens;
}

class DialectGoldens : public DialectTest {
  protected:
    // The text of the tree `sql` parses to and of its clone, which must be of the same class.
    void ExpectCloneAlike(const std::string& sql, const std::string& printed) {
        CKuvParser parser;
        CKuvSqlSrvNodeFactory factory;
        parser.SetText(CKuvUcStr(sql.c_str()));
        parser.SetFactory(&factory);
        std::unique_ptr<CKuvStatementNode> tree;
        ASSERT_EQ(RaisedBy([&] { tree.reset(parser.Parse()); }), 0);
        ASSERT_TRUE(tree);
        std::unique_ptr<CKuvNode> clone(tree->Clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(typeid(*clone).name(), typeid(*tree).name());
        tree.reset();  // the clone owns copies of everything it prints
        CKuvUcStr text;
        clone->PrintSql(text);
        EXPECT_EQ(Shown(text), printed);
        connection->TakeUnsupported();
    }

    void RunUnsupported(const Golden& golden) {
        CKuvUcStr printed;
        ASSERT_EQ(Translate(golden.in, printed), 0);
        EKuvErrorCode raised = -1;
        EXPECT_EQ(Sent([&] { raised = ExecutePrinted(printed); }), std::vector<std::string>{});
        EXPECT_EQ(raised, 2560);
        EXPECT_EQ(connection->TakeUnsupported(), 0) << "the flag stays set";
        CKuvUcStr again;
        ASSERT_EQ(Translate(golden.in, again), 0);
        EXPECT_EQ(Sent([&] { raised = PreparePrinted(again); }), std::vector<std::string>{});
        EXPECT_EQ(raised, 2560);
        context.ClearConditions();
        // The next statement runs.
        CKuvUcStr next;
        ASSERT_EQ(Translate(std::string("UPDATE U SET K = 1 WHERE K = 1"), next), 0);
        EXPECT_EQ(ExecutePrinted(next), 0);
    }

    void RunSupported(const Golden& golden, const CKuvUcStr& printed) {
        EKuvErrorCode raised = 0;
        if (golden.query) {
            // A query runs through a cursor: here its text with the parameters bound (to NULL),
            // its result discarded.
            raised = RaisedBy([&] {
                const std::string bound =
                    KuvSqlSrvBindParameters(KuvSqlSrvNativeText(printed).c_str(), context);
                connection->Execute(bound.c_str(), 1, 0, context.StatementCode());
                connection->CancelResults();
            });
        } else {
            raised = ExecutePrinted(printed);
        }
        EXPECT_EQ(raised, 0) << ::testing::PrintToString(TakeConditions());
        if (!golden.check.empty()) {
            EXPECT_EQ(Sqlite("master", golden.check), golden.expect);
        }
    }
};

TEST_F(DialectGoldens, EachTextPrintsRunsAndClonesAsItsRowSays) {
    const std::vector<Golden> goldens = ReadGoldens();
    ASSERT_FALSE(goldens.empty());
    for (const Golden& golden : goldens) {
        SCOPED_TRACE("line " + std::to_string(golden.line) + ": " + golden.in);
        Use(golden.schema);
        CKuvUcStr printed;
        ASSERT_EQ(Translate(golden.in, printed), 0) << ::testing::PrintToString(TakeConditions());
        EXPECT_EQ(Shown(printed), golden.out);
        const int flagged = connection->TakeUnsupported();
        EXPECT_EQ(flagged, golden.unsupported ? 1 : 0);
        ExpectCloneAlike(golden.in, golden.out);
        if (!golden.run) continue;
        if (golden.unsupported) {
            RunUnsupported(golden);
        } else {
            RunSupported(golden, printed);
        }
    }
}

// Markers become NULL for the independent parser; the rows it cannot read are marked unread,
// and each of those must still fail there, so that the mark is never stale.
TEST_F(DialectGoldens, TheIndependentParserReadsAllButTheMarkedForms) {
    std::string readable, unreadable;
    int unread_count = 0;
    for (const Golden& golden : ReadGoldens()) {
        if (golden.unsupported) continue;
        std::string text = golden.out;
        for (std::size_t at = text.find("<?>"); at != std::string::npos; at = text.find("<?>")) {
            text.replace(at, 3, "NULL");
        }
        (golden.read ? readable : unreadable) += text + "\n";
        unread_count += golden.read ? 0 : 1;
    }
    EXPECT_EQ(quill::testing::read_as_transact_sql(dir_.write("readable.txt", readable)).output,
              "done\n");
    EXPECT_EQ(quill::testing::unread_as_transact_sql(dir_.write("unreadable.txt", unreadable)),
              unread_count);
}

}  // namespace
}  // namespace sqlsrv_testing
