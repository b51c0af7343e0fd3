// The program linewick: its main, its function table and the option menu DAZERE. Six commands
// and the same six as functions, each under its English name (function code i) and a localised
// name (message 29:13+i, code i + 12):
//   C:CNLINE   CNLINE    construction lines
//   C:CNCIRCLE CNCIRCLE  construction circles
//   C:CNENT    CNENT     construction entities into ordinary ones
//   C:CNLAYER  CNLAYER   the current construction layer
//   C:CNUPDATE CNUPDATE  construction lines clipped again to the view
//   C:DAZERE   DAZERE    the menu of the other five
#pragma once

// The program's main, run by qlk_winmain: links to the host and serves it on the shared main
// loop (qel_serve) until the link ends; never returns.
int cnl_main(int argc, char** argv);

// Defines the 24 names with their handlers: RTNORM, or RTFAULT at the first that fails.
int cnl_define_functions();

// The menu: runs the chosen command until the leave keyword, an Enter, a cancel or an unknown
// keyword. 1.
int cnl_dazere();
