// Writing values into the request area and reading the answer's slots: reserving slots and
// ending batches, long strings in chunks both ways, whole lists, and answers into result lists.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_heap.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_texts.h"

namespace qlk {
namespace {

// Sent to the host in place of the continuation code when there is no memory for a long string it
// has begun to send.
constexpr int kRequestNoRoom = -5;
constexpr int kHostFailure = 5;

// The cursor after an item of `count` slots at `at`; beyond 16 bits it stands at the end.
int advance(int at, int count) {
    // A cursor of kSlotCount reads as a full area: qlk_reserve_slots then writes no continue
    // marker, and qlk_next_slot asks for another batch.
    const long next = static_cast<long>(at) + count;
    return next > 0x7FFF ? kSlotCount : static_cast<int>(next);
}

// Sends the long string pending in slot 0 in 495-byte chunks, each with the continuation code.
// False when the host answered 5 or the link failed.
bool send_pending_string() {
    LinkState& state = link();
    Area area = current_area();
    const char* text = state.pending_text;
    // The pointer is cleared before the first transfer, so a failed one does not leave the string
    // pending for a later batch.
    state.pending_text = nullptr;
    const std::size_t length = std::strlen(text);
    // The type word is read once up front, because the area passes to the host with every request
    // and slot 0 must be filled anew for each chunk.
    const std::int32_t type_word = load_i32(area, value_offset(0) + 4);
    // A text of 1000 bytes goes out as three chunks: 495 at 0, 495 at 495, and min(495, 10) = 10
    // at 990.
    for (std::size_t done = 0; done < length; done += kChunkSize) {
        const std::size_t chunk = std::min(kChunkSize, length - done);
        set_slot_type(area, 0, kSlotLongString);
        // This is the length of the whole text, the same in every chunk, not the size of the
        // chunk.
        store_i32(area, value_offset(0), static_cast<std::int32_t>(length));
        store_i32(area, value_offset(0) + 4, type_word);
        // Zeroing first keeps bytes of the previous chunk out of a shorter last one.
        std::memset(area.data() + kChunkOffset, 0, kChunkSize);
        std::memcpy(area.data() + kChunkOffset, text + done, chunk);
        const int answer = qlk_request(state.continuation);
        if (answer == kHostFailure || link_ended(answer)) return false;
    }
    // Slot 0 now stands for a string already delivered, so the batch goes on from slot 1.
    set_slot_type(area, 0, kSlotCarried);
    return true;
}

// Writes `text` at `slot` inline with `type_word`, or as a long string in slot 0 (type 25, the
// type word at value offset 4) that the next batch end carries in chunks.
int put_text(const char* text, int slot, std::uint16_t type_word) {
    LinkState& state = link();
    if (text == nullptr) text = "";
    const std::size_t length = std::strlen(text);
    Area area = current_area();
    if (fits_inline(slot, length + 1)) {
        write_string(area, value_offset(slot), text);
        set_slot_type(area, slot, static_cast<std::int16_t>(type_word));
        return static_cast<std::int16_t>(type_word);
    }
    // The caller's reservation has already moved the cursor past this slot. Setting it back makes
    // the new reservation put the continue marker here and send the batch, so that the string can
    // start the next one in slot 0.
    if (slot > 0) {
        state.cursor = slot;
        if (qlk_reserve_slots(static_cast<int>(length)) < 0) return -1;
    }
    set_slot_type(area, 0, kSlotLongString);
    // The length is a placeholder: send_pending_string writes the real one with each chunk. The
    // type word below has to be right now, since it is read back from the slot at that time.
    store_i32(area, value_offset(0), 0);
    store_i32(area, value_offset(0) + 4, type_word);
    // Only the pointer is kept, so the caller's text must stay alive and unchanged until the batch
    // ends.
    state.pending_text = text;
    return kSlotLongString;
}

void put_point(Area area, int slot, const double* point, int dimensions) {
    // With two dimensions the third coordinate's bytes keep what they held before; the slot type
    // tells the reader not to use them.
    for (int i = 0; i < dimensions; ++i) {
        store_real(area, value_offset(slot) + 8 * static_cast<std::size_t>(i), point[i]);
    }
}

void put_pair(Area area, int slot, const std::int32_t* name) {
    store_i32(area, value_offset(slot), name[0]);
    store_i32(area, value_offset(slot) + 4, name[1]);
}

// Group 4 travels as a binary chunk unless the area is about a dimension style.
bool travels_as_binary(const QelItem& item) {
    return item.type == 4 && !dimstyle_context(current_area());
}

// The bytes qlk_reserve_slots needs for an item.
int value_bytes(const QelItem& item) {
    if (item.type == RV_STRING) {
        return item.value.string != nullptr ? static_cast<int>(std::strlen(item.value.string)) : 0;
    }
    // Result types other than a string have a fixed size and ask for no more room than an end
    // marker does.
    if (item.type >= RTEMPTY) return 0;
    switch (group_kind(item.type)) {
        case GroupKind::kString: {
            const int length =
                item.value.string != nullptr ? static_cast<int>(std::strlen(item.value.string)) : 0;
            // As a binary chunk the text needs one byte more, the same as the kBinary case below.
            return travels_as_binary(item) ? length + 1 : length;
        }
        case GroupKind::kBinary:
            // A negative length does no harm here: -3 gives -2, which qlk_reserve_slots takes as
            // 0, and qlk_put_group likewise writes such an item as empty.
            return item.value.binary.length + 1;
        default:
            return 0;
    }
}

// Receives the long string whose first chunk is in slot 0: the further chunks on the
// continuation code, then the negated code, after which the host gives the batch back. The
// slot then has type 26 and the text waits in carried_text. False on failure.
bool receive_long_string(int at) {
    LinkState& state = link();
    Area area = current_area();
    const std::int32_t length = load_i32(area, value_offset(0));
    // The length comes from the host, so its range is checked before it sizes the allocation. The
    // chunk layout is fixed to slot 0, so a long string at another slot is refused.
    if (at != 0 || length < 0 || length > kMaxLongString) {
        print_error(kTextBadValue);
        return false;
    }
    auto* text = static_cast<char*>(allocate(static_cast<std::size_t>(length) + 1));
    if (text == nullptr) {
        // The host is told that the transfer stops here; its answer makes no difference, as the
        // read has failed already.
        qlk_request(kRequestNoRoom);
        return false;
    }
    const auto total = static_cast<std::size_t>(length);
    for (std::size_t done = 0; done < total; done += kChunkSize) {
        // The first chunk is already in the area, so a request is due from the second on. A length
        // of 1200 copies 495, 495 and 210 bytes with two requests; a length of 0 skips the loop
        // and sends just the negated code.
        if (done > 0 && link_ended(qlk_request(state.continuation))) {
            std::free(text);
            return false;
        }
        std::memcpy(text + done, area.data() + kChunkOffset, std::min(kChunkSize, total - done));
    }
    text[total] = 0;
    if (link_ended(qlk_request(-state.continuation))) {
        std::free(text);
        return false;
    }
    // The slot is marked after the last answer, because the host rewrites the area with it. From
    // here on effective_word finds the real type in the value's second word.
    set_slot_type(area, 0, kSlotCarried);
    // A text that nobody took over is released here. This happens after the transfer has
    // succeeded, so a failed one leaves the earlier text in place.
    std::free(state.carried_text);
    state.carried_text = text;
    return true;
}

// The type word an answer slot stands for: a carried long string (26) its real type word.
std::uint16_t effective_word(ConstArea area, int at) {
    const auto word = static_cast<std::uint16_t>(slot_type(area, at));
    if (word != kSlotCarried) return word;
    // This is the place where put_text stores the word for the other direction. A slot of type 26
    // with 5 there counts as an ordinary string.
    return static_cast<std::uint16_t>(load_i32(area, value_offset(at) + 4));
}

// A string of an answer slot, duplicated or, when the slot carried a long string, taken over.
char* take_string(ConstArea area, int at) {
    // Ownership moves to the caller. Clearing the pointer keeps receive_long_string from freeing a
    // text that now belongs to a list item.
    if (slot_type(area, at) == kSlotCarried) {
        char* text = link().carried_text;
        link().carried_text = nullptr;
        return text != nullptr ? text : qel_strdup("");
    }
    const auto text = read_string(area, value_offset(at));
    // The view is not zero-terminated, hence the std::string in between. Null means the inline
    // string could not be read, and the callers treat it as a failure.
    return text ? qel_strdup(std::string(*text).c_str()) : nullptr;
}

// `item` may be a whole chain or null. The tail moves on to the last null link, so the next append
// goes after all of it; a null item leaves the tail where it was.
void append(QelItem**& tail, QelItem* item) {
    *tail = item;
    while (*tail != nullptr) tail = &(*tail)->next;
}

// One group-coded item from the slot at `at`; `dropped` when its kind is not carried. Null
// (not dropped) on failure.
QelItem* group_item(int at, std::uint16_t word, bool& dropped) {
    Area area = current_area();
    dropped = false;
    const std::size_t value = value_offset(at);
    // The change is to the stored slot type; `word` keeps its bit for the tests below. A carried
    // slot is left alone, since type 26 is what tells take_string where the text waits.
    if (word == kGroupStartXdata || word == (kGroupStartXdata + 1)) {
        if (slot_type(area, at) != kSlotCarried) {
            set_slot_type(area, at, static_cast<std::int16_t>(word & ~kGroupNegative));
        }
    }
    const int g = group_from_word(word);
    // Negative groups hold an entity name, so -1 becomes kName whatever group_kind would say.
    // Groups -3 and -4 are the exceptions and go through group_kind like the positive ones.
    const bool name = (word & kGroupNegative) && g != -3 && g != -4;
    const GroupKind kind = name ? GroupKind::kName : group_kind(g);
    if (kind == GroupKind::kUnsupported) {
        // The caller skips a dropped item and reads on, while a null without this flag ends the
        // whole read.
        dropped = true;
        return nullptr;
    }
    QelItem* item = qel_newitem(g);
    if (item == nullptr) return nullptr;
    // Each case returns the item once its value is complete; a break means failure and leads to
    // the clean-up after the switch.
    switch (kind) {
        case GroupKind::kString:
            item->value.string = take_string(area, at);
            if (item->value.string == nullptr) break;
            return item;
        case GroupKind::kBinary: {
            const auto bytes = read_binary(area, value);
            if (!bytes) {
                print_error(kTextBadValue);
                break;
            }
            // The extra byte keeps the request above zero when the chunk is empty.
            item->value.binary.bytes = static_cast<char*>(allocate(bytes->size() + 1));
            if (item->value.binary.bytes == nullptr) {
                qel_printf("%s", link_text(kTextOutOfMemory));
                break;
            }
            std::memcpy(item->value.binary.bytes, bytes->data(), bytes->size());
            item->value.binary.length = static_cast<std::int16_t>(bytes->size());
            return item;
        }
        case GroupKind::kPoint:
            item->value.point[0] = load_real(area, value);
            item->value.point[1] = load_real(area, value + 8);
            // Without the bit the slot carries x and y alone, so z is set to 0 rather than read
            // from leftover bytes.
            item->value.point[2] = (word & kGroupHasZ) ? load_real(area, value + 16) : 0.0;
            return item;
        case GroupKind::kReal:
            item->value.real = load_real(area, value);
            return item;
        case GroupKind::kShort:
            item->value.int16 = load_i16(area, value);
            return item;
        case GroupKind::kLong:
            item->value.int32 = load_i32(area, value);
            return item;
        case GroupKind::kName:
            item->value.name[0] = load_i32(area, value);
            item->value.name[1] = load_i32(area, value + 4);
            return item;
        default:  // group -3: no value
            return item;
    }
    qel_freelist(item);
    return nullptr;
}

// qlk_reply_to_grouplist; `failed` tells an empty result from a failure.
QelItem* read_group_items(const QelItem* copy_from, bool already_read, int slot, bool& failed) {
    QelItem* head = nullptr;
    QelItem** tail = &head;
    // Failure is assumed until a slot without the group bit is reached, so the early returns and
    // breaks need not set it.
    failed = true;
    if (copy_from != nullptr) {
        // The new list starts with a group -1 item holding the same name as `copy_from`; its other
        // fields are not copied.
        QelItem* first = qel_newitem(-1);
        if (first == nullptr) return nullptr;
        std::memcpy(first->value.name, copy_from->value.name, sizeof first->value.name);
        append(tail, first);
    }
    // A slot that qlk_next_slot has already given out is passed in, because asking again would
    // step over it.
    int at = already_read ? slot : qlk_next_slot();
    while (at >= 0) {
        const std::uint16_t word = effective_word(current_area(), at);
        if (!(word & kGroupBit)) {
            // Moving the cursor back makes the next qlk_next_slot give this slot again. A long
            // string there is not fetched twice, as its type is now 26 instead of 25.
            link().cursor = at;  // the caller reads this slot
            failed = false;
            return head;
        }
        bool dropped = false;
        QelItem* item = group_item(at, word, dropped);
        if (item == nullptr && !dropped) break;
        if (item != nullptr) append(tail, item);
        at = qlk_next_slot();
    }
    // A failure part-way gives up the items read so far, including the copied name at the head.
    qel_freelist(head);
    return nullptr;
}

}  // namespace
}  // namespace qlk

