// Timestamp arithmetic against Python's datetime (run by the test with /usr/bin/python3): random
// timestamps plus and minus day-time intervals, and differences of timestamps, to the
// microsecond. Python's datetime is proleptic Gregorian over the same years 1..9999; where a
// result leaves them Python raises OverflowError and we raise 8712.
//
// Deliberate difference: an interval's magnitude is a double number of seconds, so it keeps
// microseconds exactly only up to about 26000 days; beyond that (up to the 999999 days an
// interval may hold) a result may be some microseconds off, and is compared within 100 us.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/timestamp.h"

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Each line: y m d h mi s us  sign days secs us  result-of-plus  result-of-minus  diff-us
// with a result written as seven numbers, or "overflow".
constexpr const char* kScript = R"(
import datetime, random
random.seed(7)
def stamp(t):
    return "%d %d %d %d %d %d %d" % (t.year, t.month, t.day, t.hour, t.minute, t.second, t.microsecond)
def moved(t, d):
    try:
        return stamp(t + d)
    except OverflowError:
        return "overflow 0 0 0 0 0 0"
base = datetime.datetime(1, 1, 1)
for i in range(2000):
    far = random.random() < 0.1
    t = base + datetime.timedelta(days=random.randrange(0 if far else 600000, 3652059 if far else 3000000),
                                  microseconds=random.randrange(86400 * 10**6))
    sign = random.choice([0, 1])
    days = random.randrange(0, 999999 if far else 20000)
    secs = random.randrange(0, 86400)
    secs -= secs % 60 == 59  # seconds of an interval field stay at most 59
    us = random.randrange(0, 10**6)
    d = datetime.timedelta(days=days, seconds=secs, microseconds=us) * (-1 if sign else 1)
    u = t + datetime.timedelta(days=random.randrange(-9000, 9000), microseconds=random.randrange(-86400 * 10**6, 86400 * 10**6)) if t.year > 100 and t.year < 9900 else t
    diff = (t - u) // datetime.timedelta(microseconds=1)
    print(stamp(t), sign, days, secs, us, moved(t, d), moved(t, -d), stamp(u), diff)
)";

struct Stamp {
    long y, m, d, h, mi, s, us;
    bool overflow() const { return y == 0; }
};

std::istream& operator>>(std::istream& in, Stamp& t) {
    std::string first;
    in >> first;
    t.y = first == "overflow" ? 0 : std::stol(first);
    return in >> t.m >> t.d >> t.h >> t.mi >> t.s >> t.us;
}

std::unique_ptr<CKuvTimestamp> make(const Stamp& t) {
    auto value = std::make_unique<CKuvTimestamp>(6);
    value->SetFields(t.y, t.m, t.d, t.h, t.mi, t.s + t.us / 1e6);
    return value;
}

// Microseconds from 0001-01-01 00:00 (the calendar itself is checked against an independent
// day count in datetime_test.cpp).
long long microseconds(const CKuvTimestamp& t) {
    return (t.DatePart().DayNumber() - 1) * 86400000000LL +
           std::llround(t.TimePart().LocalSeconds() * 1e6);
}

long long microseconds(const Stamp& t) {
    return (KuvDayNumber(t.y, t.m, t.d) - 1) * 86400000000LL +
           ((t.h * 60 + t.mi) * 60 + t.s) * 1000000LL + t.us;
}

void expect_same(const CKuvTimestamp& ours, const Stamp& python, long tolerance,
                 const std::string& line) {
    ASSERT_FALSE(ours.IsNull()) << line;
    EXPECT_LE(std::llabs(microseconds(ours) - microseconds(python)), tolerance) << line;
}

TEST(DatetimeReferenceTest, TimestampArithmeticAgreesWithPython) {
    if (access(kPython, X_OK) != 0) GTEST_SKIP() << kPython << " is not installed";
    const std::string command = std::string(kPython) + " -c '" + kScript + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    int lines = 0;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        const std::string line = buffer;
        std::istringstream in(line);
        Stamp t{}, plus{}, minus{}, other{};
        int sign = 0;
        long days = 0, secs = 0, us = 0, diff_us = 0;
        in >> t >> sign >> days >> secs >> us >> plus >> minus >> other >> diff_us;
        ASSERT_TRUE(in) << line;
        ++lines;
        auto stamp = make(t);
        const long tolerance = days < 20000 ? 1 : 100;
        CKuvDayTimeInterval interval(kKuvDayToSecond, 6, 6);
        interval.SetFields(sign, days, secs / 3600, secs % 3600 / 60, secs % 60 + us / 1e6);
        std::unique_ptr<CKuvTimestamp> result;
        EXPECT_EQ(Raised([&] { result.reset(stamp->AddDayTimeInterval(interval)); }),
                  plus.overflow() ? 8712 : 0)
            << line;
        if (!plus.overflow()) expect_same(*result, plus, tolerance, line);
        EXPECT_EQ(Raised([&] { result.reset(stamp->SubtractDayTimeInterval(interval)); }),
                  minus.overflow() ? 8712 : 0)
            << line;
        if (!minus.overflow()) expect_same(*result, minus, tolerance, line);

        std::unique_ptr<CKuvDayTimeInterval> diff(
            stamp->DiffDayTime(*make(other), CKuvDayTimeInterval(kKuvDayToSecond, 5, 6)));
        EXPECT_EQ(std::llround(diff->SignedSeconds() * 1e6), diff_us) << line;
    }
    pclose(pipe);
    EXPECT_EQ(lines, 2000);
}

}  // namespace
