// Every case file of sqldriver/tests/cases through the translate road beside PostgreSQL 15: the
// driver entry over the SQL Server back end and the DB-Library stand-in, one test a file, all in
// one cluster, the fixtures loaded once into PostgreSQL and into the stand-in's stores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/tests/differential/case_runner.h"
#include "sqldriver/tests/differential/parser_front_end.h"
#include "sqldriver/tests/differential/translate_check.h"
#include "sqldriver/tests/support/postgres_suite.h"
#include "testing/temp_dir.h"

namespace {

class DifferentialTranslateTest : public PostgresSuite<::testing::TestWithParam<std::string>> {
  public:
    static void TearDownTestSuite() {
        runner_.reset();
        translate_.reset();
        directory_.reset();
        PostgresSuite::TearDownTestSuite();
    }

  protected:
    static kuv_differential::CaseRunner& Runner() {
        static kuv_differential::ParserFrontEnd front_end;
        if (!runner_) {
            directory_ = std::make_unique<quill::testing::TempDir>();
            for (const char* left : {"kuv.ini", "cases_plain", "cases_indexed"})
                directory_->leave(left);
            translate_ = std::make_unique<kuv_differential::TranslateCheck>(directory_->path());
            runner_ = std::make_unique<kuv_differential::CaseRunner>(
                Cluster(), front_end, std::vector<kuv_differential::CaseCheck*>{translate_.get()},
                std::string(QUILL_CASES_DIR) + "/fixtures", "cases");
        }
        return *runner_;
    }

  private:
    static inline std::unique_ptr<quill::testing::TempDir> directory_;
    static inline std::unique_ptr<kuv_differential::TranslateCheck> translate_;
    static inline std::unique_ptr<kuv_differential::CaseRunner> runner_;
};

TEST_P(DifferentialTranslateTest, CaseFile) {
    for (const std::string& failure :
         kuv_differential::RunCaseFile(Runner(), QUILL_CASES_DIR, GetParam())) {
        ADD_FAILURE() << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DifferentialTranslateTest,
                         ::testing::ValuesIn(kuv_differential::CaseFileNames(QUILL_CASES_DIR)),
                         [](const auto& info) { return info.param; });

}  // namespace
