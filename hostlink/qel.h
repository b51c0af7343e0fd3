// The host client library: an extension program's link to the host and its qel_ API.
//
// The program's process entry (qlk_winmain, qlk_setup.h) attaches to the host and calls the
// program's main, which starts the link with qel_init and runs the main loop qel_serve: its
// handlers define the program's functions at QEL_LOAD and serve the calls the host makes.
// Everything runs on the program's one thread; every request waits in the request cycle until
// the host hands the buffer back.
//
// Contents: result lists and status codes; start-up and the main loop; functions and results;
// output and errors; showing and drawing; prompts; system variables and conversions; other
// programs, applications and symbols; host texts, names and characters; entities, selection
// sets and tables; the request area (slots, batches, long strings) and the request cycle.
//
// Unless a member says otherwise, a member that sends a request gives RTNORM when the host
// answers 4, RTCANCEL when it answers 13, RTREJECT (with "Quillmark rejected function" printed)
// for any other answer, and RTFAULT when the link fails. A text that must sit at a fixed slot
// and does not fit the area is refused with RTFAULT; texts that may be long (results, command
// values, shown texts, qel_strupper) travel in chunks. Members that fill a caller's buffer take
// its size in bytes and never write past it; the text is cut to fit.
//
// Results: the qel_ functions give status codes (RTNORM ...); the qlk_ internals give the
// cycle's own results (100 success, -1 failure, ...), which map to status codes by
// r < 0 ? r - 5000 : r + 5000 (qlk_status).
#pragma once

#include <cstdint>

#include "hostlink/qel_types.h"

// ---- Result lists and status codes -----------------------------------------------------------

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

// The host's codes at a turn of the main loop, as qel_link gives them.
inline constexpr int QEL_END = 15;          // the host's session ends: let go of what is held
inline constexpr int QEL_QUIT = 16;         // the host quits: let go of what is held
inline constexpr int QEL_LOAD = 100;        // define the functions
inline constexpr int QEL_UNLOAD = 101;      // the functions are gone: let go of what is held
inline constexpr int QEL_CALL = 102;        // a call of a function that no handler served
inline constexpr int QEL_LINK_ENDED = 105;  // the next turn ends the process

// One turn of the main loop. `status` is the outcome of the previous turn: 1 done or 3 failed,
// also given negated. Result: the host's next code: QEL_END, QEL_QUIT, QEL_LOAD, QEL_UNLOAD,
// QEL_CALL (read the function with qel_funccode and qel_callargs), QEL_LINK_ENDED, another code
// of the host, or a negative one when the link is lost. Any other status prints "Invalid
// qel_link() call" and gives RTFAULT without a transfer. Calls of functions with a handler are
// served inside.
int qel_link(int status);

// What an extension program does at the codes of its main loop.
struct QelProgram {
    int (*load)();                // QEL_LOAD: defines the functions; the status of the next turn
    void (*unload)();             // QEL_UNLOAD, QEL_END and QEL_QUIT: lets go of what is held
    int (*call)();                // QEL_CALL: serves the call; the status of the next turn
    void (*link_lost)(int code);  // a negative code: says so on the standard output
};

// The program's main loop, run after qel_init: turns qel_link, with status 1 first and after
// any code but QEL_LOAD and QEL_CALL, and runs the program's handler for each code. When the
// link is lost it runs link_lost with the code, flushes the standard output, runs unload and
// ends the process with qel_exit(1). At QEL_LINK_ENDED the next turn ends the process.
[[noreturn]] void qel_serve(const QelProgram& program);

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

// The function code of the call being served (host code QEL_CALL), -1 before any call.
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

// ---- Showing and drawing ---------------------------------------------------------------------

int qel_showtext(const char* text);  // request 7, the text from slot 0 (long: in chunks)
int qel_alertbox(const char* text);  // request 79, as qel_showtext
int qel_textscreen();                // request -61, no data; sent before long listings

