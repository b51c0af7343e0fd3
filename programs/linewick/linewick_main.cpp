// linewick's process entry: --help, else the link to the host around the program's main.
#include "hostlink/qlk_setup.h"
#include "programs/linewick/cnl_program.h"

namespace {

// Hands the process to qlk_program_entry together with the help text and the program's main, and
// does no work of its own. The text is plain data, so a change to the commands has to be repeated
// here by hand.
constexpr const char* kUsage =
    "usage: linewick\n\n"
    "An extension program that the host starts: construction lines. It adds the commands\n"
    "CNLINE (unbounded construction lines: horizontal, vertical, crossing, at an angle,\n"
    "through a point, along, parallel or perpendicular to a picked segment, bisecting two\n"
    "segments, tangent from a point or to two circles) and DAZERE (a menu of the commands),\n"
    "each also a function. Construction lines lie on a construction layer (\"CN_0\") with\n"
    "the extended data of the application DAZ_ERE, clipped to the current view.\n"
    "Run alone it waits for a host.\n\n"
    "options:\n  --help   this text\n";

}  // namespace

// cnl_main is passed as a pointer, not called here; the process's exit code is what the entry
// function returns.
int main(int argc, char** argv) {
    return qlk_program_entry(argc, argv, kUsage, cnl_main);
}