using namespace qlk;

// Gives the slot for an item of `n` bytes and moves the cursor past it, ending the batch first
// when the item does not fit. Callers must write at the slot returned, which may lie in a fresh
// batch, and must have set the continuation code before. Gives -1 when the transfer failed.
int qlk_reserve_slots(int n) {
    LinkState& state = link();
    Area area = current_area();
    const int count = slots_for_bytes(static_cast<std::size_t>(n < 0 ? 0 : n));
    // An item may end exactly at the area's end: a sum of kSlotCount fits, one more does not. With
    // the cursor at 0 there is nothing to send yet, so an oversized item gets slot 0 and put_text
    // turns it into a long string.
    if (state.cursor > 0 && state.cursor + count > kSlotCount) {
        if (state.cursor < kSlotCount) set_slot_type(area, state.cursor, kSlotContinue);
        if (state.pending_text != nullptr && slot_type(area, 0) == kSlotLongString) {
            if (!send_pending_string()) return -1;
            // No ordinary request is made on this path, since the chunks have already gone out.
            // Slot 0 stays taken by the carried marker, so the new item starts at slot 1.
            state.cursor = advance(1, count);
            return 1;
        }
        const int answer = qlk_request(state.continuation);
        if (answer != 3 && answer != 4) {
            if (!link_ended(answer)) print_error(kTextRejected);
            return -1;
        }
        // The code that opened the request serves for its first batch; later ones use 1 after 105
        // or 1, and 37 after anything else. Both 1 and 37 map to themselves, so the code stays put
        // from then on.
        state.continuation = state.continuation == 105 || state.continuation == 1 ? 1 : 37;
        state.cursor = 0;
    }
    const int at = state.cursor;
    state.cursor = advance(at, count);
    return at;
}

