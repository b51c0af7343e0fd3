// The program's main and its handlers of the main loop, its command table, the import commands
// and the settings commands.
#include "programs/pixtrel/pxt_program.h"

#include <cstdio>
#include <cstring>

#include "hostlink/qel.h"
#include "msgfile/xmf.h"
#include "programs/pixtrel/pxt_blocks.h"
#include "programs/pixtrel/pxt_decoders.h"
#include "programs/pixtrel/pxt_engine.h"
#include "programs/pixtrel/pxt_messages.h"

namespace {

constexpr int kMessageLinkLost = 1;
constexpr int kMessageNotInteger = 17;
constexpr int kMessageArgumentRange = 18;
constexpr int kMessageValueRange = 19;
constexpr int kMessageNotReal = 20;
constexpr int kFirstLocalisedName = 28;

struct Command {
    const char* name;
    int (*handler)();
};

// An entry's position is both its function code and its offset from message 28, so inserting or
// reordering entries also changes which localised name each command gets.
constexpr Command kCommands[] = {
    {"C:GIFIN", pxt_gifin},     {"C:PCXIN", pxt_pcxin},       {"C:RIASPECT", pxt_riaspect},
    {"C:RIBACKG", pxt_ribackg}, {"C:RIEDGE", pxt_riedge},     {"C:RIGAMUT", pxt_rigamut},
    {"C:RIGREY", pxt_rigrey},   {"C:RITHRESH", pxt_rithresh}, {"C:TIFFIN", pxt_tiffin},
};
constexpr int kCommandCount = sizeof kCommands / sizeof kCommands[0];

// The settings handlers set this when they are called with arguments. serve_call then leaves out
// qel_retquiet, which a prompted command still gets.
bool value_returned = false;  // the handler answered a value itself
bool messages_open = false;

bool open_messages() {
    messages_open = xmf_open(qel_program_path(), qel_appfatal) != -1;
    if (!messages_open) {
        // The wording is fixed here because no text can be fetched without the message file.
        std::fputs("Can't open external message file for pixtrel.", stdout);
        std::fflush(stdout);
    }
    return messages_open;
}

void close_messages() {
    xmf_close();
    // Clearing the flag makes the next load_program open the file again and keeps report_lost_link
    // from fetching a text out of a closed one.
    messages_open = false;
}

// Serves a call of a defined function.
int serve_call() {
    const int code = qel_funccode();
    value_returned = false;
    if (code < 0) return 1;
    if (!PXT_CHECK(code < 2 * kCommandCount)) return 3;
    // Codes 0 to 8 are the English names and 9 to 17 the localised ones, so both names reach one
    // entry: 3 and 12 each give 3, C:RIBACKG.
    const int status = kCommands[code % kCommandCount].handler();
    if (!value_returned) qel_retquiet();
    return status;
}

// An import command: the file name asked, completed and located, then imported.
template <typename Decoder>
int import_command(int prompt, int not_found, const char* extension, Decoder decoder) {
    pxt_reset_image();
    // The four characters beyond the length given to qel_askstring are room for the extension that
    // strcat may add.
    char name[133 + 4] = {};
    if (qel_askstring(0, pxt_text(kPxtModuleProgram, prompt), name, 133) != RTNORM) return 1;
    if (std::strchr(name, '.') == nullptr) std::strcat(name, extension);
    char path[513] = {};
    if (qel_locatefile(name, path, sizeof path) != RTNORM) {
        pxt_print(kPxtModuleProgram, not_found, name);
        return 1;
    }
    // The decoder's type is a template parameter because the GIF and PCX readers take an open
    // stream while the TIFF reader takes a path. A failed import is not told apart here: the
    // command returns 1 either way.
    pxt_import(path, name, decoder);
    pxt_reset_image();
    return 1;
}

// Answers nil after a bad argument or value.
int answer_nil() {
    qel_retnil();
    return 1;
}

// QEL_LOAD: the names defined and the settings reset.
int load_program() {
    // A load after an unload finds the message file closed.
    if (!messages_open && !open_messages()) qel_exit(1);
    const int status = pxt_define_functions();
    pxt_settings() = PxtSettings{};
    pxt_reset_image();
    return status;
}

void report_lost_link(int code) {
    // The message text is itself the printf format for the code. It goes to standard output, not
    // through qel_printf, since the link is what was lost.
    if (messages_open) std::printf(pxt_text(kPxtModuleProgram, kMessageLinkLost), code);
}

constexpr QelProgram kProgram = {load_program, close_messages, serve_call, report_lost_link};

}  // namespace

