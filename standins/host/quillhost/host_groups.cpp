// Link values as model values.
#include "standins/host/quillhost/host_groups.h"

#include <algorithm>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"

namespace quillhost {

using model::EntityRef;
using model::GroupValue;
using model::Point;

std::optional<model::Group> to_group(const HostValue& value) {
    // Group 0 may arrive under its own link type, RV_GROUP0. It is turned back into 0 first, as
    // the range test below would otherwise refuse it.
    const int code = value.type == RV_GROUP0 ? 0 : value.type;
    // Types from 5000 up are the link's value types, not group codes; to_value reads those.
    if (code >= 5000) return std::nullopt;
    GroupValue read;
    switch (qlk::group_kind(code)) {
        case qlk::GroupKind::kString:
        case qlk::GroupKind::kBinary:
            read = value.text;
            break;
        // The code alone decides which field of the item is read; the other fields are ignored.
        case qlk::GroupKind::kPoint:
            read = Point{value.point[0], value.point[1], value.point[2]};
            break;
        case qlk::GroupKind::kReal:
            read = value.real;
            break;
        case qlk::GroupKind::kShort:
        case qlk::GroupKind::kLong:
            read = value.integer;
            break;
        case qlk::GroupKind::kName:
            read = EntityRef{static_cast<std::uint32_t>(value.name[0])};
            break;
        // No field belongs to such a code, so `read` keeps its default value and make_group
        // decides whether the group can exist.
        case qlk::GroupKind::kNone:
            break;
        case qlk::GroupKind::kUnsupported:
            return std::nullopt;
    }
    model::Group group;
    if (!model::make_group(code, read, group)) return std::nullopt;
    return group;
}

// The group's value holds one alternative, so at most one of these tests matches and the other
// fields stay as make_group left them.
HostValue to_host(const model::Group& group) {
    HostValue out = HostValue::make_group(group.code);
    if (const auto* text = std::get_if<std::string>(&group.value)) out.text = *text;
    if (const auto* point = std::get_if<Point>(&group.value))
        out.point = {(*point)[0], (*point)[1], (*point)[2]};
    if (const auto* real = std::get_if<double>(&group.value)) out.real = *real;
    if (const auto* integer = std::get_if<std::int32_t>(&group.value)) out.integer = *integer;
    if (const auto* name = std::get_if<EntityRef>(&group.value)) {
        out.name = {static_cast<std::int32_t>(name->id), 0};
    }
    return out;
}

// Both integer widths become one integer, and angles and orientations become plain reals, so the
// exact link type is not kept for the way back.
std::optional<GroupValue> to_value(const HostValue& value) {
    switch (value.type) {
        case RV_REAL:
        case RV_ANGLE:
        case RV_ORIENT:
            return value.real;
        case RV_SHORT:
        case RV_LONG:
            return value.integer;
        case RV_STRING:
            return value.text;
        case RV_POINT2D:
        case RV_POINT3D:
            return Point{value.point[0], value.point[1], value.point[2]};
        case RV_ENTITY:
            return EntityRef{static_cast<std::uint32_t>(value.name[0])};
        default:
            return std::nullopt;
    }
}

HostValue to_host_value(const GroupValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return HostValue::make_string(*text);
    if (const auto* point = std::get_if<Point>(&value)) {
        return HostValue::make_point((*point)[0], (*point)[1], (*point)[2]);
    }
    if (const auto* real = std::get_if<double>(&value)) return HostValue::make_real(*real);
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        // The smallest type that holds the number is chosen: 32767 goes as a short, 32768 as a
        // long, and likewise -32768 and -32769.
        return *integer >= -32768 && *integer <= 32767 ? HostValue::make_short(*integer)
                                                       : HostValue::make_long(*integer);
    }
    if (const auto* name = std::get_if<EntityRef>(&value)) return entity_value(*name);
    // A value of none of the kinds above is sent as an empty slot, so the caller still gets one
    // item for it.
    return empty_value();
}

