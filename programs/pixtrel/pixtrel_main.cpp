// pixtrel's process entry: --help, else the link to the host around the program's main.
#include "hostlink/qlk_setup.h"
#include "programs/pixtrel/pxt_program.h"

namespace {

constexpr const char* kUsage =
    "usage: pixtrel\n\n"
    "An extension program that the host starts: it adds the commands GIFIN, PCXIN and\n"
    "TIFFIN, which import GIF, PCX and TIFF images into the drawing as blocks of filled\n"
    "rectangles, and RITHRESH, RIGREY, RIGAMUT, RIEDGE, RIBACKG and RIASPECT, which set\n"
    "the black threshold, grey conversion, number of colours, edge detection, background\n"
    "colour and pixel aspect of the conversion. Run alone it waits for a host.\n\n"
    "options:\n  --help   this text\n";

}  // namespace

int main(int argc, char** argv) {
    return qlk_program_entry(argc, argv, kUsage, pxt_main);
}
