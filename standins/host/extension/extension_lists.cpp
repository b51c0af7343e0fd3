/*
 * Translates between the host's values and the linked QelItem lists exchanged with the extension.
 * item_value_of maps a type code to the union member in use, and the readers, free_list and the
 * argument builder all rely on it, so a new code has to be placed there first. Builders append
 * through a pointer to the last link and take items, strings and binary bytes from the extension
 * heap as separate blocks. free_list gives all of them back.
 */
#include "standins/host/extension/extension_lists.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace quillhost {

namespace {
using model::GroupKind;
using model::GroupValue;
using model::LispValue;

// Kept as 32-bit values so that an int32 can be compared before it is narrowed: -32768 to 32767.
constexpr std::int32_t kShortMin = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kShortMax = std::numeric_limits<std::int16_t>::max();

bool ends_arguments(int type) {
    // Since 0 ends the arguments, group 0 has to be passed as RV_GROUP0.
    return type == 0 || type == RTEMPTY || type == -RTEMPTY;
}

// The types an argument list names without a value: the markers and group -3.
bool takes_no_value(int type) {
    switch (type) {
        case -3:
        case RV_QUIET:
        case RV_LISTBEGIN:
        case RV_LISTEND:
        case RV_DOTPAIR:
        case RV_NIL:
        case RV_TRUE:
            return true;
        default:
            return false;
    }
}

// `tail` is the caller's pointer to the last link. It starts at the address of head, so the first
// item becomes the head without a special case. The item must not be null, because its next field
// becomes the new end.
QelItem* append(QelItem**& tail, QelItem* item) {
    *tail = item;
    tail = &item->next;
    return item;
}
}  // namespace

ItemValue item_value_of(int type) {
    switch (type) {
        case RV_REAL:
        case RV_ANGLE:
        case RV_ORIENT:
            return ItemValue::kReal;
        case RV_POINT2D:
        case RV_POINT3D:
            return ItemValue::kPoint;
        case RV_SHORT:
            return ItemValue::kShort;
        case RV_LONG:
            return ItemValue::kLong;
        case RV_STRING:
        case RV_GROUP0:
            return ItemValue::kString;
        case RV_ENTITY:
        case RV_PICKSET:
            return ItemValue::kName;
        default:
            break;
    }
    // Tested after the switch, which has already taken out the codes that do carry a value.
    if (type >= RTEMPTY) {
        return ItemValue::kNone;
    }
    // group_kind has no kind for binary data, so these codes must be picked out before it is
    // asked.
    if (type == 1004 || (type >= 310 && type <= 319)) {
        return ItemValue::kBinary;
    }
    switch (model::group_kind(type)) {
        case GroupKind::kMarker:
            return ItemValue::kNone;
        case GroupKind::kString:
            return ItemValue::kString;
        case GroupKind::kPoint:
            return ItemValue::kPoint;
        case GroupKind::kReal:
            return ItemValue::kReal;
        case GroupKind::kShort:
            return ItemValue::kShort;
        case GroupKind::kLong:
            return ItemValue::kLong;
        case GroupKind::kName:
            return ItemValue::kName;
    }
    return ItemValue::kNone;
}

QelItem* new_item(ExtensionHeap& heap, int type) {
    // Zeroing makes next and the value pointers null, so an item can be linked and freed before
    // its value is filled in.
    auto* item = static_cast<QelItem*>(heap.allocate_zeroed(1, sizeof(QelItem)));
    if (item != nullptr) {
        item->type = static_cast<std::int16_t>(type);
    }
    return item;
}

void free_list(ExtensionHeap& heap, QelItem* list) {
    while (list != nullptr) {
        // Read before the item is released, since the link lies inside the block being freed.
        QelItem* next = list->next;
        // The type alone decides whether the value owns a second block. Changing an item's type to
        // another kind after its value is set would leak that block or release something that is
        // not one.
        if (item_value_of(list->type) == ItemValue::kString) {
            heap.release(list->value.string, "freelist");
        } else if (item_value_of(list->type) == ItemValue::kBinary) {
            heap.release(list->value.binary.bytes, "freelist");
        }
        heap.release(list, "freelist");
        list = next;
    }
}

