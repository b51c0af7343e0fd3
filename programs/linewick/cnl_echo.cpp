// The command-echo bracket, kept as a stack of saved values so that a bracket opened inside
// another (a layer made while a line is made) leaves the outer one's saved value alone.
#include "programs/linewick/cnl_echo.h"

#include "hostlink/qel.h"
#include "programs/linewick/cnl_state.h"

void cnl_echo_off() {
    QelItem saved{};
    qel_getvar("CMDECHO", &saved);
    cnl_state().saved_echo.push_back(saved);
    QelItem off{};
    off.type = RV_SHORT;
    off.value.int16 = 0;
    qel_setvar("CMDECHO", &off);
}

void cnl_echo_restore() {
    std::vector<QelItem>& saved = cnl_state().saved_echo;
    if (saved.empty()) return;
    const QelItem value = saved.back();
    saved.pop_back();
    // An unread value (type 0) is not set back.
    if (value.type == RV_SHORT) qel_setvar("CMDECHO", &value);
}
