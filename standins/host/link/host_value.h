// The values the host stand-in reads from and gives to an extension program: one item of a
// result list, by its type code (5001 to 5021, or a group code below 5000), with value types of
// the host's own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillhost {

struct HostValue {
    int type = 0;
    double real = 0.0;                   // reals
    std::array<double, 3> point{};       // points; z = 0.0 for 2-D points
    std::int32_t integer = 0;            // shorts, longs, markers (-1)
    std::string text;                    // strings; the bytes of binary chunks
    std::array<std::int32_t, 2> name{};  // entity and selection-set names

    static HostValue make_real(double value);
    static HostValue make_short(int value);
    static HostValue make_long(std::int32_t value);
    static HostValue make_string(std::string value);
    static HostValue make_point(double x, double y, double z);
    static HostValue make_name(int type, std::int32_t first, std::int32_t second);
    static HostValue make_marker(int type);  // 5014, 5016-5019, 5021 with value -1
    // A group-coded item; the value fields by the group's kind are set by the caller.
    static HostValue make_group(int group_code);

    friend bool operator==(const HostValue&, const HostValue&) = default;
};

using HostList = std::vector<HostValue>;

// The value type of "a list follows" (slot type 15) as the host reads it.
inline constexpr int kListFollows = 5015;

// The value type of an empty slot (type 0) inside a request laid out in fields.
inline constexpr int kEmptySlot = 5000;

}  // namespace quillhost