bool set_item_value(ExtensionHeap& heap, QelItem& item, const GroupValue& value) {
    // The alternative held by the value picks the type, overwriting the one the item had; callers
    // that need a group code put it back afterwards. An empty value returns false and leaves the
    // item unchanged.
    if (const auto* text = std::get_if<std::string>(&value)) {
        item.type = RV_STRING;
        item.value.string = heap.duplicate(text->c_str());
    } else if (const auto* point = std::get_if<model::Point>(&value)) {
        item.type = RV_POINT3D;
        std::memcpy(item.value.point, point->data(), sizeof item.value.point);
    } else if (const auto* real = std::get_if<double>(&value)) {
        item.type = RV_REAL;
        item.value.real = *real;
    } else if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        // The smallest type that fits is used: 12 becomes RV_SHORT and 40000 becomes RV_LONG.
        const bool fits = *integer >= kShortMin && *integer <= kShortMax;
        item.type = fits ? RV_SHORT : RV_LONG;
        if (fits) {
            item.value.int16 = static_cast<std::int16_t>(*integer);
        } else {
            item.value.int32 = *integer;
        }
    } else if (const auto* entity = std::get_if<model::EntityRef>(&value)) {
        item.type = RV_ENTITY;
        item.value.name[0] = static_cast<std::int32_t>(entity->id);
        item.value.name[1] = 0;
    } else {
        return false;
    }
    return true;
}

GroupValue value_of_item(const QelItem& item) {
    switch (item_value_of(item.type)) {
        case ItemValue::kReal:
            return item.value.real;
        case ItemValue::kPoint:
            // A 2-D item's third coordinate is not read; z is given as 0.
            return model::Point{item.value.point[0], item.value.point[1],
                                item.type == RV_POINT2D ? 0.0 : item.value.point[2]};
        case ItemValue::kShort:
            // Widened because GroupValue holds its integers as int32.
            return std::int32_t{item.value.int16};
        case ItemValue::kLong:
            return item.value.int32;
        case ItemValue::kString:
            return std::string(item.value.string != nullptr ? item.value.string : "");
        case ItemValue::kName:
            return model::EntityRef{static_cast<std::uint32_t>(item.value.name[0])};
        case ItemValue::kBinary:
            // Built from the length and not the terminator, so zero bytes inside the data survive.
            // A null pointer or a length of 0 or less gives an empty string.
            return std::string(item.value.binary.bytes != nullptr ? item.value.binary.bytes : "",
                               item.value.binary.bytes != nullptr && item.value.binary.length > 0
                                   ? static_cast<std::size_t>(item.value.binary.length)
                                   : 0);
        case ItemValue::kNone:
            break;
    }
    return std::monostate{};
}

namespace {
// A binary item's bytes, at most the 32767 its length word holds.
bool set_binary(ExtensionHeap& heap, QelItem& item, const std::string& bytes) {
    // Longer data is cut: 40000 bytes are stored as 32767.
    const std::size_t length = std::min<std::size_t>(bytes.size(), kShortMax);
    // The extra byte holds a terminator that the length does not count. It also means that empty
    // data still asks for one byte, so null here is a refusal by the heap.
    auto* copy = static_cast<char*>(heap.allocate(length + 1));
    if (copy == nullptr) return false;
    std::memcpy(copy, bytes.data(), length);
    copy[length] = '\0';
    item.value.binary.length = static_cast<std::int16_t>(length);
    item.value.binary.bytes = copy;
    return true;
}
}  // namespace

