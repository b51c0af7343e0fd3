// The set-up at every load, and the precondition of the interactive construction commands.
#pragma once

// Resets the state, registers the application, refreshes the view box, chooses the
// construction linetype and makes or styles the default construction layer. A default layer
// that holds only foreign entities ends the program (messages 29:11, 29:12).
void cnl_setup();
// 1 when a construction command can run: the UCS lies in the world XY plane (else 33:21) and the
// view is a plan view (else 33:22). Registers the application and makes the default layer when
// they are missing; a missing current construction layer falls back to the default one (33:24,
// 33:25), a hidden one is shown (33:26).
int cnl_check_ready();