// Request 90: the help file, the topic (null as "") and the number printed with "%d", as three
// strings from slot 0. RTNORM when answer slot 0 is a short of value 0, else RTFAULT.
int qel_help(const char* help_file, const char* topic, int command_number);

// Request 17: slot 0 the entity name (null: type 0, the whole screen), slot 1 short mode (type
// 0 for mode 0). Modes 1 redraw, 3 highlight, 4 remove the highlight.
int qel_redraw(const std::int32_t* entity, int mode);

// Writes the points (m[0][k], m[1][k], m[2][k]), k = 0..3, into four slots from `first_slot`.
void qlk_put_matrix(const double (*matrix)[4], int first_slot);

// Request 87: slots 0-3 the matrix (qlk_put_matrix), or shorts 0 without one; the vector list
// from slot 4 (qlk_send_list, named "qel_grvecs").
int qel_grvecs(const QelItem* vectors, const double (*matrix)[4]);

// Request 41: slots 0 and 1 the points (a null one prints "bad point argument": RTFAULT),
// slot 2 short colour, slot 3 short highlight.
int qel_drawvector(const double* from, const double* to, int colour, int highlight);

// ---- Prompts ---------------------------------------------------------------------------------
// The prompt goes to slot 3 (null: type 0), the base point, when the member takes one, to slot
// 0 (null: type 0). Answer slot 0 decides: the asked value RTNORM; type 0 RTEMPTY; type 5
// RTKWORD (the keyword waits for qel_lastkeyword); anything else RTFAULT.

int qel_askpoint(const double* base, const char* prompt, double* point);   // request 8
int qel_askcorner(const double* base, const char* prompt, double* point);  // request 53
int qel_askdist(const double* base, const char* prompt, double* value);    // request 9
int qel_askangle(const double* base, const char* prompt, double* value);   // request 11
int qel_askorient(const double* base, const char* prompt, double* value);  // request 48
int qel_askreal(const char* prompt, double* value);                        // request 10
int qel_askint(const char* prompt, int* value);                            // request 13

// Request 52: the keyword into `buffer`; an empty answer gives an empty buffer and RTEMPTY.
// RTREJECT at once when the link is lost.
int qel_askkeyword(const char* prompt, char* buffer, int size);

// Request 12: slot 0 short 0 or 1 (spaces allowed). The answer string, inline or long, is cut to
// 132 characters (and to the buffer).
int qel_askstring(int spaces_allowed, const char* prompt, char* buffer, int size);

// Request 51: slot 0 short input bits, slot 1 the keywords (null: type 0), for the next prompt.
int qel_askoptions(int input_bits, const char* keywords);

// Answer slot 0 into `buffer` when it is a string: RTNORM; else an empty buffer and RTFAULT.
int qel_lastkeyword(char* buffer, int size);

// Request 42: slot 0 short flags, slot 1 short cursor kind (*type when flags has 4, else 0).
// *type becomes answer slot 0's short and `result` the value of slot 1: RTNORM, or RTFAULT when
// slot 1 holds no readable value. A type of -1 is the break key: RTCANCEL, with "console
// break" printed unless flags has 8. RTREJECT at once when the link is lost.
int qel_readinput(int flags, int* type, QelItem* result);

// ---- System variables and conversions --------------------------------------------------------

// Request 5: slot 0 the value (any plain item), the next free slot the name. A string value over
// 465 characters or a name over 20 prints "string too long": RTFAULT.
int qel_setvar(const char* name, const QelItem* value);

// Request 6: slot 0 the name; answer slot 0 into `value` (a string, inline or long, points into
// the library until the next string is read): RTNORM, or RTFAULT for an unreadable slot.
int qel_getvar(const char* name, QelItem* value);

// Sets "ERRNO" to `code` (a short) with qel_setvar.
void qlk_set_errno(int code);