QelItem* list_of_groups(ExtensionHeap& heap, const model::GroupList& groups) {
    QelItem* head = nullptr;
    QelItem** tail = &head;
    for (const model::Group& group : groups) {
        QelItem* item = new_item(heap, group.code);
        // A refusal frees what was built and returns null. An empty group list gives null as well,
        // so callers cannot tell the two apart by the result.
        if (item == nullptr) {
            free_list(heap, head);
            return nullptr;
        }
        append(tail, item);
        const auto* bytes = std::get_if<std::string>(&group.value);
        // A string under a binary code needs its length kept; set_item_value would copy it as text
        // and stop at the first zero byte.
        if (item_value_of(group.code) == ItemValue::kBinary && bytes != nullptr) {
            if (!set_binary(heap, *item, *bytes)) {
                free_list(heap, head);
                return nullptr;
            }
        } else if (!std::holds_alternative<std::monostate>(group.value)) {
            set_item_value(heap, *item, group.value);
            // set_item_value has just stamped its own type, so the group code is restored: group
            // 40 with 2.5 is RV_REAL for a moment and then 40 again.
            item->type = static_cast<std::int16_t>(group.code);
        }
    }
    return head;
}

std::optional<model::GroupList> groups_of_list(const QelItem* list) {
    model::GroupList groups;
    for (const QelItem* item = list; item != nullptr; item = item->next) {
        // RV_GROUP0 stands for group 0 in lists from the extension and is turned back here. Any
        // code from RTEMPTY up is not a group and rejects the whole list, while a null list gives
        // an empty one.
        const int code = item->type == RV_GROUP0 ? 0 : item->type;
        if (code >= RTEMPTY) {
            return std::nullopt;
        }
        groups.push_back({code, value_of_item(*item)});
    }
    return groups;
}

namespace {
// Appends one value, which may take several items. `tail` is passed by reference, so the recursive
// calls for nested lists extend the same chain.
void append_lisp(ExtensionHeap& heap, QelItem**& tail, const LispValue& value) {
    using Kind = LispValue::Kind;
    auto add = [&](int type) { return append(tail, new_item(heap, type)); };
    switch (value.kind) {
        case Kind::kNil:
            add(RV_NIL);
            return;
        case Kind::kTrue:
            add(RV_TRUE);
            return;
        case Kind::kInteger:
            // RV_LONG is provisional: set_item_value changes it to RV_SHORT when the integer fits
            // in 16 bits.
            set_item_value(heap, *add(RV_LONG), GroupValue{value.integer});
            return;
        case Kind::kReal:
            add(RV_REAL)->value.real = value.real;
            return;
        case Kind::kString:
        case Kind::kSymbol:
            // A symbol travels as its text, so nothing in the item tells it from a string.
            add(RV_STRING)->value.string = heap.duplicate(value.text.c_str());
            return;
        case Kind::kEntity:
            add(RV_ENTITY)->value.name[0] = static_cast<std::int32_t>(value.entity.id);
            return;
        case Kind::kSet:
            add(RV_PICKSET)->value.name[0] = value.integer;
            return;
        case Kind::kList:
            // A list that reads as a point is sent as one item without list markers. A dotted list
            // is kept out of this, since a point item has no place for the dot.
            if (const auto point = value.as_point(); point && !value.dotted) {
                std::memcpy(add(RV_POINT3D)->value.point, point->data(), sizeof(double) * 3);
                return;
            }
            add(RV_LISTBEGIN);
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                // The marker goes just before the last element: (a . b) becomes RV_LISTBEGIN, a,
                // RV_DOTPAIR, b, RV_LISTEND.
                if (value.dotted && i + 1 == value.items.size()) {
                    add(RV_DOTPAIR);
                }
                append_lisp(heap, tail, value.items[i]);
            }
            add(RV_LISTEND);
            return;
    }
}

LispValue read_lisp_item(const QelItem*& item) {
    const QelItem* current = item;
    // Advanced before anything is read, so on return the caller's pointer is at the first item not
    // consumed. The pointer passed in must not be null.
    item = item->next;
    switch (current->type) {
        case RV_NIL:
            return LispValue::nil();
        case RV_TRUE:
            return LispValue::truth();
        case RV_LISTBEGIN: {
            std::vector<LispValue> items;
            bool dotted = false;
            // Nested lists are consumed by the recursive call together with their own RV_LISTEND,
            // so the one seen here closes this list. A list that is never closed ends with the
            // chain.
            while (item != nullptr && item->type != RV_LISTEND) {
                if (item->type == RV_DOTPAIR) {
                    dotted = true;
                    item = item->next;
                    continue;
                }
                items.push_back(read_lisp_item(item));
            }
            if (item != nullptr) {
                item = item->next;
            }
            return LispValue::list(std::move(items), dotted);
        }
        // Handled before value_of_item, which would turn the selection set's number into an entity
        // reference.
        case RV_PICKSET:
            return LispValue::of_set(current->value.name[0]);
        default:
            break;
    }
    const GroupValue value = value_of_item(*current);
    if (std::holds_alternative<std::monostate>(value)) {
        return LispValue::nil();
    }
    return model::lisp_of_value(value);
}
}  // namespace

