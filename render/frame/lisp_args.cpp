// The argument readers of the LISP forms, their type report, the range tests and the refusal
// print.
#include "render/frame/lisp_args.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Turns the items of a LISP argument list into C++ values and builds the lists answered back. A
// reader checks the item's type, stores through its out place and answers 1; a wrong type goes to
// lsp_report_type, a wrong value to lsp_refuse. The two range tests share range_passes and differ
// only in the number type they print. Sub-lists are walked by counting their begin and end marks,
// which lsp_arg_matrix relies on for its rows. LspList goes the other way and links items into one
// answer.
constexpr std::size_t kExpectedTextLength = 64;
constexpr std::size_t kStringValueLength = 62;
constexpr std::size_t kTypeTextSize = 80;

// The type name of item type `type` (0: no item).
const char* type_name(int type) {
    switch (type) {
        case 0:
            return rnd_message(13, 7);
        case RV_NIL:
            return "nil";
        case RV_TRUE:
            return rnd_message(13, 28);
        default:
            break;
    }
    // Types 5001..5020 by their message: 5001 is (13,9), 5002 (13,10), ...
    static constexpr int kNumber[] = {9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 0, 0, 0, 20,
                                      0, 22, 23, 24, 0,  26};
    // The index is the distance from RV_REAL, so type 5003 takes the third entry, message 11. The
    // range test keeps the index inside the 20 entries; a zero entry ends at the general message
    // (13,29).
    if (type >= RV_REAL && type <= RV_GROUP0 && kNumber[type - RV_REAL] != 0) {
        return rnd_message(13, kNumber[type - RV_REAL]);
    }
    return rnd_message(13, 29);
}

void cut_copy(char* out, std::size_t size, const char* text) {
    // With no room there is not even a place for the terminator, so nothing is written.
    if (size == 0) return;
    std::snprintf(out, size, "%s", text);
}

// Fails the kind test: the relation message and whether each bound is open.
struct RangeFailure {
    // Message number in group 13: 33 where the passing values lie between the bounds, 34 where
    // they lie outside them.
    int relation;
    bool low_open;
    bool high_open;
    // The test has no lower bound; the report then shows the lowest value of the number type
    // instead of `low`.
    bool low_is_bottom;
    bool high_is_top;
};

// Whether `value` passes `kind`; when not, what the report shows.
template <class T>
bool range_passes(T value, T low, T high, int kind, RangeFailure* failure) {
    bool passes = true;
    RangeFailure f{33, false, false, false, false};
    switch (kind) {
        case 1: passes = value >= low; f.high_is_top = true; break;
        case 2: passes = value <= high; f.low_is_bottom = true; break;
        case 3: passes = low <= value && value <= high; break;
        case 4: passes = value <= low || value >= high; f = {34, true, true, false, false}; break;
        case 5: passes = value > low; f = {33, true, false, false, true}; break;
        case 6: passes = value < high; f = {33, false, true, true, false}; break;
        case 7: passes = low <= value && value < high; f.high_open = true; break;
        case 8: passes = low < value && value <= high; f.low_open = true; break;
        case 9: passes = low < value && value < high; f = {33, true, true, false, false}; break;
        case 10: passes = value <= low || value > high; f = {34, true, false, false, false}; break;
        case 11: passes = value < low || value >= high; f = {34, false, true, false, false}; break;
        case 12: passes = value < low || value > high; f = {34, false, false, false, false}; break;
        default: break;
    }
    *failure = f;
    return passes;
}

}  // namespace

void lsp_bad_args(const char* text) {
    qel_printf(rnd_message(13, 4), text);
}

void lsp_refuse(int group, int number, ...) {
    std::va_list arguments;
    va_start(arguments, number);
    // Overwrites the shared text and cuts at its size, so an argument must not point into that
    // buffer. The arguments must match the placeholders of the message in type and order, as the
    // compiler cannot check a text looked up at run time.
    std::vsnprintf(rnd_shared_text_buffer(), kRndSharedTextSize, rnd_message(group, number),
                   arguments);
    va_end(arguments);
    lsp_bad_args(rnd_shared_text());
}

