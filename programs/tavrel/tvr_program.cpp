// The program's main, its function table and the handlers of the main loop.
#include "programs/tavrel/tvr_program.h"

#include <cstdio>

#include "hostlink/qel.h"
#include "msgfile/xmf.h"
#include "programs/tavrel/hlp_browser.h"
#include "programs/tavrel/psin.h"
#include "programs/tavrel/tvr_boundary.h"
#include "programs/tavrel/tvr_dialog_file.h"
#include "programs/tavrel/tvr_dimstyle_dialog.h"
#include "programs/tavrel/tvr_support.h"

namespace {

constexpr int kLinkLost = 1;
struct FunctionRow {
    const char* name;
    int localised;  // message of module 1
    QelHandler handler;
};

constexpr FunctionRow kFunctionTable[] = {
    {"QMRK_COLORDLG", 24, tvr_colordlg},
    {"ZAVOZADED_HELPDLG", 35, hlp_helpdlg},
    {"QMRK_STRLSORT", 25, tvr_strlsort},
    {"BHERRS", 28, bh_bherrs},
    {"STARTAPP", 36, tvr_startapp},
    {"C:BHATCH", 26, bh_bhatch},
    {"C:BPOLY", 27, bh_bpoly},
    {"C:DSTYLE", 22, dstyle_command},
    {"C:PSDRAG", 31, ps_psdrag},
    {"C:PSFILL", 30, ps_psfill},
    {"C:PSIN", 29, ps_psin},
};
constexpr int kFunctionRows = sizeof kFunctionTable / sizeof kFunctionTable[0];

// The message file's error, shown to the host; the program then ends on its own terms.
int report_message_file_error(const char* text) {
    return qel_apperror(text);
}

bool open_messages() {
    return xmf_open(qel_program_path(), report_message_file_error) != -1;
}

// A load after an unload finds the message file closed and opens it again.
int load_program() {
    if (xmf_file_info() == nullptr && !open_messages()) return -3;
    return tvr_define_functions() == 1 ? -1 : -3;
}

void unload_program() {
    tvr_dialog_file_unload();
    xmf_close();
}

// Every function has a handler, so a call the loop sees is not one of ours.
int unknown_call() {
    return 3;
}

void report_lost_link(int code) {
    std::printf(tvr_text(kTvrProgramModule, kLinkLost), code);
}

constexpr QelProgram kProgram = {load_program, unload_program, unknown_call, report_lost_link};

}  // namespace

int tvr_main(int argc, char** argv) {
    qel_init(argc, argv);
    if (!open_messages()) {
        std::fputs("Can't open external message file for tavrel.\n", stdout);
        std::fflush(stdout);
        qel_exit(1);
    }
    qel_serve(kProgram);
}

int tvr_define_functions() {
    for (int i = 0; i < kFunctionRows; ++i) {
        const FunctionRow& row = kFunctionTable[i];
        if (qel_definefunc(row.name, i) != RTNORM || qel_sethandler(row.handler, i) != RTNORM ||
            qel_definefunc(tvr_text(kTvrProgramModule, row.localised), i + kFunctionRows) !=
                RTNORM ||
            qel_sethandler(row.handler, i + kFunctionRows) != RTNORM) {
            return 0;
        }
    }
    return 1;
}
