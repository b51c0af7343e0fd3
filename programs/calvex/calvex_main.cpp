// calvex's process entry: --help, else the link to the host around the program's main.
#include "hostlink/qlk_setup.h"
#include "programs/calvex/cal_program.h"

namespace {

// Starts the calculator as a process of its own. main passes the command line, the usage text and
// cal_main to qlk_program_entry, and what that returns becomes the exit code.
constexpr const char* kUsage =
    "usage: calvex\n\n"
    "An extension program that the host starts: the geometric calculator. It adds the\n"
    "function CAL, which evaluates the expression it is given, and the command CAL, which\n"
    "asks for one. Expressions hold reals, integers and vectors ([x,y,z], [r<a], [r<a<b],\n"
    "relative with @), feet-inches and angle literals (5'6\", 45d30', 100g, 1r), the\n"
    "operators + - * / & ^, LISP variables (A=2*PI assigns), GETVAR(name),\n"
    "CVUNIT(value,from,to), and functions such as SIN, ANG, NOR, ILL, ROT, MAX and the\n"
    "object snaps END, MID, CEN, INT, NEA, NOD, QUA, PER, TAN and INS.\n"
    "Run alone it waits for a host.\n\n"
    "options:\n  --help   this text\n";

}  // namespace

int main(int argc, char** argv) {
    // cal_main is handed over as a function and not called here, because once it starts serving
    // the host it does not return.
    return qlk_program_entry(argc, argv, kUsage, cal_main);
}