void lsp_type_text(const QelItem* item, char* type, std::size_t type_size, char* value,
                   std::size_t value_size) {
    cut_copy(type, type_size, type_name(item == nullptr ? 0 : item->type));
    if (value_size == 0) return;
    // Emptied first, because the list marks and T have no value text and leave it this way.
    value[0] = '\0';
    if (item == nullptr) {
        cut_copy(value, value_size, rnd_message(13, 8));
        return;
    }
    const QelValue& v = item->value;
    switch (item->type) {
        case RV_REAL:
        case RV_ANGLE:
        case RV_ORIENT:
            std::snprintf(value, value_size, "%f", v.real);
            break;
        case RV_POINT2D:
            std::snprintf(value, value_size, "%f, %f", v.point[0], v.point[1]);
            break;
        case RV_POINT3D:
            std::snprintf(value, value_size, "%f, %f, %f", v.point[0], v.point[1], v.point[2]);
            break;
        case RV_SHORT:
            std::snprintf(value, value_size, "%d", v.int16);
            break;
        case RV_LONG:
            std::snprintf(value, value_size, "%ld", static_cast<long>(v.int32));
            break;
        case RV_STRING:
            // At most 62 characters are shown; with the two quotes and the terminator that makes
            // 65, which fits the 80 of lsp_report_type.
            std::snprintf(value, value_size, "\"%.*s\"", static_cast<int>(kStringValueLength),
                          v.string != nullptr ? v.string : "");
            break;
        case RV_ENTITY:
            // Only the first word of the name is shown. The step through 32 unsigned bits keeps a
            // negative value from printing as 16 digits where long has 64 bits.
            std::snprintf(value, value_size, "%8lx", static_cast<unsigned long>(
                                                         static_cast<std::uint32_t>(v.name[0])));
            break;
        case RV_PICKSET: cut_copy(value, value_size, rnd_message(13, 16)); break;
        case RV_QUIET: cut_copy(value, value_size, rnd_message(13, 21)); break;
        case RV_DOTPAIR: cut_copy(value, value_size, rnd_message(13, 25)); break;
        case RV_GROUP0: cut_copy(value, value_size, rnd_message(13, 27)); break;
        case RV_NIL: cut_copy(value, value_size, "nil"); break;
        case RV_LISTBEGIN:
        case RV_LISTEND:
        case RV_TRUE:
            break;
        default:
            cut_copy(value, value_size, rnd_message(13, 30));
            break;
    }
}

void lsp_report_type(const QelItem* item, int expected_type, const char* expected_text) {
    char expected[kExpectedTextLength + 1];
    // A text given by the caller wins over the type name; lsp_arg_colour and lsp_arg_bool use this
    // to put their own message in its place.
    cut_copy(expected, sizeof expected,
             expected_text != nullptr ? expected_text : type_name(expected_type));
    char type[kTypeTextSize];
    char value[kTypeTextSize];
    lsp_type_text(item, type, sizeof type, value, sizeof value);
    qel_printf("%s", rnd_message(13, 5));
    qel_printf(rnd_message(13, 6), expected, type, value);
}

int lsp_arg_string(const QelItem* item, char* text, std::size_t size) {
    if (item == nullptr || item->type != RV_STRING) {
        lsp_report_type(item, RV_STRING, nullptr);
        return 0;
    }
    // A string longer than size - 1 is cut and still answers 1; after a wrong type `text` is
    // untouched.
    cut_copy(text, size, item->value.string != nullptr ? item->value.string : "");
    return 1;
}

int lsp_arg_number(const QelItem* item, double* value) {
    if (item != nullptr) {
        switch (item->type) {
            case RV_REAL: *value = item->value.real; return 1;
            case RV_SHORT: *value = item->value.int16; return 1;
            case RV_LONG: *value = item->value.int32; return 1;
            // Nil succeeds without storing, so the caller must have put the default into `value`
            // beforehand.
            case RV_NIL: return 1;
            default: break;
        }
    }
    lsp_report_type(item, RV_REAL, nullptr);
    return 0;
}

int lsp_arg_short(const QelItem* item, short* value) {
    if (item != nullptr) {
        switch (item->type) {
            case RV_SHORT: *value = item->value.int16; return 1;
            // Keeps the low 16 bits: 70000 is stored as 4464 and answers 1.
            case RV_LONG: *value = static_cast<short>(item->value.int32); return 1;
            case RV_NIL: return 1;
            default: break;
        }
    }
    lsp_report_type(item, RV_SHORT, nullptr);
    return 0;
}

int lsp_arg_point(const QelItem* item, double* point) {
    if (item != nullptr) {
        switch (item->type) {
            case RV_POINT2D:
                point[0] = item->value.point[0];
                point[1] = item->value.point[1];
                // The third component is written too, so that no height from the caller's default
                // remains.
                point[2] = 0.0;
                return 1;
            case RV_POINT3D: std::memcpy(point, item->value.point, 3 * sizeof(double)); return 1;
            case RV_NIL: return 1;
            default: break;
        }
    }
    lsp_report_type(item, RV_POINT3D, nullptr);
    return 0;
}

