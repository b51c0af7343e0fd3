// The general prompt by letter: the asked value, or keywords that evaluate an expression with
// the calculator program, step into a temporary UCS for one answer, or define a new UCS; angles
// in the user's units.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "hostlink/apu.h"
#include "hostlink/apu_input_state.h"
#include "hostlink/apu_support.h"
#include "hostlink/qlk_request.h"

namespace {

using apu::input;

// Message numbers of module 34. kTextExpression is also the name of the calculator function, and
// kTextTemporaryUcs the entry by which apu_ask_value recognises a temporary UCS.
enum AskValueText : int {
    kTextNoCalculator = 1,
    kTextExpressionPrompt = 2,
    kTextEvaluationFailed = 3,
    kTextNotReal = 4,
    kTextNotIntegerResult = 5,
    kTextNotPointResult = 6,
    kTextExpression = 17,
    kTextTemporaryUcs = 19,
    kTextNotAKeyword = 44,
    kTextTooDeep = 46,
    kTextTemporaryUcsPrompt = 47,
    kTextUcsFailed = 48,
    kTextOwnKeywords = 49,
    kTextNewUcs = 50,
    kTextNewUcsTooDeep = 51,
    kTextNewUcsPrompt = 52,
};

// The ERRNO value with which a failed qel_appload is accepted, because the calculator is then
// there already.
constexpr int kAlreadyLoaded = 74;
// The number of characters ask_in_temporary_ucs compares and blanks at the head of a keyword list.
// It has to agree with the length of message 34:49, or the comparison does not match.
constexpr std::size_t kOwnKeywordsLength = 9;
constexpr const char* kCalculator = "calvex";

// The keywords the general prompt knows: the words of one message stand for another, with the
// UCS option they preselect (0: none).
struct KeywordRow {
    int words;
    int stands_for;
    int option;
};
// The first matching row wins. {20, 19, 22} reads: a word of message 20 means the temporary UCS of
// message 19 with the option text of message 22. {18, 19, 0} preselects nothing, so the option is
// asked.
constexpr KeywordRow kKeywordRows[] = {
    {16, 27, 0},  {18, 19, 0},  {20, 19, 22}, {23, 19, 25}, {26, 19, 28},
    {29, 19, 31}, {32, 19, 34}, {35, 19, 37}, {38, 19, 40}, {41, 19, 43},
};

bool is_point_letter(int letter) {
    return letter == 'C' || letter == 'P';
}

bool is_angle_letter(int letter) {
    return letter == 'A' || letter == 'O';
}

// The type the calculator must deliver for a letter: points for C and P, an integer for I, and a
// real for the rest, angles and distances included.
int expression_kind(int letter) {
    if (is_point_letter(letter)) return RV_POINT3D;
    return letter == 'I' ? RV_SHORT : RV_REAL;
}

// The result matters to apu_ask_value: where it would print a message and ask again, a false
// result makes it stop with RTFAULT.
bool say(int number) {
    return apu::print_message(kApuInputModule, number);
}

// The keyword the user typed: from the argument state or from the host's answer.
std::string typed_keyword() {
    if (input().argument_mode) return input().last_keyword;
    char keyword[apu::kKeywordLimit + 1];
    return qel_lastkeyword(keyword, sizeof keyword) == RTNORM ? keyword : "";
}

struct Translation {
    int stands_for = 0;
    std::string option;
};

// Compares whole words by apu_word_in_list, not abbreviations as apu_match_keyword does. No value
// means the answer is none of the prompt's own table words.
std::optional<Translation> translate(const std::string& answer) {
    for (const KeywordRow& row : kKeywordRows) {
        if (apu_word_in_list(answer.c_str(), apu::input_text(row.words).c_str())) {
            return Translation{row.stands_for, row.option != 0 ? apu::input_text(row.option) : ""};
        }
    }
    return std::nullopt;
}

// Compares the texts and not the numbers, since the table row names message 27 while the
// function's name is message 17. The two messages must keep the same wording for an expression to
// be recognised.
bool is_expression(const Translation& translation) {
    return apu::input_text(translation.stands_for) == apu::input_text(kTextExpression);
}

void to_world(double* point) {
    apu_ucs_to_wcs(point, point);
}

void to_ucs(double* point) {
    apu_wcs_to_ucs(point, point);
}

// One answer given in a temporary UCS: asks the UCS, makes it current, asks the question again
// in it and goes back. `ucsicon` is read once per prompt.
int ask_in_temporary_ucs(int letter, const double* base, const char* prompt, double* result,
                         const std::string& option, int bits, std::string keywords,
                         std::optional<double>& ucsicon) {
    // Read before the icon is changed and kept by the caller, so a second temporary UCS in the
    // same prompt does not take the changed value for the user's setting.
    if (!ucsicon) ucsicon = apu::number_variable("UCSICON");
    double origin[3];
    double x_point[3];
    double plane_point[3];
    const int asked =
        apu_ask_ucs_points(apu::input_text(kTextTemporaryUcsPrompt).c_str(),
                           option.empty() ? nullptr : option.c_str(), origin, x_point, plane_point);
    if (asked != RTNORM) return asked;
    double base_point[3] = {0, 0, 0};
    // The base point is given in the UCS that is current now. It goes to world before the switch
    // and into the new UCS after it, so it stays at the same place in space.
    if (base != nullptr) {
        std::memcpy(base_point, base, sizeof base_point);
        to_world(base_point);
    }
    if (apu::ucs_command("_3", origin, x_point, plane_point) != RTNORM) {
        say(kTextUcsFailed);
        return RTFAULT;
    }
    // Counted once the UCS has really changed, and taken back after "_PREV". The earlier returns
    // leave both the depth and the UCS alone.
    ++input().ucs_depth;
    if (base != nullptr) to_ucs(base_point);
    apu::set_short_variable("UCSICON", 3);
    // When the list starts with the words of message 34:49, they are overwritten by as many
    // blanks, so the question repeated in the temporary UCS does not offer them. The rest of the
    // list keeps its position.
    if (keywords.compare(0, kOwnKeywordsLength, apu::input_text(kTextOwnKeywords)) == 0) {
        keywords.replace(0, kOwnKeywordsLength, kOwnKeywordsLength, ' ');
    }
    // Asking for the UCS points goes through the same shared options, so the caller's bits and
    // keywords are put back before the question is repeated.
    input().bits = bits;
    input().keywords = keywords;
    // The full prompt runs again inside the new UCS, so a further temporary UCS can be opened from
    // there; ucs_depth bounds that nesting.
    const int status =
        apu_ask_value(letter, base != nullptr ? base_point : nullptr, prompt, result);
    // The point is taken to world while the temporary UCS is still current, and into the caller's
    // UCS after "_PREV". Converting on the wrong side of that command would use the wrong axes.
    // Numbers need no mapping.
    if (status == RTNORM && is_point_letter(letter)) to_world(result);
    apu::set_short_variable("UCSICON", 0);
    apu_echo_off();
    qel_command(RV_STRING, "_.UCS", RV_STRING, "_PREV", 0);
    apu_echo_restore();
    --input().ucs_depth;
    if (status == RTNORM && is_point_letter(letter)) to_ucs(result);
    // Set after the nested apu_ask_value, which clears the flag at its start.
    input().temporary_ucs = true;
    return status;
}

}  // namespace

