// Lists that take more than one hand-over, in both directions.
//
// From the program: batches from slot 0 until a type-0 slot; a batch with a type-13 slot, or
// with no end within slots 0-18, means more follows. A long string comes first in chunks
// (slot 0 type 25: length, real type word, 495 bytes at offset 12), and the batch that follows
// has it as slot 0 type 26.
//
// To the program: the same rules read the other way. A long string sits in slot 0 of a batch of
// its own with its first chunk; the program asks for each further chunk with its continuation
// code, then sends the negated code, and gets the batch again (slot 0 type 25 with the length
// and the type word) with the items that follow from slot 1.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "hostlink/qlk_area.h"
#include "standins/host/link/host_value.h"

namespace quillhost {

class IncomingList {
  public:
    enum class Step { kMore, kDone, kMalformed };

    // Says, at each type-0 slot, whether the values read so far (the empty slot included, as
    // type 5000) make the whole request.
    using Completion = std::function<bool(const HostList& values)>;

    // A list that ends at its first type-0 slot; with `complete`, a request laid out in fields
    // with empty slots among them, which ends where `complete` says.
    IncomingList() = default;
    explicit IncomingList(Completion complete) : complete_(std::move(complete)) {}

    // Takes the area of one hand-over of the transfer.
    Step take(qlk::ConstArea area);

    const HostList& values() const { return values_; }

  private:
    Step take_chunk(qlk::ConstArea area);

    Completion complete_;
    HostList values_;
    std::string long_text_;  // the long string being received
    std::size_t long_length_ = 0;
};

class OutgoingList {
  public:
    explicit OutgoingList(const HostList& values);

    bool done() const { return next_ == frames_.size(); }

    // Writes the next hand-over's data (area offsets 2-511; the code is the caller's).
    void write_next(qlk::Area area);

    std::size_t frames() const { return frames_.size(); }

  private:
    void end_batch(int cursor);

    std::vector<qlk::AreaBytes> frames_;
    qlk::AreaBytes batch_{};
    std::size_t next_ = 0;
};

}  // namespace quillhost