int lsp_arg_colour(const QelItem* item, double* colour, bool allow_none) {
    // Nil keeps the present colour, while a missing argument falls to the type report below.
    if (item != nullptr && item->type == RV_NIL) return 1;
    if (item == nullptr || item->type != RV_POINT3D) {
        lsp_report_type(item, RV_POINT3D, rnd_message(13, 3));
        return 0;
    }
    const double* c = item->value.point;
    // Has to come before the range test, which is meant for real colours. Only the first component
    // decides: (-0.5, 0.3, 0.3) is stored as (-1, -1, -1).
    if (allow_none && c[0] < 0.0) {
        colour[0] = colour[1] = colour[2] = -1.0;
        return 1;
    }
    if (!rgb_in_unit_range(c[0], c[1], c[2])) {
        lsp_refuse(13, 2, c[0], c[1], c[2]);
        return 0;
    }
    std::memcpy(colour, c, 3 * sizeof(double));
    return 1;
}

int lsp_arg_bool(const QelItem* item, int* value) {
    // A missing argument counts as nil here, unlike in the number, point and colour readers, which
    // report it.
    if (item == nullptr || item->type == RV_NIL) {
        *value = 0;
        return 1;
    }
    if (item->type == RV_TRUE) {
        *value = 1;
        return 1;
    }
    lsp_report_type(item, RV_TRUE, rnd_message(13, 1));
    return 0;
}

int lsp_arg_ename(const QelItem* item, HostName* entity) {
    // There is no default to keep, so nil is refused like any other wrong type.
    if (item == nullptr || item->type != RV_ENTITY) {
        lsp_report_type(item, RV_ENTITY, nullptr);
        return 0;
    }
    entity[0] = item->value.name[0];
    entity[1] = item->value.name[1];
    return 1;
}

int lsp_arg_ss(const QelItem* item, HostName* set) {
    if (item == nullptr || item->type != RV_PICKSET) {
        lsp_report_type(item, RV_PICKSET, nullptr);
        return 0;
    }
    set[0] = item->value.name[0];
    set[1] = item->value.name[1];
    return 1;
}

int lsp_unit_value(double value) {
    // Written as the passing condition so that a NaN, which fails both comparisons, is refused.
    if (value >= 0.0 && value <= 1.0) return 1;
    lsp_refuse(6, 8, value);
    return 0;
}

int lsp_arg_name(const QelItem* item, char* name, std::size_t length, int group, int refusal) {
    // The cut comes before the check: with length 8, a longer name is judged and kept by its first
    // 8 characters alone.
    if (!lsp_arg_string(item, name, length + 1)) return 0;
    // Any length other than 8 is checked with name_valid16, so pass only 8 or 16.
    if ((length == 8 ? name_valid8(name) : name_valid16(name)) != 0) return 1;
    lsp_refuse(group, refusal, name);
    return 0;
}

int lsp_range_short(short value, short low, short high, int kind) {
    RangeFailure f{};
    if (range_passes<int>(value, low, high, kind, &f)) return 1;
    qel_printf("%s", rnd_message(13, 5));
    // Value and bounds reach the print as int, whereas lsp_range_real passes doubles; hence the
    // separate messages 31 and 32.
    qel_printf(rnd_message(13, 31), value, rnd_message(13, f.relation), f.low_open ? "(" : "[",
               f.low_is_bottom ? -32768 : low, f.high_is_top ? 32767 : high,
               f.high_open ? ")" : "]");
    return 0;
}

int lsp_range_real(double value, double low, double high, int kind) {
    RangeFailure f{};
    if (range_passes<double>(value, low, high, kind, &f)) return 1;
    // The lowest double is the negated max(); min() would be the smallest positive normal value.
    constexpr double kTop = std::numeric_limits<double>::max();
    qel_printf("%s", rnd_message(13, 5));
    qel_printf(rnd_message(13, 32), value, rnd_message(13, f.relation), f.low_open ? "(" : "[",
               f.low_is_bottom ? -kTop : low, f.high_is_top ? kTop : high,
               f.high_open ? ")" : "]");
    return 0;
}

const QelItem* lsp_next(const QelItem* item) {
    if (item == nullptr) return nullptr;
    if (item->type != RV_LISTBEGIN) return item->next;
    // Nested marks are counted so that the outer end is found: from the first mark of ( a ( b ) )
    // c the depth runs 1, 2, 1, 0 and the answer is c. A list that is never closed gives null.
    int depth = 0;
    for (const QelItem* i = item; i != nullptr; i = i->next) {
        if (i->type == RV_LISTBEGIN) ++depth;
        if (i->type == RV_LISTEND && --depth == 0) return i->next;
    }
    return nullptr;
}