// Request 23: slot 0 the real, slot 1 short unit mode (type 0 for -1: the current one), slot 2
// short precision (type 0 for -1). The string of answer slot 0 into `buffer`: RTNORM, else
// RTFAULT.
int qel_realtostr(double value, int unit_mode, int precision, char* buffer, int size);

// Request 71 (distances, modes 1-5) or 72 (angles, modes 0-4); -1 is the current mode (type 0).
// Slot 0 short mode, slot 1 the text. Answer slot 0 must be a real: RTNORM, else RTFAULT; a null
// text or result or a mode out of range gives RTFAULT.
int qel_strtodist(const char* text, int unit_mode, double* value);
int qel_strtoangle(const char* text, int unit_mode, double* value);

// Request 62: slot 0 the real, then the unit names; answer slot 0 must be a real.
int qel_cvunit(double value, const char* from_unit, const char* to_unit, double* result);

// Request 54: slot 0 the point, slot 1 short displacement flag, slots 2 and 3 the coordinate
// systems: a short code (0 world, 1 UCS, 2 display ...), an entity name (its system) or a 3-D
// point (the system of that extrusion). A null point prints "bad point argument", any other
// system "bad conversion code": RTFAULT. The point of answer slot 0 into `result`.
int qel_transform(const double* point, const QelItem* from, const QelItem* to, int displacement,
                  double* result);

// Computed here: the 3-D distance of a and b; the angle of the line from a to b in the XY plane,
// in [0, 2 pi).
double qel_distance(const double* a, const double* b);
double qel_angle(const double* a, const double* b);

// atan(y / x) by quadrant: x = 0 gives 0 (y = 0), -pi/2 (y < 0) or pi/2; x < 0 adds pi when
// y >= 0 and subtracts it when y < 0.
double qlk_atan2(double y, double x);

// ---- Other programs, applications and symbols ------------------------------------------------

// Request 106: the loaded programs as a list (fetched with request -1), or null when the host
// answers 5. Sets ERRNO to 81 afterwards.
QelItem* qel_applist();

// Requests 107 and 108: slot 3 the name. RTNORM on answer 4, else RTFAULT; a null name sets
// ERRNO 72 and gives RTFAULT.
int qel_appload(const char* name);
int qel_appunload(const char* name);

// Calls a function of another program: request 104 (answer 4), then the list (function name
// first) from slot 1 after a type-15 slot 0, its last batch with code 1 (answer 103), then
// request 1: answer 4 gives RTNORM with the result list (fetched with request -1, owned by the
// caller), any other RTFAULT with *result null.
int qel_invoke(const QelItem* arguments, QelItem** result);

// Request 109: slot 3 the name; the value as a list owned by the caller. A null, empty or too
// long name sets ERRNO 83, a null `list` ERRNO 72: RTFAULT. Answer 5: RTFAULT.
int qel_getsym(const char* name, QelItem** list);

// Request 110, then the list with code 1. The name as for qel_getsym and without any of
// "()\" .;'" (ERRNO 83); a null list sets ERRNO 72, a list of several items not opened by 5016
// ERRNO 84: RTFAULT. Slot 1's type tells the host what follows: 15 a list, 19 nil, 3 one value.
int qel_putsym(const char* name, const QelItem* list);

// Runs a host command, one value per request 19, then request -20. Arguments are pairs of a type
// code and a value, ended by 0 or 5000:
//   5001, 5004, 5008 double   5002, 5009 const double*   5003 int   5005 const char*
//   5006, 5007 const int32_t*   5010 int32_t   5016 5006 name 5002/5009 point 5017 (an entity
//   with its pick point)
// An empty string is an Enter, a single backslash a pause. RTNORM, RTCANCEL (host 13, "Function
// cancelled" printed while values remain), RTREJECT (-20 refused) or RTFAULT (a bad argument,
// an unexpected answer, or a load asked for meanwhile: every request then gives RTREJECT until
// qel_link gives that QEL_LOAD).
int qel_command(int type, ...);

// ---- Host texts, names and characters --------------------------------------------------------

