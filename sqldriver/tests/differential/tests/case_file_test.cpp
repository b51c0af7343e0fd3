// Reading case files: what a well-formed file gives, and the file and line of every mistake.
#include <gtest/gtest.h>

#include <string>

#include "sqldriver/tests/differential/case_file.h"
#include "sqldriver/tests/differential/case_seeds.h"
#include "testing/temp_dir.h"

namespace {

using kuv_differential::Case;
using kuv_differential::CaseFile;
using kuv_differential::CaseFileError;
using kuv_differential::CaseKind;
using kuv_differential::ParseCaseFile;
using kuv_differential::SortMode;

const char* const kWellFormed =
    "# group: joins\n"
    "# the joins of two tables\n"
    "fixture typed\n"
    "\n"
    "statement ok\n"
    "CREATE TABLE s (a INTEGER)\n"
    "\n"
    "# a comment between cases\n"
    "deviation parenthesised-query-before-union\n"
    "statement error 14122\n"
    "(SELECT a FROM t)\n"
    "UNION SELECT b FROM u\n"
    "\n"
    "query IRT nosort\n"
    "SELECT 1, 2.5, c FROM s ORDER BY 1\n"
    "----\n"
    "1\t2.5\tNULL\n"
    "2\t3\t(empty)\n"
    "\n"
    "foreach kind INNER \"LEFT OUTER\"\n"
    "foreach side a b\n"
    "pending joined-tables\n"
    "query T rowsort\n"
    "SELECT ${side} FROM s ${kind} JOIN u USING (${side})\n"
    "endloop\n"
    "endloop\n"
    "pending set-operations\n"
    "query I rowsort\n"
    "VALUES (1)\n";

TEST(CaseFileTest, AWellFormedFile) {
    const CaseFile file = ParseCaseFile("joins.test", kWellFormed);
    EXPECT_EQ(file.group, "joins");
    ASSERT_EQ(file.fixtures.size(), 1u);
    // A fixture is kept with the line that names it.
    EXPECT_EQ(file.fixtures[0], std::make_pair(std::string("typed"), 3));
    // Three cases stand before the loops, two values times two values give four more, and the
    // VALUES query is the eighth.
    ASSERT_EQ(file.cases.size(), 8u);

    const Case& ok = file.cases[0];
    EXPECT_EQ(ok.kind, CaseKind::kStatementOk);
    EXPECT_EQ(ok.text, "CREATE TABLE s (a INTEGER)");
    // The place is the line of the directive, not that of the statement under it.
    EXPECT_EQ(ok.where, "joins.test:5");
    EXPECT_TRUE(ok.deviations.empty());

    const Case& refused = file.cases[1];
    EXPECT_EQ(refused.kind, CaseKind::kStatementError);
    EXPECT_EQ(refused.error_code, 14122);
    // A statement may run over several lines; the line break stays in the text.
    EXPECT_EQ(refused.text, "(SELECT a FROM t)\nUNION SELECT b FROM u");
    ASSERT_EQ(refused.deviations.size(), 1u);
    EXPECT_EQ(refused.deviations[0]->name, "parenthesised-query-before-union");

    const Case& golden = file.cases[2];
    EXPECT_EQ(golden.types, "IRT");
    EXPECT_EQ(golden.sort, SortMode::kNoSort);
    ASSERT_TRUE(golden.expected);
    // In a result row, NULL reads as nullopt and (empty) as a text of no characters, so the two
    // stay distinct.
    const kuv_differential::ResultRows rows = {{"1", "2.5", std::nullopt}, {"2", "3", ""}};
    EXPECT_EQ(*golden.expected, rows);

    const char* const unrolled[][2] = {
        {"SELECT a FROM s INNER JOIN u USING (a)", "joins.test:23[kind=INNER][side=a]"},
        {"SELECT b FROM s INNER JOIN u USING (b)", "joins.test:23[kind=INNER][side=b]"},
        {"SELECT a FROM s LEFT OUTER JOIN u USING (a)", "joins.test:23[kind=LEFT OUTER][side=a]"},
        {"SELECT b FROM s LEFT OUTER JOIN u USING (b)", "joins.test:23[kind=LEFT OUTER][side=b]"},
    };
    // Cases 3 to 6 are the unrolled ones. The mark inside the loop goes to every copy, though it
    // is written once.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(file.cases[3 + i].text, unrolled[i][0]);
        EXPECT_EQ(file.cases[3 + i].where, unrolled[i][1]);
        EXPECT_EQ(file.cases[3 + i].sort, SortMode::kRowSort);
        // Without a "----" line a query has no expected rows, which differs from expecting zero
        // rows.
        EXPECT_FALSE(file.cases[3 + i].expected);
        ASSERT_NE(file.cases[3 + i].pending, nullptr);
        EXPECT_EQ(file.cases[3 + i].pending->name, "joined-tables");
    }
    // A pending mark reaches only the case after it: the golden query before the loops has none,
    // and the last query has its own.
    EXPECT_EQ(file.cases[2].pending, nullptr);
    EXPECT_EQ(file.cases[7].where, "joins.test:28");
    ASSERT_NE(file.cases[7].pending, nullptr);
    EXPECT_EQ(file.cases[7].pending->name, "set-operations");
}

