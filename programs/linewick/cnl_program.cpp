// The program's main loop handlers, its function table and the option menu.
#include "programs/linewick/cnl_program.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "msgfile/xmf.h"
#include "programs/linewick/cnl_circles.h"
#include "programs/linewick/cnl_convert.h"
#include "programs/linewick/cnl_layer_command.h"
#include "programs/linewick/cnl_lines.h"
#include "programs/linewick/cnl_messages.h"
#include "programs/linewick/cnl_setup.h"
#include "programs/linewick/cnl_update.h"
#include "programs/linewick/cnl_view.h"

namespace {

// A handler as the link serves it: the command's input state begins with it and ends after it.
template <QelHandler handler>
int as_command() {
    apu_begin_command(0);
    handler();
    apu_end_command();
    return 1;
}

struct FunctionRow {
    const char* name;
    int localised;  // message of module 29
    QelHandler served;
};

constexpr FunctionRow kFunctionRows[] = {
    // The commands.
    {"C:CNLINE", 13, as_command<cnl_cnline>},
    {"C:CNCIRCLE", 14, as_command<cnl_cncircle>},
    {"C:CNENT", 15, as_command<cnl_cnent>},
    {"C:CNLAYER", 16, as_command<cnl_cnlayer>},
    {"C:CNUPDATE", 17, as_command<cnl_cnupdate>},
    {"C:DAZERE", 18, as_command<cnl_dazere>},
    // The same as functions.
    {"CNLINE", 19, as_command<cnl_cnline>},
    {"CNCIRCLE", 20, as_command<cnl_cncircle>},
    {"CNENT", 21, as_command<cnl_cnent>},
    {"CNLAYER", 22, as_command<cnl_cnlayer>},
    {"CNUPDATE", 23, as_command<cnl_cnupdate>},
    {"DAZERE", 24, as_command<cnl_dazere>},
};
constexpr int kRowCount = sizeof kFunctionRows / sizeof kFunctionRows[0];

bool messages_open = false;

void open_messages() {
    // A failure reaches qel_appfatal, which ends the program.
    messages_open = xmf_open(qel_program_path(), qel_appfatal) != -1;
}

int load_program() {
    // A load after an unload finds the message file closed.
    if (!messages_open) open_messages();
    cnl_define_functions();
    cnl_setup();
    return 1;
}

void unload_program() {
    if (!messages_open) return;
    cnl_print(kCnlModuleProgram, 2);
    xmf_close();
    messages_open = false;
}

// A call that no bound handler served.
int call_unbound() {
    const int code = qel_funccode();
    if (code < 0 || code >= 2 * kRowCount) return 1;
    kFunctionRows[code % kRowCount].served();
    return 1;
}

// Said on the standard output: the host that would show it is gone. The text is formatted into
// a buffer sized to it.
void report_lost_link(int code) {
    const char* format = cnl_text(kCnlModuleProgram, 1);
    const int length = std::snprintf(nullptr, 0, format, code);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, code);
    std::printf("%s\n", text.c_str());
}

constexpr QelProgram kProgram = {load_program, unload_program, call_unbound, report_lost_link};

// The texts of the menu's keywords, in the order of its choices.
enum MenuText : int {
    kMenuKeywords = 1,
    kMenuPrompt = 2,
    kMenuLine = 3,
    kMenuCircle = 4,
    kMenuLayer = 5,
    kMenuUpdate = 6,
    kMenuLeave = 7,
    kMenuEntity = 8,
};

}  // namespace

int cnl_main(int argc, char** argv) {
    qel_init(argc, argv);
    open_messages();
    qel_serve(kProgram);
}

int cnl_define_functions() {
    for (int row = 0; row < kRowCount; ++row) {
        const char* localised = cnl_text(kCnlModuleProgram, kFunctionRows[row].localised);
        if (qel_definefunc(kFunctionRows[row].name, row) != RTNORM ||
            qel_sethandler(kFunctionRows[row].served, row) != RTNORM ||
            qel_definefunc(localised, row + kRowCount) != RTNORM ||
            qel_sethandler(kFunctionRows[row].served, row + kRowCount) != RTNORM) {
            return RTFAULT;
        }
    }
    return RTNORM;
}

int cnl_dazere() {
    if (!cnl_check_ready()) return 1;
    cnl_update_view_box();
    const struct {
        int keyword;
        QelHandler handler;
    } choices[] = {
        {kMenuLine, cnl_cnline},     {kMenuCircle, cnl_cncircle}, {kMenuLayer, cnl_cnlayer},
        {kMenuUpdate, cnl_cnupdate}, {kMenuEntity, cnl_cnent},
    };
    for (;;) {
        apu_ask_options(0, cnl_text(kCnlModuleCommands, kMenuKeywords));
        char answer[133] = {};
        const int asked =
            apu_ask_keyword(cnl_text(kCnlModuleCommands, kMenuPrompt), answer, sizeof answer);
        if (asked == RTCANCEL || asked == RTFAULT || asked == RTEMPTY) break;
        if (asked != RTNORM) continue;
        if (std::strcmp(answer, cnl_text(kCnlModuleCommands, kMenuLeave)) == 0) break;
        QelHandler chosen = nullptr;
        for (const auto& choice : choices) {
            if (std::strcmp(answer, cnl_text(kCnlModuleCommands, choice.keyword)) == 0) {
                chosen = choice.handler;
            }
        }
        if (chosen == nullptr) break;
        chosen();
    }
    qel_retquiet();
    return 1;
}
