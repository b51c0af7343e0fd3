// The packet forms of the datetime and interval classes: round trips of every class through the
// full and the short form, NULL values included, and the items a TIME writes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

std::string describe(const CKuvValue& value) {
    CKuvUcStr type, literal;
    value.GetTypeName(type);
    value.GetLiteral(literal);
    char a[96] = {}, b[96] = {};
    type.ToNative(a, sizeof a);
    literal.ToNative(b, sizeof b);
    return std::string(a) + " " + b + (value.IsNull() ? " NULL" : "");
}

// Writes a value's form into a packet of the size its sizing pass reports, then reads it into
// `target`.
void round_trip(CKuvValue& value, CKuvValue& target, bool full) {
    const std::uint32_t size = full ? value.PackedSize() : value.PackedSize2();
    std::vector<std::uint8_t> bytes(size);
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    ASSERT_EQ(full ? value.WriteTo(packet) : value.WriteTo2(packet), size);
    packet.Attach(bytes.data(), bytes.size());
    ASSERT_EQ(full ? target.ReadFrom(packet) : target.ReadFrom2(packet), 1);
}

template <class T, class... Args>
std::unique_ptr<CKuvValue> make(const char* text, Args... args) {
    auto value = std::make_unique<T>(args...);
    if (text) value->SetText(text, 64);
    return value;
}

TEST(DatetimePacketTest, EveryClassRoundTrips) {
    CKuvDayTimeInterval zone(kKuvHourToMinute, 2);
    zone.SetText("-03:30", 64);
    std::vector<std::function<std::unique_ptr<CKuvValue>()>> values = {
        [] { return make<CKuvDate>(nullptr); },
        [] { return make<CKuvDate>("1995-03-07"); },
        [] { return make<CKuvTime>(nullptr, 3); },
        [] { return make<CKuvTime>("10:30:00.125", 3); },
        [&] { return make<CKuvTime>("10:30:00-03:30", 0, zone); },
        [] { return make<CKuvTimestamp>(nullptr); },
        [] { return make<CKuvTimestamp>("1995-03-07 23:59:59.75", 2); },
        [&] { return make<CKuvTimestamp>("0001-01-01 01:00:00+05:00", 6, zone); },
        [] { return make<CKuvIntervalQualifier>(nullptr, kKuvHourToSecond, 2, 3); },
        [] { return make<CKuvDayTimeInterval>(nullptr, kKuvDayToSecond, 6, 8); },
        [] { return make<CKuvDayTimeInterval>("-1 02:03:04.5", kKuvDayToSecond, 2, 1); },
        [] { return make<CKuvDayTimeInterval>("5", kKuvMinute); },
        [] { return make<CKuvYearMonthInterval>(nullptr, kKuvYear, 2); },
        [] { return make<CKuvYearMonthInterval>("-3-6", kKuvYearToMonth); },
        [] { return make<CKuvYearMonthInterval>("7", kKuvMonth, 6); },
    };
    for (auto& value_of : values) {
        auto value = value_of();
        // The full form makes a default object of the class into the value.
        std::unique_ptr<CKuvValue> target(value->Clone());
        if (dynamic_cast<CKuvDate*>(target.get())) {
            target = std::make_unique<CKuvDate>();
        } else if (dynamic_cast<CKuvTime*>(target.get())) {
            target = std::make_unique<CKuvTime>();
        } else if (dynamic_cast<CKuvTimestamp*>(target.get())) {
            target = std::make_unique<CKuvTimestamp>(0);
        } else if (dynamic_cast<CKuvYearMonthInterval*>(target.get())) {
            target = std::make_unique<CKuvYearMonthInterval>();
        } else if (dynamic_cast<CKuvDayTimeInterval*>(target.get())) {
            target = std::make_unique<CKuvDayTimeInterval>();
        } else {
            target = std::make_unique<CKuvIntervalQualifier>();
        }
        round_trip(*value, *target, true);
        EXPECT_EQ(describe(*target), describe(*value));
        // The short form carries the data into a value that already holds the type.
        std::unique_ptr<CKuvValue> typed(value->Clone());
        typed->SetNull();
        round_trip(*value, *typed, false);
        EXPECT_EQ(describe(*typed), describe(*value));
    }
}

TEST(DatetimePacketTest, ItemsOfATime) {
    CKuvDayTimeInterval zone(kKuvHourToMinute, 2);
    zone.SetText("05:00", 64);
    CKuvTime time(3, zone);
    time.SetText("10:00:00+05:00", 64);
    std::vector<std::uint8_t> bytes(time.PackedSize());
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    time.WriteTo(packet);
    packet.Attach(bytes.data(), bytes.size());
    // Each item's id; an end item is followed by the value it holds.
    std::vector<std::uint16_t> ids;
    for (int ends = 0; ends < 2;) {
        ids.push_back(packet.Next());
        if (ids.back() != kKuvPacketEnd) continue;
        std::int32_t end = 0;
        packet.GetLong(&end);
        ids.push_back(static_cast<std::uint16_t>(end));
        ++ends;
    }
    // precision, flag, stored seconds, the displacement's block (code, leading precision,
    // magnitude, end 10), then the end item 2.
    EXPECT_EQ(ids,
              (std::vector<std::uint16_t>{0, 1, 2, 0, 1, 4, kKuvPacketEnd, 10, kKuvPacketEnd, 2}));
}

}  // namespace
