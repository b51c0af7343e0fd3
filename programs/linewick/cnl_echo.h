// The command-echo bracket around the host commands the program runs: CMDECHO saved and set to
// 0, then set back. Brackets nest: each restore gives back the value its own echo-off saved.
#pragma once

void cnl_echo_off();
void cnl_echo_restore();
