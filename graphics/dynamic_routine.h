// Binding an optional routine of another module by name.
#pragma once

// A routine of unknown parameters.
using ZT_Dynamic_Routine = void (*)();

// Loads `library_file_name` (a second attempt when the first fails) and returns its routine
// `routine_name`; the library then stays loaded. When the routine is missing the library is
// unloaded again; null when either is missing. Nothing inside the library calls it: it serves
// modules that bind an optional routine.
ZT_Dynamic_Routine ZD_Load_Dynamic_Routine(const char* library_file_name, const char* routine_name);
