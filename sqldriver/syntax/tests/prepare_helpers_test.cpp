// The session's time-zone displacement and the diagnostics names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/types/day_time_interval.h"

namespace {

// Sets TZ for the test and restores it afterwards.
class TimeZone {
  public:
    // Points TZ at the zone for the lifetime of the object, so a failed ASSERT that leaves the
    // test early still restores the old setting through the destructor.
    explicit TimeZone(const char* zone) {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // that getenv returned. had_ keeps an unset TZ apart from one set to an empty text.
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        setenv("TZ", zone, 1);
    }
    ~TimeZone() {
        if (had_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // The C library caches the zone, so it has to reread TZ after the restore.
        tzset();
    }

  private:
    std::string saved_;
    bool had_ = false;
};

std::string Native(const CKuvUcStr& text) {
    char buffer[128] = {};
    text.ToNative(buffer, sizeof buffer);
    return buffer;
}

}  // namespace

TEST(TimeZoneIntervalTest, DisplacementOfTheLocalZone) {
    struct Case {
        const char* zone;
        int negative;
        std::uint32_t hours, minutes;
    };
    // A POSIX TZ offset counts hours west of Greenwich as positive, so the sign turns over:
    // XST5:30 lies 5:30 behind UTC and expects negative 1, while XET-9:45 lies ahead and expects
    // negative 0.
    for (const Case& c :
         {Case{"XST5:30", 1, 5, 30}, Case{"UTC0", 0, 0, 0}, Case{"XET-9:45", 0, 9, 45}}) {
        TimeZone zone(c.zone);
        CKuvDayTimeInterval interval(11, 2);
        ASSERT_EQ(KuvSetTimeZoneInterval(&interval), 1) << c.zone;
        // Starts at -1, which no case expects, so a sign that was not written shows up.
        int negative = -1;
        std::uint32_t days = 9, hours = 0, minutes = 0;
        double seconds = 0;
        interval.GetFields(&negative, &days, &hours, &minutes, &seconds);
        EXPECT_EQ(negative, c.negative) << c.zone;
        EXPECT_EQ(hours, c.hours) << c.zone;
        EXPECT_EQ(minutes, c.minutes) << c.zone;
    }
}

TEST(TimeZoneIntervalTest, OtherIntervalsAreLeftAlone) {
    // Class 10 is refused with 0 and the interval stays null, unlike class 11 above.
    CKuvDayTimeInterval interval(10);
    EXPECT_EQ(KuvSetTimeZoneInterval(&interval), 0);
    EXPECT_EQ(interval.IsNull(), 1);
    EXPECT_EQ(KuvSetTimeZoneInterval(nullptr), 0);
}

TEST(DiagnosticNamesTest, NamesGoToTheNextCondition) {
    const CKuvIdentifier none, cat("CAT"), def("DEF"), tab("T"), col("C");
    EXPECT_EQ(KuvSetDiagnosticNames(cat, def, none, none, tab, col), 0);  // no context
    CKuvRequestContextBase context;
    context.Create(10);
    KuvSetThreadSlot(kKuvSlotContext, &context);
    EXPECT_EQ(KuvSetDiagnosticNames(none, def, none, none, tab, col), 1);
    // The names were set before this condition exists; adding it is what takes them up.
    context.AddCondition(14215);
    // The slot is emptied before the local context goes out of scope, so the thread keeps no
    // dangling pointer.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    struct Case {
        int item;
        const char* text;
    };
    for (const Case& c : {Case{29, "DEF"}, Case{30, ""}, Case{31, "T"}, Case{32, "C"}}) {
        CKuvUcStr value;
        context.GetConditionItem(0, c.item, &value);
        EXPECT_EQ(Native(value), c.text) << c.item;
    }
}
