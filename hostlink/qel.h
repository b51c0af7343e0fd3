// The host client library: an extension program's link to the host and its qel_ API.
//
// The program's process entry (qlk_winmain, qlk_setup.h) attaches to the host and calls the
// program's main, which starts the link with qel_init, defines its functions on host code 100
// and loops on qel_link, serving the calls the host makes. Everything runs on the program's one
// thread; every request waits in the request cycle until the host hands the buffer back.
//
// Contents: result lists and status codes; start-up and the main loop; functions and results;
// output and errors; the request area (slots, batches, long strings) and the request cycle.
//
// Results: the qel_ functions give status codes (RTNORM ...); the qlk_ internals give the
// cycle's own results (100 success, -1 failure, ...), which map to status codes by
// r < 0 ? r - 5000 : r + 5000 (qlk_status).
#pragma once

#include <cstdint>

// ---- Result lists and status codes -----------------------------------------------------------

// Status codes of every host service and of the qel_ functions.
inline constexpr int RTNORM = 5100;     // success
inline constexpr int RTEMPTY = 5000;    // an empty answer, or no value
inline constexpr int RTFAULT = -5001;   // failure: bad argument, lost link, refused list
inline constexpr int RTCANCEL = -5002;  // the user cancelled
inline constexpr int RTREJECT = -5003;  // the host rejected the request
inline constexpr int RTKWORD = -5005;   // the user typed a keyword instead of the asked value

// Item type codes: a value type 5000 to 5021, or a group code below 5000.
inline constexpr int RV_REAL = 5001;
inline constexpr int RV_POINT2D = 5002;  // x, y and z = 0.0
inline constexpr int RV_SHORT = 5003;
inline constexpr int RV_ANGLE = 5004;
inline constexpr int RV_STRING = 5005;
inline constexpr int RV_ENTITY = 5006;
inline constexpr int RV_PICKSET = 5007;
inline constexpr int RV_ORIENT = 5008;
inline constexpr int RV_POINT3D = 5009;
inline constexpr int RV_LONG = 5010;
inline constexpr int RV_QUIET = 5014;      // no printed value
inline constexpr int RV_LISTBEGIN = 5016;  // opens a sub-list
inline constexpr int RV_LISTEND = 5017;    // closes a sub-list
inline constexpr int RV_DOTPAIR = 5018;    // the dot of a dotted pair
inline constexpr int RV_NIL = 5019;
inline constexpr int RV_GROUP0 = 5020;  // group code 0 where 0 would end an argument list
inline constexpr int RV_TRUE = 5021;

// The value of a binary group item (1004, 310-319): the item owns the bytes.
struct QelBinary {
    std::int16_t length;
    char* bytes;
};

// One item's value, by its type:
//   5001, 5004, 5008, reals of group codes     real
//   5002, 5009, points of group codes          point (x, y, z; z = 0.0 for 5002)
//   5003, 5014-5019, 5021, i16 group codes     int16 (-1 for the markers)
//   5010, 90-99, 1071                          int32
//   5005, string group codes, -4               string, owned by the item
//   5006, 5007, name group codes, -1, -2       name
//   1004, 310-319                              binary
union QelValue {
    double real;
    double point[3];
    std::int16_t int16;
    std::int32_t int32;
    char* string;
    std::int32_t name[2];
    QelBinary binary;
};

// One item of a result list. The host builds and reads the same records in-process, so the
// field order is kept; byte offsets are not part of any layout that crosses a process.
struct QelItem {
    QelItem* next;      // null at the end
    std::int16_t type;  // value type or group code
    QelValue value;
};

// A new item of `type`, value zeroed, next null. On allocation failure a message box
// "Insufficient memory for result buffer." captioned "QEL Error Aborting", and null.
QelItem* qel_newitem(int type);

// Releases every item and what each owns (strings, binary bytes). The argument list of the
// call being served belongs to the library: given it, nothing is released and the result is
// RTFAULT. Otherwise, a null list included, RTNORM.
int qel_freelist(QelItem* list);