// Request 91: the host's text `number` of `set`, kept in a ring of 15 (valid until 15 further
// texts have been fetched), its length in *length when given; null when the host has none.
// Number -1 gives an empty text and number 0 null, without a request.
const char* qel_hostmessage(int set, int number, int* length);

// Request 114: slot 0 short flag, slot 1 the name. RTNORM when answer slot 0's i16 is not 0,
// else RTFAULT.
int qel_namecheck(const char* name, int flag);

// Request 121 (a long name: chunks, then request -11; answer 4 or 11): the host's version of
// the name replaces `name`, a buffer of `size` bytes.
int qel_strupper(char* name, int size);

// Request 57: slot 0 type 0, slot 1 the name; the full path of answer slot 0 into `buffer`.
int qel_locatefile(const char* name, char* buffer, int size);

// Request 200: slot 0 short host flags (64, plus 0x100 unless caller bit 3 toggles it; caller
// bits 0-5 toggle host bits 0x1, 0x10, 0x20, 0x100, 0x4, 0x8; a default name adds 0x800), then
// title, default name and extension (null as ""). Answer slot 0 into `result`: RTNORM when it
// holds a value (a string: a file; a short: the user will type the name), else RTFAULT.
int qel_filedialog(const char* title, const char* default_name, const char* extension, int flags,
                   QelItem* result);

// The host's character table (host code 18) for c & 0xFF: flags 1, 2, 4, 0x44 and 8; the mapped
// character of a lower-case (2) or upper-case (1) entry, else c.
int qel_isupper(int c);
int qel_islower(int c);
int qel_isdigit(int c);
int qel_isxdigit(int c);
int qel_isspace(int c);
int qel_toupper(int c);
int qel_tolower(int c);

// ---- Entities, selection sets and tables -----------------------------------------------------
// Names are pairs of i32. Data lists (qel_entgetx, qel_tablenext, qel_tablefind) are accepted
// with answer 4 or 11 and belong to the caller; any other answer prints "Quillmark rejected
// function", and that or an empty slot 0 gives null.

// Request 30 (slot 0 the name, null: the first entity) and 39: the name of answer slot 0 into
// `next`: RTNORM; otherwise `next` is cleared and the result RTFAULT.
int qel_nextentity(const std::int32_t* entity, std::int32_t* next);
int qel_lastentity(std::int32_t* last);

// Request 32: slot 0 the prompt (null: type 0), slot 3 type 0. The name of answer slot 0 and the
// point of slot 1: RTNORM; a string in slot 0: RTKWORD; else RTFAULT.
int qel_pickentity(const char* prompt, std::int32_t* entity, double* point);

// Request 65, as qel_pickentity; then from slot 2 (continuation 28) either four points, the
// rows of the 4x3 transform, and the names of the containing block references up to an empty
// slot (a list of group -1 items, the outermost last, owned by the caller), or an empty slot:
// the identity and no containers. RTNORM when name and point were read; the outputs are set
// only then.
int qel_picknested(const char* prompt, std::int32_t* entity, double* point, double (*matrix)[3],
                   QelItem** containers);

// Request 28: slot 0 the name, the application names (1001 items) from slot 1. The data list: a
// group -1 item with the name, the groups, extended data after a group -3 item.
QelItem* qel_entgetx(const std::int32_t* entity, const QelItem* applications);
QelItem* qel_entget(const std::int32_t* entity);

// Request 36: the list from slot 0. RTNORM when answer slot 0's i16 is not 0, else RTREJECT.
int qel_entmod(const QelItem* data);

// Request 60: the list from slot 0 (null: an empty slot 0, which drops a block in progress).
// Answer slot 0 a short not 0: RTNORM; 0: RTREJECT; a string (the name of an anonymous block
// just ended): RTKWORD, read with qel_lastkeyword; else RTFAULT.
int qel_entmake(const QelItem* data);

