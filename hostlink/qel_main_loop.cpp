// The extension programs' main loop: the host's code at each turn, served by the program's
// handlers.
#include <cstdio>

#include "hostlink/qel.h"

void qel_serve(const QelProgram& program) {
    int status = 1;
    for (;;) {
        const int code = qel_link(status);
        status = 1;
        if (code < 0) {
            program.link_lost(code);
            std::fflush(stdout);
            program.unload();
            qel_exit(1);
        }
        switch (code) {
            case QEL_END:
            case QEL_QUIT:
            case QEL_UNLOAD:
                program.unload();
                break;
            case QEL_LOAD:
                status = program.load();
                break;
            case QEL_CALL:
                status = program.call();
                break;
            default:
                break;
        }
    }
}
