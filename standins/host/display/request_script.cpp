// Reading request scripts: lines into steps, words into packet fields.
#include "standins/host/display/request_script.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>

namespace quillhost {
namespace {

// The words of a line; a word may be a field whose value is quoted, blanks and all.
std::vector<std::string_view> split_words(std::string_view line) {
    // The words are views into the caller's text, so they must not outlive it.
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at >= line.size()) break;
        std::size_t end = at;
        bool quoted = false;
        // Blanks end a word only outside quotes, so 31 t20="a b" s2=5 gives three words. A quote
        // left open runs on to the end of the line.
        while (end < line.size() && (quoted || (line[end] != ' ' && line[end] != '\t'))) {
            if (line[end] == '"') quoted = !quoted;
            ++end;
        }
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole text must be used up, so 12x fails, as do an empty text and a leading plus sign. The
// type of `value` selects integer or floating-point parsing.
template <class T>
bool parse_number(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end;
}

// Both bounds are inclusive; a number too large for long long already fails in parse_number.
bool parse_integer_in(std::string_view text, long long low, long long high, long long& value) {
    return parse_number(text, value) && value >= low && value <= high;
}

int hex_digit(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// Writes one field word into the packet and moves `end` past it; the failure text otherwise.
std::string apply_field(std::string_view word, OrbelPacket& packet, std::size_t& end) {
    // A word is a kind letter, a decimal offset, an equals sign and a value: s20=5 puts the short
    // 5 at offset 20.
    const std::size_t equals = word.find('=');
    if (word.size() < 3 || equals == std::string_view::npos) return "not a field: ";
    const char kind = word[0];
    std::size_t offset = 0;
    if (!parse_number(word.substr(1, equals - 1), offset)) return "bad offset in ";
    std::string_view value = word.substr(equals + 1);
    long long number = 0;
    // Besides checking the room, this raises `end`, so each kind calls it before it writes. Taking
    // the maximum lets fields come in any order: after i40 a later s20 leaves `end` at 44.
    const auto fits = [&](std::size_t width) {
        if (!OrbelPacket::fits(offset, width)) return false;
        end = std::max(end, offset + width);
        return true;
    };
    switch (kind) {
        case 'b':
            // The range covers signed and unsigned notation alike: -1 and 255 store the same byte.
            if (!fits(1) || !parse_integer_in(value, -128, 255, number)) return "bad byte ";
            packet.set_byte(offset, static_cast<std::uint8_t>(number));
            return {};
        case 's':
            if (!fits(2) || !parse_integer_in(value, -32768, 32767, number)) return "bad short ";
            packet.set_short(offset, static_cast<std::int16_t>(number));
            return {};
        case 'u':
            if (!fits(2) || !parse_integer_in(value, 0, 65535, number)) return "bad ushort ";
            packet.set_ushort(offset, static_cast<std::uint16_t>(number));
            return {};
        case 'i':
            // Accepts both notations of 32 bits: -1 and 4294967295 store the same four bytes.
            if (!fits(4) || !parse_integer_in(value, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::uint32_t>::max(), number)) {
                return "bad int ";
            }
            packet.set_int(offset, static_cast<std::int32_t>(static_cast<std::uint32_t>(number)));
            return {};
        case 'd': {
            double real = 0;
            if (!fits(8) || !parse_number(value, real)) return "bad double ";
            packet.set_double(offset, real);
            return {};
        }
        case 't': {
            // The quotes are optional and removed only as a pair; the size test keeps a lone quote
            // from counting as both ends.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            if (!fits(value.size())) return "text does not fit: ";
            auto bytes = packet.bytes(offset, value.size());
            for (std::size_t i = 0; i < value.size(); ++i) {
                bytes[i] = static_cast<std::uint8_t>(value[i]);
            }
            return {};
        }
        case 'x': {
            // Two digits make a byte, so x8=0aff writes 10 and 255 at offsets 8 and 9. The even
            // length also keeps the read of the second digit within the value.
            if (value.size() % 2 != 0 || !fits(value.size() / 2)) return "bad bytes ";
            auto bytes = packet.bytes(offset, value.size() / 2);
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const int high = hex_digit(value[2 * i]);
                const int low = hex_digit(value[2 * i + 1]);
                if (high < 0 || low < 0) return "bad bytes ";
                bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
            }
            return {};
        }
        default:
            return "unknown field kind in ";
    }
}

// Adds at most one step to the script and returns an empty string on success. A blank line
// succeeds without adding a step.
std::string parse_line(std::string_view line, OrbelPacket& packet, RequestScript& script) {
    const auto words = split_words(line);
    if (words.empty()) return {};
    if (words[0] == "resize") {
        ScriptResize resize;
        if (words.size() != 3 || !parse_number(words[1], resize.width) ||
            !parse_number(words[2], resize.height)) {
            return "resize needs a width and a height";
        }
        script.steps.emplace_back(resize);
        return {};
    }
    long long code = 0;
    if (!parse_integer_in(words[0], -32768, 32767, code)) {
        return "not a request code: " + std::string(words[0]);
    }
    // The packet is shared by all lines; without this, fields of an earlier request would show
    // through in the gaps of this one.
    std::ranges::fill(packet.buffer(), 0);
    packet.set_short(0, static_cast<std::int16_t>(code));
    // The request code takes the first two bytes, so a line without fields still gives a request
    // of two bytes.
    std::size_t end = 2;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (std::string fault = apply_field(words[i], packet, end); !fault.empty()) {
            return fault + std::string(words[i]);
        }
    }
    // Only the bytes up to the end of the furthest field are kept: 6 s10=1 gives 12 bytes, with
    // zeros between the code and the field.
    const auto used = packet.bytes(0, end);
    script.steps.emplace_back(ScriptRequest{{used.begin(), used.end()}});
    return {};
}

}  // namespace

// Clears the whole packet first, so that bytes past the stored ones are zero and nothing remains
// from its previous use. The copy stops at the packet's capacity.
void ScriptRequest::fill(OrbelPacket& packet) const {
    std::ranges::fill(packet.buffer(), 0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), kOrbelPacketCapacity),
                packet.buffer().begin());
}

// Steps are appended to `script` without clearing it, and those of the lines before a faulty one
// stay there when this returns false.
bool parse_request_script(std::string_view text, RequestScript& script, std::string& failure) {
    auto packet = std::make_unique<OrbelPacket>();
    int number = 0;
    while (!text.empty()) {
        // Counted before comments and blank lines are dropped, so the number in a failure matches
        // the line in the text.
        ++number;
        const std::size_t end = text.find('\n');
        // Without a final newline `end` is npos, and substr takes all that is left.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (const std::size_t comment = line.find('#'); comment != std::string_view::npos) {
            line = line.substr(0, comment);
        }
        if (std::string fault = parse_line(line, *packet, script); !fault.empty()) {
            failure = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
    }
    return true;
}

}  // namespace quillhost
