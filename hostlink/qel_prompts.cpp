// The qel_ functions that prompt the user: points, distances, angles, reals, integers,
// keywords, strings, the options of the next prompt, and raw input events.
#include <algorithm>
#include <optional>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_request.h"
#include "hostlink/qlk_texts.h"

namespace {

using namespace qlk;

// The ask functions hand the same request code to begin_request and then to transact_status, so a
// new prompt needs one constant used in both places. Points and corners share ask_point, and
// distances, angles, orientations and reals share ask_real; only the code tells the host which
// prompt is meant.
constexpr int kRequestAskPoint = 8;
constexpr int kRequestAskCorner = 53;
constexpr int kRequestAskDist = 9;
constexpr int kRequestAskAngle = 11;
constexpr int kRequestAskOrient = 48;
constexpr int kRequestAskReal = 10;
constexpr int kRequestAskInt = 13;
constexpr int kRequestAskKeyword = 52;
constexpr int kRequestAskString = 12;
constexpr int kRequestAskOptions = 51;
constexpr int kRequestReadInput = 42;
constexpr int kPromptSlot = 3;
constexpr std::size_t kAnswerStringLimit = 132;
constexpr int kFlagCursorKind = 4;
constexpr int kFlagQuietBreak = 8;

// Sends prompt request `code` with the base point (or type 0) in slot 0 and the prompt in slot
// 3. The answer's status, or nothing when it is RTNORM and the answer slot 0 is to be read.
std::optional<int> ask(int code, const double* base, const char* prompt) {
    // The slots are filled only after begin_request, and a prompt that can't be placed ends in
    // RTFAULT before anything is sent. Callers return whatever status comes back and read slot 0
    // only on nullopt, so RTNORM is never handed out from here as a status.
    begin_request(code);
    if (base != nullptr) {
        qlk_put_point(base, 0);
    } else {
        put_empty(0);
    }
    if (!put_inline_text(prompt, kPromptSlot, true)) return RTFAULT;
    const int status = transact_status(code);
    if (status != RTNORM) return status;
    return std::nullopt;
}

// The result of answer slot 0 when it is not of `type`: RTEMPTY, RTKWORD or RTFAULT.
int other_answer(int type) {
    // A string where another type was asked for means the user typed a keyword. A distance prompt
    // answered with "Exit" leaves a string in slot 0, gives RTKWORD, and qel_lastkeyword can then
    // fetch the word.
    switch (slot_type(current_area(), 0)) {
        case kSlotEnd:
            return RTEMPTY;
        case kSlotString:
            return type == kSlotString ? RTNORM : RTKWORD;
        default:
            return RTFAULT;
    }
}

int ask_point(int code, const double* base, const char* prompt, double* point) {
    if (const auto status = ask(code, base, prompt)) return *status;
    if (point != nullptr && qlk_get_point(0, point)) return RTNORM;
    return other_answer(kSlotPoint3D);
}

int ask_real(int code, const double* base, const char* prompt, double* value) {
    if (const auto status = ask(code, base, prompt)) return *status;
    // The value is written only when slot 0 holds a real. With a null pointer even a good real
    // falls through to other_answer and ends as RTFAULT.
    if (slot_type(current_area(), 0) == kSlotReal && value != nullptr) {
        *value = load_real(current_area(), value_offset(0));
        return RTNORM;
    }
    return other_answer(kSlotReal);
}

// Answer slot 0 as the asked text, cut to `limit` characters and to the buffer: RTNORM; an
// empty answer RTEMPTY; anything else RTFAULT.
int text_answer(char* buffer, int size, std::size_t limit) {
    const auto text = answer_text(0);
    // other_answer gives RTNORM for a string slot, even though no text could be read from it here,
    // so its result is not passed on: only RTEMPTY survives and the rest becomes RTFAULT.
    if (!text) return other_answer(kSlotString) == RTEMPTY ? RTEMPTY : RTFAULT;
    copy_text(std::string_view(*text).substr(0, limit), buffer, size);
    return RTNORM;
}

}  // namespace