bool qlk_fits_inline(int slot, int n) {
    // `n` is handed on as it is, so a caller with a text must count the ending zero itself, as
    // put_text does.
    return n >= 0 && fits_inline(slot, static_cast<std::size_t>(n));
}

int qlk_put_string(const char* text, int slot) {
    return put_text(text, slot, kSlotString);
}

int qlk_put_point(const double* point, int slot) {
    // A null point writes nothing and leaves the slot's old type, unlike a null name or item,
    // which becomes an end marker.
    if (point == nullptr) return 0;
    put_point(current_area(), slot, point, 3);
    set_slot_type(current_area(), slot, kSlotPoint3D);
    return kSlotPoint3D;
}

int qlk_put_name(const std::int32_t* name, int slot, int type) {
    Area area = current_area();
    if (name == nullptr) {
        set_slot_type(area, slot, kSlotEnd);
        return kSlotEnd;
    }
    put_pair(area, slot, name);
    // The type is the caller's choice and is not checked; qlk_get_name reads back just the entity
    // and pickset types.
    set_slot_type(area, slot, static_cast<std::int16_t>(type));
    return type;
}

int qlk_put_value(const QelItem* item, int slot) {
    Area area = current_area();
    if (item == nullptr) {
        set_slot_type(area, slot, kSlotEnd);
        return kSlotEnd;
    }
    const std::size_t value = value_offset(slot);
    switch (item->type) {
        case RV_REAL:
            store_real(area, value, item->value.real);
            break;
        case RV_POINT2D:
            put_point(area, slot, item->value.point, 2);
            break;
        case RV_POINT3D:
            put_point(area, slot, item->value.point, 3);
            break;
        case RV_SHORT:
            store_i16(area, value, item->value.int16);
            break;
        case RV_STRING:
            // put_text sets the slot type itself, and for a long text that is slot 0 with the
            // long-string type, so the common ending below must be skipped.
            return put_text(item->value.string, slot, kSlotString);
        case RV_ENTITY:
        case RV_PICKSET:
            put_pair(area, slot, item->value.name);
            break;
        case RV_LONG:
            store_i32(area, value, item->value.int32);
            break;
        case RV_QUIET:
        case RV_LISTBEGIN:
        case RV_LISTEND:
        case RV_DOTPAIR:
        case RV_NIL:
        case RV_TRUE:
            // These types say everything by themselves; the -1 is a filler that qlk_reply_to_list
            // reads back as the item's int16.
            store_i16(area, value, -1);
            break;
        default:
            // The slot type has not been touched, so the slot does not pass for a written value.
            return -1;
    }
    // Slot types are the item types less RTEMPTY; qlk_get_value and qlk_reply_to_list add it
    // again.
    set_slot_type(area, slot, static_cast<std::int16_t>(item->type - RTEMPTY));
    return item->type - RTEMPTY;
}

