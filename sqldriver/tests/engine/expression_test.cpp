// Expressions on the engine beside what a query table cannot show: the types dynamic parameters
// take from their surroundings, read back from the request's value area; binding the client's
// values; the CURRENT_ functions under an injected clock and fixed TZ settings.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/syscalls.h"
#include "sqldriver/driver/area_items.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/integer.h"

namespace kuv_engine_tests {
namespace {

// Checks expressions over a three-row table whose last row is NULL in every column but a.
// ParameterTypes stops after preparing and reads the types from the statement's value area;
// RowsWith goes on to allocate a cursor, puts the values into the cursor's own area, opens it and
// fetches. The clock tests replace the platform's clock_gettime entry with a counter they set
// themselves and change TZ, and since both reach beyond one test, ClockTest puts them back at the
// end.
constexpr const char* kExpressionTables =
    "CREATE TABLE t (a INTEGER, s VARCHAR(10), d DATE, ts TIMESTAMP, "
    "span VARCHAR(30));"
    "INSERT INTO t VALUES (1, 'x', '2000-01-15', '2000-01-15 08:30:00', NULL),"
    " (2, 'yy', '2001-06-30', '2001-06-30 12:00:00', NULL), (3, NULL, NULL, NULL, NULL);";

std::string TypeText(const CKuvValue* type) {
    if (!type) return "untyped";
    CKuvUcStr name;
    type->GetTypeName(name);
    // Leaves room for three bytes per unit of length and a terminator, then cuts the text at the
    // terminator: INTEGER, of length 7, gets 22 bytes and ends up as 7.
    std::string text(static_cast<std::size_t>(name.Length()) * 3 + 1, '\0');
    name.ToNative(text.data(), static_cast<int>(text.size()));
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

class ExpressionTest : public EngineFixture {
  protected:
    ExpressionTest() : EngineFixture(kExpressionTables) {}

    // The described type of every parameter of `sql` prepared on the engine, or "error <code>".
    std::vector<std::string> ParameterTypes(const std::string& sql) {
        if (const int error = client->Prepare(sql, true)) return {"error " + std::to_string(error)};
        std::vector<std::string> types;
        CKuvRequestContext& context = client->StatementContext();
        for (int i = 0; i < context.ValueAreaCount(); ++i) {
            types.push_back(TypeText(context.ValueAreaItem(i)->Value()));
        }
        return types;
    }

    // The rows of `sql` with `values` as its parameters' values (null: none supplied), or
    // "error <code>".
    std::vector<std::string> RowsWith(const std::string& sql,
                                      const std::vector<const CKuvValue*>& values) {
        // Values can be set only once the cursor is allocated, so a code from Prepare or Allocate
        // has nothing to do with them; a value that is missing or of the wrong type shows up as an
        // error from Open.
        if (const int error = client->Prepare(sql, true)) return {"error " + std::to_string(error)};
        if (const int error = client->Allocate()) return {"error " + std::to_string(error)};
        CKuvRequestContext& context = client->CursorContext();
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            // The area is handed the caller's pointer, so the values have to outlive the run. The
            // cast is needed because the list holds pointers to const.
            context.ValueAreaItem(i)->SetReference(const_cast<CKuvValue*>(values[i]));
        }
        std::vector<std::string> lines;
        if (const int error = client->Open()) {
            lines.push_back("error " + std::to_string(error));
        } else {
            Row row;
            while (client->Fetch(1, 0, &row) == 0) lines.push_back(Joined(row));
            client->Close();
        }
        // Runs after a failed Open too, so that the cursor's area does not keep pointers to the
        // caller's local values.
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            context.ValueAreaItem(i)->SetReference(nullptr);
        }
        return lines;
    }
};

TEST_F(ExpressionTest, ParametersTakeTheirTypesFromTheirSurroundings) {
    struct Case {
        const char* sql;
        std::vector<std::string> types;
    };
    // A parameter takes its type from the operand beside it or from the function around it:
    // COALESCE(a, ?) gives a's INTEGER, and a date plus ? gives an interval of months unless a
    // qualifier such as HOUR TO MINUTE is written. With 'ab' beside it the length is 254, two less
    // than the 256 of UPPER(?). Where nothing around it has a type, as in ? + ?, preparing fails
    // with 14218; operands that do not fit the operator give 14087.
    const Case cases[] = {
        {"SELECT a FROM t WHERE a > ? + 1", {"INTEGER"}},
        {"SELECT 'ab' || ? FROM t", {"CHARACTER VARYING(254)"}},
        {"SELECT B'101' || ? FROM t", {"BIT VARYING(2045)"}},
        {"SELECT UPPER(?) FROM t", {"CHARACTER(256)"}},
        {"SELECT SUBSTRING(? FROM ?) FROM t", {"CHARACTER VARYING(256)", "NUMERIC(4)"}},
        {"SELECT CHAR_LENGTH(?) FROM t", {"NUMERIC(4)"}},
        {"SELECT CAST(? AS INTEGER) FROM t", {"CHARACTER(256)"}},
        {"SELECT CASE ? WHEN 1 THEN 'x' END FROM t", {"INTEGER"}},
        {"SELECT CASE a WHEN ? THEN 'x' END FROM t", {"INTEGER"}},
        {"SELECT CASE WHEN a > 1 THEN ? ELSE s END FROM t", {"CHARACTER VARYING(10)"}},
        {"SELECT COALESCE(a, ?) FROM t", {"INTEGER"}},
        {"SELECT NULLIF(?, s) FROM t", {"CHARACTER VARYING(10)"}},
        {"SELECT d + ? FROM t", {"INTERVAL MONTH"}},
        {"SELECT ts - ? FROM t", {"INTERVAL SECOND"}},
        {"SELECT ts + ? HOUR TO MINUTE FROM t", {"INTERVAL HOUR TO MINUTE"}},
        {"SELECT INTERVAL '2' DAY + ? FROM t", {"INTERVAL DAY"}},
        {"SELECT ? + INTERVAL '2' DAY FROM t", {"INTERVAL DAY"}},
        {"SELECT INTERVAL '2' DAY * ? FROM t", {"NUMERIC(10)"}},
        {"SELECT EXTRACT(YEAR FROM ?) FROM t", {"TIMESTAMP"}},
        {"SELECT ? + ? FROM t", {"error 14218"}},
        {"SELECT -? FROM t", {"error 14218"}},
        {"SELECT a FROM t WHERE ? IS NULL", {"error 14218"}},
        {"SELECT COALESCE(?, ?) FROM t", {"error 14218"}},
        {"SELECT ? - d FROM t", {"error 14087"}},
        {"SELECT ? / INTERVAL '2' DAY FROM t", {"error 14087"}},
        {"SELECT CHAR_LENGTH(a) FROM t", {"error 14087"}},
        // A parameter standing as a row is a row of one column, which OVERLAPS refuses.
        {"SELECT a FROM t WHERE ? OVERLAPS (d, d)", {"error 14136"}},
        {"SELECT a FROM t WHERE (d, d) OVERLAPS ?", {"error 14136"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParameterTypes(c.sql), c.types) << c.sql;
}

TEST_F(ExpressionTest, BindingConvertsTheClientsValuesToTheDescribedTypes) {
    CKuvInteger two;
    two.SetLong(2);
    CKuvDouble half;
    half.SetDouble(1.5);
    CKuvCharString text(5);
    text.SetString(CKuvUcStr("yy"));
    CKuvDate date;
    date.SetFields(2001, 1, 1);
    EXPECT_EQ(RowsWith("SELECT a FROM t WHERE a = ?", {&two}),
              (std::vector<std::string>{"2"}));
    // A numeric parameter evaluates as DOUBLE PRECISION: 1.5 is not cut to an integer.
    EXPECT_EQ(RowsWith("SELECT a FROM t WHERE a > ? + 0", {&half}),
              (std::vector<std::string>{"2", "3"}));
    // One value object serves both parameters: s = 'yy' picks row 2, and joining 'yy' to it gives
    // yyyy.
    EXPECT_EQ(RowsWith("SELECT a, s || ? FROM t WHERE s = ?", {&text, &text}),
              (std::vector<std::string>{"2|yyyy"}));
    // Only row 1's 2000-01-15 is before 2001-01-01; row 3's NULL date compares as unknown.
    EXPECT_EQ(RowsWith("SELECT a FROM t WHERE d < ?", {&date}), (std::vector<std::string>{"1"}));
    // A null entry leaves the parameter without a value, which is an error and not an SQL NULL.
    EXPECT_EQ(RowsWith("SELECT a FROM t WHERE a = ?", {nullptr}),
              (std::vector<std::string>{"error 1796"}));
    EXPECT_EQ(RowsWith("SELECT a FROM t WHERE a = ?", {&date}),
              (std::vector<std::string>{"error 14087"}));
}

TEST_F(ExpressionTest, RunTimeErrorsAndLazyBranches) {
    EXPECT_EQ(Lines("SELECT a / (a - a) FROM t"), (std::vector<std::string>{"error 8716"}));
    EXPECT_EQ(Lines("SELECT 1 / 0 FROM t"), (std::vector<std::string>{"error 8716"}));
    // A branch not taken and the right operand after a NULL left one are not evaluated.
    EXPECT_EQ(Lines("SELECT CASE WHEN a > 5 THEN a / (a - a) ELSE a END FROM t"),
              (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Lines("SELECT COALESCE(a, a / (a - a)) FROM t"),
              (std::vector<std::string>{"1", "2", "3"}));
    // With a = 1 the length is 1 - 3 = -2, and a negative length is an error, not an empty string.
    EXPECT_EQ(Lines("SELECT SUBSTRING(s FROM 1 FOR a - 3) FROM t WHERE a = 1"),
              (std::vector<std::string>{"error 8715"}));
    // Row 2's s is 'yy', two characters where TRIM takes a single one.
    EXPECT_EQ(Lines("SELECT TRIM(LEADING s FROM 'yyz') FROM t WHERE a = 2"),
              (std::vector<std::string>{"error 8731"}));
}

// The real-time clock fixed at `seconds` since 1970, one second later at every reading.
std::time_t g_clock_seconds = 0;
int fixed_clock(clockid_t clock, struct timespec* time) {
    // Other clocks still get real time. The call goes straight to the system function, because
    // going through the replaced entry would lead back here.
    if (clock != CLOCK_REALTIME) return ::clock_gettime(clock, time);
    // The increment comes after the read, so the first reading is exactly the second the test set
    // and the next is one later.
    time->tv_sec = g_clock_seconds++;
    time->tv_nsec = 0;
    return 0;
}

// The base constructor has already built the database and connected when the clock is replaced,
// and this destructor restores it before the base one disconnects, so setup and teardown run on
// the real clock.
class ClockTest : public ExpressionTest {
  protected:
    ClockTest() {
        const char* tz = std::getenv("TZ");
        // Copies the text, since a later setenv may invalidate the pointer getenv returned. An
        // empty optional means TZ was not set, which the destructor restores with unsetenv and not
        // with an empty value.
        saved_tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        platform::syscalls().clock_gettime = fixed_clock;
    }
    ~ClockTest() override {
        platform::restore_syscalls();
        if (saved_tz_) {
            setenv("TZ", saved_tz_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }

  private:
    std::optional<std::string> saved_tz_;
};

TEST_F(ClockTest, CurrentFunctionsReadTheLocalClockUnderEachTimeZone) {
    struct Case {
        const char* tz;
        const char* fields;  // date; hour, minute, second; zone hour and minute
    };
    // 2026-03-04 05:06:07 UTC.
    const Case cases[] = {
        {"UTC0", "2026|3|4|5|6|7|0|0"},
        {"<-0530>5:30", "2026|3|3|23|36|7|-5|-30"},
        {"<+13>-13", "2026|3|4|18|6|7|13|0"},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        // Set again for each zone, as the queries move the counter on. Starting at second 7 leaves
        // 52 further readings before the minute changes, so the minute can be compared exactly.
        g_clock_seconds = 1772600767;
        const std::vector<std::string> rows = Lines(
            "SELECT EXTRACT(YEAR FROM CURRENT_DATE), EXTRACT(MONTH FROM CURRENT_DATE), "
            "EXTRACT(DAY FROM CURRENT_TIMESTAMP), EXTRACT(HOUR FROM CURRENT_TIME), "
            "EXTRACT(MINUTE FROM CURRENT_TIMESTAMP), EXTRACT(SECOND FROM CURRENT_TIME), "
            "EXTRACT(TIMEZONE_HOUR FROM CURRENT_TIMESTAMP), "
            "EXTRACT(TIMEZONE_MINUTE FROM CURRENT_TIME) FROM t WHERE a = 1");
        ASSERT_EQ(rows.size(), 1u) << c.tz;
        // Every evaluation reads the clock again (a second later); compare all but the second.
        std::string fields = rows[0];
        const std::string expected = c.fields;
        const std::size_t second = 5;
        // Skips i separators and returns the text up to the next one: field 2 of "2026|3|4|5" is
        // "4". For the last field find returns npos, and substr then runs to the end of the text.
        auto field = [](const std::string& text, std::size_t i) {
            std::size_t start = 0;
            for (std::size_t k = 0; k < i; ++k) start = text.find('|', start) + 1;
            return text.substr(start, text.find('|', start) - start);
        };
        for (std::size_t i = 0; i < 8; ++i) {
            if (i == second) continue;
            EXPECT_EQ(field(fields, i), field(expected, i)) << c.tz << " field " << i;
        }
    }
}

TEST_F(ClockTest, TwoEvaluationsInOneStatementReadTheClockTwice) {
    setenv("TZ", "UTC0", 1);
    g_clock_seconds = 1772600767;
    const std::vector<std::string> rows = Lines(
        "SELECT EXTRACT(SECOND FROM CURRENT_TIMESTAMP), EXTRACT(SECOND FROM CURRENT_TIMESTAMP) "
        "FROM t WHERE a = 1");
    // Stops the test here if no row came back, because the lines below index rows[0].
    ASSERT_EQ(rows.size(), 1u);
    const std::string first = rows[0].substr(0, rows[0].find('|'));
    const std::string second = rows[0].substr(rows[0].find('|') + 1);
    // Checks only that the two differ: consecutive readings are a second apart, so their seconds
    // fields cannot be equal.
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace kuv_engine_tests
