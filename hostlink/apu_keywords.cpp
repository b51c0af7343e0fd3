// The input state, the start and end of a command, the options of the next ask, keyword
// matching and the small checks the asks share.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "hostlink/apu.h"
#include "hostlink/apu_input_state.h"
#include "hostlink/apu_support.h"
#include "hostlink/qlk_request.h"
#include "msgfile/xmf.h"

namespace apu {
namespace {

enum KeywordText : int {
    kTextNoArgument = 7,
    kTextEmptyArgument = 8,
    kTextZero = 13,
    kTextNegative = 14,
};

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(qel_toupper(static_cast<unsigned char>(c)));
    return result;
}

// Runs of separators count as one, and leading or trailing ones yield no empty word. The min
// covers a last word with no separator after it.
std::vector<std::string> split(std::string_view text, std::string_view separators) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(separators, at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        words.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

// A keyword list's word as its keyword and abbreviation: "NEar,NE" or "NEar" both give NEar and
// NE (the leading run before the first lower-case character, at least one character).
struct Keyword {
    std::string word;
    std::string abbreviation;
};

// Anything that is not lower case extends the abbreviation, digits included: "2Point" gives "2P".
// An all lower-case "near" falls back to "n".
Keyword keyword_of(const std::string& entry) {
    const std::size_t comma = entry.find(',');
    if (comma != std::string::npos) return {entry.substr(0, comma), entry.substr(comma + 1)};
    std::size_t run = 0;
    while (run < entry.size() && !qel_islower(static_cast<unsigned char>(entry[run]))) ++run;
    return {entry, entry.substr(0, std::max<std::size_t>(run, 1))};
}

void release_set(const Name& set) {
    qel_ssrelease(set.data());
}

}  // namespace

// The state is built on the first call and then shared by all callers, so what one ask leaves
// behind is seen by the next.
InputState& input() {
    static InputState state;
    return state;
}

void reset_options() {
    input().bits = 0;
    input().keywords.clear();
}

// The argument is consumed even when refused. Since the bits and keywords are cleared here,
// apu_match_keyword, apu_null_input and apu_check_sign have to run before it. last_keyword is left
// alone so that it can still be fetched afterwards.
void finish_argument(int status, std::initializer_list<int> accepted) {
    InputState& state = input();
    if (state.argument_mode) {
        if (state.cursor != nullptr) state.cursor = state.cursor->next;
        bool fine = false;
        for (int code : accepted) fine = fine || status == code;
        state.latch = !fine;
    }
    state.cancelled = status == RTCANCEL;
    reset_options();
}

std::string input_text(int number) {
    const char* text = xmf_get_message(kApuInputModule, number, nullptr);
    return text != nullptr ? text : "";
}

std::optional<double> number_variable(const char* name) {
    QelItem value{};
    if (qel_getvar(name, &value) != RTNORM) return std::nullopt;
    switch (value.type) {
        case RV_SHORT:
            return value.value.int16;
        case RV_REAL:
        case RV_ANGLE:
        case RV_ORIENT:
            return value.value.real;
        case RV_LONG:
            return value.value.int32;
        default:
            return std::nullopt;
    }
}

// The value must fit in 16 bits, as the cast narrows it without a check.
int set_short_variable(const char* name, int value) {
    QelItem item{};
    item.type = RV_SHORT;
    item.value.int16 = static_cast<std::int16_t>(value);
    return qel_setvar(name, &item);
}

}  // namespace apu

using apu::input;

// Mode 1 forces argument mode, mode 0 chooses it when the call has arguments, and other values
// mean interactive input. The cursor may be null in argument mode; finish_argument allows for
// that.
int apu_begin_command(int mode) {
    apu::InputState& state = input();
    const QelItem* arguments = qel_callargs();
    state.argument_mode = mode == 1 || (mode == 0 && arguments != nullptr);
    state.cursor = arguments;
    // Releases what an earlier command left. This has to come before the implied set is stored, or
    // the new set would be released at once.
    apu_end_command();
    std::int32_t implied[2];
    if (qel_ssget("_I", nullptr, nullptr, nullptr, implied) == RTNORM) {
        state.implied = apu::Name{implied[0], implied[1]};
    }
    if (state.argument_mode) {
        qel_retnil();
    } else {
        qel_retquiet();
    }
    // A refusal in the previous command must not make the first ask of this one fail.
    state.latch = false;
    state.cancelled = false;
    return RTNORM;
}

// The records are emptied along with the release, so a second call, or the one in
// apu_begin_command, does not release a set twice.
void apu_end_command() {
    apu::InputState& state = input();
    if (state.implied) apu::release_set(*state.implied);
    state.implied.reset();
    for (const apu::Name& set : state.command_sets) apu::release_set(set);
    state.command_sets.clear();
}