// Builds a list from pairs (type, value), ended by type 0, 5000 or -5000:
//   reals (5001, 5004 and 5008 become 5001; group reals keep their code)   double
//   points (5002, 5009, group points)                                      const double[3]
//   5003, i16 group codes                                                  int
//   5005, string group codes                                               const char*
//   group 1004                                                             const QelBinary*
//   5006, 5007, name group codes, group 200                                const int32_t[2]
//   5010, 90-99, 1071                                                      int32_t
//   5014, 5016-5019, 5021, group -3                                        no value
// 5020 gives a group-0 string item. Any other type releases what was built, prints
// "Invalid type in qel_buildlist() arg #%d" (type codes and values counted from 1) and gives
// null; so does a failed allocation. A first type that ends the list gives null.
QelItem* qel_buildlist(int type, ...);

// The plain slot kind that carries a group code's value: 5 string, 9 point, 1 real, 3 short,
// 10 long, 6 name; -99 when the code is not supported.
//   5020 -> 5; 1071 -> 10; 1000-1099 as the code - 1000; -1, -2 -> 6; other negatives as -g;
//   then by (code & 0x1FF) / 10: 0, 10, 30 -> 5; 1, 21 -> 9; 2-5, 14 -> 1;
//   6, 7, 17, 27, 28 -> 3; 9 -> 10; 32-36 -> 6; all else -99.
int qel_groupkind(int group_code);

// n + 1 bytes; on failure a message box "Insufficient string space." captioned
// "QEL Error Aborting", and null.
char* qel_stralloc(int n);

// A copy of `text` made with qel_stralloc; null when that fails.
char* qel_strdup(const char* text);

// Releases a block from qel_stralloc, qel_strdup or qel_newitem.
void qel_free(void* block);

// ---- Start-up and the main loop --------------------------------------------------------------

// The start-up handshake, called first by the program's main: sends request -1 (an answer other
// than 10, or a host version in slot 0 below 13, ends the program through request 500), takes
// the program path from slot 3 when it is a string, and sends request 103 with the library's
// version 13 (an answer other than 4 ends the program through qel_exit(1)). Clears the handler
// list. Result RTNORM when the link stands (or when there is no link: the program runs alone).
int qel_init(int argc, char** argv);

// One turn of the main loop. `status` is the outcome of the previous turn: 1 done or 3 failed,
// also given negated. Result: the host's next code: 100 load, 101 unload, 102 a call of a
// function that no handler served, 105 the link has ended (the next call ends the process),
// negative when the link is lost. Any other status prints "Invalid qel_link() call" and gives
// RTFAULT without a transfer. Calls of functions with a handler are served inside.
int qel_link(int status);

// The program path: the host's from qel_init, else the path the process started with.
const char* qel_program_path();

// ---- Functions and results -------------------------------------------------------------------

// Defines `name` in the host under `function_code` (request 119 with the name, then request 100
// with the code in slot 0 and the name in slot 3). RTNORM when the host answers 3 to request
// 100; RTFAULT otherwise, also for a name that does not fit slot 3.
int qel_definefunc(const char* name, int function_code);

// A handler: served inside the request cycle when the host calls its code. Result 3 means the
// call failed, anything else done.
using QelHandler = int (*)();

// Binds `handler` to `function_code`: replaces an existing handler, appends a new node, or with
// a null handler unlinks that code's node (RTFAULT when there is none). RTNORM when bound or
// removed; RTFAULT with "Insufficient memory for function handler block" printed when a node
// cannot be allocated.
int qel_sethandler(QelHandler handler, int function_code);

// The function code of the call being served (host code 102), -1 before any call.
int qel_funccode();

// The argument list of the call being served, owned by the library, or null.
QelItem* qel_callargs();

// The answer of the function being served (request 105). Each gives the status of the request.
int qel_retlist(const QelItem* list);  // slot 0 type 15, the list from slot 1
int qel_retval(const QelItem* item);   // slot 0 the item; a long string goes in chunks first
int qel_retname(const std::int32_t* name, int type);  // RTFAULT for a null name
int qel_retint(int value);
int qel_retreal(double value);
int qel_retpoint(const double* point);  // a 3-D point; RTFAULT for a null point
int qel_rettrue();
int qel_retnil();
int qel_retquiet();

// ---- Output and errors -----------------------------------------------------------------------

// Formats into the 136-byte print buffer (a longer text is cut to 135 characters) and sends it
// at area offset 2 with request 4. RTNORM when the host answers 4, else RTFAULT.
int qel_printf(const char* format, ...);

