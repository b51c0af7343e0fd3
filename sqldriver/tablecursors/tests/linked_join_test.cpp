// The engine over the test back end reading a table of another server (the recording double
// as the outgoing service). The linked table has no key list, so the join planner reads it
// once and keeps it in memory, joined with a local table or correlated with its rows; a
// comparison with a constant reaches the other server as a key marker bound to the constant.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/service/ipc/client/outgoing_connection.h"
#include "sqldriver/tablecursors/tests/recording_service.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "sqldriver/tests/backend/sqlite_parts.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/integer.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace table_cursor_tests {
namespace {

RecordingService* other_server = nullptr;  // the outgoing service the session made

CKuvService* MakeOtherServer() {
    other_server = new RecordingService;
    other_server->columns.push_back({CKuvIdentifier("PNO"), std::make_unique<CKuvInteger>()});
    other_server->columns.push_back({CKuvIdentifier("PNAME"), std::make_unique<CKuvCharString>(8)});
    for (const char* row : {"1", "2", "3"}) other_server->rows.push_back({row, "part"});
    return other_server;
}

// A local database with SHIPMENTS and a kuv.ini whose OTHER server is the recording double.
class LinkedJoin : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("kuv.ini", "[main]\nDatabase = " + dir.path("main.db") + "\n[OTHER]\n");
        const auto made = quill::testing::run_command(
            "sqlite3 '" + dir.path("main.db") +
            "' 'CREATE TABLE SHIPMENTS (SNO INTEGER, PNO INTEGER);"
            " INSERT INTO SHIPMENTS VALUES (1, 2), (2, 1), (3, 2), (4, 3);'");
        ASSERT_EQ(made.status, 0) << made.output;
        setenv("KUV", dir.path().c_str(), 1);
        parts.make_outgoing_service = MakeOtherServer;
        parts.find_outgoing_connection = KuvFindOutgoingConnection;
    }
    void TearDown() override {
        unsetenv("KUV");
        dir.leave("kuv.ini");
        dir.leave("main.db");
    }

    quill::testing::TempDir dir;
    KuvDriverParts parts = KuvSqliteParts();
};

TEST_F(LinkedJoin, ReadsTheLinkedTableOnceAndTakesConstantsAsKeyMarkers) {
    kuv_engine_client::EngineClient client("main", parts);
    ASSERT_EQ(client.ConnectError(), 0);
    auto result = client.Run(
        "SELECT sh.SNO, p.PNAME FROM SHIPMENTS sh JOIN PARTS@OTHER p ON p.PNO = sh.PNO", true);
    EXPECT_EQ(result.error, 0);
    ASSERT_NE(other_server, nullptr);
    EXPECT_EQ(other_server->Lines("prepare Select PNO"),
              std::vector<std::string>{"prepare Select PNO,PNAME FROM PARTS for read only"});
    EXPECT_EQ(other_server->Lines("open"), std::vector<std::string>{"open"});
    EXPECT_EQ(result.rows.size(), 4u);

    other_server->log.clear();
    result = client.Run(
        "SELECT sh.SNO FROM SHIPMENTS sh WHERE EXISTS (SELECT * FROM"
        " PARTS@OTHER p WHERE p.PNO = sh.PNO)",
        true);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(other_server->Lines("open"), std::vector<std::string>{"open"});

    other_server->log.clear();
    result = client.Run("SELECT PNAME FROM PARTS@OTHER WHERE PNO = 2", true);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(other_server->Lines("prepare Select PNO"),
              std::vector<std::string>{
                  "prepare Select PNO,PNAME FROM PARTS WHERE PNO=? for read only"});
    EXPECT_EQ(other_server->Lines("open"), std::vector<std::string>{"open 2"});
}

// A change of a linked table is refused with 9476; its SERVER_NAME item names the server part
// of the link name, never the login it carries.
TEST_F(LinkedJoin, AChangeOfALinkedTableNamesTheServerOnly) {
    kuv_engine_client::EngineClient client("main", parts);
    ASSERT_EQ(client.ConnectError(), 0);
    ASSERT_EQ(client.Prepare("DELETE FROM PARTS@\"OTHER/kim/se/cret\"", true), 0);
    EXPECT_EQ(client.Execute(), 9476);
    CKuvUcStr server;
    client.StatementContext().GetConditionItem(0, kKuvItemServerName, &server);
    char native[40] = "";
    server.ToNative(native, sizeof native);
    EXPECT_STREQ(native, "OTHER");
}

}  // namespace
}  // namespace table_cursor_tests