const QelItem* lsp_sublist(const QelItem* item, const QelItem** end) {
    *end = nullptr;
    if (item == nullptr || item->type != RV_LISTBEGIN) return nullptr;
    int depth = 0;
    for (const QelItem* i = item; i != nullptr; i = i->next) {
        if (i->type == RV_LISTBEGIN) ++depth;
        if (i->type == RV_LISTEND && --depth == 0) {
            *end = i;
            break;
        }
    }
    // An empty sub-list gives null with `end` set, so callers must test `end`, not the first item,
    // to learn whether there was a sub-list.
    return item->next == *end ? nullptr : item->next;
}

int lsp_sublist_of(const QelItem* item, int limit, const QelItem** first, const QelItem** end) {
    *first = lsp_sublist(item, end);
    if (*end == nullptr) {
        lsp_report_type(item, RV_LISTBEGIN, nullptr);
        return -1;
    }
    int count = 0;
    // Stepping with lsp_next counts a nested sub-list as one element: ((1 2) 3) has two.
    for (const QelItem* i = *first; i != nullptr && i != *end; i = lsp_next(i)) ++count;
    return count <= limit ? 1 : 0;
}

int lsp_arg_matrix(const QelItem** item, double (*matrix)[4]) {
    const QelItem* argument = *item;
    if (argument != nullptr && argument->type == RV_NIL) {
        *item = argument->next;
        return 1;
    }
    const QelItem* end = nullptr;
    const QelItem* row = lsp_sublist(argument, &end);
    if (end == nullptr) {
        lsp_report_type(argument, RV_LISTBEGIN, nullptr);
        return 0;
    }
    double values[4][4];
    // Starts from the present matrix so that nil and empty rows keep their values. The caller's
    // matrix is written only after all rows were read, so a refusal leaves it unchanged.
    std::memcpy(values, matrix, sizeof values);
    int rows = 0;
    for (; row != nullptr && row != end; row = lsp_next(row), ++rows) {
        if (rows == 4) return 0;
        const QelItem* row_end = nullptr;
        const QelItem* cell = lsp_sublist(row, &row_end);
        // Nil must be let through before the next test, as it opens no sub-list and leaves
        // `row_end` null. The skipped row still counts towards the four.
        if (row->type == RV_NIL || (row_end != nullptr && cell == nullptr)) continue;
        if (row_end == nullptr) return 0;
        int column = 0;
        for (; cell != row_end; cell = cell->next, ++column) {
            if (column == 4) return 0;
            // A nil cell succeeds without storing and so keeps the present number.
            if (!lsp_arg_number(cell, &values[rows][column])) return 0;
        }
        if (column < 4) {
            // A short row is reported by reading a missing number; the call always fails and is
            // made for its message.
            lsp_arg_number(nullptr, &values[rows][column]);
            return 0;
        }
    }
    if (rows != 4) return 0;
    std::memcpy(matrix, values, sizeof values);
    *item = end->next;
    return 1;
}

char lsp_option(const QelItem* item, const char* pattern, int group, char* text,
                std::size_t size) {
    if (!lsp_arg_string(item, text, size)) return 0;
    text_upper_sbcs(text);
    // An empty text is refused before matching, since its first character would be the 0 that
    // means failure.
    if (text[0] == '\0' || qel_wildmatch(text, pattern) != RTNORM) {
        lsp_refuse(group, 1, text);
        return 0;
    }
    // The cast is needed because toupper is undefined for negative char values other than EOF.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

// `tail_` is the link to fill next: `head_` at first, later the `next` of the last item. Walking
// to the end lets a whole chain be added at once and the following add go behind it.
LspList& LspList::add(QelItem* items) {
    *tail_ = items;
    while (*tail_ != nullptr) tail_ = &(*tail_)->next;
    return *this;
}

LspList& LspList::nil_or(QelItem* items) {
    if (items == nullptr) return add(qel_buildlist(RV_NIL, RTEMPTY));
    add(qel_buildlist(RV_LISTBEGIN, RTEMPTY));
    add(items);
    return add(qel_buildlist(RV_LISTEND, RTEMPTY));
}

LspList& LspList::truth(bool value) {
    return add(qel_buildlist(value ? RV_TRUE : RV_NIL, RTEMPTY));
}

int LspList::answer() {
    // The builder still owns the list afterwards, and its destructor frees it.
    qel_retlist(head_);
    return kLspReturned;
}
