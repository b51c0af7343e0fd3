// The asks that read the call's arguments in argument mode: values by letter, strings, keywords,
// entities and selection sets.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/apu.h"
#include "hostlink/apu_input_state.h"
#include "hostlink/apu_support.h"
#include "hostlink/qlk_request.h"

namespace {

using apu::input;

// Message numbers of module 34. Numbers 9, 55, 102 and 108 go through refuse_with, because their
// messages quote the refused string; the others go through refuse.
enum ArgumentText : int {
    kTextUnknownKeyword = 9,
    kTextNotInteger = 10,
    kTextNotNumber = 11,
    kTextNotPoint = 12,
    kTextBlankInString = 53,
    kTextNotString = 54,
    kTextNotKeyword = 55,
    kTextKeywordNotString = 56,
    kTextSelectionKeyword = 102,
    kTextNotSelection = 103,
    kTextNoEntityArgument = 104,
    kTextListWithoutName = 105,
    kTextListWithoutPoint = 106,
    kTextListNotClosed = 107,
    kTextEntityKeyword = 108,
    kTextNotEntity = 109,
};

// Gives RTFAULT as its result, so a check can print its message and leave in one return statement.
int refuse(int number) {
    apu::print_message(kApuInputModule, number);
    return RTFAULT;
}

// Prints but gives no status: the caller has to set or return RTFAULT itself.
void refuse_with(int number, const char* text) {
    apu::print_message_with(kApuInputModule, number, text);
}

// A string argument as a keyword: the matched keyword (or, with bit 0x80, the string itself)
// becomes the last keyword. False when it matches nothing.
bool keyword_argument(const char* text) {
    // The list is searched before bit 0x80 is considered, so an abbreviation still becomes its
    // full keyword. With the options "Line Arc" and bit 0x80, "l" is stored as "Line" and "foo" as
    // "foo"; without the bit "foo" gives false and the last keyword stays as it was.
    std::string matched = apu_match_keyword(text);
    if (matched.empty() && (input().bits & apu::kBitAnyKeyword) != 0) matched = text;
    if (matched.empty()) return false;
    input().last_keyword = matched;
    return true;
}

// Call it after is_number has accepted the type: any type other than the two integer ones is read
// as a real, which would be the wrong union member for a string or a name.
double number_of(const QelItem& item) {
    switch (item.type) {
        case RV_SHORT:
            return item.value.int16;
        case RV_LONG:
            return item.value.int32;
        default:
            return item.value.real;
    }
}

bool is_number(int type) {
    return type == RV_REAL || type == RV_ANGLE || type == RV_ORIENT || type == RV_SHORT ||
           type == RV_LONG;
}

// Turns one argument into a value without moving the cursor, which is left to apu_value_from_args.
// Empty input is settled first, then strings as keywords, so what reaches the switch is a
// non-empty value that is not a string.
int value_from(const QelItem* item, int letter, double* result) {
    if (item == nullptr) return apu_null_input(true);
    // A null string pointer and "" count as nil here, which also keeps the keyword matching below
    // from getting a null text.
    if (item->type == RV_NIL ||
        (item->type == RV_STRING && (item->value.string == nullptr || *item->value.string == 0))) {
        return apu_null_input(false);
    }
    if (item->type == RV_STRING) {
        if (keyword_argument(item->value.string)) return RTKWORD;
        refuse_with(kTextUnknownKeyword, item->value.string);
        return RTFAULT;
    }
    double value = 0.0;
    switch (letter) {
        case 'A':
        case 'D':
        case 'O':
        case 'R':
            if (!is_number(item->type)) return refuse(kTextNotNumber);
            value = number_of(*item);
            break;
        case 'C':
        case 'P':
            // Points leave from inside the switch, because the zero and negative rules further
            // down apply to single numbers.
            if (item->type != RV_POINT2D && item->type != RV_POINT3D) {
                return refuse(kTextNotPoint);
            }
            std::memcpy(result, item->value.point, sizeof item->value.point);
            return RTNORM;
        case 'I':
            // A long integer is refused although the number letters accept one; an integer
            // argument has to arrive as RV_SHORT.
            if (item->type != RV_SHORT) return refuse(kTextNotInteger);
            value = item->value.int16;
            break;
        default:
            return RTREJECT;
    }
    // The sign is tested on the number as given, before the angle is reduced into [0, 2 pi). With
    // bit 4 and degrees, -90 is refused here; after the conversion it would be 3 pi/2 and pass.
    // Likewise 360 passes the zero test of bit 2, although it becomes 0 afterwards.
    if (apu_check_sign(value) != RTNORM) return RTFAULT;
    *result = letter == 'A' || letter == 'O' ? apu_angle_from_units(letter, value) : value;
    return RTNORM;
}

// The entity argument: a keyword, a name, or (5016 name point 5017).
int entity_from(const QelItem* item, std::int32_t* entity, double* point) {
    if (item == nullptr) return refuse(kTextNoEntityArgument);
    if (item->type == RV_STRING) {
        if (keyword_argument(item->value.string)) return RTKWORD;
        refuse_with(kTextEntityKeyword, item->value.string);
        return RTFAULT;
    }
    // A bare name carries no pick point, so `point` keeps whatever the caller had in it.
    if (item->type == RV_ENTITY) {
        std::memcpy(entity, item->value.name, sizeof item->value.name);
        return RTNORM;
    }
    if (item->type != RV_LISTBEGIN) return refuse(kTextNotEntity);
    // The list must be exactly begin, name, point, end. Each link is tested for null before it is
    // followed, and nothing is copied until the closing item has been seen, so a refused list
    // leaves `entity` and `point` unchanged.
    const QelItem* name = item->next;
    if (name == nullptr || name->type != RV_ENTITY) return refuse(kTextListWithoutName);
    const QelItem* at = name->next;
    if (at == nullptr || (at->type != RV_POINT2D && at->type != RV_POINT3D)) {
        return refuse(kTextListWithoutPoint);
    }
    if (at->next == nullptr || at->next->type != RV_LISTEND) {
        return refuse(kTextListNotClosed);
    }
    std::memcpy(entity, name->value.name, sizeof name->value.name);
    std::memcpy(point, at->value.point, sizeof at->value.point);
    input().cursor = at->next;  // finish_argument moves past the list's end
    return RTNORM;
}

// Keeps a set obtained for the command; a set beyond the limit is released and refused, so no
// set outlives the command.
int keep_for_command(int status, std::int32_t* set) {
    if (status != RTNORM) return status;
    if (input().command_sets.size() >= apu::kCommandSetLimit) {
        qel_ssrelease(set);
        // The name is cleared because the set has just been released and the caller must not go on
        // using it.
        set[0] = set[1] = 0;
        return RTFAULT;
    }
    input().command_sets.push_back({set[0], set[1]});
    return RTNORM;
}

// The implied selection, given once.
int take_implied(std::int32_t* set) {
    // Ownership moves from `implied` to command_sets. The reset comes with that move, as
    // apu_end_command releases both and would otherwise release the same set twice. When the
    // command already holds its 20 sets, the implied one is released and cannot be asked for
    // again.
    if (!input().implied) return RTFAULT;
    set[0] = (*input().implied)[0];
    set[1] = (*input().implied)[1];
    input().implied.reset();
    return keep_for_command(RTNORM, set);
}

// True when `mode` is a beginning of "_IMPLIED", with or without the underscore and in either
// case. "_I" is found at position 0 and "imp", upper-cased, at position 1; "X" is not found. An
// empty mode counts as well.
bool asks_implied(const char* mode) {
    std::string asked(mode);
    apu_upcase(asked.data());
    const std::string implied = "_IMPLIED";
    return implied.find(asked) == 0 || implied.find(asked) == 1 || asked.empty();
}

}  // namespace

