// The program's texts: message modules 29 (program and names), 30 (commands), 31 (construction
// entities), 33 (layers and lists) and 35 (geometry) of the message file appended to the program
// (linewick.msg).
#pragma once

inline constexpr int kCnlModuleProgram = 29;
inline constexpr int kCnlModuleCommands = 30;
inline constexpr int kCnlModuleEntities = 31;
inline constexpr int kCnlModuleLayers = 33;
inline constexpr int kCnlModuleGeometry = 35;

// The text of message `number` of `module`; "" when the file has none.
const char* cnl_text(int module, int number);

// Prints message `number` of `module` on the host's command line; a message that is a printf
// format of our own file takes its arguments.
void cnl_print(int module, int number, ...);

// The text of message `number` of the commands' module 30, and printing it (without arguments).
const char* cnl_command_text(int number);
void cnl_say(int number);
