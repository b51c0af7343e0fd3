// The program calvex: its main and its two names, each defined under its English name
// (function code i) and its localised name (message 37:3+i, code i + 2):
//   CAL     a function: (cal "expression") answers the expression's value
//   C:CAL   a command: asks for an expression until one evaluates, and answers its value
// The value goes back as a point, a real or an integer.
#pragma once

// The program's main, run by qlk_winmain: links to the host and serves it on the shared main
// loop (qel_serve) until the link ends; never returns.
int cal_main(int argc, char** argv);

// Defines the four names and binds cal_command to them: 1 when all were defined, 3 otherwise.
int cal_define_functions();

// A call that no bound handler served: 3 for a code that is not the program's, else the
// handler's run after a nil answer, and 1.
int cal_dispatch();

// The handler of CAL and C:CAL: 1 done, 3 failed.
int cal_command();