int qlk_put_group(const QelItem* item, int slot) {
    Area area = current_area();
    const std::size_t value = value_offset(slot);
    const std::uint16_t word = group_word(item->type);
    switch (group_kind(item->type)) {
        case GroupKind::kNone:
            store_i16(area, value, 0);
            set_slot_type(area, slot, static_cast<std::int16_t>(kGroupStartXdata));
            // Callers look at the sign of the result, so 3 stands for success here and is not the
            // word that was stored.
            return 3;
        case GroupKind::kString:
            if (travels_as_binary(*item)) {
                const char* text = item->value.string != nullptr ? item->value.string : "";
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
                // The length leaves out the ending zero, as a binary chunk carries its own length.
                // A chunk that is refused fails the item before its type is set.
                if (!write_binary(area, value, {bytes, std::strlen(text)})) return -1;
                break;
            }
            return put_text(item->value.string, slot, word);
        case GroupKind::kBinary: {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(item->value.binary.bytes);
            const auto length =
                static_cast<std::size_t>(std::max<int>(item->value.binary.length, 0));
            // A null pointer is accepted with length 0 and sent as an empty chunk; with a positive
            // length there would be nothing to copy from.
            if (length > 0 && bytes == nullptr) return -1;
            if (!write_binary(area, value, {bytes, length})) return -1;
            break;
        }
        case GroupKind::kPoint:
            // Three coordinates are written whatever the group, so the item's z must hold a
            // defined value.
            put_point(area, slot, item->value.point, 3);
            break;
        case GroupKind::kReal:
            store_real(area, value, item->value.real);
            break;
        case GroupKind::kShort:
            store_i16(area, value, item->value.int16);
            break;
        case GroupKind::kLong:
            store_i32(area, value, item->value.int32);
            break;
        case GroupKind::kName:
            put_pair(area, slot, item->value.name);
            break;
        case GroupKind::kUnsupported:
            return -1;
    }
    set_slot_type(area, slot, static_cast<std::int16_t>(word));
    return word;
}