// Request 31: the host erases or unerases the entity and answers with its name.
int qel_entsend(const std::int32_t* entity);

// Sends `code` with the entity name in slot 0 for codes 31 and 38 (no data for others): 100
// when the host answers 4 with a name in slot 0, -1 when it answers 4 without one, the cycle's
// other results unchanged.
int qlk_entity_request(const std::int32_t* entity, int code);

// The points argument of qel_ssget, read by the mode: one point or two (first, second), a point
// list of 5002 or 5009 items (F, CP, WP), or, for modifier strings with '$', two prompts.
struct QelSsPoints {
    const double* first = nullptr;
    const double* second = nullptr;
    const QelItem* list = nullptr;
    const char* prompts[2] = {nullptr, nullptr};
};

// Request 25 (then 99 with an empty list for each question of the host, answer 26): builds a
// selection set by the mode's words (a leading "_" the English ones, else the host's own),
// points, keywords (modifier strings with 'K') and a filter list. The set's name into `set`:
// RTNORM. A bad mode sets ERRNO 98: RTFAULT; points that do not suit the mode print "bad point
// argument" or "bad point list": RTFAULT.
//   slot 0: short mode character (+0x5000 for CP and WP; '.' with points and '?' without when
//           there is no mode), or a modifier string as a string
//   then, from slot 1: the first and the second point (type 0 when absent); for F, CP and WP
//           one slot per point, then an empty slot; for a modifier string the two prompts and
//           the keywords, each a string or type 0
//   then the filter list (qlk_send_list, "qel_ssget"), or an empty slot
int qel_ssget(const char* mode, const QelSsPoints* points, const char* keywords,
              const QelItem* filter, std::int32_t* set);

int qel_ssrelease(const std::int32_t* set);  // request 24, slot 0 the set (type 7)

// Request 27: the long of answer slot 0; a null set prints "bad selection set name": RTFAULT.
int qel_sscount(const std::int32_t* set, std::int32_t* count);

// Request 26: slot 0 the set, slot 1 long index; the name of answer slot 0. A null set prints
// "bad argument type": RTFAULT.
int qel_ssentity(const std::int32_t* set, std::int32_t index, std::int32_t* entity);

// Request 33: slot 0 the entity, slot 1 the set (null: a new one); the set of answer slot 0.
int qel_ssadd(const std::int32_t* entity, const std::int32_t* set, std::int32_t* result);

// Request 49: slot 0 short rewind flag, slot 1 the table; the next record's data list.
QelItem* qel_tablenext(const char* table, int rewind);

// Request 50: slot 0 short flag, then the table and the record names, an end marker; the
// record's data list.
QelItem* qel_tablefind(const char* table, const char* name, int flag);

// Request 228: the table and the record names from slot 0, an end marker. The record's entity
// name: RTNORM; RTFAULT when answer slot 0 holds none or the request fails.
int qel_tableobject(const char* table, const char* name, std::int32_t* entity);

// Request 55: the name from slot 0, an end marker. RTNORM when the host answers 4 with a string
// in slot 0, else RTFAULT.
int qel_registerapp(const char* name);

// Request 21: slot 0 the point, slot 1 the object-snap modes. The point of answer slot 0 when the
// i16 of slot 1 is not 0: RTNORM; else RTFAULT. RTREJECT at once when the link is lost.
int qel_snappoint(const double* point, const char* modes, double* result);

// Request 47: slots 0-3 the points, slot 4 short flag (not 0: on both segments); the point of
// answer slot 0.
int qel_intersect(const double* a1, const double* a2, const double* b1, const double* b2,
                  int segments_only, double* result);

// ---- Programmable dialogs -------------------------------------------------------------------
// Request 81 with a record of its own (hostlink/qlk_dialog_record.h). Each member gives the
// mapped status of the request (4 RTNORM, 13 RTCANCEL, a link failure as it is, any other answer
// "Quillmark rejected function" and RTREJECT), refined as stated. Callbacks and client data
// travel as tokens that the library registers; the host's callbacks (code 84) arrive inside the
// request cycle while a dialog runs, and may call any dialog member (a nested dialog too). The
// handles and the callback packet are in hostlink/qel_types.h.