// The cursor moves on even when the argument was refused, and stays null once the arguments have
// run out. RTEMPTY and RTKWORD are answers, so they do not set the latch; RTFAULT and RTREJECT do,
// and every later argument ask of the command then fails at once.
int apu_value_from_args(int letter, double* result) {
    if (input().latch) return RTFAULT;
    const int status = value_from(input().cursor, letter, result);
    if (input().cursor != nullptr) input().cursor = input().cursor->next;
    input().latch = status != RTNORM && status != RTEMPTY && status != RTKWORD;
    return status;
}

int apu_ask_string(int spaces_allowed, const char* prompt, char* buffer, int size) {
    // Blanked before anything can fail, so the caller finds "" after a refusal, a latch or a nil
    // argument.
    qlk::copy_text("", buffer, size);
    if (!input().argument_mode) {
        const int status = qel_askstring(spaces_allowed, prompt, buffer, size);
        apu::finish_argument(status, {});
        return status;
    }
    if (input().latch) return RTFAULT;
    const QelItem* item = input().cursor;
    int status = RTNORM;
    // Nil and a missing argument give RTNORM with "", without going through apu_null_input, so
    // input bit 1 has no effect on strings in argument mode.
    if (item == nullptr || item->type == RV_NIL) {
        status = RTNORM;
    } else if (item->type != RV_STRING || item->value.string == nullptr) {
        status = refuse(kTextNotString);
    } else if (!spaces_allowed && std::strchr(item->value.string, ' ') != nullptr) {
        status = refuse(kTextBlankInString);
    } else {
        qlk::copy_text(item->value.string, buffer, size);
    }
    apu::finish_argument(status, {RTNORM, RTEMPTY});
    return status;
}

