// querrin, the database driver program: a server that clients start through kuv.ini and reach
// over named shared memory and semaphores.
#include <cstdio>
#include <cstring>

#include "sqldriver/server/server_frame.h"
#include "sqldriver/server/shipped_parts.h"

// Handles the command line and otherwise hands over to KuvServerMain, whose result is the exit
// code. Only the first argument is compared, so --help wins even when more arguments follow.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "usage: querrin\n"
            "The database driver program. A client starts it, with no arguments, when the\n"
            "environment it names in kuv.ini (key \"Driver\", then that driver's \"Path\") has\n"
            "no server running yet. The server's objects are named after this program's file\n"
            "name without its extension (\"querrin.sys.sem\" and so on); it ends by itself once\n"
            "a first client has been served and no client is left.\n"
            "With \"Debug = Yes\" in section KUV of kuv.ini it keeps a log in its window.\n");
        return 0;
    }
    // Any other argument ends the program with code 2 before a window or back end exists.
    if (argc > 1) {
        std::fprintf(stderr, "querrin: takes no arguments (see --help)\n");
        return 2;
    }
    // argv[0] matters here: the server's name is derived from it.
    return KuvServerMain(argv[0], KuvShippedParts());
}
