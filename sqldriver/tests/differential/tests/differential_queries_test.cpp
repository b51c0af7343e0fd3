// Every case file of sqldriver/tests/cases through our parser and our engine beside PostgreSQL
// 15: one test a file, all in one cluster, the fixtures loaded once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/tests/differential/case_runner.h"
#include "sqldriver/tests/differential/engine_check.h"
#include "sqldriver/tests/differential/parser_check.h"
#include "sqldriver/tests/differential/parser_front_end.h"
#include "sqldriver/tests/support/postgres_suite.h"
#include "testing/temp_dir.h"

namespace {

std::vector<std::string> case_file_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(QUILL_CASES_DIR)) {
        if (entry.path().extension() == ".test") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class DifferentialQueriesTest : public PostgresSuite<::testing::TestWithParam<std::string>> {
  public:
    static void TearDownTestSuite() {
        runner_.reset();
        engine_.reset();
        engine_directory_.reset();
        PostgresSuite::TearDownTestSuite();
    }

  protected:
    // The runner of every file: the fixtures are loaded by the first file that names them.
    static kuv_differential::CaseRunner& Runner() {
        static kuv_differential::ParserFrontEnd front_end;
        static kuv_differential::ParserCheck parser(front_end);
        if (!runner_) {
            engine_directory_ = std::make_unique<quill::testing::TempDir>();
            for (const char* left : {"kuv.ini", "cases_plain.db", "cases_indexed.db"})
                engine_directory_->leave(left);
            engine_ = std::make_unique<kuv_differential::EngineCheck>(engine_directory_->path());
            runner_ = std::make_unique<kuv_differential::CaseRunner>(
                Cluster(), front_end, std::vector<kuv_differential::CaseCheck*>{&parser, engine_.get()},
                std::string(QUILL_CASES_DIR) + "/fixtures", "cases");
        }
        return *runner_;
    }

  private:
    static inline std::unique_ptr<quill::testing::TempDir> engine_directory_;
    static inline std::unique_ptr<kuv_differential::EngineCheck> engine_;
    static inline std::unique_ptr<kuv_differential::CaseRunner> runner_;
};

TEST_P(DifferentialQueriesTest, CaseFile) {
    kuv_differential::CaseFile file;
    try {
        file = kuv_differential::ReadCaseFile(std::string(QUILL_CASES_DIR) + "/" + GetParam() +
                                              ".test");
    } catch (const kuv_differential::CaseFileError& error) {
        FAIL() << error.what();
    }
    EXPECT_EQ(file.group, GetParam());
    for (const std::string& failure : Runner().Run(file)) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Cases, DifferentialQueriesTest, ::testing::ValuesIn(case_file_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
