// Result lists: items and strings from the link's heap, building lists from argument pairs,
// releasing them, and the slot kind of a group code.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_heap.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_texts.h"

namespace qlk {
namespace {

// Builds and releases linked lists of typed items. Blocks come from a replaceable allocation
// function but go back through std::free, so a replacement must hand out memory that std::free
// accepts. qel_buildlist works out a kind for each type code, takes the matching value from its
// arguments and links the item; qel_freelist later goes by the type again to find the items that
// own a string or binary block.
AllocateFunction allocate_function = std::malloc;

}  // namespace

void* allocate(std::size_t size) {
    return allocate_function(size);
}

void set_allocate(AllocateFunction function) {
    allocate_function = function != nullptr ? function : std::malloc;
}

}  // namespace qlk

QelItem* qel_newitem(int type) {
    auto* item = static_cast<QelItem*>(qlk::allocate(sizeof(QelItem)));
    if (item == nullptr) {
        qlk::abort_box(qlk::link_text(qlk::kTextNoResultMemory));
        return nullptr;
    }
    // Zeroing leaves the link and the value pointers null, so an item whose value was never filled
    // in can still be freed.
    std::memset(item, 0, sizeof(QelItem));
    item->type = static_cast<std::int16_t>(type);
    return item;
}

int qel_freelist(QelItem* list) {
    // The arguments of the current call are held by the link, so their list is refused here.
    if (list != nullptr && list == qlk::link().call_args) return RTFAULT;
    while (list != nullptr) {
        QelItem* next = list->next;
        if (list->type == RV_STRING) {
            std::free(list->value.string);
        } else if (list->type < RTEMPTY) {
            // Types below RTEMPTY are group codes, and their kind decides whether the value is a
            // separate block; other values lie inside the item.
            switch (qlk::group_kind(list->type)) {
                case qlk::GroupKind::kString:
                    std::free(list->value.string);
                    break;
                case qlk::GroupKind::kBinary:
                    std::free(list->value.binary.bytes);
                    break;
                default:
                    break;
            }
        }
        std::free(list);
        list = next;
    }
    return RTNORM;
}

int qel_groupkind(int g) {
    if (g == RV_GROUP0) return 5;
    if (g >= 1000) {
        if (g == 1071) return 10;
        // Codes from 1000 up repeat the lower ranges: 1040 becomes 40 and then kind 1, and 1004
        // becomes 4 and then kind 5.
        g -= 1000;
    } else if (g < 0) {
        if (g == -1 || g == -2) return 6;
        g = -g;
    }
    // Only the low nine bits count, grouped by tens: 210 gives 21 and kind 9, 330 gives 33 and
    // kind 6, and 290 gives 29, which has no case and yields -99.
    switch ((g & 0x1FF) / 10) {
        case 0:
        case 10:
        case 30:
            return 5;
        case 1:
        case 21:
            return 9;
        case 2:
        case 3:
        case 4:
        case 5:
        case 14:
            return 1;
        case 6:
        case 7:
        case 17:
        case 27:
        case 28:
            return 3;
        case 9:
            return 10;
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
            return 6;
        default:
            return -99;
    }
}

char* qel_stralloc(int n) {
    // n leaves out the terminator, so one byte is added; a negative n ends in the same message as
    // a failed allocation.
    char* text =
        n >= 0 ? static_cast<char*>(qlk::allocate(static_cast<std::size_t>(n) + 1)) : nullptr;
    if (text == nullptr) qlk::abort_box(qlk::link_text(qlk::kTextNoStringSpace));
    return text;
}

char* qel_strdup(const char* text) {
    const std::size_t length = std::strlen(text);
    char* copy = qel_stralloc(static_cast<int>(length));
    if (copy != nullptr) std::memcpy(copy, text, length + 1);
    return copy;
}

void qel_free(void* block) {
    std::free(block);
}

