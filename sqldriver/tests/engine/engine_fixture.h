// A SQLite database made with the sqlite3 tool in a temporary directory, a kuv.ini whose
// section "test" names it, and an in-process client connected to it; the directory is the
// working directory while the fixture lives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/plans/cursor_plan.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/session.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "testing/temp_dir.h"

namespace kuv_engine_tests {

using kuv_engine_client::EngineClient;
using kuv_engine_client::QueryResult;
using kuv_engine_client::Row;

class EngineFixture : public quill::testing::TempDirTest {
  protected:
    // Runs `sql` through the sqlite3 tool to make the database, then connects.
    explicit EngineFixture(const std::string& sql);
    ~EngineFixture() override;

    // The rows of `sql` as "a|b" lines (NULL as "NULL"), or "error <code>".
    std::vector<std::string> Lines(const std::string& sql);
    std::string Sql(const std::string& sql);  // the sqlite3 tool's output

    // Runs `call(plan, context)` on the allocated cursor's plan under the cursor's own context,
    // as the engine cursor does: 0 or the code raised.
    template <class Call>
    int OnPlan(Call&& call) {
        CKuvEngineCursor* cursor = client->Cursor();
        CKuvEngineStatement* inner = cursor->InnerStatement();
        CKuvPrepareContext context(inner->Session(), inner, cursor, &inner->RowSources(),
                                   &KuvEnginePlanner());
        KuvSetThreadSlot(kKuvSlotContext,
                         static_cast<CKuvRequestContextBase*>(&client->CursorContext()));
        const int done = KuvTry([&] { call(*cursor->Plan(), context); });
        KuvSetThreadSlot(kKuvSlotContext, nullptr);
        return done ? 0 : KuvErrorCode();
    }

    std::unique_ptr<EngineClient> client;
    std::string database;

  private:
    std::string previous_;
};

// A row as "a|b", NULL as "NULL".
std::string Joined(const Row& row);

}  // namespace kuv_engine_tests