// Prints "Application %s ERROR: %s\n" with the program path and `text`; as qel_printf.
int qel_apperror(const char* text);

// Prints "Application %s FATAL ERROR: %s\n", then sends request 500, after which the process
// ends with exit code -1. Returns (RTFAULT) only when there is no link. Its shape lets programs
// give it to xmf_open as the message file's error callback.
int qel_appfatal(const char* text);

// Leaves the link (request 1000) and ends the process with exit code 1. Runs once; a failure
// shows "QEL link failed in qel_exit() -- status %d", or without a request area
// "QEL communication buffer not established", in a message box captioned "QEL Error Aborting".
[[noreturn]] void qel_exit(int status);

// ---- The request area and the request cycle --------------------------------------------------
// The area is 512 bytes: an i16 code at 0, then 19 slots of 26 bytes (slot k at 2 + 26k: i16
// type word, 24-byte value). Layout and slot codec: hostlink/qlk_area.h.

// Maps a cycle result to a status code: r < 0 ? r - 5000 : r + 5000.
constexpr int qlk_status(int result) {
    return result < 0 ? result - 5000 : result + 5000;
}

// Writes `code`, runs the cycle (serving the host's codes 0, 18, 84, 101 and 102 on the way) and
// returns the host's final code: 105 when the link ended, -1 when the host is lost.
int qlk_request(int code);

// qlk_request, then maps the answer: 4 -> 100, 13 -> -2, 26 -> -6, negative unchanged, any
// other prints "Quillmark rejected function" and gives -3. A long string still pending in slot
// 0 (one that no batch end has carried) is refused: "string too long" and -1, nothing sent.
int qlk_transact(int code);

// Sends request -1 and, on answer 3, 4 or 11, converts the answer's slots from slot 0 into a
// list (qlk_reply_to_list). 100 with the list, or -1 with a null list.
int qlk_fetch_args(QelItem** list);

// Writes a whole list from `first_slot` with batches as needed and ends it with a type-0 slot.
// Items below 5000 are group-coded. 100, or -1 after printing "bad %s list value" with `name`.
int qlk_send_list(const char* name, const QelItem* list, int first_slot);

// Makes room for an item whose value takes n bytes (string length without its zero, binary
// length + 1, 0 for fixed values), ending a batch when the area is full. The slot at which the
// item starts, or -1 when a batch failed.
int qlk_reserve_slots(int n);

// Write one value at `slot`. Each gives the slot type written, or -1.
int qlk_put_value(const QelItem* item, int slot);  // plain items; null writes type 0
int qlk_put_group(const QelItem* item, int slot);  // group-coded items (3 for group -3)
int qlk_put_string(const char* text, int slot);    // inline type 5, or type 25 in chunks
int qlk_put_point(const double* point, int slot);  // type 9
int qlk_put_name(const std::int32_t* name, int slot, int type);  // 6 or 7; null writes type 0

// True when n bytes written from `slot`'s value still end before area offset 511.
bool qlk_fits_inline(int slot, int n);

// Read one slot of the answer, without the cursor. Each gives non-zero on success.
int qlk_get_value(int slot, QelItem* item);      // types 1, 2, 3, 5, 6, 7, 9, 10; else type 5000
int qlk_get_point(int slot, double* point);      // types 2 (z = 0.0) and 9
int qlk_get_name(int slot, std::int32_t* name);  // types 6 and 7
int qlk_get_string(int slot, char* buffer, int size);  // type 5; else an empty buffer

// The index of the current item of the answer; moves the cursor past it, fetching the next batch
// and assembling long strings as needed. -1 on a link failure or a malformed slot.
int qlk_next_slot();

// Converts the answer's slots from `first_slot` into a list, reading with qlk_next_slot under
// continuation code 1 (`arguments`) or 28. 100 with the list, or -1 with none ("bad argument
// type" printed for an unreadable slot).
int qlk_reply_to_list(QelItem** list, int first_slot, bool arguments);

// Converts group-coded slots into items, from `slot` (already read with qlk_next_slot when
// `already_read`), until the first slot without 0x1000, which is left for the caller to read.
// With `copy_from`, a first item of type -1 carries that item's name. Null on failure.
QelItem* qlk_reply_to_grouplist(const QelItem* copy_from, bool already_read, int slot);
