// The program's main and its handlers of the main loop, its function table and the CAL handler.
#include "programs/calvex/cal_program.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "hostlink/qel.h"
#include "msgfile/xmf.h"
#include "programs/calvex/cal_builtins.h"
#include "programs/calvex/cal_language.h"
#include "programs/calvex/cal_messages.h"

namespace {

enum ProgramText : int {
    kLinkLost = 1,
    kExpressionPrompt = 2,
};

struct Row {
    const char* name;
    int localised;  // message of module 37
    QelHandler handler;
};

constexpr Row kFunctions[] = {
    {"CAL", 3, cal_command},
    {"C:CAL", 4, cal_command},
};
constexpr int kFunctionCount = sizeof kFunctions / sizeof kFunctions[0];

bool messages_open = false;
bool builtins_registered = false;

void open_messages() {
    // A failure reaches qel_appfatal, which ends the program.
    messages_open = xmf_open(qel_program_path(), qel_appfatal) != -1;
}

void close_messages() {
    xmf_close();
    messages_open = false;
}

// The expression: the call's one string argument, or typed at the prompt until it is not
// empty. RTNORM with the text; RTCANCEL; RTFAULT after error 27.
int expression_text(const QelItem* arguments, std::string& text) {
    if (arguments != nullptr) {
        if (arguments->next != nullptr || arguments->type != RV_STRING) {
            cal_error(kNotString);
            return RTFAULT;
        }
        // The argument is held whole: a LISP string may be longer than a typed answer.
        text = arguments->value.string;
        return RTNORM;
    }
    for (;;) {
        qel_askoptions(1, nullptr);
        char buffer[133] = {};
        const int asked =
            qel_askstring(1, cal_text(kCalProgramModule, kExpressionPrompt), buffer, sizeof buffer);
        if (asked == RTCANCEL) return RTCANCEL;
        if (asked != RTNORM) {
            cal_error(kNotString);
            return RTFAULT;
        }
        if (buffer[0] != 0) {
            text = buffer;
            return RTNORM;
        }
    }
}

void answer(const CalValue& value) {
    if (value.is_vector()) {
        const double point[3] = {value.x, value.y, value.z};
        qel_retpoint(point);
    } else if (value.kind == kCalReal) {
        qel_retreal(value.v);
    } else {
        qel_retint(static_cast<std::int16_t>(value.v));
    }
}

// QEL_LOAD: the built-ins are registered once per process, the names defined at every load.
int load_program() {
    // A load after an unload finds the message file closed.
    if (!messages_open) open_messages();
    if (!builtins_registered) {
        builtins_registered = true;
        cal_register_builtins();
        if (cal_error_number() != 0) {
            close_messages();
            qel_exit(1);
        }
    }
    return cal_define_functions();
}

void report_lost_link(int code) {
    std::printf(cal_text(kCalProgramModule, kLinkLost), code);
}

constexpr QelProgram kProgram = {load_program, close_messages, cal_dispatch, report_lost_link};

}  // namespace

int cal_main(int argc, char** argv) {
    qel_init(argc, argv);
    cal_clear_error();
    open_messages();
    qel_serve(kProgram);
}

int cal_define_functions() {
    for (int i = 0; i < kFunctionCount; ++i) {
        const Row& row = kFunctions[i];
        const char* localised = cal_text(kCalProgramModule, row.localised);
        if (qel_definefunc(row.name, i) != RTNORM || qel_sethandler(row.handler, i) != RTNORM ||
            qel_definefunc(localised, i + kFunctionCount) != RTNORM ||
            qel_sethandler(row.handler, i + kFunctionCount) != RTNORM) {
            return 3;
        }
    }
    return 1;
}

int cal_dispatch() {
    const int code = qel_funccode();
    if (code < 0 || code >= kFunctionCount) return 3;
    qel_retnil();
    kFunctions[code].handler();
    return 1;
}

int cal_command() {
    const QelItem* arguments = qel_callargs();
    for (;;) {
        cal_clear_error();
        std::string text;
        const int given = expression_text(arguments, text);
        if (given == RTCANCEL) return 1;
        if (given != RTNORM) return arguments != nullptr ? 1 : 3;
        CalValue value;
        if (cal_evaluate(text.c_str(), &value)) {
            answer(value);
            return 1;
        }
        // A typed expression is asked again; an argument does not come again.
        if (arguments != nullptr) return 1;
    }
}
