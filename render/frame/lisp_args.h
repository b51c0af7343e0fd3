// What the LISP forms of the library's commands share: their answers, the readers of their
// arguments with the type report, the range tests and the refusal print.
//
// A form walks its argument list item by item; a sub-list is the items between RV_LISTBEGIN and
// its RV_LISTEND. Each reader takes the current item (null when the arguments ended) and an out
// place, and answers 1 on success or 0 after printing the type report.
#pragma once

#include <cstddef>

#include "render/frame/rnd.h"

// The answer of a form that handed back its list or text through qel_retlist or qel_retstring.
inline constexpr int kLspReturned = RTEMPTY;

// Prints message (13,4) with `text`: the error print of every form.
void lsp_bad_args(const char* text);
// Message (group, number) formatted with the arguments into the shared text, then printed
// through lsp_bad_args.
void lsp_refuse(int group, int number, ...);

// The type report: message (13,5), then (13,6) with the expected type (`expected_text` cut to 64
// characters, else the name of `expected_type`), the item's type name and its value text.
void lsp_report_type(const QelItem* item, int expected_type, const char* expected_text);
// The type name and value text of `item` (null: none), each cut to its buffer.
void lsp_type_text(const QelItem* item, char* type, std::size_t type_size, char* value,
                   std::size_t value_size);

int lsp_arg_string(const QelItem* item, char* text, std::size_t size);
int lsp_arg_number(const QelItem* item, double* value);  // nil leaves it
int lsp_arg_short(const QelItem* item, short* value);    // a long is cut to 16 bits; nil leaves it
int lsp_arg_point(const QelItem* item, double* point);   // nil leaves it
// Three reals in 0..1 (a 3D point), or nil (unchanged); with `allow_none` a first component
// below 0 stores (-1, -1, -1).
int lsp_arg_colour(const QelItem* item, double* colour, bool allow_none);
int lsp_arg_bool(const QelItem* item, int* value);  // missing or nil 0, T 1
int lsp_arg_ename(const QelItem* item, HostName* entity);
int lsp_arg_ss(const QelItem* item, HostName* set);
int lsp_unit_value(double value);
// A name of at most `length` (8 or 16) characters, cut, upper-cased and checked with
// name_valid8 or name_valid16; else message (group, refusal) with it. `name` holds length + 1.
int lsp_arg_name(const QelItem* item, char* name, std::size_t length, int group, int refusal);  // 1 within 0..1, else 0 after message (6,8)

// 1 when `value` passes the test `kind` (1 to 12; another kind always passes) against `low` and
// `high`; else the report (13,5) and (13,31) or (13,32), and 0.
int lsp_range_short(short value, short low, short high, int kind);
int lsp_range_real(double value, double low, double high, int kind);

// A 4 x 4 matrix: nil leaves it; else exactly four rows, each nil, empty (unchanged) or four
// numbers. `item` moves past what was read.
int lsp_arg_matrix(const QelItem** item, double (*matrix)[4]);

// The argument after `item`: past the matching RV_LISTEND when `item` opens a sub-list.
const QelItem* lsp_next(const QelItem* item);
// The items of the sub-list that `item` opens: its first item (null when empty), and the end
// mark in `end`. Null and `end` null when `item` opens none.
const QelItem* lsp_sublist(const QelItem* item, const QelItem** end);
// The sub-list argument `item` of at most `limit` elements: 1 with its first item and end mark,
// 0 when it holds more (no message), -1 after the type report when `item` is no sub-list.
int lsp_sublist_of(const QelItem* item, int limit, const QelItem** first, const QelItem** end);

// The option of a form: the first letter of its first argument, upper-cased, when the whole text
// matches `pattern` (qel_wildmatch); else message (group,1) with the text, and 0.
char lsp_option(const QelItem* item, const char* pattern, int group, char* text, std::size_t size);

// A list answered to LISP, built item by item; freed with the builder.
class LspList {
public:
    LspList() = default;
    LspList(const LspList&) = delete;
    LspList& operator=(const LspList&) = delete;
    ~LspList() { qel_freelist(head_); }
    // Appends `items` (a list made by the host, taken over; null adds nothing).
    LspList& add(QelItem* items);
    LspList& nil_or(QelItem* items);  // `items` as a sub-list, or nil when null
    LspList& truth(bool value);       // T or nil
    int answer();                     // qel_retlist: kLspReturned
private:
    QelItem* head_ = nullptr;
    QelItem** tail_ = &head_;
};
