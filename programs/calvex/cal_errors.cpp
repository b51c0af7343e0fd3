// The calculator's error state, its reporter and the overflow check.
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "hostlink/qel.h"
#include "programs/calvex/cal_language.h"
#include "programs/calvex/cal_lexer.h"
#include "programs/calvex/cal_messages.h"

namespace {

int recorded_error = 0;

bool fails(double value) {
    return std::isinf(value) || std::isnan(value);
}

}  // namespace

int cal_error_number() {
    return recorded_error;
}

void cal_clear_error() {
    recorded_error = 0;
}

void cal_error(int number, const char* text) {
    cal_lexer_stop();
    if (recorded_error != 0) return;
    if (number == 0) {
        recorded_error = kCalSilentFailure;
        if (text == nullptr) return;
        qel_printf("%s", cal_text(kCalErrorModule, kCalErrorHeading));
        qel_printf("%s.\n\n", text);
        return;
    }
    recorded_error = number;
    qel_printf("%s", cal_text(kCalErrorModule, kCalErrorHeading));
    if (number >= 1 && number <= 64) {
        // The format comes from our own message file and takes at most one %s.
        char message[256];
        std::snprintf(message, sizeof message, cal_text(kCalErrorModule, number),
                      text != nullptr ? text : "");
        qel_printf("%s.\n\n", message);
    } else {
        qel_printf("%d\n\n", number);
    }
}

int cal_check_overflow(const CalValue& value, int number) {
    if (recorded_error != 0) return 0;
    // Any infinity fails, not only +infinity: a result of -infinity is no number either.
    const bool failed =
        errno == EDOM || errno == ERANGE ||
        (value.is_vector() ? fails(value.x) || fails(value.y) || fails(value.z) : fails(value.v));
    if (!failed) return 1;
    cal_error(number != 0 ? number : kCalErrorOverflow);
    return 0;
}
