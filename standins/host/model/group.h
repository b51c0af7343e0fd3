// Group-coded values: the items of entity and table data lists, and the kind of value each
// group code carries.
//
//   code          kind        code          kind
//   -1, -2        name        140-149       real
//   -3            marker      170-179       short
//   -4, 0-9       string      210           point
//   10-18         point       280-289       short
//   38-59         real        300-309       string
//   60-79         short       330-369       name
//   90-99         long        1000-1009     string (1004 binary bytes as text)
//   100-105       string      1010-1013     point
//   110-112       point       1040-1042     real
//                             1070 short, 1071 long
// Codes not listed carry strings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillhost::model {

using Point = std::array<double, 3>;

// The name of an entity (or of a table record's entity): its index in the drawing, from 1.
struct EntityRef {
    std::uint32_t id = 0;
    friend bool operator==(const EntityRef&, const EntityRef&) = default;
};

enum class GroupKind { kMarker, kString, kPoint, kReal, kShort, kLong, kName };

GroupKind group_kind(int code);

using GroupValue =
    std::variant<std::monostate, std::string, Point, double, std::int32_t, EntityRef>;

struct Group {
    int code = 0;
    GroupValue value;

    const std::string& text() const { return std::get<std::string>(value); }
    const Point& point() const { return std::get<Point>(value); }
    double real() const { return std::get<double>(value); }
    std::int32_t integer() const { return std::get<std::int32_t>(value); }
    EntityRef name() const { return std::get<EntityRef>(value); }

    friend bool operator==(const Group&, const Group&) = default;
};

using GroupList = std::vector<Group>;

// The value as an integer (an integral real counts) or as a real (an integer counts).
std::optional<std::int32_t> as_integer(const GroupValue& value);
std::optional<double> as_real(const GroupValue& value);

// A group of `code` holding `value`, converted to the code's kind (an integer for a real
// group, ...). False when the value cannot take that kind.
bool make_group(int code, const GroupValue& value, Group& group);

// The first group of `code` in `list`, or null.
const Group* find_group(const GroupList& list, int code);
Group* find_group(GroupList& list, int code);

// The text of the first group of `code`, or `fallback`.
std::string group_text(const GroupList& list, int code, const std::string& fallback = {});

// The point or real of the first group of `code`, or zero when there is none.
Point group_point(const GroupList& list, int code);
double group_real(const GroupList& list, int code);

// The name upper-cased by the host's rules (ASCII letters only).
std::string upper_name(std::string name);

}  // namespace quillhost::model