// The direction sign is applied first and ANGBASE last, so a clockwise setting turns the number
// given but not the base, which is added in radians. For 'A' in degrees with ANGDIR 1, 450 becomes
// -450, then -5 pi/2, and is reduced to 3 pi/2. In grads 100 becomes pi/2. A variable that cannot
// be read counts as 0.
double apu_angle_from_units(int letter, double angle) {
    if (apu::number_variable("ANGDIR").value_or(0) == 1) angle = -angle;
    switch (static_cast<int>(apu::number_variable("AUNITS").value_or(0))) {
        case 2:
            angle *= std::numbers::pi / 200.0;
            break;
        case 3:
            break;
        default:
            angle *= std::numbers::pi / 180.0;
            break;
    }
    if (letter == 'O') angle += apu::number_variable("ANGBASE").value_or(0.0);
    return apu_angle_normalize(angle);
}

int apu_ask_by_letter(int letter, const double* base, const char* prompt, double* result) {
    switch (letter) {
        case 'A':
            return qel_askangle(base, prompt, result);
        case 'C':
            return qel_askcorner(base, prompt, result);
        case 'D':
            return qel_askdist(base, prompt, result);
        // The integer is asked into its own variable and widened to a double, so every letter can
        // share one result pointer; without RTNORM `result` stays unchanged.
        case 'I': {
            int value = 0;
            const int status = qel_askint(prompt, &value);
            if (status == RTNORM) *result = value;
            return status;
        }
        case 'O':
            return qel_askorient(base, prompt, result);
        case 'P':
            return qel_askpoint(base, prompt, result);
        case 'R':
            return qel_askreal(prompt, result);
        default:
            return RTREJECT;
    }
}

