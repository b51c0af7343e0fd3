// The test program's main loop, function definitions and its functions.
#include "hostlink/tests/test_program.h"

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "msgfile/xmf.h"

namespace qlk::testing {
namespace {

const char* const kEnglishNames[] = {"C:QELLIST", "C:QELECHO"};

int answer_list() {
    int count = 0;
    for (const QelItem* item = qel_callargs(); item != nullptr; item = item->next) ++count;
    QelItem* list =
        qel_buildlist(RV_LISTBEGIN, RV_LISTBEGIN, RV_SHORT, count, RV_LISTEND, RV_LISTBEGIN, 0);
    QelItem* tail = list;
    while (tail->next != nullptr) tail = tail->next;
    for (const QelItem* item = qel_callargs(); item != nullptr; item = item->next) {
        if (item->type < RTEMPTY) continue;  // plain arguments only
        QelItem* copy = qel_newitem(item->type);
        if (copy == nullptr) break;
        copy->value = item->value;
        if (item->type == RV_STRING) copy->value.string = qel_strdup(item->value.string);
        tail = tail->next = copy;
    }
    tail->next = qel_buildlist(RV_LISTEND, RV_STRING, "done", RV_LISTEND, 0);
    const int status = qel_retlist(list);
    qel_freelist(list);
    return status == RTNORM ? 1 : 3;
}

int answer_echo() {
    const QelItem* first = qel_callargs();
    return (first != nullptr ? qel_retval(first) : qel_retnil()) == RTNORM ? 1 : 3;
}

// Asks for an integer, reads ERRNO and runs a LINE command: answers (status value status
// value status) of the three.
int answer_members() {
    int count = 0;
    const int asked = qel_askint("Count: ", &count);
    QelItem error{};
    const int read = qel_getvar("ERRNO", &error);
    const double from[3] = {0, 0, 0};
    const int command = qel_command(RV_STRING, "_LINE", RV_POINT3D, from, RV_STRING, "", 0);
    QelItem* list =
        qel_buildlist(RV_SHORT, asked - RTNORM, RV_SHORT, count, RV_SHORT, read - RTNORM, RV_SHORT,
                      error.value.int16, RV_SHORT, command - RTNORM, 0);
    const int status = qel_retlist(list);
    qel_freelist(list);
    return status == RTNORM ? 1 : 3;
}

// Calls C:QELECHO of another program through the host with the argument 7: answers the result
// list, or nil when the call failed.
int answer_invoke() {
    QelItem* arguments = qel_buildlist(RV_STRING, "C:QELECHO", RV_SHORT, 7, 0);
    QelItem* result = nullptr;
    const int called = qel_invoke(arguments, &result);
    qel_freelist(arguments);
    const int status = called == RTNORM ? qel_retlist(result) : qel_retnil();
    qel_freelist(result);
    return status == RTNORM ? 1 : 3;
}

// The dialog function's state: the file, the outer dialog and the nested run's status.
struct DialogRun {
    int file = 0;
    QelDialog outer = 0;
    int nested_status = -1;
};
DialogRun dialog_run;

void end_dialog(const QelDlgCallbackPacket* packet, int status) {
    qel_dlg_done(packet->dialog, status);
}

void accept_outer(const QelDlgCallbackPacket* packet) {
    end_dialog(packet, 1);
}

void accept_sub(const QelDlgCallbackPacket* packet) {
    end_dialog(packet, 7);
}

void open_sub(const QelDlgCallbackPacket*) {
    QelDialog sub = 0;
    if (qel_dlg_new("sub", dialog_run.file, nullptr, &sub) != RTNORM ||
        qel_dlg_action(sub, "ok", accept_sub) != RTNORM) {
        return;
    }
    qel_dlg_start(sub, &dialog_run.nested_status);
    qel_dlg_image_start(dialog_run.outer, "swatch");
    for (int i = 0; i < 60; ++i) qel_dlg_image_vector(0, i % 20, 39, i % 20, 3);
    qel_dlg_image_fill(20, 5, 20, 10, 5);
    qel_dlg_image_end();
}

// Runs "main" of the dialog file named by the argument: answers (status nested-status).
int answer_dialog() {
    const QelItem* file = qel_callargs();
    dialog_run = {};
    int status = -1;
    if (file != nullptr && file->type == RV_STRING &&
        qel_dlg_load(file->value.string, &dialog_run.file) == RTNORM &&
        qel_dlg_new("main", dialog_run.file, nullptr, &dialog_run.outer) == RTNORM &&
        qel_dlg_action(dialog_run.outer, "accept", accept_outer) == RTNORM &&
        qel_dlg_action(dialog_run.outer, "open", open_sub) == RTNORM) {
        qel_dlg_start(dialog_run.outer, &status);
    }
    if (dialog_run.file > 0) qel_dlg_unload(dialog_run.file);
    QelItem* list = qel_buildlist(RV_SHORT, status, RV_SHORT, dialog_run.nested_status, 0);
    const int answered = qel_retlist(list);
    qel_freelist(list);
    return answered == RTNORM ? 1 : 3;
}

// Asks a real through the utilities as a typed command, so that the user may answer CAL and
// an expression for the calculator: answers the real, or nil.
int answer_utility_real() {
    double value = 0;
    const int begun = apu_begin_command(2);
    const int asked = begun == RTNORM ? apu_ask_real("Value: ", &value) : begun;
    apu_end_command();
    return (asked == RTNORM ? qel_retreal(value) : qel_retnil()) == RTNORM ? 1 : 3;
}

bool define_functions() {
    for (int code = 0; code < 2; ++code) {
        if (qel_definefunc(kEnglishNames[code], code) != RTNORM) return false;
        if (qel_definefunc(xmf_get_message(0, code + 1, nullptr), code + kLocalisedOffset) !=
            RTNORM) {
            return false;
        }
    }
    return qel_definefunc("C:QELASK", kMembersFunction) == RTNORM &&
           qel_definefunc("C:QELCALL", kInvokeFunction) == RTNORM &&
           qel_definefunc("C:QELDLG", kDialogFunction) == RTNORM &&
           qel_definefunc("C:QELREAL", kUtilityFunction) == RTNORM &&
           qel_sethandler(answer_utility_real, kUtilityFunction) == RTNORM &&
           qel_sethandler(answer_dialog, kDialogFunction) == RTNORM &&
           qel_sethandler(answer_invoke, kInvokeFunction) == RTNORM &&
           qel_sethandler(answer_list, kListFunction) == RTNORM &&
           qel_sethandler(answer_list, kListFunction + kLocalisedOffset) == RTNORM &&
           qel_sethandler(answer_members, kMembersFunction) == RTNORM;
}

}  // namespace

int test_program_main(int argc, char** argv) {
    qel_init(argc, argv);
    int status = 1;
    for (;;) {
        const int request = qel_link(status);
        switch (request) {
            case QEL_LOAD:
                status = define_functions() ? -1 : -3;
                break;
            case QEL_UNLOAD:
            case QEL_LINK_ENDED:  // the next turn ends the process
                status = 1;
                break;
            case QEL_CALL:
                status = answer_echo();
                break;
            default:
                if (request < 0) return 2;  // the host is lost
                status = 1;
                break;
        }
    }
}

}  // namespace qlk::testing