int pxt_main(int argc, char** argv) {
    qel_init(argc, argv);
    if (!open_messages()) qel_exit(1);
    qel_serve(kProgram);
}

int pxt_define_functions() {
    for (int i = 0; i < kCommandCount; ++i) {
        // The first name that cannot be defined ends the loop with 3; names defined before it are
        // not withdrawn here.
        if (qel_definefunc(kCommands[i].name, i) != RTNORM) return 3;
        const char* localised = pxt_text(kPxtModuleProgram, kFirstLocalisedName + i);
        if (qel_definefunc(localised, i + kCommandCount) != RTNORM) return 3;
    }
    return 1;
}

int pxt_gifin() {
    return import_command(11, 12, ".gif", pxt_gif_read);
}

int pxt_pcxin() {
    return import_command(13, 14, ".pcx", pxt_pcx_read);
}

int pxt_tiffin() {
    return import_command(15, 16, ".tif", pxt_tiff_read);
}

int pxt_riaspect() {
    return pxt_ask_real_setting(pxt_settings().aspect, 21);
}

int pxt_ribackg() {
    return pxt_ask_int_setting(pxt_settings().background, 22, 0, 255);
}

int pxt_riedge() {
    return pxt_ask_int_setting(pxt_settings().edge, 23, 0, 255);
}

int pxt_rigamut() {
    return pxt_ask_int_setting(pxt_settings().gamut, 24, 8, 256);
}

int pxt_rigrey() {
    return pxt_ask_int_setting(pxt_settings().grey, 25, 0, 1);
}

int pxt_rithresh() {
    return pxt_ask_int_setting(pxt_settings().threshold, 26, 0, 255);
}

int pxt_ask_int_setting(int& setting, int prompt, int low, int high) {
    // Starting from the current setting lets a nil argument pass through as a plain query: the
    // value is answered and stored back unchanged. Each failure leaves through answer_nil before
    // the assignment, so the setting survives it.
    int value = setting;
    if (const QelItem* argument = qel_callargs()) {
        // Set before the type is checked, so that a nil answered for a bad argument is not
        // followed by qel_retquiet either.
        value_returned = true;
        if (argument->type == RV_SHORT) {
            value = argument->value.int16;
            // Both bounds are allowed: C:RIGAMUT takes 8 and 256 but refuses 7 and 257.
            if (value < low || value > high) {
                qel_apperror(pxt_text(kPxtModuleProgram, kMessageArgumentRange));
                return answer_nil();
            }
        } else if (argument->type != RV_NIL) {
            qel_apperror(pxt_text(kPxtModuleProgram, kMessageNotInteger));
            return answer_nil();
        }
    } else {
        qel_askoptions(4, nullptr);
        char text[200];
        std::snprintf(text, sizeof text, "%s <%d>: ", pxt_text(kPxtModuleProgram, prompt), setting);
        if (qel_askint(text, &value) != RTNORM) return answer_nil();
        if (value < low || value > high) {
            pxt_print(kPxtModuleProgram, kMessageValueRange, low, high);
            return answer_nil();
        }
    }
    // The answer must come before the assignment to carry the old value: a setting of 10 called
    // with 20 answers 10 and then holds 20.
    qel_retint(setting);
    setting = value;
    return 1;
}

int pxt_ask_real_setting(double& setting, int prompt) {
    // Follows the same steps as pxt_ask_int_setting, but has no bounds to check the number
    // against.
    double value = setting;
    if (const QelItem* argument = qel_callargs()) {
        value_returned = true;
        if (argument->type == RV_REAL) {
            value = argument->value.real;
        } else if (argument->type == RV_SHORT) {
            // An integer argument is accepted and widened, so 2 is stored as 2.0.
            value = argument->value.int16;
        } else if (argument->type != RV_NIL) {
            qel_apperror(pxt_text(kPxtModuleProgram, kMessageNotReal));
            return answer_nil();
        }
    } else {
        char text[200];
        std::snprintf(text, sizeof text, "%s <%g>: ", pxt_text(kPxtModuleProgram, prompt), setting);
        if (qel_askreal(text, &value) != RTNORM) return answer_nil();
    }
    // The old value is answered first here too, before it is overwritten.
    qel_retreal(setting);
    setting = value;
    return 1;
}
