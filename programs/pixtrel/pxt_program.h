// The program pixtrel: its main and its nine commands, each defined under its English name
// (function code i) and its localised name (message 38:28+i, code i + 9):
//   C:GIFIN  C:PCXIN  C:RIASPECT  C:RIBACKG  C:RIEDGE  C:RIGAMUT  C:RIGREY  C:RITHRESH  C:TIFFIN
// The import commands ask for a file name (".gif", ".pcx" or ".tif" added when it has no "."),
// look it up on the host's search path and import it. The settings commands take their value
// as an argument (a LISP call) or ask for it, and answer the previous value; a bad argument or
// value answers nil and keeps the setting.
#pragma once

// The program's main, run by qlk_winmain: links to the host and serves it on the shared main
// loop (qel_serve) until the link ends; never returns.
int pxt_main(int argc, char** argv);

// Defines the 18 names: 1 when all were defined, 3 otherwise.
int pxt_define_functions();

// The handlers: 1 done, 3 failed.
int pxt_gifin();
int pxt_pcxin();
int pxt_tiffin();
int pxt_riaspect();
int pxt_ribackg();
int pxt_riedge();
int pxt_rigamut();
int pxt_rigrey();
int pxt_rithresh();

// The two shapes of the settings commands; `prompt` is a message of module 38.
int pxt_ask_int_setting(int& setting, int prompt, int low, int high);
int pxt_ask_real_setting(double& setting, int prompt);
