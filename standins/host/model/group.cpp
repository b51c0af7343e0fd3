// Group codes and their value kinds.
#include "standins/host/model/group.h"

#include <cmath>

namespace quillhost::model {

// The table is scanned from the top and both ends of a range are included. The ranges do not
// overlap, so their order does not affect the result: 62 falls in 60-79 and is a short, while 5
// and 1005 match no range and reach the string default.
GroupKind group_kind(int code) {
    struct Range {
        int first, last;
        GroupKind kind;
    };
    static constexpr Range kRanges[] = {
        {-2, -1, GroupKind::kName},      {-3, -3, GroupKind::kMarker},
        {10, 18, GroupKind::kPoint},     {38, 59, GroupKind::kReal},
        {60, 79, GroupKind::kShort},     {90, 99, GroupKind::kLong},
        {110, 112, GroupKind::kPoint},   {140, 149, GroupKind::kReal},
        {170, 179, GroupKind::kShort},   {210, 210, GroupKind::kPoint},
        {270, 289, GroupKind::kShort},   {330, 369, GroupKind::kName},
        {1010, 1013, GroupKind::kPoint}, {1040, 1042, GroupKind::kReal},
        {1070, 1070, GroupKind::kShort}, {1071, 1071, GroupKind::kLong},
    };
    for (const Range& range : kRanges) {
        if (code >= range.first && code <= range.last) return range.kind;
    }
    return GroupKind::kString;
}

std::optional<std::int32_t> as_integer(const GroupValue& value) {
    if (const auto* integer = std::get_if<std::int32_t>(&value)) return *integer;
    const auto* real = std::get_if<double>(&value);
    // NaN fails the first comparison and an infinity fails the bound, so the cast below gets a
    // value that fits. 3.0 becomes 3, while 3.5 and 2147483648.0 give nothing.
    if (real && std::trunc(*real) == *real && std::fabs(*real) < 2147483648.0) {
        return static_cast<std::int32_t>(*real);
    }
    return std::nullopt;
}

std::optional<double> as_real(const GroupValue& value) {
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* integer = std::get_if<std::int32_t>(&value)) return *integer;
    return std::nullopt;
}

// The code is set before the value is checked. For text, point and name codes a value of the wrong
// kind is still copied in, while numeric codes leave the old value, so a caller must not use the
// group after false.
bool make_group(int code, const GroupValue& value, Group& group) {
    group.code = code;
    switch (group_kind(code)) {
        case GroupKind::kMarker:
            group.value = std::monostate{};
            return true;
        case GroupKind::kString:
            group.value = value;
            return std::holds_alternative<std::string>(value);
        case GroupKind::kPoint:
            group.value = value;
            return std::holds_alternative<Point>(value);
        case GroupKind::kReal:
            if (const auto real = as_real(value)) group.value = *real;
            return as_real(value).has_value();
        case GroupKind::kShort:
        case GroupKind::kLong:
            // Both kinds are held as a 32-bit integer, so 7.0 for code 62 is stored as the integer
            // 7.
            if (const auto integer = as_integer(value)) group.value = *integer;
            return as_integer(value).has_value();
        case GroupKind::kName:
            group.value = value;
            return std::holds_alternative<EntityRef>(value);
    }
    return false;
}

const Group* find_group(const GroupList& list, int code) {
    for (const Group& group : list) {
        if (group.code == code) return &group;
    }
    return nullptr;
}

Group* find_group(GroupList& list, int code) {
    // The cast is sound because the list came in non-const. The pointer refers into the vector and
    // dangles once the list grows or is reordered.
    return const_cast<Group*>(find_group(static_cast<const GroupList&>(list), code));
}

std::string group_text(const GroupList& list, int code, const std::string& fallback) {
    const Group* group = find_group(list, code);
    // The first group of the code decides: if it holds another kind, later groups are not tried.
    if (!group || !std::holds_alternative<std::string>(group->value)) return fallback;
    return group->text();
}

Point group_point(const GroupList& list, int code) {
    const Group* group = find_group(list, code);
    const auto* point = group ? std::get_if<Point>(&group->value) : nullptr;
    return point ? *point : Point{};
}

double group_real(const GroupList& list, int code) {
    const Group* group = find_group(list, code);
    // An integer group reads as a real here, and text or a point gives 0.0.
    return group ? as_real(group->value).value_or(0.0) : 0.0;
}

std::string upper_name(std::string name) {
    for (char& c : name) {
        // Bytes outside a-z pass unchanged, so the result does not depend on the locale.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

}  // namespace quillhost::model
