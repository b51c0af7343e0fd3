// The program tavrel: its main and its function table. Each of the eleven names is defined
// under its English name (function code i) and its localised name (message 1:22 onwards, code
// i + 11), both bound to the same handler:
//   QMRK_COLORDLG      (colour [allow-special [layer-colour]]) the colour dialog's choice
//   ZAVOZADED_HELPDLG  (help file, topic, type) the help browser of doshelp.qdl
//   QMRK_STRLSORT      (list of strings) the strings sorted by the message file's order
//   BHERRS             the errors of the last C:BHATCH or C:BPOLY called with arguments
//   STARTAPP           (program [arguments [show-mode]]) starts a program
//   C:BHATCH, C:BPOLY  the host's boundary hatch and boundary commands
//   C:PSIN, C:PSDRAG   the EPS figure import and its drag mode (psin.h)
//   C:PSFILL           the PostScript fill pattern of a polyline (psin.h)
//   C:DSTYLE           (not in this version)
#pragma once

// The program's main, run by qlk_winmain: links to the host and serves it on the shared main
// loop until the link ends; never returns. A message file that cannot be opened ends it with
// exit code 1.
int tvr_main(int argc, char** argv);

// Defines the 22 names and binds their handlers: 1 when all succeeded, 0 at the first failure.
int tvr_define_functions();

// The handlers of the table: 1 done (the answer already sent stands).
int tvr_startapp();
int tvr_strlsort();
int tvr_colordlg();

// The number of strings QMRK_STRLSORT's buffer has room for (it grows by 32 at a time).
int tvr_strlsort_capacity();