int qel_dlg_load(const char* file, int* id);  // a non-positive id: RTFAULT; a failure sets -1
int qel_dlg_unload(int id);
// A zero handle gives RTFAULT; a failure sets it 0. Position -1, -1: the host's default.
int qel_dlg_new_at(const char* name, int id, QelDlgCallback default_callback, int x, int y,
                   QelDialog* handle);
int qel_dlg_new(const char* name, int id, QelDlgCallback default_callback, QelDialog* handle);
// Runs the dialog until a callback ends it: the status given to qel_dlg_done (-2 on failure).
int qel_dlg_start(QelDialog handle, int* status);
int qel_dlg_done_at(QelDialog handle, int status, int* x, int* y);  // its last position
int qel_dlg_done(QelDialog handle, int status);
// Modes: 0 enable, 1 disable, 2 focus, 3 select the edit text, 4 flip an image's highlight.
// These four give RTFAULT when the host's flag is 0 (an unknown key, a refused value).
int qel_dlg_mode_tile(QelDialog handle, const char* key, int mode);
int qel_dlg_set_tile(QelDialog handle, const char* key, const char* value);  // value cut to 253
int qel_dlg_action(QelDialog handle, const char* key, QelDlgCallback callback);
int qel_dlg_client_data(QelDialog handle, const char* key, void* data);
// The texts into `buffer` of `length` bytes (at most length - 1 characters): a length below 1
// gives RTFAULT at once; a zero flag or a failure gives an empty buffer.
int qel_dlg_get_tile(QelDialog handle, const char* key, char* buffer, int length);
int qel_dlg_get_attr(QelDialog handle, const char* key, const char* attribute, char* buffer,
                     int length);  // the attribute name cut to 253
int qel_dlg_get_attr_tile(QelTile tile, const char* attribute, char* buffer, int length);
// Operations: 1 change the item at `index` onwards, 2 append, 3 a new list.
int qel_dlg_list_start(QelDialog handle, const char* key, int operation, int index);
int qel_dlg_list_add(const char* text);
int qel_dlg_list_end();
// 16-bit results; a zero flag sets both to 0 and gives RTFAULT.
int qel_dlg_tile_size(QelDialog handle, const char* key, std::int16_t* width, std::int16_t* height);
// Drawing into an image tile between start and end. Lines are queued and go in batches of 25;
// fill, slide and end send the queued lines first, so the host gets everything in order.
int qel_dlg_image_start(QelDialog handle, const char* key);
int qel_dlg_image_vector(int x1, int y1, int x2, int y2, int colour);
int qel_dlg_image_fill(int x, int y, int width, int height, int colour);
int qel_dlg_image_slide(int x, int y, int width, int height, const char* slide);
int qel_dlg_image_end();
int qlk_dlg_image_flush();  // sends the queued lines, if any

// Serves host code 84 from the current area: the registered callback runs with its packet. An
// unknown callback or client-data token is refused with "bad dialog callback from Quillmark".
void qlk_dlg_callback();

// ---- The request area and the request cycle --------------------------------------------------
// The area is 512 bytes: an i16 code at 0, then 19 slots of 26 bytes (slot k at 2 + 26k: i16
// type word, 24-byte value). Layout and slot codec: hostlink/qlk_area.h.

// Maps a cycle result to a status code: r < 0 ? r - 5000 : r + 5000.
constexpr int qlk_status(int result) {
    return result < 0 ? result - 5000 : result + 5000;
}

// Writes `code`, runs the cycle (serving the host's codes 0, 18, 84, QEL_UNLOAD and QEL_CALL on
// the way) and returns the host's final code: QEL_LINK_ENDED when the link ended, -1 when the
// host is lost.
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