// Items are added at the end of `out`, so the arguments of a call can be written one after another
// into the same list. A nested list is written by calling this again for each element.
void append_lisp(const model::LispValue& value, HostList& out) {
    using Kind = model::LispValue::Kind;
    switch (value.kind) {
        case Kind::kNil:
            out.push_back(HostValue::make_marker(RV_NIL));
            return;
        case Kind::kTrue:
            out.push_back(HostValue::make_marker(RV_TRUE));
            return;
        case Kind::kInteger:
            out.push_back(to_host_value(value.integer));
            return;
        case Kind::kReal:
            out.push_back(HostValue::make_real(value.real));
            return;
        case Kind::kString:
        // A symbol travels as its text, so lisp_of reads it back as a string.
        case Kind::kSymbol:
            out.push_back(HostValue::make_string(value.text));
            return;
        case Kind::kEntity:
            out.push_back(entity_value(value.entity));
            return;
        case Kind::kSet:
            out.push_back(set_value(value.integer));
            return;
        case Kind::kList:
            break;
    }
    // Only three reals in an undotted list count as a point. (1.0 2.0 3.0) becomes a single item,
    // while (1.0 2.0) or (1 2.0 3.0) is written element by element between list marks.
    const bool point =
        value.items.size() == 3 && !value.dotted &&
        std::all_of(value.items.begin(), value.items.end(),
                    [](const model::LispValue& item) { return item.kind == Kind::kReal; });
    if (point) {
        out.push_back(
            HostValue::make_point(value.items[0].real, value.items[1].real, value.items[2].real));
        return;
    }
    // A list without elements is the same as nil in LISP, so it is sent as the nil mark and not as
    // an empty pair of list marks.
    if (value.items.empty()) {
        out.push_back(HostValue::make_marker(RV_NIL));
        return;
    }
    out.push_back(HostValue::make_marker(RV_LISTBEGIN));
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        // The dot mark goes just before the last element: (1 . 2) is written as 5016, 1, 5018, 2,
        // 5017.
        if (value.dotted && i + 1 == value.items.size())
            out.push_back(HostValue::make_marker(RV_DOTPAIR));
        append_lisp(value.items[i], out);
    }
    out.push_back(HostValue::make_marker(RV_LISTEND));
}

std::optional<model::LispValue> lisp_of(const HostList& values, std::size_t& at, int depth) {
    using model::LispValue;
    // `depth` is 0 for the outermost value and grows by one per list level. The limit keeps deeply
    // nested input from using up the stack through recursion.
    if (at >= values.size() || depth > model::kMaxLispDepth) return std::nullopt;
    // `at` moves on before the type is looked at, so after a refusal it does not point back at the
    // start of the value.
    const HostValue& item = values[at++];
    switch (item.type) {
        case RV_NIL:
            return LispValue::nil();
        case RV_TRUE:
            return LispValue::truth();
        case RV_SHORT:
        case RV_LONG:
            return LispValue::of_integer(item.integer);
        case RV_REAL:
        case RV_ANGLE:
        case RV_ORIENT:
            return LispValue::of_real(item.real);
        case RV_STRING:
            return LispValue::of_string(item.text);
        case RV_POINT2D:
        case RV_POINT3D:
            return LispValue::of_point({item.point[0], item.point[1], item.point[2]});
        case RV_ENTITY:
            return LispValue::of_entity(EntityRef{static_cast<std::uint32_t>(item.name[0])});
        case RV_PICKSET:
            return LispValue::of_set(item.name[0]);
        case RV_QUIET:
            return LispValue::symbol("");  // the null symbol: a value that prints as nothing
        case RV_LISTBEGIN:
            break;
        // This also catches a list end or dot mark that stands where a value should begin.
        default:
            return std::nullopt;
    }
    std::vector<LispValue> items;
    bool dotted = false;
    // An inner list consumes its own end mark in the recursive call, so an end mark seen here
    // closes this list.
    while (at < values.size() && values[at].type != RV_LISTEND) {
        if (values[at].type == RV_DOTPAIR) {
            // A dot needs an element before it and may appear once per list: 5016, 5018 is refused
            // at the dot.
            if (items.empty() || dotted) return std::nullopt;
            dotted = true;
            ++at;
            continue;
        }
        auto next = lisp_of(values, at, depth + 1);
        if (!next) return std::nullopt;
        items.push_back(std::move(*next));
    }
    // Refuses a list whose items run out before the end mark, and a dotted one with fewer than two
    // elements: 5016, 1, 5018, 5017 has a dot but only one element.
    if (at >= values.size() || (dotted && items.size() < 2)) return std::nullopt;
    ++at;  // the 5017
    return LispValue::list(std::move(items), dotted);
}

// The id is sent as a signed number and cast back to unsigned by the readers above, so ids beyond
// 2147483647 travel as negative numbers and return unchanged: 4294967295 goes as -1.
HostValue entity_value(EntityRef name) {
    return HostValue::make_name(RV_ENTITY, static_cast<std::int32_t>(name.id), 0);
}

// The set's number takes the first half of the name, where lisp_of looks for it; to_value does not
// accept this type.
HostValue set_value(std::int32_t set) {
    return HostValue::make_name(RV_PICKSET, set, 0);
}

// Not the same as nil: to_group, to_value and lisp_of all give nothing for this item.
HostValue empty_value() {
    HostValue out;
    out.type = RTEMPTY;  // 5000: a slot of type 0
    return out;
}

HostValue short_value(int value) {
    return HostValue::make_short(value);
}

}  // namespace quillhost