// Loads the calculator, then repeats asking, calling and checking until the answer has the wanted
// type. An answer of the wrong type is asked again at the keyboard but ends with RTFAULT in
// argument mode. The input bits are overwritten on the way, so a caller that needs its own must
// set them again.
int apu_eval_expression(int kind, double* result) {
    const int size = kind == RV_POINT3D ? 3 : 1;
    for (int k = 0; k < size; ++k) result[k] = 0.0;
    if (qel_appload(kCalculator) != RTNORM &&
        apu::number_variable("ERRNO").value_or(0) != kAlreadyLoaded) {
        say(kTextNoCalculator);
        return RTFAULT;
    }
    for (;;) {
        // Set on every turn, because the ask before it may have changed the shared options.
        input().bits = apu::kBitNoEmpty;
        char text[133];
        const int asked =
            apu_ask_string(1, apu::input_text(kTextExpressionPrompt).c_str(), text, sizeof text);
        if (asked == RTFAULT || asked == RTCANCEL || asked == RTREJECT) return asked;
        if (text[0] == 0) {
            // Arguments do not come again: an empty one ends rather than asks for ever.
            if (input().argument_mode) return RTFAULT;
            continue;
        }
        const std::string function = apu::input_text(kTextExpression);
        QelItem* call = qel_buildlist(RV_STRING, function.c_str(), RV_STRING, text, 0);
        QelItem* answer = nullptr;
        const int called = qel_invoke(call, &answer);
        // The request list can be freed as soon as the call is back. The answer list is handed to
        // its owner before the status is tested, so the failing return is covered too.
        qel_freelist(call);
        const apu::OwnedList value(answer);
        if (called != RTNORM) {
            say(kTextEvaluationFailed);
            return RTFAULT;
        }
        const QelItem* item = value.get();
        const bool single = item != nullptr && item->next == nullptr;
        // A whole number is good enough for a real: 3 gives 3.0. The reverse does not hold, since
        // the integer case below accepts RV_SHORT and refuses 2.0.
        if (kind == RV_REAL && single && (item->type == RV_REAL || item->type == RV_SHORT)) {
            *result = item->type == RV_REAL ? item->value.real : item->value.int16;
            return RTNORM;
        }
        if (kind == RV_SHORT && single && item->type == RV_SHORT) {
            *result = item->value.int16;
            return RTNORM;
        }
        if (kind == RV_POINT3D && single && item->type == RV_POINT3D) {
            std::memcpy(result, item->value.point, sizeof item->value.point);
            return RTNORM;
        }
        // A point may also come as a flat list of exactly three reals. Two or four items, or an
        // integer among the three, are refused with message 34:6.
        if (kind == RV_POINT3D && item != nullptr && item->next != nullptr &&
            item->next->next != nullptr && item->next->next->next == nullptr &&
            item->type == RV_REAL && item->next->type == RV_REAL &&
            item->next->next->type == RV_REAL) {
            result[0] = item->value.real;
            result[1] = item->next->value.real;
            result[2] = item->next->next->value.real;
            return RTNORM;
        }
        say(kind == RV_REAL    ? kTextNotReal
            : kind == RV_SHORT ? kTextNotIntegerResult
                               : kTextNotPointResult);
        if (input().argument_mode) return RTFAULT;
    }
}

