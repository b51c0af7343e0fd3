// Every statement of the forms case files (sqldriver/tests/cases/forms_*.test, read by the
// differential harness's reader) through kuvsql into one freshly started querrin, in the
// shipped kuv.ini's environment "default", on a store holding the cases' fixture as the
// translate road's check makes it: kuvsql ends in time, querrin answers to the last statement,
// and every condition kuvsql prints has its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "sqldriver/tests/differential/case_file.h"
#include "sqldriver/tests/differential/sqlite_fixture.h"
#include "sqldriver/tests/differential/translate_check.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

constexpr const char* kFixture = "shop";
// Run last: the login's own schema again (the forms set another), then a query of the fixture
// whose one row says querrin still answers.
constexpr const char* kOwnSchema = "SET SCHEMA 'dbo'";
constexpr const char* kLastQuery = "SELECT COUNT(*) FROM PARTS";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The statements of every forms case file, each ended by ";", in file order.
std::string FormsScript() {
    std::string script;
    for (const std::string& name : kuv_differential::CaseFileNames(QUILL_CASES_DIR)) {
        if (name.rfind("forms_", 0) != 0) continue;
        const kuv_differential::CaseFile file =
            kuv_differential::ReadCaseFile(std::string(QUILL_CASES_DIR) + "/" + name + ".test");
        for (const auto& [fixture, line] : file.fixtures)
            EXPECT_EQ(fixture, kFixture) << file.path << ":" << line;
        for (const kuv_differential::Case& c : file.cases) script += c.text + ";\n";
    }
    return script;
}

TEST(KuvsqlForms, EveryFormRunsToTheEndAndEveryConditionHasItsText) {
    quill::testing::TempDir dir;
    dir.leave("quill");  // the store (XDG_DATA_HOME/quill/dblib, the environment's SERVER)
    const std::string store = dir.path("quill/dblib");
    std::filesystem::create_directories(store);
    const std::string fixture =
        ReadText(std::string(QUILL_CASES_DIR) + "/fixtures/" + kFixture + ".sql");
    ASSERT_EQ(kuv_differential::LoadSqliteFixture(
                  store + "/master.db",
                  kuv_differential::ServerScript(kuv_differential::SqliteScript(fixture))),
              "");
    const std::string script =
        dir.write("forms.sql", FormsScript() + kOwnSchema + ";\n" + kLastQuery + ";\n");

    // timeout ends a kuvsql that hangs with status 124.
    const auto ran = quill::testing::run_command(
        "cd '" + dir.path() + "' && KUV='" QUERRIN_DIR ":" KUVSQL_EXAMPLES "' XDG_DATA_HOME='" +
        dir.path() + "' QUILL_WAIT_SCALE=0.01 timeout 240 " KUVSQL_PROGRAM
        " --user dbo --unaligned '" + script + "' 2>&1");
    ASSERT_NE(ran.status, 124) << "kuvsql hangs:\n" << ran.output;
    EXPECT_EQ(ran.status, 1) << ran.output;  // the refused forms fail

    static const std::regex condition(R"(SQLSTATE [0-9A-Z]{5}, code -?\d+: (.*))");
    std::istringstream lines(ran.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch parts;
        if (line.rfind("SQLSTATE", 0) != 0) continue;
        EXPECT_TRUE(std::regex_match(line, parts, condition) && parts[1].length() > 0)
            << "a condition without its text: " << line;
    }
    const std::string last = std::string("> ") + kLastQuery + "\n10\n";
    EXPECT_TRUE(ran.output.size() >= last.size() &&
                ran.output.compare(ran.output.size() - last.size(), last.size(), last) == 0)
        << "querrin does not answer to the end:\n"
        << ran.output;
}

}  // namespace
