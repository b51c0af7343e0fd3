// The dump listing: each part of a decoded block printed as the source statement that makes it.
#include "tools/xmxc/dump_listing.h"

#include <cstdio>
#include <string_view>

namespace xmx {
namespace {

// "0x" and `digits` upper-case hexadecimal digits.
std::string hex(std::uint64_t value, int digits) {
    // The longest result is 19 characters: the two of the prefix, 16 digits for a 64-bit value and
    // the terminating NUL. `digits` is a minimum, so a wider value is printed in full rather than
    // cut.
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// A quoted source string holding `bytes`, with the escapes the parser knows.
std::string quoted(std::string_view bytes) {
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\\' || c == '"') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Control characters, NUL and bytes from 0x7F up become \xHH; substr drops the "0x"
            // that hex() puts in front, so byte 0xE9 gives \xE9. The parser reads exactly two
            // digits after \x, so a plain digit that follows is not drawn into the escape. As no
            // raw newline is left, a quoted value can also stand in a "#" comment line.
            text += "\\x" + hex(byte, 2).substr(2);
        } else {
            text += c;
        }
    }
    return text + "\"";
}

// Picks the notation the parser expects for the message's kind. An empty unit or byte message
// gives no text at all, while an empty text gives a pair of quotes, because the parser insists on
// a string there.
std::string value_text(const Message& message) {
    const std::size_t width = unit_width(message.kind);
    std::string text;
    if (width != 0) {
        for (const std::uint64_t unit : message.units)
            text += (text.empty() ? "" : " ") + hex(unit, 2 * static_cast<int>(width));
    } else if (message.kind == kKindBytes) {
        // Without the cast a negative char would be widened with its sign, and byte 0xE9 would
        // print as FFFFFFFFFFFFFFE9 instead of E9.
        for (const char c : message.bytes)
            text += (text.empty() ? "" : " ") + hex(static_cast<unsigned char>(c), 2).substr(2);
    } else {
        text = quoted(message.bytes);
    }
    return text;
}

// Has to come before the modules, since the parser refuses header statements after the first
// module. Values that have no statement of their own go into "#" lines, which the parser skips.
void list_header(const DecodedBlock& block, std::string& out) {
    out += "# block of " + std::to_string(block.block_length) + " bytes at file offset " +
           std::to_string(block.block_offset) + "; compiler word " +
           std::to_string(block.compiler_word) + "; revision stamp " +
           quoted(block.revision_stamp) + "\n# N0-N15:";
    for (const std::uint32_t number : block.numbers) out += " " + std::to_string(number);
    const MessageSource& source = block.source;
    out += "\ndescription " + quoted(source.description.value) + "\nname " +
           quoted(source.second_name.value) + "\ncharset " + quoted(source.charset.value) +
           "\nlanguage " + quoted(source.language.value) + "\nversion " +
           std::to_string(source.version.value) + "\nper-entry " +
           std::to_string(source.per_entry.value) + "\nbudget " +
           (source.budget.value ? std::to_string(*source.budget.value) : "none") + "\nalpha-mode " +
           std::to_string(source.alpha_mode.value) + "\n";
    for (const CharOverride& override : source.chars) {
        out += "char " + hex(override.byte, 2) + " flags=" + hex(override.entry.flags, 4) +
               " partner=" + hex(override.entry.partner, 4) +
               " class=" + hex(override.entry.collating_class, 4) + "\n";
    }
}

}  // namespace

std::string dump_listing(const DecodedBlock& block) {
    std::string out;
    list_header(block, out);
    std::uint32_t next_id = 0;
    for (const Module& module : block.source.modules) {
        // Relies on modules in ascending id order. With modules 1 and 3, ids 0 and 2 are listed as
        // vacant; next_id then stands at 4, and the loop after the modules carries on from there
        // up to the header's module count.
        for (; next_id < module.id; ++next_id)
            out += "# module " + std::to_string(next_id) + " vacant\n";
        next_id = module.id + 1;
        out += "module " + std::to_string(module.id) + "   # message count " +
               std::to_string(module.messages.size()) + "\n";
        for (std::size_t i = 0; i < module.messages.size(); ++i) {
            const Message& message = module.messages[i];
            out += std::to_string(i + 1) + " kind=" + std::to_string(message.kind) +
                   (message.pinned ? " pinned " : " ") + value_text(message) + "   # " +
                   std::to_string(module.id) + ":" + std::to_string(i + 1) + ", " +
                   std::to_string(record_length(message)) + " bytes\n";
        }
    }
    for (; next_id < block.numbers[kN6ModuleCount]; ++next_id)
        out += "# module " + std::to_string(next_id) + " vacant\n";
    return out;
}

}  // namespace xmx
