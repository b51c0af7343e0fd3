// The program's texts: message modules 23 (errors), 27 (prompts of the interactive functions),
// 28 (MAX) and 37 (the program) of the message file appended to the program (calvex.msg).
#pragma once

inline constexpr int kCalPromptModule = 27;
inline constexpr int kCalMaxModule = 28;
inline constexpr int kCalProgramModule = 37;

// The text of message `number` of `module`; "" when the file has none.
const char* cal_text(int module, int number);
