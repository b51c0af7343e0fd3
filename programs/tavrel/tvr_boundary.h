// The front ends of the host's boundary hatch ("_-bhatch") and boundary ("_-boundary")
// commands, and the errors of their calls with arguments.
//
// Typed, C:BHATCH and C:BPOLY start the host command and leave its questions to the user. Called
// with arguments (an internal point, then optionally a selection set or nil, then optionally a
// ray point) they answer the host command's questions themselves and return the entity it made,
// or nil. CMDECHO is off and an undo group is open while they run; both are put back before the
// handler returns, or for a typed command as soon as the command has been started.
#pragma once

#include <string>

// The handlers (result 1).
int bh_bhatch();
int bh_bpoly();
// The errors of the last call with arguments, newest first, or nil.
int bh_bherrs();

// The text an error is kept or reported with: "fh_edit:", a new line, the first 50 characters
// of `message`, a new line.
std::string bh_error_text(const char* message);
