// A GoogleTest fixture whose tests share one throw-away cluster: started before the suite's
// first test, stopped after its last. Every test skips when PostgreSQL 15 is not installed and
// fails when the cluster did not start. `Base` is ::testing::Test or a TestWithParam.
//
//   class ViewsTest : public PostgresSuite<> {};
//   TEST_F(ViewsTest, Rows) { EXPECT_EQ(Cluster().QueryRows("SELECT 1").rows.size(), 1u); }
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sqldriver/tests/support/postgres_cluster.h"

template <class Base = ::testing::Test>
class PostgresSuite : public Base {
  public:
    static void SetUpTestSuite() {
        if (!PostgresCluster::Unavailable().empty()) return;
        cluster_ = new PostgresCluster;
        start_error_ = cluster_->Start();
    }
    static void TearDownTestSuite() {
        delete cluster_;
        cluster_ = nullptr;
    }

  protected:
    void SetUp() override {
        const std::string unavailable = PostgresCluster::Unavailable();
        if (!unavailable.empty()) GTEST_SKIP() << unavailable;
        ASSERT_EQ(start_error_, "");
    }

    static PostgresCluster& Cluster() { return *cluster_; }

  private:
    static inline PostgresCluster* cluster_ = nullptr;
    static inline std::string start_error_;
};