// A case may carry one deviation of each check; each check finds its own.
TEST(CaseFileTest, ACaseCarriesADeviationOfEachCheck) {
    const CaseFile file = ParseCaseFile(
        "f.test",
        "# group: x\ndeviation double-arithmetic\ndeviation empty-varchar-one-blank\n"
        "query I rowsort\nVALUES (7 / 2)\n");
    ASSERT_EQ(file.cases.size(), 1u);
    const Case& c = file.cases[0];
    ASSERT_EQ(c.deviations.size(), 2u);
    // The lookup goes by check, not by the order of the marks; a check that no mark names gets
    // null.
    EXPECT_EQ(DeviationOf(c, "engine")->name, "double-arithmetic");
    EXPECT_EQ(DeviationOf(c, "translate")->name, "empty-varchar-one-blank");
    EXPECT_EQ(DeviationOf(c, "parser"), nullptr);
}

TEST(CaseFileTest, MistakesAreReportedWithTheirLine) {
    const struct {
        const char* text;
        // Only the beginning of the expected message, so several entries stop in the middle of a
        // sentence.
        const char* message;
    } cases[] = {
        {"", "f.test:1: no '# group: <area>' header"},
        {"fixture typed\n# group: x\n", "f.test:1: no '# group: <area>' header"},
        {"# group: x\nselect 1\n", "f.test:2: 'select 1' is no directive"},
        {"# group: x\nstatement ok\n\nSELECT 1\n", "f.test:2: the directive has no statement"},
        {"# group: x\nstatement ok\nCOMMIT\n----\n", "f.test:4: a statement has no result rows"},
        {"# group: x\nstatement error\nCOMMIT\n", "f.test:2: 'statement error' is no directive"},
        {"# group: x\nstatement error 37A\nCOMMIT\n", "f.test:2: '37A' is no error code"},
        {"# group: x\nquery rowsort\nVALUES (1)\n", "f.test:2: 'query rowsort' is no directive"},
        {"# group: x\nquery IX rowsort\nVALUES (1)\n", "f.test:2: column types are letters"},
        {"# group: x\nquery I sorted\nVALUES (1)\n", "f.test:2: the sort mode is rowsort or"},
        {"# group: x\nquery II rowsort\nVALUES (1, 2)\n----\n1\t2\n3\n",
         "f.test:6: the row has 1 values, the query 2 columns"},
        {"# group: x\ndeviation no-such\n", "f.test:2: no known difference 'no-such'"},
        {"# group: x\ndeviation double-arithmetic\n", "f.test:2: a deviation without its case"},
        {"# group: x\ndeviation double-arithmetic\nstatement error 1\nCOMMIT\n",
         "f.test:2: a result deviation marks a query"},
        {"# group: x\ndeviation parenthesised-query-before-union\nquery I rowsort\nVALUES (1)\n",
         "f.test:2: a refusal marks a statement error"},
        {"# group: x\ndeviation postgres-refuses\nstatement error 2560\nCOMMIT\n",
         "f.test:2: a statement PostgreSQL refuses marks a statement ok"},
        {"# group: x\ndeviation server-prints-it\nquery I rowsort\nVALUES (1)\n",
         "f.test:2: an outcome deviation marks a statement"},
        {"# group: x\ndeviation double-arithmetic\ndeviation double-arithmetic\n",
         "f.test:3: two deviations of one check for one case"},
        {"# group: x\ndeviation store-refuses\ndeviation empty-varchar-one-blank\n",
         "f.test:3: two deviations of one check for one case"},
        {"# group: x\nforeach v 1 2\nquery I rowsort\nVALUES (${v})\n\ndeviation "
         "double-arithmetic\n"
         "endloop\nquery I rowsort\nVALUES (3)\n",
         "f.test:6: a deviation without its case"},
        {"# group: x\ndeviation double-arithmetic\nforeach v 1\nquery I rowsort\nVALUES (${v})\n"
         "endloop\n",
         "f.test:2: a deviation marks one case, not a loop"},
        {"# group: x\npending no-such\n", "f.test:2: no pending family 'no-such'"},
        {"# group: x\npending expressions\n", "f.test:2: a pending mark without its case"},
        {"# group: x\npending expressions\npending derived-tables\n",
         "f.test:3: two pending marks for one case"},
        {"# group: x\npending expressions\nforeach v 1\nquery I rowsort\nVALUES (${v})\n"
         "endloop\n",
         "f.test:2: a pending mark marks one case, not a loop"},
        {"# group: x\nendloop\n", "f.test:2: endloop without foreach"},
        {"# group: x\n\nforeach v 1 2\nquery I rowsort\nVALUES (${v})\n",
         "f.test:3: foreach without endloop"},
        {"# group: x\nforeach v\nendloop\n", "f.test:2: foreach needs a name and values"},
        {"# group: x\nforeach v \"a b\nendloop\n", "f.test:2: a quoted loop value has no"},
        {"# group: x\nforeach v 1\nquery I rowsort\nVALUES (${w})\nendloop\n",
         "f.test:3: a ${name} outside its loop"},
    };
    for (const auto& c : cases) {
        try {
            ParseCaseFile("f.test", c.text);
            // Without this a mistake that is read without complaint would pass the test, as
            // nothing would be thrown to check.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CaseFileError& error) {
            // rfind with position 0 can match only at the very start, which makes this a test for
            // a prefix.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u)
                << error.what() << "\nfor: " << c.text;
        }
    }
}

