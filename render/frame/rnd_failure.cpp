// Failures and messages of the library: the fatal texts, the unwind to the guard, alerts,
// printing, the host's ERRNO and the user's break.
#include <cstdarg>
#include <cstdio>

#include "msgfile/xmf.h"
#include "render/data/rdata.h"
#include "render/frame/rnd.h"

namespace {
constexpr std::size_t kFatalTextSize = 200;
constexpr int kLastErrnoMessage = 84;  // group 2 holds the texts of ERRNO 1 to 84
}  // namespace

RndFlags& rnd_flags() {
    static RndFlags flags;
    return flags;
}

const char* rnd_message(int group, int number) {
    if (xmf_file_info() == nullptr) {
        return "";
    }
    const char* text = xmf_get_message(group, number, nullptr);
    return text != nullptr ? text : "";
}

int rnd_message_box(const char* caption, const char* text) {
    constexpr std::uint32_t kOkBox = 0x0;  // MB_OK
    return qel_messagebox(caption, text, kOkBox);
}

void rnd_unwind(int) {
    throw RndUnwind{};
}

void rnd_abort() {
    if (!rnd_flags().aborted) {
        rnd_flags().aborted = true;
        rcfg_reset_to_loaded();
    }
    rnd_unwind();
}

void rnd_fatal(const char* text) {
    if (!rnd_flags().fatal_shown) {
        rnd_flags().fatal_shown = true;
        rnd_message_box("Render", text);
    }
    qel_printf("%s", text);
    rnd_abort();
}

void rnd_fatalf(const char* format, ...) {
    char text[kFatalTextSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    rnd_fatal(text);
}

void rnd_alert(const char* text) {
    if (rnd_flags().lisp_mode) {
        qel_printf("ALERT: %s\n", text);
    } else {
        qel_alertbox(text);
    }
}

void rnd_print(const char* text) {
    qel_printf("%s\n", text);
}

int rnd_report_errno() {
    QelItem value{};
    if (qel_getvar("ERRNO", &value) != RTNORM || value.type != RV_SHORT) {
        return 0;
    }
    const int number = value.value.int16;
    if (number < 1 || number > kLastErrnoMessage) {
        return 0;
    }
    qel_printf("%s\n", rnd_message(2, number));
    return 1;
}

int rnd_user_break() {
    if (rnd_flags().sticky_break == 0) {
        rnd_flags().sticky_break = qel_userbreak();
    }
    return rnd_flags().sticky_break;
}

void rnd_user_break_reset() {
    rnd_flags().sticky_break = 0;
}

namespace {
bool held_unwind = false;
}  // namespace

void rnd_hold_unwind() {
    held_unwind = true;
}

bool rnd_unwind_held() {
    return held_unwind;
}

void rnd_resume_held_unwind() {
    if (held_unwind) {
        held_unwind = false;
        throw RndUnwind{};
    }
}

void rnd_dialog_abandon(QelDialog dialog) {
    // Straight to the host's entry: the wrapper would resume the held unwind here, inside the
    // host's call of the callback.
    rnd_host_table()->qel_dlg_done(dialog, 0);
}