QelItem* list_of_lisp(ExtensionHeap& heap, const std::vector<LispValue>& values) {
    QelItem* head = nullptr;
    QelItem** tail = &head;
    for (const LispValue& value : values) {
        // Top-level values follow one another without enclosing markers; no values at all give a
        // null list.
        append_lisp(heap, tail, value);
    }
    return head;
}

LispValue lisp_of_list(const QelItem* list) {
    std::vector<LispValue> items;
    while (list != nullptr) {
        // read_lisp_item moves `list` forward by reference, which is what ends this loop.
        items.push_back(read_lisp_item(list));
    }
    // One value stands for itself (an atom, or one sub-list); several make a list.
    if (items.size() == 1) {
        return std::move(items.front());
    }
    return LispValue::list(std::move(items));
}

QelItem* list_of_arguments(ExtensionHeap& heap, int type, va_list arguments) {
    QelItem* head = nullptr;
    QelItem** tail = &head;
    // The first type comes as a parameter and each later one is read after the previous value. The
    // caller's va_list is used up here, so afterwards it may only be ended.
    for (; !ends_arguments(type); type = va_arg(arguments, int)) {
        QelItem* item = new_item(heap, type == RV_GROUP0 ? 0 : type);
        if (item == nullptr) {
            free_list(heap, head);
            return nullptr;
        }
        append(tail, item);
        // Switches on the type passed in, because the item already holds 0 for RV_GROUP0. What is
        // read must match what the caller passed, or every later argument is misread.
        switch (item_value_of(type)) {
            case ItemValue::kReal:
                item->value.real = va_arg(arguments, double);
                if (type == RV_ANGLE || type == RV_ORIENT) {
                    // Angles and orientations are stored as plain reals, so the list does not show
                    // which they were.
                    item->type = RV_REAL;
                }
                break;
            case ItemValue::kPoint: {
                // A 2-D point has two coordinates only: z stays 0.
                const double* point = va_arg(arguments, const double*);
                std::memcpy(item->value.point, point,
                            sizeof(double) * (type == RV_POINT2D ? 2 : 3));
                break;
            }
            case ItemValue::kShort:
                // A short is promoted to int in a variadic call, so it has to be read as int and
                // narrowed afterwards.
                item->value.int16 = static_cast<std::int16_t>(va_arg(arguments, int));
                break;
            case ItemValue::kLong:
                item->value.int32 = va_arg(arguments, std::int32_t);
                break;
            case ItemValue::kString:
                item->value.string = heap.duplicate(va_arg(arguments, const char*));
                break;
            case ItemValue::kName:
                // The argument is a pointer to a two-word name, and both words are copied.
                std::memcpy(item->value.name, va_arg(arguments, const std::int32_t*),
                            sizeof item->value.name);
                break;
            case ItemValue::kBinary: {
                const auto* binary = va_arg(arguments, const QelBinary*);
                const std::size_t length =
                    binary != nullptr && binary->length > 0 ? binary->length : 0;
                if (!set_binary(heap, *item, std::string(length != 0 ? binary->bytes : "", length))) {
                    free_list(heap, head);
                    return nullptr;
                }
                break;
            }
            case ItemValue::kNone:
                // For an unknown type there is no telling whether a value follows, so the
                // remaining arguments cannot be read and the whole list is dropped.
                if (!takes_no_value(type)) {
                    free_list(heap, head);
                    return nullptr;
                }
                break;
        }
    }
    return head;
}

}  // namespace quillhost
