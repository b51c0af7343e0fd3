// The test extension program: --help, else the link's process entry around the test program's
// main.
#include "hostlink/qlk_setup.h"
#include "hostlink/tests/test_program.h"

namespace {

constexpr const char* kUsage =
    "usage: qel_test_program\n\n"
    "The extension program of the link's tests, started by the host stand-in's tests and by\n"
    "quillhost: it adds C:QELLIST and C:QELECHO (also as C:LISTAQEL and C:ECOQEL), C:QELASK,\n"
    "C:QELCALL, C:QELDLG and C:QELREAL, which answer what the tests check. Run alone it waits\n"
    "for a host.\n\n"
    "options:\n  --help   this text\n";

}  // namespace

int main(int argc, char** argv) {
    return qlk_program_entry(argc, argv, kUsage, qlk::testing::test_program_main);
}
