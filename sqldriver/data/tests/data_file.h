// Shared pieces of the data files' tests: a compiled file of the build tree decoded with the
// message compiler's decoder (which checks the block the way the readers rely on it), a cursor
// that reads consecutive messages of a group the way the runtime's loaders do, and the opening
// messages of a definition file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/xmxc/block_decoder.h"

namespace kuvdata_test {

using Units = std::vector<std::uint16_t>;

// The path of a compiled data file (or the profile) in the build tree.
std::string data_path(const std::string& name);

// The decoded block of a compiled data file; the test fails when it does not decode.
xmx::DecodedBlock decode_data_file(const std::string& name);

// Module `id` of a decoded block; null (and a test failure) when it is vacant.
const xmx::Module* find_module(const xmx::DecodedBlock& block, std::uint32_t id);

// Reads the messages of one module from a message number on, one after another.
class MessageCursor {
  public:
    MessageCursor(const xmx::Module& module, std::size_t first_number);

    // The number of the message that next() gives.
    std::size_t number() const { return next_; }
    bool at_end() const { return next_ > module_.messages.size(); }

    // The next message; a test failure and an empty message past the end.
    const xmx::Message& next();

    // The units of the next message, which must be of kind 9.
    Units next_units();

    // The one byte of the next message, which must be of kind 7.
    std::uint8_t next_byte();

    // A table of rows {first unit, row_length - 1 more units} up to its end message {0xFFFF}:
    // {first unit: the other units}. Fails the test unless every row has `row_length` units, a
    // first unit below 256, first units rising, and the end is one unit 0xFFFF.
    std::map<unsigned, Units> rows(std::size_t row_length);

  private:
    const xmx::Module& module_;
    std::size_t next_;
};

// Group 1 of the definition file <name>.xmx of a character set or collation, read past its
// first two messages (the name, which must be `name`, and what it is) to message 3.
class DefinitionGroup {
  public:
    explicit DefinitionGroup(const std::string& name);

    // Null when the file has no group 1 (the test has failed then).
    MessageCursor* cursor() { return cursor_ ? &*cursor_ : nullptr; }

  private:
    xmx::DecodedBlock block_;
    std::optional<MessageCursor> cursor_;
};

inline constexpr std::uint16_t kEnd = 0xFFFF;

}  // namespace kuvdata_test
