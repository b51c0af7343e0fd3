// Reading the definition tables of message files: consecutive messages of one group, each a
// run of 16-bit units (kind 9) or a byte (kind 7), as the Unicode-table, character-set and
// collation loaders take them one after another.
#pragma once

#include <cstdint>
#include <cstring>

class CKuvXmxReader;

// The units of one message, read in host order.
class KuvUnits {
  public:
    KuvUnits() = default;
    KuvUnits(const void* body, int count)
        : body_(static_cast<const unsigned char*>(body)), count_(count) {}

    int Count() const { return count_; }
    std::uint16_t operator[](int i) const {
        std::uint16_t unit;
        std::memcpy(&unit, body_ + 2 * i, sizeof unit);
        return unit;
    }
    // Copies units `from` to `from + count - 1` into `out`.
    void CopyTo(std::uint16_t* out, int from, int count) const {
        std::memcpy(out, body_ + 2 * from, 2 * static_cast<std::size_t>(count));
    }
    // The end message of a table: one unit 0xFFFF.
    bool IsEnd() const { return count_ == 1 && (*this)[0] == 0xFFFF; }

  private:
    const unsigned char* body_ = nullptr;
    int count_ = 0;
};

// Walks the messages of `group` from message `first` on; every read moves to the next one.
// Reads raise what the reader raises; a message that is not of kind 9 reads as units of count
// -1, which no table accepts.
class CKuvMessageCursor {
  public:
    CKuvMessageCursor(CKuvXmxReader& reader, int group, int first)
        : reader_(reader), group_(group), number_(first) {}

    KuvUnits NextUnits();
    int NextByte();

  private:
    CKuvXmxReader& reader_;
    int group_;
    int number_;
};
