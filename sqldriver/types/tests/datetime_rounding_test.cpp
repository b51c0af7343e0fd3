// Fractions that round a time up to midnight: a TIMESTAMP carries the day into its date (into
// the next month and year, 8712 past 9999-12-31), a TIME becomes 00:00:00. Every value's text
// read back gives an equal value; the TIMESTAMP texts are checked by PostgreSQL 15.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sqldriver/tests/support/postgres_cluster.h"
#include "sqldriver/types/datetime_errors.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/value_maker.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"

namespace {

using kuv_value_test::TextOf;

// 23:59:59 and a fraction that rounds up at precision p: p nines and a 6 (".6" at p = 0).
std::string LastInstant(int p) {
    return "23:59:59." + std::string(static_cast<std::size_t>(p), '9') + "6";
}

struct Carry {
    const char* date;
    const char* next;
};

const Carry kCarries[] = {
    {"2000-02-28", "2000-02-29"}, {"2000-02-29", "2000-03-01"}, {"1999-02-28", "1999-03-01"},
    {"2001-04-30", "2001-05-01"}, {"1999-12-31", "2000-01-01"}, {"0001-01-01", "0001-01-02"},
};

// A value of T(p) read from `text`.
template <class T>
T Read(const std::string& text, int p) {
    T value(p);
    EXPECT_EQ(Raised([&] { value.SetText(text.c_str(), static_cast<int>(text.size())); }), 0)
        << text;
    return value;
}

TEST(DatetimeRoundingTest, TimestampsRoundingToMidnightCarryIntoTheDate) {
    for (int p = 0; p <= 6; ++p) {
        for (const Carry& c : kCarries) {
            const std::string text = std::string(c.date) + " " + LastInstant(p);
            const CKuvTimestamp value = Read<CKuvTimestamp>(text, p);
            const std::string printed = TextOf(value);
            EXPECT_EQ(printed, std::string(c.next) + " 00:00:00") << text << " at " << p;
            const CKuvTimestamp back = Read<CKuvTimestamp>(printed, p);
            EXPECT_TRUE(back.Equal(value)) << text << " at " << p;
            // A wider value assigned to this precision rounds and carries alike.
            CKuvTimestamp narrowed(p);
            narrowed.Assign(Read<CKuvTimestamp>(text, 6));
            EXPECT_EQ(TextOf(narrowed), printed) << p;
        }
        CKuvTimestamp last(p);
        const std::string text = "9999-12-31 " + LastInstant(p);
        EXPECT_EQ(Raised([&] { last.SetText(text.c_str(), static_cast<int>(text.size())); }),
                  kKuvErrDatetimeOverflow)
            << p;
        EXPECT_TRUE(last.IsNull());
    }
}

TEST(DatetimeRoundingTest, TimesRoundingToMidnightBecomeMidnight) {
    for (int p = 0; p <= 6; ++p) {
        const CKuvTime value = Read<CKuvTime>(LastInstant(p), p);
        EXPECT_EQ(TextOf(value), "00:00:00") << p;
        EXPECT_EQ(value.GetHour(), 0) << p;
        EXPECT_TRUE(value.Equal(Read<CKuvTime>("00:00:00", p))) << p;
        EXPECT_TRUE(Read<CKuvTime>(TextOf(value), p).Equal(value)) << p;
    }
}

TEST(DatetimeRoundingTest, TimestampTextsAgreeWithPostgres) {
    const std::string unavailable = PostgresCluster::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    PostgresCluster cluster;
    ASSERT_EQ(cluster.Start(), "");
    std::vector<std::string> ours;
    std::ostringstream script;
    for (int p = 0; p <= 6; ++p) {
        for (const Carry& c : kCarries) {
            const std::string text = std::string(c.date) + " " + LastInstant(p);
            script << "SELECT '" << ours.size() << "|' || (TIMESTAMP(" << p << ") '" << text
                   << "')::text;\n";
            ours.push_back(TextOf(Read<CKuvTimestamp>(text, p)));
        }
    }
    const auto rows = cluster.Query(script.str());
    ASSERT_EQ(rows.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(rows.at(std::to_string(i)), ours[i]) << i;
    }
}

}  // namespace
