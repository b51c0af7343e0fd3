// tavrel's process entry: --help, else the link to the host around the program's main.
#include "hostlink/qlk_setup.h"
#include "programs/tavrel/tvr_program.h"

namespace {

// Adjacent literals join into one string, so each line of the text needs its own line end. The
// names are written out by hand and must be kept in step with the functions the program really
// defines.
constexpr const char* kUsage =
    "usage: tavrel\n\n"
    "An extension program that the host starts: the dialog utilities. It adds the functions\n"
    "QMRK_COLORDLG (the colour dialog of dstyle.qdl), QMRK_STRLSORT (sorts a list of strings),\n"
    "STARTAPP (starts a program with an argument text and a show mode), ZAVOZADED_HELPDLG (the\n"
    "help browser of doshelp.qdl, showing help files through the index it keeps) and BHERRS,\n"
    "and the commands C:BHATCH and C:BPOLY (the host's boundary hatch and boundary commands,\n"
    "driven from an internal point, a boundary set and a ray point when given as arguments).\n"
    "Each is also defined under its Spanish name. Run alone it waits for a host.\n\n"
    "options:\n  --help   this text\n";

}  // namespace

// Does no work of its own: the status of qlk_program_entry becomes the exit status of the process.
int main(int argc, char** argv) {
    return qlk_program_entry(argc, argv, kUsage, tvr_main);
}