int apu_ask_keyword(const char* prompt, char* buffer, int size) {
    // A keyword answer involves no temporary UCS. Clearing the flag keeps apu_point_from_saved_ucs
    // from mapping a point on account of an earlier answer.
    input().temporary_ucs = false;
    qlk::copy_text("", buffer, size);
    if (!input().argument_mode) {
        const int status = qel_askkeyword(prompt, buffer, size);
        apu::finish_argument(status, {});
        return status;
    }
    if (input().latch) return RTFAULT;
    const QelItem* item = input().cursor;
    int status = RTNORM;
    if (item == nullptr || item->type == RV_NIL) {
        // The flag separates an argument that is not there (34:7) from one given as nil (34:8);
        // input bit 1 then decides between RTFAULT and RTEMPTY.
        status = apu_null_input(item == nullptr);
    } else if (item->type != RV_STRING || item->value.string == nullptr) {
        status = refuse(kTextKeywordNotString);
    } else if (const std::string matched = apu_match_keyword(item->value.string);
               !matched.empty()) {
        qlk::copy_text(matched, buffer, size);
    } else if ((input().bits & apu::kBitAnyKeyword) != 0) {
        qlk::copy_text(item->value.string, buffer, size);
        status = RV_STRING;
    } else {
        refuse_with(kTextNotKeyword, item->value.string);
        status = RTFAULT;
    }
    apu::finish_argument(status, {RTNORM, RTEMPTY});
    return status;
}

int apu_ask_entity(const char* prompt, std::int32_t* entity, double* point) {
    if (!input().argument_mode) {
        const int status = qel_pickentity(prompt, entity, point);
        // The host's keyword is copied into the shared state, so that apu_last_keyword finds it
        // there as it does in argument mode.
        if (status == RTKWORD) {
            char keyword[apu::kKeywordLimit + 1];
            if (qel_lastkeyword(keyword, sizeof keyword) == RTNORM) input().last_keyword = keyword;
        }
        apu::finish_argument(status, {});
        return status;
    }
    if (input().latch) return RTFAULT;
    const int status = entity_from(input().cursor, entity, point);
    apu::finish_argument(status, {RTNORM, RTEMPTY, RTKWORD});
    return status;
}

int apu_ask_selection(const char* mode, const QelSsPoints* points, const char* keywords,
                      const QelItem* filter, std::int32_t* set) {
    const bool nothing_given = mode == nullptr && points == nullptr && filter == nullptr;
    // The implied selection is served before the mode is looked at, so in argument mode a plain
    // ask takes it and leaves the next argument for the following ask. A mode that names the
    // implied selection when there is none gives RTFAULT and does not fall back to a prompt.
    if ((mode != nullptr && asks_implied(mode)) || (nothing_given && input().implied)) {
        const int status = take_implied(set);
        input().cancelled = false;
        return status;
    }
    // An ask with a mode, points or a filter goes to the host even in argument mode, and consumes
    // no argument.
    if (!input().argument_mode || !nothing_given) {
        const int status = keep_for_command(qel_ssget(mode, points, keywords, filter, set), set);
        input().cancelled = status == RTCANCEL;
        return status;
    }
    if (input().latch) return RTFAULT;
    const QelItem* item = input().cursor;
    int status = RTNORM;
    if (item == nullptr || item->type == RV_NIL) {
        status = apu_null_input(item == nullptr);
    } else if (item->type == RV_STRING) {
        status = keyword_argument(item->value.string) ? RTKWORD : RTFAULT;
        if (status == RTFAULT) refuse_with(kTextSelectionKeyword, item->value.string);
    } else if (item->type == RV_ENTITY) {
        // Adding the entity to a null set makes a new one, which the command then owns. Any host
        // status but RTNORM is folded into RTFAULT, so keep_for_command records nothing.
        status = keep_for_command(
            qel_ssadd(item->value.name, nullptr, set) == RTNORM ? RTNORM : RTFAULT, set);
    } else if (item->type == RV_PICKSET) {
        // The caller's own set: given on, and left to the caller.
        std::memcpy(set, item->value.name, sizeof item->value.name);
    } else {
        status = refuse(kTextNotSelection);
    }
    apu::finish_argument(status, {RTNORM, RTEMPTY, RTKWORD});
    return status;
}

// A set is found by both halves of its name. It leaves the list before the host is asked to
// release it, so apu_end_command does not release it again, even when the host refuses.
int apu_release_selection(const std::int32_t* set) {
    std::vector<apu::Name>& held = input().command_sets;
    const auto found = std::find(held.begin(), held.end(), apu::Name{set[0], set[1]});
    if (found == held.end()) return RTREJECT;
    held.erase(found);
    return qel_ssrelease(set);
}
