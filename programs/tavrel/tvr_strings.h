// Text routines of tavrel: comparing by the message file's character table ignoring case,
// upper-casing by the host's table, reading lines of text files, and copies that reuse their
// block.
#pragma once

#include <cstdio>

// Compares `a` and `b` ignoring case (the host's character table) by the class words of the
// message file's character table: 0 equal, -1 when `a` sorts first, else 1.
int tvr_compare_nocase(const char* a, const char* b);

// The same over at most `n` characters: 0 when n characters matched.
int tvr_compare_nocase_n(const char* a, const char* b, int n);

// Upper-cases `text` in place by the host's character table; the second byte of a two-byte
// character (the message file's alphabet) is left as it is.
void tvr_upcase(char* text);

// True when `a` sorts before `b` by the message file's class words: at the first character
// where they differ, the lower word first; a string that ends first sorts first when the table
// gives the end the lowest word.
bool tvr_class_sorts_before(const char* a, const char* b);

// Reads one line of `file` into `buffer` of `size` bytes (at least 1): at most size - 1
// characters are kept and the rest of a long line is skipped; a line ends at CR, LF, CR LF or
// LF CR. `buffer`, always terminated, or null at the end of the file with nothing read.
char* tvr_read_line(char* buffer, int size, std::FILE* file);

// A copy of `text` in the block of `*slot` when that holds a string at least as long and at
// most 16 characters longer, else in a new block (the old one freed); `*slot` names the copy.
// Null, with `*slot` as it was, when a new block cannot be had. Blocks come from qel_stralloc.
char* tvr_strdup_reuse(const char* text, char** slot);
