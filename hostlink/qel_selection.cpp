// The qel_ functions of selection sets: qel_ssget's mode words and request, and releasing,
// counting, reading and adding to a set.
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_request.h"
#include "hostlink/qlk_texts.h"

namespace {

using namespace qlk;

constexpr int kRequestSsGet = 25;
constexpr int kRequestSsQuestion = 99;
constexpr int kRequestSsRelease = 24;
constexpr int kRequestSsCount = 27;
constexpr int kRequestSsEntity = 26;
constexpr int kRequestSsAdd = 33;
// An answer code from the host, compared with the result of qlk_request. It has the same number as
// kRequestSsEntity but is not a request.
constexpr int kHostQuestion = 26;
constexpr int kErrnoBadMode = 98;
constexpr std::size_t kLongestMode = 63;
// Added to the letter of a polygon mode to keep it apart from the plain one. The low byte is zero,
// so masking with 0xFF gives the letter back: "CP" becomes 0x43 + 0x5000 = 0x5043, and 0x5043 &
// 0xFF is 'C' again.
constexpr int kPolygon = 0x5000;

// The mode words: English, and the host message that holds the host's own word.
struct ModeWord {
    const char* english;
    int message;
};
// The row number ties this table to the fetched local words, so both arrays must keep the same
// length and order. A leading ':' marks a modifier.
constexpr ModeWord kModeWords[20] = {
    {"#", 32},  {":$", 49}, {".", 31}, {":?", 45}, {"A", 33},  {"B", 34},  {"C", 35},
    {"CP", 36}, {":D", 46}, {"F", 37}, {"G", 47},  {"I", 38},  {":K", 48}, {"L", 39},
    {"M", 40},  {":N", 50}, {"P", 41}, {"W", 42},  {"WP", 43}, {"X", 44},
};

const std::array<std::string, 20>& local_words() {
    LinkState& state = link();
    if (!state.local_modes_fetched) {
        // The flag is set before the fetch, so the words are asked for once per link state, even
        // if some are missing. A missing word is kept as an empty string, which starts_with_blind
        // refuses to match.
        state.local_modes_fetched = true;
        for (std::size_t row = 0; row < std::size(kModeWords); ++row) {
            const char* word = qel_hostmessage(0, kModeWords[row].message, nullptr);
            state.local_modes[row] = word != nullptr ? word : "";
        }
    }
    return state.local_modes;
}

bool starts_with_blind(std::string_view text, std::string_view word) {
    // An empty word must not match: it would be accepted without using up any of the text.
    if (word.empty() || word.size() > text.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // The casts matter because toupper is undefined for negative char values, which local
        // letters may have.
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

// The longest word of the table at the start of `text`, for the modifiers buffer (words with
// ':', matched without it) or the mode buffer: its row and the length matched.
std::optional<std::pair<std::size_t, std::size_t>> longest_word(std::string_view text,
                                                                bool modifier, bool english) {
    std::optional<std::pair<std::size_t, std::size_t>> best;
    for (std::size_t row = 0; row < std::size(kModeWords); ++row) {
        const std::string_view word_english = kModeWords[row].english;
        if ((word_english[0] == ':') != modifier) continue;
        std::string_view word = english ? word_english : std::string_view(local_words()[row]);
        // The table's ':' only marks the row as a modifier. parse_mode has already consumed the
        // sign from the text, so it is taken off the word here, whether or not the local word
        // carries one.
        if (modifier && !word.empty() && word[0] == ':') word.remove_prefix(1);
        // Only a strictly longer match replaces the best one, so "CP" wins over "C" whatever their
        // order, and among equal lengths the earlier row stays.
        if (starts_with_blind(text, word) && (!best || word.size() > best->second)) {
            best.emplace(row, word.size());
        }
    }
    return best;
}

// The mode made of English words (modifiers after the mode), or nothing for a bad one. An empty
// result is no mode.
std::optional<std::string> parse_mode(const char* given) {
    std::string_view text = given != nullptr ? given : "";
    if (text.empty() || text == "_") return std::string();
    const bool english = text[0] == '_';
    if (english) text.remove_prefix(1);
    // The first character decides the form for the whole string. With '+', '-' or ':' each word
    // must follow a sign; otherwise the words are simply run together.
    const bool modifier_string = !text.empty() && std::strchr("+-:", text[0]) != nullptr;
    std::string mode, modifiers;
    std::size_t at = 0;
    while (at < text.size()) {
        bool to_modifiers = false;
        if (modifier_string) {
            const char c = text[at++];
            to_modifiers = c == ':';
            std::string& buffer = to_modifiers ? modifiers : mode;
            // The sign is kept once, at the head of its buffer. "_+A:N+B" builds "+AB" and ":N",
            // and the result is "+AB:N".
            if (buffer.empty()) buffer += c;
            if (at == text.size()) break;
        }
        const auto match = longest_word(text.substr(at), to_modifiers, english);
        if (!match) return std::nullopt;
        // The English word is stored even when a local one matched, so mode_code and put_selection
        // need to know only the English letters.
        const std::string_view word = kModeWords[match->first].english;
        at += match->second;
        if (modifier_string) {
            if (word == "CP" || word == "WP") return std::nullopt;
            // After a word must come the end, a ':' or the sign the mode began with. "+A-B" is
            // therefore refused, and so is ":N+A", because no mode sign has been seen yet when the
            // '+' is reached.
            const bool follows_ok =
                at == text.size() || text[at] == ':' || (!mode.empty() && text[at] == mode[0]);
            if (!follows_ok) return std::nullopt;
        }
        (to_modifiers ? modifiers : mode) += word[0] == ':' ? word.substr(1) : word;
        if (mode.size() + modifiers.size() > kLongestMode) return std::nullopt;
    }
    return mode + modifiers;
}

// The slot-0 short of a mode made of words, or nothing when the kind is refused.
std::optional<int> mode_code(const std::string& mode) {
    // Reading the first character needs a non-empty mode; qel_ssget handles the empty one before
    // calling.
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(mode[0])));
    const std::string rest = mode.substr(1);
    switch (kind) {
        case 'I':
        case 'L':
        case 'P':
        case 'X':
        case 'F':
            return kind;
        case 'C':
        case 'W':
            if (rest.empty()) return kind;
            if (rest == "P" || rest == "p") return kind + kPolygon;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

int bad_mode() {
    // Setting ERRNO goes through qel_setvar, which begins a request of its own. A selection
    // request being filled can't be continued after this, so callers return the result at once.
    qlk_set_errno(kErrnoBadMode);
    return RTFAULT;
}

// Writes the points of a polygon or fence, one slot each, then an empty slot.
bool put_point_list(const QelItem* list) {
    if (list == nullptr) return false;
    // Slot 0 already holds the mode's code, so the points start at slot 1. The cursor moves on
    // with each reservation, and its final place tells qel_ssget where the filter goes.
    link().cursor = 1;
    for (const QelItem* item = list; item != nullptr; item = item->next) {
        if (item->type != RV_POINT2D && item->type != RV_POINT3D) return false;
        const int at = qlk_reserve_slots(0);
        if (at < 0 || qlk_put_value(item, at) < 0) return false;
    }
    return put_end();
}

bool any_points(const QelSsPoints& points) {
    return points.first != nullptr || points.second != nullptr || points.list != nullptr;
}

// Fills request 25 after slot 0 (`code` is its short, 0 for a modifier string); RTNORM, or the
// failure to give.
int put_selection(int code, const std::string& mode, const QelSsPoints& points,
                  const char* keywords) {
    put_empty(1);
    put_empty(2);
    if (code == 0) {
        // Prompts are accepted only with the '$' modifier and keywords only with 'K'. The mode is
        // in English words by now, so a search for the character is enough.
        const bool prompts = points.prompts[0] != nullptr || points.prompts[1] != nullptr;
        const bool prompt_ok = !prompts || mode.find('$') != std::string::npos;
        const bool keyword_ok = keywords == nullptr || mode.find('K') != std::string::npos;
        if (!prompt_ok || !keyword_ok) return bad_mode();
        // All texts are measured together before the first is written, so a set that is too long
        // is refused before any of it is placed.
        if (!texts_fit(1, {points.prompts[0], points.prompts[1], keywords, ""})) return RTFAULT;
        link().cursor = 1;
        for (const char* text : {points.prompts[0], points.prompts[1], keywords}) {
            // A null text still reserves its place, which keeps both prompts and the keywords in
            // fixed order.
            const int at =
                qlk_reserve_slots(text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
            if (!put_inline_text(text, at, true)) return RTFAULT;
        }
        return RTNORM;
    }
    const char kind = static_cast<char>(code & 0xFF);
    // These kinds take no points; giving any ends in the bad point error below. '?' is the code
    // qel_ssget chooses for no mode and no points.
    if (std::strchr("?LPX", kind) != nullptr) {
        if (!any_points(points)) {
            link().cursor = 3;  // slots 1 and 2 stay empty
            return RTNORM;
        }
    } else if (kind == 'F' || code >= kPolygon) {
        if (!put_point_list(points.list)) {
            print_error(kTextBadPointList);
            return RTFAULT;
        }
        return RTNORM;
    } else if ((kind != 'C' && kind != 'W') ||
               (points.first != nullptr && points.second != nullptr)) {
        qlk_put_point(points.first, 1);
        qlk_put_point(points.second, 2);
        link().cursor = 3;
        return RTNORM;
    }
    print_error(kTextBadPoint);
    return RTFAULT;
}

}  // namespace

int qel_ssget(const char* mode, const QelSsPoints* points, const char* keywords,
              const QelItem* filter, std::int32_t* set) {
    const QelSsPoints none;
    const QelSsPoints& given = points != nullptr ? *points : none;
    const auto parsed = parse_mode(mode);
    // The mode is settled before begin_request, because bad_mode sends a request itself.
    if (!parsed) return bad_mode();
    const bool modifier = !parsed->empty() && std::strchr("+-:", (*parsed)[0]) != nullptr;
    int code = 0;
    if (parsed->empty()) {
        code = any_points(given) ? '.' : '?';
    } else if (!modifier) {
        const auto known = mode_code(*parsed);
        if (!known) return bad_mode();
        code = *known;
    }
    begin_request(kRequestSsGet);
    if (modifier) {
        if (!put_inline_text(parsed->c_str(), 0)) return bad_mode();
    } else {
        put_short(0, code);
    }
    if (const int status = put_selection(code, *parsed, given, keywords); status != RTNORM) {
        return status;
    }
    // The filter follows the selection data, so put_selection must have left the cursor on the
    // first free slot.
    if (qlk_send_list("qel_ssget", filter, link().cursor) < 0) return RTFAULT;
    int answer = qlk_request(kRequestSsGet);
    // The host may answer with a question instead of a result. Each one is met with request 99 and
    // an empty list until another answer arrives. The raw answer is needed to see this, so it is
    // mapped to a status only after the loop.
    while (answer == kHostQuestion) {
        begin_request(kRequestSsQuestion);
        if (qlk_send_list("qel_ssget", nullptr, 0) < 0) return RTFAULT;
        answer = qlk_request(kRequestSsQuestion);
    }
    const int status = qlk_status(map_answer(answer));
    if (status != RTNORM) return status;
    return set != nullptr && qlk_get_name(0, set) ? RTNORM : RTFAULT;
}

int qel_ssrelease(const std::int32_t* set) {
    if (set == nullptr) return RTFAULT;
    begin_request(kRequestSsRelease);
    qlk_put_name(set, 0, kSlotPickset);
    return transact_status(kRequestSsRelease);
}

int qel_sscount(const std::int32_t* set, std::int32_t* count) {
    if (set == nullptr) {
        print_error(kTextBadSetName);
        return RTFAULT;
    }
    begin_request(kRequestSsCount);
    qlk_put_name(set, 0, kSlotPickset);
    const int status = transact_status(kRequestSsCount);
    if (status != RTNORM) return status;
    // A null count is noticed only here, after the host has answered, whereas a null set is
    // refused before anything is sent.
    if (slot_type(current_area(), 0) != kSlotLong || count == nullptr) return RTFAULT;
    *count = load_i32(current_area(), value_offset(0));
    return RTNORM;
}

int qel_ssentity(const std::int32_t* set, std::int32_t index, std::int32_t* entity) {
    if (set == nullptr) {
        print_error(kTextBadArgumentType);
        return RTFAULT;
    }
    begin_request(kRequestSsEntity);
    qlk_put_name(set, 0, kSlotPickset);
    // The index goes out as a 32-bit long, its type and value stored separately. It is not checked
    // against the set's size here; the host's status is passed back.
    set_slot_type(current_area(), 1, kSlotLong);
    store_i32(current_area(), value_offset(1), index);
    const int status = transact_status(kRequestSsEntity);
    if (status != RTNORM) return status;
    return entity != nullptr && qlk_get_name(0, entity) ? RTNORM : RTFAULT;
}

int qel_ssadd(const std::int32_t* entity, const std::int32_t* set, std::int32_t* result) {
    // The entity goes in slot 0 and the set in slot 1, each with its own slot type. The set's name
    // in the answer is read from slot 0 into result.
    begin_request(kRequestSsAdd);
    qlk_put_name(entity, 0, kSlotEntity);
    qlk_put_name(set, 1, kSlotPickset);
    const int status = transact_status(kRequestSsAdd);
    if (status != RTNORM) return status;
    return result != nullptr && qlk_get_name(0, result) ? RTNORM : RTFAULT;
}
