// The test extension program: the link's process entry around the test program's main.
#include "hostlink/qlk_setup.h"
#include "hostlink/tests/test_program.h"

int main() {
    return qlk_winmain(qlk::testing::test_program_main);
}
