// The database driver runtime's process-wide start and stop, the runtime settings of section
// "KUV" of kuv.ini, and the runtime's two message files: kuvloc.xmx (read at start-up) and the
// server message file (opened on request).
//
// A static object starts the runtime before main and stops it at process exit. The start:
//   1. finds kuv.ini and reads "Memmax", "Memlog", "Debug" and "Path" of section "KUV";
//   2. finds kuvloc.xmx along the file search order (40994 when it is nowhere), opens it and
//      loads the Unicode tables from it;
//   3. makes "Names" (default: the character set the message file's header names) the default
//      character set and "Collation" (default "unicode") the default collation.
// A failure leaves its code in KuvStartupError and is not retried until KuvLibraryTerm.
// The settings and readers are written during the start and only read afterwards, so every
// thread may read them.
#pragma once

#include <cstdint>

class CKuvUcStr;
class CKuvXmxReader;

// KuvLibraryInit; true when the runtime is started. (The per-thread words need no slot index
// of their own: each thread makes its block on first use.)
bool KuvRuntimeStart();
// KuvLibraryTerm, then the stop report into the memory log when one is configured ("\nFinish: "
// + the program's path + " at " + the local date and time as 24 characters + "\n", at most 255
// bytes). Returns 1; every stop writes its report.
int KuvRuntimeStop();

// The one-time start: 1 when the runtime is started, 0 when the start failed (now or before).
int KuvLibraryInit();
// Frees the character sets, the collations and the Unicode tables, deletes the runtime reader
// and makes the next KuvLibraryInit start afresh. Returns 1.
int KuvLibraryTerm();

// Opens the server message file `name` along the search order, once per process; whether it is
// available.
int KuvOpenServerMessages(const char* name);
// Closes the server message file; the next KuvOpenServerMessages tries again.
void KuvCloseServerMessages();
// Message (file index as group, message index) of the server message file; when it lacks it,
// "message not found, file index %d and msg index %d"; when the file is not available,
// `fallback` or "cannot find external message file". Returns 1; 0 for a null target.
int KuvServerMessageText(int file_index, int message_index, const char* fallback,
                         CKuvUcStr* target);

// The settings of section "KUV", as read at start-up:
const char* KuvSearchPath();  // "Path": directories searched for files, "" when absent
std::int32_t KuvMemMax();     // "Memmax", -1 when absent; nothing consults it
const char* KuvMemLogFile();  // "Memlog", null when absent
int KuvDebugEnabled();        // 1 when "Debug" is "Yes" in any case

// The reader of kuvloc.xmx; null before a successful start.
CKuvXmxReader* KuvMessageFile();
