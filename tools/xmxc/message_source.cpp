// The ASCII character table and the kind rules of the message-source model.
#include "tools/xmxc/message_source.h"

namespace xmx {

std::string Diagnostic::describe() const {
    if (line == 0) return text;
    return "line " + std::to_string(line) + ": " + text;
}

// The collating class is the byte value itself, so without overrides the sort weights follow byte
// order: 'A' gets 0x41.
CharEntry ascii_char_entry(std::uint8_t byte) {
    return {ascii_char_flags(byte), ascii_case_partner(byte), byte};
}

// The result 0 doubles as the test for "not a unit kind" in is_text_kind, record_length and the
// parser, so a new unit kind has to be added here.
std::size_t unit_width(std::uint8_t kind) {
    switch (kind) {
        case kKindUnits16:
            return 2;
        case kKindUnits32:
            return 4;
        case kKindUnits64:
            return 8;
        default:
            return 0;
    }
}

bool is_text_kind(std::uint8_t kind) {
    return kind != kKindRawText && kind != kKindBytes && unit_width(kind) == 0;
}

// The text "Hi" of kind 2 has a body of 2 + 1 = 3 bytes, the extra one for its NUL; three units of
// kind 10 have 3 * 4 = 12. The head is added to both.
std::uint64_t record_length(const Message& message) {
    const std::size_t width = unit_width(message.kind);
    const std::uint64_t body = width != 0
                                   ? message.units.size() * width
                                   : message.bytes.size() + (is_text_kind(message.kind) ? 1 : 0);
    return kRecordHeadSize + body;
}

}  // namespace xmx