// Writes the list from `first_slot` and closes it with an end marker. The continuation code must
// be set beforehand, since full batches go out along the way; the last batch stays in the area for
// the caller to send.
int qlk_send_list(const char* name, const QelItem* list, int first_slot) {
    link().cursor = first_slot;
    for (const QelItem* item = list; item != nullptr; item = item->next) {
        const int at = qlk_reserve_slots(value_bytes(*item));
        if (at < 0) return -1;
        const int written =
            item->type < RTEMPTY ? qlk_put_group(item, at) : qlk_put_value(item, at);
        // One bad item fails the whole list, though batches filled before it may have reached the
        // host already.
        if (written < 0) {
            qel_apperror(format_text(kTextBadListValue, name).c_str());
            return -1;
        }
    }
    // When the last item was a long string still pending, this reservation is what sends its
    // chunks; the marker then goes to slot 1.
    const int end = qlk_reserve_slots(0);
    if (end < 0) return -1;
    set_slot_type(current_area(), end, kSlotEnd);
    return 100;
}

// Gives the next answer slot and moves the cursor past its value, fetching another batch or a
// whole long string when needed. Gives -1 when the link ended or a value is malformed.
int qlk_next_slot() {
    LinkState& state = link();
    Area area = current_area();
    // Codes 1 and 28 are exempt from this check. A mismatch is reported, but the read goes on.
    if (state.continuation != 1 && state.continuation != 28 && code(area) != 11) {
        print_error(kTextHandshakeFailed);
    }
    if (state.cursor >= kSlotCount || slot_type(area, state.cursor) == kSlotContinue) {
        const int answer = qlk_request(state.continuation);
        if (link_ended(answer)) return -1;
        // An unexpected answer is also just reported; the new batch is read from slot 0 as long as
        // the link holds.
        if (answer != 4 && answer != 37 && answer != 11 && answer != 3) print_error(kTextRejected);
        state.cursor = 0;
    }
    const int at = state.cursor;
    const auto word = static_cast<std::uint16_t>(slot_type(area, at));
    if (word == kSlotLongString) {
        if (!receive_long_string(at)) return -1;
        // The text is now in carried_text, so the string takes up one slot however long it is.
        state.cursor = at + 1;
        return at;
    }
    int count = 1;
    if (word == kSlotString) {
        count = slots_of_string(area, at);
    } else if ((word & kGroupBit) && !(word & kGroupNegative)) {
        const GroupKind kind = group_kind(group_from_word(word));
        if (kind == GroupKind::kString) count = slots_of_string(area, at);
        if (kind == GroupKind::kBinary) count = slots_of_binary(area, at);
    }
    // A count of 0 marks a string or chunk whose extent cannot be told. Going on would leave the
    // cursor on the same slot for good.
    if (count == 0) {
        print_error(kTextBadValue);
        return -1;
    }
    state.cursor = advance(at, count);
    return at;
}

