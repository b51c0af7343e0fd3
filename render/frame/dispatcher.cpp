// Serving an invocation (entry message 5): the host's command state is checked, CMDDIA and
// CMDECHO are saved, and the command of the function code runs inside an undo group.
//
// The command bodies come with their own folders; until then every known code answers RTFAULT
// quietly, and codes 130 and 132 answer RTNORM.
#include "render/frame/rnd.h"

namespace {
constexpr int kKnownCodes[] = {101, 104, 1004, 113, 121, 123, 124, 125, 127, 131, 136,
                               137, 138, 140,  139, 143, 144, 107, 108, 120, 141, 1003};

int short_value(const char* name, bool* present) {
    QelItem value{};
    *present = qel_getvar(name, &value) == RTNORM && value.type == RV_SHORT;
    return *present ? value.value.int16 : 0;
}

void set_short(const char* name, int value) {
    QelItem item{};
    item.type = RV_SHORT;
    item.value.int16 = static_cast<std::int16_t>(value);
    qel_setvar(name, &item);
}

int run_handler(int code) {
    if (code == 130 || code == 132) {
        return RTNORM;
    }
    for (int known : kKnownCodes) {
        if (known == code) {
            return RTFAULT;
        }
    }
    qel_printf(rnd_message(88, 15), "Talvo_RENDER", code);
    return RTFAULT;
}

void answer(int result) {
    if (result == RTNORM || result == RTFAULT) {
        qel_retquiet();
    } else if (result == RV_NIL) {
        qel_retnil();
    } else if (result == RV_TRUE) {
        qel_rettrue(1);
    }
}
}  // namespace

void rnd_dispatch(int code, QelItem* arguments) {
    rnd_flags().lisp_mode = arguments != nullptr;
    bool undoctl_present = false;
    const int undoctl = short_value("UNDOCTL", &undoctl_present);
    if ((undoctl & 0x01) == 0) {
        qel_command(RV_STRING, "_.UNDO", RV_STRING, "_ALL", 0);
    } else if ((undoctl & 0x02) != 0) {
        qel_command(RV_STRING, "_.UNDO", RV_STRING, "_CONTROL", RV_STRING, "_ALL", 0);
    }
    qel_command(RV_STRING, "_.UNDO", RV_STRING, "_GROUP", 0);
    const int result = run_handler(code);
    answer(result);
    qel_command(RV_STRING, "_.UNDO", RV_STRING, "_END", 0);
    rnd_flags().lisp_mode = false;
}

void rnd_invoke() {
    QelItem* arguments = qel_callargs();
    const int code = qel_funccode();
    if (code < 0) {
        qel_printf(rnd_message(88, 5), "Talvo_RENDER");
        qel_retquiet();
        return;
    }
    bool present = false;
    const int active = short_value("CMDACTIVE", &present);
    if (present && (active & (0x01 | 0x02 | 0x08)) != 0) {
        return;
    }
    bool cmddia_present = false;
    const bool cmddia_was_on = short_value("CMDDIA", &cmddia_present) == 1;
    if (cmddia_present) {
        set_short("CMDDIA", 0);
    }
    QelItem* echo = sysvar_push("CMDECHO", 0);
    if (rnd_reconfigure_pending()) {
        rst_init();
        rnd_reconfigure_done();
    }
    rnd_dispatch(code, arguments);
    if (cmddia_present) {
        set_short("CMDDIA", cmddia_was_on ? 1 : 0);
    }
    sysvar_pop("CMDECHO", echo);
}
