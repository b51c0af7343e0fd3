// Assembling the program's lists and laying out the host's lists in batches.
#include "standins/host/link/transfers.h"

#include <algorithm>
#include <cstring>

#include "standins/host/link/slot_values.h"

namespace quillhost {

// Every chunk repeats the full length, and the chunk's own size is worked out from what is still
// missing. A text of 1200 bytes arrives as 495, 495 and 210.
IncomingList::Step IncomingList::take_chunk(qlk::ConstArea area) {
    const std::int32_t length = qlk::load_i32(area, qlk::value_offset(0));
    if (length < 0 || length > qlk::kMaxLongString) return Step::kMalformed;
    // Both fields are clear only before a first chunk, so that chunk fixes the length which the
    // later ones must match.
    if (long_text_.empty() && long_length_ == 0) long_length_ = static_cast<std::size_t>(length);
    // The size test also refuses a length of 0 and a chunk sent after the text is whole.
    if (static_cast<std::size_t>(length) != long_length_ || long_text_.size() >= long_length_) {
        return Step::kMalformed;
    }
    const std::size_t chunk = std::min(qlk::kChunkSize, long_length_ - long_text_.size());
    long_text_.append(reinterpret_cast<const char*>(area.data() + qlk::kChunkOffset), chunk);
    return Step::kMore;
}

IncomingList::Step IncomingList::take(qlk::ConstArea area) {
    if (qlk::slot_type(area, 0) == qlk::kSlotLongString) return take_chunk(area);
    for (int slot = 0; slot < qlk::kSlotCount;) {
        const int type = qlk::slot_type(area, slot);
        if (type == qlk::kSlotEnd) {
            if (!complete_) return Step::kDone;
            // The empty field is stored before asking, so that later values keep their position in
            // the request.
            values_.emplace_back().type = kEmptySlot;
            if (complete_(values_)) return Step::kDone;
            ++slot;
            continue;
        }
        if (type == qlk::kSlotContinue) return Step::kMore;
        // A carried string is accepted only in slot 0 and only once all its chunks are in.
        if (type == qlk::kSlotCarried &&
            (slot != 0 || long_text_.size() != long_length_ || long_length_ == 0)) {
            return Step::kMalformed;
        }
        const auto read = read_slot(area, slot, long_text_);
        // A value of zero slots would keep this loop on the same slot for ever.
        if (!read || read->slots == 0) return Step::kMalformed;
        // Clearing both fields lets another long string start later in the same list.
        if (type == qlk::kSlotCarried) {
            long_text_.clear();
            long_length_ = 0;
        }
        values_.push_back(read->value);
        slot += read->slots;
    }
    return Step::kMore;
}

void OutgoingList::end_batch(int cursor) {
    // A batch that fills every slot has no room for the marker; the missing end says that more
    // follows.
    if (cursor < qlk::kSlotCount) qlk::set_slot_type(batch_, cursor, qlk::kSlotContinue);
    frames_.push_back(batch_);
    batch_ = {};
}

OutgoingList::OutgoingList(const HostList& values) {
    int cursor = 0;
    for (const HostValue& value : values) {
        if (is_long_string(value)) {
            if (cursor > 0) end_batch(cursor);
            // Slot 0 header: type 25, the length, the real type word.
            auto header = [&](qlk::Area area) {
                qlk::set_slot_type(area, 0, qlk::kSlotLongString);
                qlk::store_i32(area, qlk::value_offset(0),
                               static_cast<std::int32_t>(value.text.size()));
                qlk::store_i32(area, qlk::value_offset(0) + 4, string_word(value));
            };
            for (std::size_t done = 0; done < value.text.size(); done += qlk::kChunkSize) {
                qlk::AreaBytes frame{};
                header(frame);
                std::memcpy(frame.data() + qlk::kChunkOffset, value.text.data() + done,
                            std::min(qlk::kChunkSize, value.text.size() - done));
                frames_.push_back(frame);
            }
            // The header is repeated in the open batch, so the items after the string start at
            // slot 1.
            header(batch_);
            cursor = 1;
            continue;
        }
        const int count = qlk::slots_for_bytes(value_bytes(value) > 0 ? value_bytes(value) - 1 : 0);
        // With 19 slots, a value of 3 slots at cursor 17 would need 20, so it moves to slot 0 of a
        // new batch.
        if (cursor > 0 && cursor + count > qlk::kSlotCount) {
            end_batch(cursor);
            cursor = 0;
        }
        write_slot(batch_, cursor, value);
        cursor += count;
    }
    // When the values end exactly at the last slot, the end marker goes alone into one more batch.
    if (cursor >= qlk::kSlotCount) {
        end_batch(cursor);
        cursor = 0;
    }
    qlk::set_slot_type(batch_, cursor, qlk::kSlotEnd);
    frames_.push_back(batch_);
}

// Call only while done() is false, since next_ is not checked here.
void OutgoingList::write_next(qlk::Area area) {
    const qlk::AreaBytes& frame = frames_[next_++];
    std::copy(frame.begin() + 2, frame.end(), area.begin() + 2);
}

}  // namespace quillhost