int qlk_get_point(int slot, double* point) {
    ConstArea area = current_area();
    const int type = slot_type(area, slot);
    // A slot of another type leaves the caller's point untouched.
    if (type != kSlotPoint2D && type != kSlotPoint3D) return 0;
    for (int i = 0; i < 3; ++i) {
        point[i] = i < 2 || type == kSlotPoint3D
                       ? load_real(area, value_offset(slot) + 8 * static_cast<std::size_t>(i))
                       : 0.0;
    }
    return 1;
}

int qlk_get_name(int slot, std::int32_t* name) {
    ConstArea area = current_area();
    const int type = slot_type(area, slot);
    if (type != kSlotEntity && type != kSlotPickset) return 0;
    name[0] = load_i32(area, value_offset(slot));
    name[1] = load_i32(area, value_offset(slot) + 4);
    return 1;
}

int qlk_get_string(int slot, char* buffer, int size) {
    ConstArea area = current_area();
    if (size <= 0) return 0;
    // The buffer is emptied before the type is looked at, so every failure with a positive size
    // leaves an empty string.
    buffer[0] = 0;
    if (slot_type(area, slot) != kSlotString) return 0;
    const auto text = read_string(area, value_offset(slot));
    if (!text) return 0;
    // A text that is too long is cut and still counts as success: size 5 keeps four characters and
    // the zero.
    const std::size_t length = std::min(text->size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text->data(), length);
    buffer[length] = 0;
    return 1;
}

