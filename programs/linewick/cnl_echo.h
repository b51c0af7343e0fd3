// The command-echo bracket around the host commands the program runs: CMDECHO saved and set to
// 0, then set back. Brackets nest: each restore gives back the value its own echo-off saved.
#pragma once

#include "hostlink/qel.h"

void cnl_echo_off();
void cnl_echo_restore();

// Runs `body` as one undo group ("_.UNDO" "_GROUP" ... "_.UNDO" "_END") with the echo off.
template <typename Body>
void cnl_in_undo_group(Body body) {
    cnl_echo_off();
    qel_command(RV_STRING, "_.UNDO", RV_STRING, "_GROUP", 0);
    body();
    qel_command(RV_STRING, "_.UNDO", RV_STRING, "_END", 0);
    cnl_echo_restore();
}
