// The SET statements of the session on the engine: the identifier rule of SET CATALOG, SCHEMA
// and NAMES, their parameter, the type checks, SET TIME ZONE's range and LOCAL as the TIME
// literals read it, and SET SESSION AUTHORIZATION with USER and CURRENT_USER.
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "sqldriver/driver/area_items.h"
#include "sqldriver/types/char_string.h"

namespace kuv_engine_tests {

class SessionStatementTest : public EngineFixture {
  protected:
    SessionStatementTest() : EngineFixture("CREATE TABLE r (k INTEGER); INSERT INTO r VALUES (1);") {}

    // Prepares and executes `sql` as the client's statement: 0, or the code.
    int Set(const std::string& sql) {
        if (const int error = client->Prepare(sql)) return error;
        session_ = client->Statement()->Session();
        return client->Execute();
    }
    CKuvSession& Session() { return *session_; }
    // An identifier as "TEXT" or "\"text\"" when delimited.
    static std::string Shown(const CKuvIdentifier& name) {
        std::string text(static_cast<std::size_t>(name.Text().Length()) * 3 + 1, '\0');
        name.Text().ToNative(text.data(), static_cast<int>(text.size()));
        text.resize(std::char_traits<char>::length(text.c_str()));
        return name.IsDelimited() ? "\"" + text + "\"" : text;
    }
    // The hours and minutes of the displacement a TIME literal takes from the session.
    std::string LiteralZone() {
        const std::vector<std::string> rows =
            Lines("SELECT EXTRACT(TIMEZONE_HOUR FROM TIME '10:00:00'), "
                  "EXTRACT(TIMEZONE_MINUTE FROM TIME '10:00:00') FROM r");
        client->ExecuteImmediate("ROLLBACK");
        return rows.size() == 1 ? rows[0] : "none";
    }

  private:
    CKuvSession* session_ = nullptr;
};

TEST_F(SessionStatementTest, NamesFollowTheIdentifierRule) {
    struct Case {
        const char* sql;
        const char* catalog;
        const char* schema;
    };
    const Case cases[] = {
        {"SET CATALOG 'abc'", "ABC", ""},
        {"SET CATALOG 'my cat'", "\"my cat\"", ""},
        {"SET SCHEMA 'Sales'", "\"my cat\"", "SALES"},
        {"SET SCHEMA 'a-b'", "\"my cat\"", "\"a-b\""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Set(c.sql), 0) << c.sql;
        EXPECT_EQ(Shown(Session().Catalog()), c.catalog) << c.sql;
        EXPECT_EQ(Shown(Session().Schema()), c.schema) << c.sql;
    }
    // Refused at prepare, the setting unchanged: a number, and a value that is no literal.
    EXPECT_EQ(Set("SET SCHEMA 5"), 14087);
    EXPECT_EQ(Set("SET SCHEMA USER"), 14228);
    EXPECT_EQ(Shown(Session().Schema()), "\"a-b\"");
    // The character set is read by every statement after it, so it comes last.
    EXPECT_EQ(Shown(Session().CharSetName()), "CP1252");
    ASSERT_EQ(Set("SET NAMES 'latin1'"), 0);
    EXPECT_EQ(Shown(Session().CharSetName()), "LATIN1");
}

TEST_F(SessionStatementTest, AParameterIsACharacterValueOf128) {
    ASSERT_EQ(client->Prepare("SET CATALOG ?"), 0);
    CKuvRequestContext& context = client->StatementContext();
    ASSERT_EQ(context.ValueAreaCount(), 1);
    CKuvUcStr type;
    context.ValueAreaType(0)->GetTypeName(type);
    EXPECT_EQ(type == "CHARACTER(128)", true);
    EXPECT_EQ(context.ValueAreaMode(0), 0);

    CKuvCharString value(20);
    value.SetString(CKuvUcStr("given"));
    context.ValueAreaItem(0)->SetReference(&value);
    ASSERT_EQ(client->Execute(), 0);
    CKuvSession& session = *client->Statement()->Session();
    EXPECT_EQ(Shown(session.Catalog()), "GIVEN");
    value.SetNull();
    ASSERT_EQ(client->Execute(), 0);
    EXPECT_EQ(Shown(session.Catalog()), "");
    context.ValueAreaItem(0)->SetReference(nullptr);
}

TEST_F(SessionStatementTest, TimeZoneWithinItsRangeAndLocal) {
    struct Case {
        const char* value;
        int error;
        const char* zone;  // what a TIME literal takes afterwards
    };
    // The sign stands before the interval's text, as the lexer reads interval literals.
    const Case cases[] = {
        {"INTERVAL +'13:00' HOUR TO MINUTE", 0, "13|0"},
        {"INTERVAL -'12:59' HOUR TO MINUTE", 0, "-12|-59"},
        {"INTERVAL +'13:01' HOUR TO MINUTE", 8713, "-12|-59"},
        {"INTERVAL -'13:00' HOUR TO MINUTE", 8713, "-12|-59"},
        {"INTERVAL '5' HOUR", 14089, "-12|-59"},
        // Any expression of the type: the sum of two is DAY TO SECOND, its cast is not.
        {"INTERVAL '2:30' HOUR TO MINUTE + INTERVAL '1:00' HOUR TO MINUTE", 14089, "-12|-59"},
        {"CAST(INTERVAL '2:30' HOUR TO MINUTE + INTERVAL '1:00' HOUR TO MINUTE AS "
         "INTERVAL HOUR TO MINUTE)",
         0, "3|30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Set(std::string("SET TIME ZONE ") + c.value), c.error) << c.value;
        EXPECT_EQ(LiteralZone(), c.zone) << c.value;
    }

    const char* saved = std::getenv("TZ");
    const std::optional<std::string> tz = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("TZ", "<-0530>5:30", 1);
    EXPECT_EQ(Set("SET TIME ZONE LOCAL"), 0);
    EXPECT_EQ(LiteralZone(), "-5|-30");
    if (tz) {
        setenv("TZ", tz->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
}

TEST_F(SessionStatementTest, AuthorizationIsOnlyTheUserOfTheConnection) {
    client.reset();
    client = std::make_unique<EngineClient>("test", KuvSqliteParts(), "kuv");
    const std::string users =
        "SELECT TRIM(USER), TRIM(CURRENT_USER), TRIM(SESSION_USER) FROM r";
    EXPECT_EQ(Lines(users), (std::vector<std::string>{"kuv|kuv|kuv"}));
    // A query opened the transaction.
    EXPECT_EQ(Set("SET SESSION AUTHORIZATION 'kuv'"), 9478);
    ASSERT_EQ(client->ExecuteImmediate("COMMIT"), 0);

    ASSERT_EQ(Set("SET SESSION AUTHORIZATION 'KUV'"), 0);
    EXPECT_EQ(Set("SET SESSION AUTHORIZATION 'other'"), 10240);
    EXPECT_EQ(Set("SET SESSION AUTHORIZATION 'ku'"), 10240);
    EXPECT_EQ(Lines(users), (std::vector<std::string>{"KUV|KUV|kuv"}));
}

}  // namespace kuv_engine_tests
