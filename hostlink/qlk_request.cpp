// Filling requests and reading answers for the qel_ functions.
#include "hostlink/qlk_request.h"

#include <algorithm>
#include <cstring>

#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_texts.h"

namespace qlk {

void begin_request(int code, int first_slot) {
    link().cursor = first_slot;
    link().continuation = code;
}

void put_short(int slot, int value) {
    set_slot_type(current_area(), slot, kSlotShort);
    store_i16(current_area(), value_offset(slot), static_cast<std::int16_t>(value));
}

void put_real(int slot, double value) {
    set_slot_type(current_area(), slot, kSlotReal);
    store_real(current_area(), value_offset(slot), value);
}

void put_empty(int slot) {
    set_slot_type(current_area(), slot, kSlotEnd);
}

bool put_inline_text(const char* text, int slot, bool null_as_empty) {
    if (text == nullptr && null_as_empty) {
        put_empty(slot);
        return true;
    }
    const std::string_view shown = text != nullptr ? text : "";
    // The size counts the ending zero. The test stands before the first write, so a refused text
    // leaves the slot and its type as they were.
    if (!fits_inline(slot, shown.size() + 1)) return false;
    write_string(current_area(), value_offset(slot), shown);
    set_slot_type(current_area(), slot, kSlotString);
    return true;
}

bool texts_fit(int first_slot, std::initializer_list<const char*> texts) {
    int slot = first_slot;
    for (const char* text : texts) {
        slot += slots_for_bytes(text != nullptr ? std::strlen(text) : 0);
    }
    // The test is strict because the end marker needs a slot of its own: texts that end exactly at
    // kSlotCount are refused.
    return slot < kSlotCount;
}

bool put_next_text(const char* text) {
    if (text == nullptr) text = "";
    // Reserving may end the batch and start a new one, so the text goes to the slot that comes
    // back, not to the cursor as it stood before the call.
    const int at = qlk_reserve_slots(static_cast<int>(std::strlen(text)));
    return at >= 0 && qlk_put_string(text, at) >= 0;
}

bool put_end() {
    const int end = qlk_reserve_slots(0);
    if (end < 0) return false;
    put_empty(end);
    return true;
}

bool put_alone(const QelItem* item) {
    link().cursor = 0;
    const bool string = item != nullptr && item->type == RV_STRING;
    const int length = string && item->value.string != nullptr
                           ? static_cast<int>(std::strlen(item->value.string))
                           : 0;
    // With the cursor at 0 the reservation ends no batch and gives slot 0, so the value can name
    // that slot directly. A text too long for the area stays pending until put_end reserves the
    // marker's slot.
    if (qlk_reserve_slots(length) < 0 || qlk_put_value(item, 0) < 0) return false;
    return put_end();
}

int transact_status(int code) {
    return qlk_status(qlk_transact(code));
}

std::optional<std::string> answer_text(int slot) {
    ConstArea area = current_area();
    const int type = slot_type(area, slot);
    if (type == kSlotString) {
        const auto text = read_string(area, value_offset(slot));
        if (!text) return std::nullopt;
        return std::string(*text);
    }
    if (type != kSlotLongString || slot != 0) return std::nullopt;
    // This puts the cursor back to 0, so qlk_next_slot meets the long string there and fetches its
    // chunks with code 28.
    begin_request(28);
    if (qlk_next_slot() != 0 || link().carried_text == nullptr) return std::nullopt;
    // The copy is made before the buffer is freed, and the pointer is cleared so that the next
    // long string received does not free it a second time.
    std::string text = link().carried_text;
    std::free(link().carried_text);
    link().carried_text = nullptr;
    return text;
}

bool answer_value(QelItem* item) {
    if (slot_type(current_area(), 0) != kSlotLongString) return qlk_get_value(0, item) != 0;
    const auto text = answer_text(0);
    if (!text) return false;
    link().last_string = *text;
    item->type = RV_STRING;
    item->value.string = link().last_string.data();
    return true;
}

void copy_text(std::string_view text, char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    // One byte is kept for the zero: with size 4, "HELLO" gives length 3 and the buffer holds
    // "HEL".
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
}

std::optional<int> answer_short(int slot) {
    if (slot_type(current_area(), slot) != kSlotShort) return std::nullopt;
    return load_i16(current_area(), value_offset(slot));
}

bool link_lost() {
    return link().closed;
}

void print_error_number(int number, int value) {
    qel_apperror(format_text(number, value).c_str());
}

}  // namespace qlk