int qel_askpoint(const double* base, const char* prompt, double* point) {
    return ask_point(kRequestAskPoint, base, prompt, point);
}

int qel_askcorner(const double* base, const char* prompt, double* point) {
    return ask_point(kRequestAskCorner, base, prompt, point);
}

int qel_askdist(const double* base, const char* prompt, double* value) {
    return ask_real(kRequestAskDist, base, prompt, value);
}

int qel_askangle(const double* base, const char* prompt, double* value) {
    return ask_real(kRequestAskAngle, base, prompt, value);
}

int qel_askorient(const double* base, const char* prompt, double* value) {
    return ask_real(kRequestAskOrient, base, prompt, value);
}

int qel_askreal(const char* prompt, double* value) {
    return ask_real(kRequestAskReal, nullptr, prompt, value);
}

int qel_askint(const char* prompt, int* value) {
    if (const auto status = ask(kRequestAskInt, nullptr, prompt)) return *status;
    if (const auto number = answer_short(0); number && value != nullptr) {
        *value = *number;
        return RTNORM;
    }
    return other_answer(kSlotShort);
}

int qel_askkeyword(const char* prompt, char* buffer, int size) {
    // A lost link is reported before the buffer is touched. Past this point the buffer is cleared
    // first, so a failure or an empty answer leaves no old text behind.
    if (link_lost()) return RTREJECT;
    copy_text("", buffer, size);
    if (const auto status = ask(kRequestAskKeyword, nullptr, prompt)) return *status;
    return text_answer(buffer, size, std::string_view::npos);
}

int qel_askstring(int spaces_allowed, const char* prompt, char* buffer, int size) {
    copy_text("", buffer, size);
    begin_request(kRequestAskString);
    put_short(0, spaces_allowed != 0 ? 1 : 0);
    if (!put_inline_text(prompt, kPromptSlot, true)) return RTFAULT;
    const int status = transact_status(kRequestAskString);
    if (status != RTNORM) return status;
    // The answer is cut to 132 characters before the buffer size is applied; qel_askkeyword passes
    // npos and so has only the buffer as its limit.
    return text_answer(buffer, size, kAnswerStringLimit);
}

int qel_askoptions(int input_bits, const char* keywords) {
    begin_request(kRequestAskOptions);
    put_short(0, input_bits);
    if (!put_inline_text(keywords, 1, true)) return RTFAULT;
    return transact_status(kRequestAskOptions);
}

// No request is sent: the word is read from the answer still in the current area. Call it straight
// after RTKWORD, before another qel_ function begins a request there.
int qel_lastkeyword(char* buffer, int size) {
    copy_text("", buffer, size);
    const auto text = read_string(current_area(), value_offset(0));
    if (slot_type(current_area(), 0) != kSlotString || !text) return RTFAULT;
    copy_text(*text, buffer, size);
    return RTNORM;
}

int qel_readinput(int flags, int* type, QelItem* result) {
    if (link_lost()) return RTREJECT;
    begin_request(kRequestReadInput);
    put_short(0, flags);
    // The type argument works both ways: with flag 4 the caller's value goes to the host,
    // otherwise 0 does, and the answered kind is stored back through it.
    put_short(1, (flags & kFlagCursorKind) && type != nullptr ? *type : 0);
    const int status = transact_status(kRequestReadInput);
    if (status != RTNORM) return status;
    const auto kind = answer_short(0);
    if (!kind) return RTFAULT;
    if (type != nullptr) *type = *kind;
    // Kind -1 is a console break. It gives RTCANCEL and prints a message unless flag 8 is set, so
    // flags 12 sends the cursor kind and stays quiet.
    if (*kind == -1) {
        if (!(flags & kFlagQuietBreak)) print_error(kTextConsoleBreak);
        return RTCANCEL;
    }
    // By now the kind has been stored, so a caller passing a null result still learns it, along
    // with RTFAULT.
    if (result == nullptr) return RTFAULT;
    return qlk_get_value(1, result) ? RTNORM : RTFAULT;
}
