// The program's texts: message modules 38 (program and engine), 39 (GIF), 40 (PCX) and 41 (TIFF)
// of the message file appended to the program (pixtrel.msg).
#pragma once

// Message module numbers.
inline constexpr int kPxtModuleProgram = 38;
inline constexpr int kPxtModuleGif = 39;
inline constexpr int kPxtModulePcx = 40;
inline constexpr int kPxtModuleTiff = 41;

// The text of message `number` of `module`.
const char* pxt_text(int module, int number);

// Formats message `number` of `module` (a printf format of our own message file) with the
// arguments and prints it on the host's command line.
void pxt_print(int module, int number, ...);