namespace {

// Kinds whose value is not taken from the arguments: the markers, value -1.
bool is_marker_kind(int kind) {
    return kind == 14 || (kind >= 16 && kind <= 19) || kind == 21;
}

bool is_known_kind(int kind) {
    return (kind >= 1 && kind <= 10) || is_marker_kind(kind);
}

// Reads the value of `item` (of known `kind`) from the arguments; a marker takes none. False
// when a copy could not be allocated (after its message).
bool take_value(QelItem* item, int kind, va_list& args) {
    switch (kind) {
        case 1:
        case 4:
        case 8:
            if (item->type == RV_ANGLE || item->type == RV_ORIENT) item->type = RV_REAL;
            item->value.real = va_arg(args, double);
            return true;
        case 2:
        case 9:
            // Three doubles are copied for either point kind, so the caller's array must have
            // three.
            std::memcpy(item->value.point, va_arg(args, const double*), sizeof(double[3]));
            return true;
        case 3:
            item->value.int16 = static_cast<std::int16_t>(va_arg(args, int));
            return true;
        case 5:
            // By its number 1004 has the string kind, but its value is a QelBinary, so it is split
            // off here. The extra byte keeps an empty block from asking for zero bytes.
            if (item->type == 1004) {
                const auto* binary = va_arg(args, const QelBinary*);
                const auto length =
                    static_cast<std::size_t>(binary->length > 0 ? binary->length : 0);
                item->value.binary.length = static_cast<std::int16_t>(length);
                item->value.binary.bytes = static_cast<char*>(qlk::allocate(length + 1));
                if (item->value.binary.bytes == nullptr) {
                    qel_printf("%s", qlk::link_text(qlk::kTextOutOfMemory));
                    return false;
                }
                if (length > 0) std::memcpy(item->value.binary.bytes, binary->bytes, length);
                return true;
            }
            item->value.string = qel_strdup(va_arg(args, const char*));
            return item->value.string != nullptr;
        case 6:
        case 7:
            std::memcpy(item->value.name, va_arg(args, const std::int32_t*),
                        sizeof(std::int32_t[2]));
            return true;
        case 10:
            item->value.int32 = va_arg(args, std::int32_t);
            return true;
        default:  // the markers
            item->value.int16 = -1;
            return true;
    }
}

bool ends_list(int type) {
    return type == 0 || type == RTEMPTY || type == -RTEMPTY;
}

}  // namespace

QelItem* qel_buildlist(int type, ...) {
    va_list args;
    va_start(args, type);
    QelItem* head = nullptr;
    QelItem** tail = &head;
    bool failed = false;
    for (int argument = 1; !ends_list(type); type = va_arg(args, int)) {
        int kind = type - RTEMPTY;
        // Codes from RTEMPTY up give their distance from it as the kind. The others go by group
        // code, with 200 set apart as kind 7 because qel_groupkind has no case for it.
        if (type < RTEMPTY || type == RV_GROUP0) kind = type == 200 ? 7 : qel_groupkind(type);
        // -3 takes no value: by its number it would be kind 5 and swallow the next argument as a
        // string.
        if (type != -3 && !is_known_kind(kind)) {
            qel_apperror(qlk::format_text(qlk::kTextBuildListType, argument).c_str());
            failed = true;
            break;
        }
        // A 0 in the arguments ends the list, so RV_GROUP0 stands in for group 0 and is turned
        // back here.
        QelItem* item = qel_newitem(type == RV_GROUP0 ? 0 : type);
        if (item == nullptr) {
            failed = true;
            break;
        }
        *tail = item;
        tail = &item->next;
        // The item is already linked when its value is taken, so a failed one is freed with the
        // rest.
        if (type != -3 && !take_value(item, kind, args)) {
            failed = true;
            break;
        }
        argument += type == -3 || is_marker_kind(kind) ? 1 : 2;  // a type, or a type and a value
    }
    va_end(args);
    if (failed) {
        qel_freelist(head);
        return nullptr;
    }
    return head;
}