int apu_ask_options(int input_bits, const char* keywords) {
    const int status = qel_askoptions(input_bits, keywords);
    // The copy is taken when the host accepts the options; otherwise the earlier bits and keywords
    // stand. The host gets the full list, while the copy used for matching is cut to kKeywordLimit
    // characters.
    if (status == RTNORM) {
        input().bits = input_bits;
        input().keywords =
            std::string(keywords != nullptr ? keywords : "").substr(0, apu::kKeywordLimit);
        input().last_keyword.clear();
    }
    return status;
}

// A keyword can be fetched once: it is cleared after copying, so a second call returns RTFAULT
// until another is recorded.
int apu_last_keyword(char* buffer, int size) {
    std::string& last = input().last_keyword;
    qlk::copy_text(last, buffer, size);
    if (last.empty()) return RTFAULT;
    last.clear();
    return RTNORM;
}

// The list holds local words, then " _" and the global words in the same order. With "NAh Mitte
// _NEar MIddle", the answer "mi" matches Mitte and returns "MIddle", and "_ne" is looked up among
// the global words and returns "NEar". No match, an empty answer or a lone underscore returns "".
std::string apu_match_keyword(const char* answer) {
    std::string_view text = answer != nullptr ? answer : "";
    const std::string& list = input().keywords;
    const std::size_t global_at = list.find(" _");
    const std::string local_part = list.substr(0, global_at);
    const std::string global_part =
        global_at == std::string::npos ? std::string() : list.substr(global_at + 2);
    const bool global = !text.empty() && text.front() == '_';
    if (global) text.remove_prefix(1);
    const std::string asked = apu::upper(text);
    if (asked.empty()) return "";
    const std::vector<std::string> local_words = apu::split(local_part, " ");
    const std::vector<std::string> global_words = apu::split(global_part, " ");
    const std::vector<std::string>& words = global ? global_words : local_words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const apu::Keyword keyword = apu::keyword_of(words[i]);
        const std::string full = apu::upper(keyword.word);
        // The answer must be a beginning of the word and must itself begin with the abbreviation:
        // for NEar, "NEA" passes, "N" is too short and "NEX" does not fit. The first fitting word
        // wins.
        if (full.rfind(asked, 0) != 0 || asked.rfind(apu::upper(keyword.abbreviation), 0) != 0) {
            continue;
        }
        // Words are paired by position, so both halves need the same order. A local word without a
        // partner is returned itself.
        if (!global && i < global_words.size()) return apu::keyword_of(global_words[i]).word;
        return keyword.word;
    }
    return "";
}

bool apu_word_in_list(const char* word, const char* list) {
    std::string asked = apu::upper(word != nullptr ? word : "");
    const auto unwrap = [&asked](std::string_view open, std::string_view close) {
        // The length test keeps the opening and closing text from overlapping in a very short
        // word.
        if (asked.size() >= open.size() + close.size() && asked.rfind(open, 0) == 0 &&
            asked.compare(asked.size() - close.size(), close.size(), close) == 0) {
            asked = asked.substr(open.size(), asked.size() - open.size() - close.size());
        }
    };
    // "(C:" goes before "(", which would otherwise leave "C:FOO" from "(C:FOO)". The text is
    // already in upper case, so "(c:foo)" is unwrapped too.
    unwrap("(C:", ")");
    unwrap("(", ")");
    unwrap("'", "");
    std::erase(asked, '_');
    if (asked.empty()) return false;
    for (const std::string& entry : apu::split(list != nullptr ? list : "", " _")) {
        // Whole words are compared; abbreviations do not count here.
        if (apu::upper(entry) == asked) return true;
    }
    return false;
}

// The message is printed in either case; kBitNoEmpty decides between RTFAULT and RTEMPTY.
int apu_null_input(bool missing) {
    apu::print_message(kApuInputModule, missing ? apu::kTextNoArgument : apu::kTextEmptyArgument);
    return (input().bits & apu::kBitNoEmpty) != 0 ? RTFAULT : RTEMPTY;
}

// Zero and negative are separate bits: with kBitNoNegative alone, 0 passes and -1 is refused. Like
// apu_null_input, it reads the bits of the current ask.
int apu_check_sign(double value) {
    if (value == 0.0 && (input().bits & apu::kBitNoZero) != 0) {
        apu::print_message(kApuInputModule, apu::kTextZero);
        return RTFAULT;
    }
    if (value < 0.0 && (input().bits & apu::kBitNoNegative) != 0) {
        apu::print_message(kApuInputModule, apu::kTextNegative);
        return RTFAULT;
    }
    return RTNORM;
}

void apu_upcase(char* text) {
    for (; text != nullptr && *text != 0; ++text) {
        *text = static_cast<char>(qel_toupper(static_cast<unsigned char>(*text)));
    }
}