// Reads a single slot without moving the cursor or sending anything. Long and carried strings have
// no case here and end as RTEMPTY, which is why answer_value handles the long one itself.
int qlk_get_value(int slot, QelItem* item) {
    ConstArea area = current_area();
    const std::size_t value = value_offset(slot);
    const int type = slot_type(area, slot);
    switch (type) {
        case kSlotReal:
            item->value.real = load_real(area, value);
            break;
        case kSlotPoint2D:
        case kSlotPoint3D:
            qlk_get_point(slot, item->value.point);
            break;
        case kSlotShort:
            item->value.int16 = load_i16(area, value);
            break;
        case kSlotString: {
            // The text stays in the library until the next string is read this way.
            const auto text = read_string(area, value);
            if (!text) {
                item->type = RTEMPTY;
                return 0;
            }
            // The item points into last_string, so it must not be freed and loses its text at the
            // next assignment.
            link().last_string.assign(*text);
            item->value.string = link().last_string.data();
            break;
        }
        case kSlotEntity:
        case kSlotPickset:
            qlk_get_name(slot, item->value.name);
            break;
        case kSlotLong:
            item->value.int32 = load_i32(area, value);
            break;
        default:
            item->type = RTEMPTY;
            return 0;
    }
    item->type = static_cast<std::int16_t>(type + RTEMPTY);
    return 1;
}

int qlk_fetch_args(QelItem** list) {
    *list = nullptr;
    const int answer = qlk_request(-1);
    if (answer != 3 && answer != 4 && answer != 11) return -1;
    // The first batch is already in the area, so reading starts at slot 0; further batches are
    // asked for with code 1.
    return qlk_reply_to_list(list, 0, true);
}

QelItem* qlk_reply_to_grouplist(const QelItem* copy_from, bool already_read, int slot) {
    bool failed = false;
    // The flag is dropped here, so null can mean an empty result as well as a failure.
    return read_group_items(copy_from, already_read, slot, failed);
}

// Builds a list the caller owns, mixing group items and result values, up to the end marker.
// `list` is null on failure, and also for an answer that holds nothing but the marker, which still
// gives 100.
int qlk_reply_to_list(QelItem** list, int first_slot, bool arguments) {
    LinkState& state = link();
    *list = nullptr;
    state.cursor = first_slot;
    state.continuation = arguments ? 1 : 28;
    QelItem* head = nullptr;
    QelItem** tail = &head;
    for (;;) {
        const int at = qlk_next_slot();
        if (at < 0) break;
        Area area = current_area();
        const std::uint16_t word = effective_word(area, at);
        if (word == kSlotEnd) {
            *list = head;
            return 100;
        }
        if (word & kGroupBit) {
            bool failed = false;
            // This slot and the group slots after it are read in one go, and the cursor is left on
            // the first other slot for the next turn. `rest` may be null when all of them were
            // dropped.
            QelItem* rest = read_group_items(nullptr, true, at, failed);
            if (failed) break;
            append(tail, rest);
            continue;
        }
        QelItem item{};
        item.type = static_cast<std::int16_t>(word + RTEMPTY);
        const std::size_t value = value_offset(at);
        switch (word) {
            case kSlotReal:
            case kSlotPoint2D:
            case kSlotPoint3D:
            case kSlotEntity:
            case kSlotPickset:
            case kSlotLong:
                qlk_get_value(at, &item);
                break;
            case kSlotShort:
            case kSlotQuiet:
            case kSlotListBegin:
            case kSlotListEnd:
            case kSlotDot:
            case kSlotNil:
            case kSlotTrue:
                item.value.int16 = load_i16(area, value);
                break;
            case kSlotString:
                // The text is an own copy here, not last_string as with qlk_get_value, because
                // several strings of one list must live side by side.
                item.value.string = take_string(area, at);
                if (item.value.string == nullptr) {
                    qel_freelist(head);
                    return -1;
                }
                break;
            default:
                print_error(kTextBadArgumentType);
                qel_freelist(head);
                return -1;
        }
        QelItem* kept = qel_newitem(item.type);
        if (kept == nullptr) {
            // The text is not in the list yet, so qel_freelist would miss it.
            if (word == kSlotString) std::free(item.value.string);
            break;
        }
        // The value is copied whole, so a string passes to the new item, which from here on owns
        // it.
        kept->value = item.value;
        append(tail, kept);
    }
    // Nothing of a broken answer is handed out: the items are freed and `list` keeps the null set
    // at the start.
    qel_freelist(head);
    return -1;
}