// Every cut of a well-formed file, and every one with a byte changed to a blank, a tab, a quote,
// "$" or "{": read, or refused with CaseFileError, never anything else.
TEST(CaseFileTest, CutAndCorruptedFilesAreReadOrRefused) {
    const std::string text = kWellFormed;
    // Only CaseFileError is caught. Any other exception leaves the lambda and fails the test,
    // while the cases read are thrown away, since a changed file may still be well formed.
    auto read = [](const std::string& variant) {
        try {
            ParseCaseFile("f.test", variant);
        } catch (const CaseFileError&) {
        }
    };
    // Runs up to and including the full size, so both the empty text and the whole file are read.
    for (std::size_t n = 0; n <= text.size(); ++n) read(text.substr(0, n));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The line break is tried too: it splits a directive or a value in two. The other
        // characters, put in place of a line break, join two lines into one.
        for (const char c : {' ', '\t', '"', '$', '{', '\n'}) {
            std::string variant = text;
            variant[i] = c;
            read(variant);
        }
    }
}

// The expected list follows the files and their cases in order and holds each text once: the loop
// in b.test gives VALUES (1) again, but only VALUES (2) is new. Statements count as well as
// queries, and loops are unrolled before the texts are taken.
TEST(CaseFileTest, TheStatementTextsOfADirectoryAreFuzzSeeds) {
    quill::testing::TempDir dir;
    dir.write("a.test", "# group: a\nquery I rowsort\nVALUES (1)\n\nstatement ok\nCOMMIT\n");
    dir.write("b.test", "# group: b\nforeach v 1 2\nquery I rowsort\nVALUES (${v})\nendloop\n");
    // Has no group header, so reading it as a case file would raise an error; the list below shows
    // that it is passed over.
    dir.write("notes.txt", "not a case file");
    const std::vector<std::string> seeds = {"VALUES (1)", "COMMIT", "VALUES (2)"};
    EXPECT_EQ(kuv_differential::CaseStatementTexts(dir.path()), seeds);
    // One malformed case file makes the whole call throw; it is not skipped in favour of the seeds
    // from the others.
    dir.write("c.test", "no header\n");
    EXPECT_THROW(kuv_differential::CaseStatementTexts(dir.path()), CaseFileError);
}

}  // namespace