// Each turn reads one answer. A status other than RTKWORD ends the loop; a keyword is tried as a
// table word, then as the new-UCS word, and last against the caller's list. Continuing asks again,
// or in argument mode takes the next argument, so error paths there break with RTFAULT.
int apu_ask_value(int letter, const double* base, const char* prompt, double* result) {
    // Copied because the nested asks overwrite or reset the shared options; every turn starts
    // again from these copies.
    const int bits = input().bits;
    const std::string keywords = input().keywords;
    input().temporary_ucs = false;
    std::optional<double> ucsicon;
    std::string answer;
    int status = RTNORM;
    for (;;) {
        // Bit 0x80 is added so that words missing from the caller's list, such as CAL, come back
        // as keywords and are not refused by the host or by value_from. Whether the caller allowed
        // free text is decided later from the unchanged `bits`.
        input().bits = bits | apu::kBitAnyKeyword;
        input().keywords = keywords;
        if (input().argument_mode) {
            status = apu_value_from_args(letter, result);
        } else {
            qel_askoptions(input().bits, keywords.c_str());
            status = apu_ask_by_letter(letter, base, prompt, result);
        }
        if (status != RTKWORD) break;
        answer = typed_keyword();
        const std::optional<Translation> translation = translate(answer);
        if (!translation) {
            if (apu_word_in_list(answer.c_str(), apu::input_text(kTextNewUcs).c_str())) {
                if (input().ucs_depth >= apu::kTemporaryUcsLimit) {
                    if (!say(kTextNewUcsTooDeep) || input().argument_mode) {
                        status = RTFAULT;
                        // After a successful new UCS, as after a failed one at the keyboard, the
                        // loop goes on and asks the same question again.
                        break;
                    }
                } else if (apu_ucs_3point(apu::input_text(kTextNewUcsPrompt).c_str()) != RTNORM &&
                           input().argument_mode) {
                    status = RTFAULT;
                    break;
                }
                continue;
            }
            input().keywords = keywords;
            const std::string own = apu_match_keyword(answer.c_str());
            // A match replaces the typed text by the full keyword; text without a match is passed
            // on as typed, provided the caller itself set bit 0x80.
            if ((bits & apu::kBitAnyKeyword) != 0 || !own.empty()) {
                if (!own.empty()) answer = own;
                status = RTKWORD;
                break;
            }
            if (!say(kTextNotAKeyword) || input().argument_mode) {
                status = RTFAULT;
                break;
            }
            continue;
        }
        if (translation->stands_for == kTextTemporaryUcs) {
            if (input().ucs_depth >= apu::kTemporaryUcsLimit) {
                if (!say(kTextTooDeep) || input().argument_mode) {
                    status = RTFAULT;
                    break;
                }
                continue;
            }
            status = ask_in_temporary_ucs(letter, base, prompt, result, translation->option, bits,
                                          keywords, ucsicon);
            // Cancelling inside the temporary UCS goes back to the question in the outer one. The
            // other statuses, empty input and keywords among them, are the final answer.
            if (status == RTCANCEL && !input().argument_mode) continue;
            break;
        }
        if (is_expression(*translation)) {
            input().bits = bits;
            status = apu_eval_expression(expression_kind(letter), result);
            if (status == RTNORM && !is_point_letter(letter)) {
                // apu_eval_expression has left its own bits behind, and apu_check_sign would test
                // against those. With the caller's bit 4, a result of -3 gives RTFAULT here and,
                // at the keyboard, the question is asked again.
                input().bits = bits;
                status = apu_check_sign(*result);
                if (status == RTNORM && is_angle_letter(letter)) {
                    *result = apu_angle_from_units(letter, *result);
                }
            }
            if (status == RTNORM || input().argument_mode) break;
            if (status == RTCANCEL || status == RTFAULT) continue;
            break;
        }
        status = RTKWORD;
        break;
    }
    apu::reset_options();
    if (input().argument_mode) {
        // Set anew from the final status, since a keyword argument had cleared the latch before
        // its expression or UCS failed.
        input().latch = status != RTNORM && status != RTEMPTY && status != RTKWORD;
    }
    input().last_keyword = status == RTKWORD ? answer : "";
    // Has a value when a temporary UCS was started in this prompt; the user's icon setting comes
    // back once, after the last turn.
    if (ucsicon) apu::set_short_variable("UCSICON", static_cast<int>(*ucsicon));
    input().cancelled = status == RTCANCEL;
    return status;
}

int apu_ask_point(const double* base, const char* prompt, double* point) {
    return apu_ask_value('P', base, prompt, point);
}

int apu_ask_real(const char* prompt, double* value) {
    return apu_ask_value('R', nullptr, prompt, value);
}

int apu_ask_dist(const double* base, const char* prompt, double* distance) {
    return apu_ask_value('D', base, prompt, distance);
}

// The value passes through a double, which holds every 32-bit integer exactly, so the cast back
// loses nothing. `value` is written on RTNORM alone.
int apu_ask_int(const char* prompt, int* value) {
    double real = 0.0;
    const int status = apu_ask_value('I', nullptr, prompt, &real);
    if (status == RTNORM) *value = static_cast<int>(real);
    return status;
}
