// Every case file of sqldriver/tests/cases through our parser and our engine beside PostgreSQL
// 15: one test a file, all in one cluster, the fixtures loaded once.
#include <gtest/gtest.h>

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

// Loading the fixtures is the costly part, so one runner lives as long as the suite. The first
// test to call Runner() builds it and the later ones reuse it with its databases;
// TearDownTestSuite releases it. Tables a case file creates are therefore not cleared away by this
// class between tests.
class DifferentialQueriesTest : public PostgresSuite<::testing::TestWithParam<std::string>> {
  public:
    // The runner goes first, as it was given a pointer to the engine's check, then that check,
    // then the directory it works in. The base comes last, and must be called by name because this
    // function hides its own.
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
        // Built at the first use and not as a plain static, because the cluster has to be up by
        // then.
        if (!runner_) {
            engine_directory_ = std::make_unique<quill::testing::TempDir>();
            // The names follow from the prefix "cases" given to the runner below, with _plain and
            // _indexed; change them together.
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
    // ADD_FAILURE does not stop the test, so one run reports all the differences of the file.
    for (const std::string& failure :
         kuv_differential::RunCaseFile(Runner(), QUILL_CASES_DIR, GetParam())) {
        ADD_FAILURE() << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DifferentialQueriesTest, ::testing::ValuesIn(kuv_differential::CaseFileNames(QUILL_CASES_DIR)),
                         [](const auto& info) { return info.param; });

}  // namespace
