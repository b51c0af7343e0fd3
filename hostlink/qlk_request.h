// Helpers that the qel_ functions share to fill a request and read its answer: the cursor and
// continuation code of a new request, values at fixed slots, texts inline or carried in chunks,
// and the answer's slots read into the caller's buffers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "hostlink/qel.h"

namespace qlk {

// Starts a request's data: cursor 0 (or `first_slot`), continuation code `code`.
void begin_request(int code, int first_slot = 0);

// Fixed values at `slot`.
void put_short(int slot, int value);
void put_real(int slot, double value);
void put_empty(int slot);  // type 0

// Writes `text` inline at `slot` (type 5; a null text as type 0 when `null_as_empty`, else as
// ""). False, nothing written, when it does not end before offset 511: a text that must sit at
// a fixed slot is refused rather than sent cut or empty.
bool put_inline_text(const char* text, int slot, bool null_as_empty = false);

// True when `texts` (null as "") written one after another from `first_slot`, and an end marker
// after them, fit one batch: members that send a few names in a row refuse longer ones.
bool texts_fit(int first_slot, std::initializer_list<const char*> texts);

// Writes `text` (null as "") at the cursor, reserving its slots, as one of several strings in a
// row (checked with texts_fit first). False when a batch failed.
bool put_next_text(const char* text);

// Writes the end marker at the cursor, ending a batch first when the area is full (a pending
// long string is carried in chunks then). False when that failed.
bool put_end();

// Writes `item` alone from slot 0 with the end marker after it; a string too long for the area
// is carried in chunks at once, with the current continuation code. False when a transfer
// failed or the item cannot travel.
bool put_alone(const QelItem* item);

// qlk_status(qlk_transact(code)).
int transact_status(int code);

// The string of answer slot `slot`: inline (type 5), or at slot 0 a long string (type 25) read
// in chunks with continuation code 28. Nothing for any other slot or a failed transfer.
std::optional<std::string> answer_text(int slot);

// qlk_get_value of answer slot 0, which also takes a long string whole (its text then stays in
// the library until the next string is read): the link stays in step with the host.
bool answer_value(QelItem* item);

// Copies `text` and a zero into `buffer` of `size` bytes, cut to fit (nothing for size <= 0).
void copy_text(std::string_view text, char* buffer, int size);

// The i16 value of answer slot `slot` when its type is a short.
std::optional<int> answer_short(int slot);

// True when the link has been closed: the members that the programs rely on to say so give
// RTREJECT at once.
bool link_lost();

// Prints the link's message `number` formatted with one integer, with qel_apperror.
void print_error_number(int number, int value);

}  // namespace qlk
