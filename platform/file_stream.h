// C streams (FILE*) opened through the call table: the open is the table's, so tests can fail it
// as any other call of the layer; the stream's own reads, writes and seeks are the C library's,
// buffered as fopen's are.
//
// open_stream keeps fopen's contract for the modes the system uses:
//   "r"  read; the file must exist         "w"  write; created, or emptied when it exists
//   "a"  append; created when missing      "+"  after the letter: reading and writing both
// "b" anywhere is accepted and means nothing (there is no text mode), as with fopen; new files
// get mode 0666 less the umask, and the descriptor is inherited by programs the process starts,
// as fopen's is. The stream is closed with fclose. `path` is used as given (callers pass
// native_path of a "\" path).
//
// The stream is a plain one of the C library (fdopen), not one with functions of this layer
// behind it: a stream may outlive the library that opened it (a module unloaded without closing
// its file), and the C library still flushes and closes it at exit.
#pragma once

#include <cstdio>

namespace platform {

// The stream, or null after recording the failure as the last error (kInvalidParameter for a
// mode outside the table).
std::FILE* open_stream(const char* path, const char* mode);

}  // namespace platform
