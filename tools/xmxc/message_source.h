// The message-source model: what a message source declares, passed from the source parser to
// the block writer, and what the block decoder gives back from a compiled block.
//
// A module's messages are numbered by position: messages[i] is message number i + 1. Values are
// kept unscrambled and in host order; the writer decides the stored form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "msgfile/xmx_format.h"

namespace xmx {

// Largest block: readers take the trailer's length word as signed.
inline constexpr std::uint64_t kMaxBlockLength = 0x7FFFFFFF;

// Largest module id the compiler accepts: ids are small group numbers, and every id below the
// highest takes a module-table entry.
inline constexpr std::uint32_t kMaxModuleId = 0x7FFF;

// Largest message count of a module: the count is a signed 16-bit field, numbers have 15 bits.
inline constexpr std::size_t kMaxMessages = 0x7FFF;

// A problem found in a source or a model, with the source line it comes from (0: none).
struct Diagnostic {
    unsigned line = 0;
    std::string text;

    // "line 12: text", or the text alone when there is no line.
    std::string describe() const;
};

// A header value and the source line that set it (0 while it keeps its default).
template <typename T>
struct Setting {
    T value;
    unsigned line = 0;
};

// One character-table entry, as the block stores it.
struct CharEntry {
    std::uint16_t flags = 0;            // kChar* type flags
    std::uint16_t partner = 0;          // other-case form of the byte, 0 to 0xFF
    std::uint16_t collating_class = 0;  // sort weight of the byte, 0 to 0xFF

    friend bool operator==(const CharEntry&, const CharEntry&) = default;
};

// The plain ASCII classification that every character table starts from.
CharEntry ascii_char_entry(std::uint8_t byte);

// One character-table entry that differs from (or restates) the ASCII one.
struct CharOverride {
    std::uint8_t byte = 0;
    CharEntry entry;
    unsigned line = 0;
};

struct Message {
    std::uint8_t kind = 2;
    bool pinned = false;               // its message-table entry is pinned
    std::string bytes;                 // byte and text kinds; a text without its NUL
    std::vector<std::uint64_t> units;  // unit kinds 9, 10 and 11
    unsigned line = 0;
};

struct Module {
    std::uint32_t id = 0;
    std::vector<Message> messages;  // messages[i] is number i + 1
    unsigned line = 0;
};

struct MessageSource {
    Setting<std::string> description{""};
    Setting<std::string> second_name{""};
    Setting<std::string> charset{"ascii"};
    Setting<std::string> language{"en"};
    Setting<std::uint16_t> version{kFormatVersion};
    Setting<std::uint32_t> per_entry{1};
    Setting<std::optional<std::uint32_t>> budget{std::nullopt};  // none: no cache budget
    Setting<std::uint16_t> alpha_mode{kDefaultAlphaMode};
    std::vector<CharOverride> chars;
    std::vector<Module> modules;  // in any order; ids not declared are vacant
};

// Width in bytes of one unit of a unit kind (9: 2, 10: 4, 11: 8); 0 for every other kind.
std::size_t unit_width(std::uint8_t kind);

// Whether records of this kind hold a text stored with a terminating NUL: every kind but the
// byte kinds 1 and 7 and the unit kinds.
bool is_text_kind(std::uint8_t kind);

// Length of the message's record, head included, before any limit is applied.
std::uint64_t record_length(const Message& message);

}  // namespace xmx
