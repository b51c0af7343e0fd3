// The command frame the PostScript commands share.
#include "hostlink/qel.h"
#include "programs/tavrel/psin.h"
#include "programs/tavrel/tvr_support.h"

namespace {

struct PsCommandFrame {
    bool started = false;
    int status = RTNORM;
    int echo = 0;
    int undo = 0;
};

// A single frame serves the whole process, so a second ps_start() before ps_end() would overwrite
// the saved echo and undo values.
PsCommandFrame command_frame;

}  // namespace

void ps_set_status(int status) {
    command_frame.status = status;
}

int ps_status() {
    return command_frame.status;
}

int ps_start() {
    command_frame.status = RTNORM;
    QelItem* registered = qel_tablefind("APPID", kPsApplication, 0);
    const bool known = registered != nullptr;
    qel_freelist(registered);
    if (!known && qel_registerapp(kPsApplication) != RTNORM) {
        qel_printf(tvr_text(kTvrPostScriptModule, 41), kPsApplication);
        command_frame.started = false;
        return 0;
    }
    tvr_echo_off(&command_frame.echo);
    tvr_undo_begin(&command_frame.undo);
    command_frame.started = true;
    return 1;
}

void ps_end() {
    // Makes the call harmless when ps_start() was not reached, as in ps_psin() when the named file
    // is not found.
    if (!command_frame.started) return;
    command_frame.started = false;
    tvr_undo_end(command_frame.undo);
    // Runs after the undo group is closed, so the one "_U" takes back the whole command.
    if (command_frame.status != RTNORM) qel_command(RV_STRING, "_U", 0);
    tvr_echo_restore(command_frame.echo);
}
