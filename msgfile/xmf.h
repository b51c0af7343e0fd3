// The message-file library: reads the texts of a compiled XMX message file (layout in
// msgfile/xmx_format.h), one open file per process, through plain functions over module state.
//
// A program or shared library passes its own file (the block is appended to it) or a message
// file of its own to xmf_open, then fetches texts by module id and message number with
// xmf_get_message. Texts are read on demand, one message-table entry at a time, descrambled once
// in place, and kept in a cache until xmf_close or, when the file sets a cache budget, until a
// later load reaches the budget. Every failure goes through xmf_error to the error callback.
//
// Contents: types; open, fetch, flush, close; errors; character table; file access and byte
// order; the steps of xmf_open; pinned entries; revision words.
//
// The library serves one thread: programs that link it call it from one thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Types -----------------------------------------------------------------------------------

// The error callback. It receives the composed error text (see xmf_error); its result is
// ignored. The default one (xmf_default_error_handler) ends the program. A callback may return,
// in which case the failing call goes on as documented below, or throw: the library's state is
// consistent whenever it calls the callback.
using XmfErrorHandler = int (*)(const char* text);

// The handle of an open file of the file-access set in use (opaque; see XmfFileAccess).
struct XmfFile;

// A file-access set: the functions the library reads its file with.
struct XmfFileAccess {
    XmfFile* (*open)(const char* path);  // opens for reading; null when it cannot
    int (*close)(XmfFile* file);         // 0 on success; frees the handle either way
    // Reads up to `count` items of `size` bytes into `buffer`; the number of whole items read.
    std::size_t (*read)(XmfFile* file, void* buffer, std::size_t size, std::size_t count);
    int (*seek)(XmfFile* file, std::int64_t offset, int whence);  // SEEK_SET/CUR/END; 0 on success
    std::int64_t (*tell)(XmfFile* file);                          // the position, -1 on failure
};

// What xmf_open read from the header of the open file.
struct XmfFileInfo {
    const char* charset;   // character-set name of the texts (at most 20 characters)
    const char* language;  // language tag (at most 8 characters)
    int language_number;   // first byte x 128 + second byte of the tag, both as signed bytes
};

// ---- Open, fetch, flush, close ---------------------------------------------------------------

// Opens the file at `path` (either path separator; found case-blind like the original file
// system) whose last bytes are an XMX block and its trailer, closing a file already open first.
// Reads the header, the character table and the module and message tables, nothing else. Keeps
// `on_error` (null selects xmf_default_error_handler) for this and every later call.
// Result: the check value (the exclusive-or of the block's first 512 bytes taken as 128
// little-endian u32 words), or -1 after an error (1, 2, 3, 4, 11, 12, 13, 14, 15 or 17), which
// leaves the library closed.
std::int32_t xmf_open(const char* path, XmfErrorHandler on_error);

// The text of message `number` (1-based) of module `module`, from the cache; loads its
// message-table entry first when needed, and descrambles the text on its first fetch.
//   number 0            null; number -1: the empty text (neither reads the file)
//   module not in file  error 18, the empty text
//   number not in module, or not found in its entry: error 7, the empty text
//   no file open        error 16 first; then as above for 0 and -1, else the empty text
//   malformed entry or record: error 15, the empty text
//   load failures       error 14 (memory), 10 (record head), 6 (body): the empty text
// `length`, when given, receives the text's length: record length - 8 bytes for kinds 1 and 7
// and for the 32- and 64-bit units of kinds 10 and 11 (0 for an empty record), (record length -
// 8) / 2 16-bit units for kind 9 (returned in host order), record length - 9 for the other kinds
// (texts ending in NUL, the NUL not counted); 0 for the empty text and null.
// The text stays valid until the next call that loads an entry while the cache budget is
// reached, or until xmf_flush_cache or xmf_close; texts of pinned entries survive budget flushes.
const char* xmf_get_message(int module, int number, int* length);

// Frees loaded entries. `keep_pinned` 1 (the budget flush): frees every loaded entry that is not
// pinned, re-reads the module and message tables from the file (errors 12, 13) and puts the
// pinned entries back. 0: frees every loaded entry, pinned ones included, and forgets the pins.
// The running count of loaded bytes goes down by what is freed.
void xmf_flush_cache(int keep_pinned);

// Frees everything and closes the file; does nothing when no file is open.
void xmf_close();

// What the header of the open file named; null when no file is open.
const XmfFileInfo* xmf_file_info();

// ---- Errors ----------------------------------------------------------------------------------

// Composes the text of error `code` with its arguments and passes it to the error callback:
//   "XMFLIB :%2d " code, the code's text formatted with the arguments, "\n",
//   the revision line (xmf_revision_text), "\n".
// Codes and their arguments (int unless said otherwise):
//    1, 2, 3, 4   const char* path        5   unsigned long          6, 7, 10, 16  module, number
//    8            module, number           9   count, elements, module, number
//   14            long byte count         18   module       11, 12, 13, 15, 17  none
// An unknown code gives "Unknown error type.". The text fits 256 bytes: a path too long for it
// keeps its last characters behind "...".
void xmf_error(int code, ...);

// Prints `text` through "%s\n\n" to standard output, closes the message file and ends the
// program with exit status 1.
int xmf_default_error_handler(const char* text);

// ---- Character table -------------------------------------------------------------------------
// Until a file is opened the table holds plain ASCII (xmx::ascii_char_flags and
// xmx::ascii_case_partner, the collating class the byte itself) and the alphabetic mode is 1;
// xmf_open replaces both with the file's.

// The collating class (sort weight) of byte `c & 0xFF`.
int xmf_char_class(int c);

// The type flags of byte `c & 0xFF` (xmx::kCharUpper ... xmx::kCharPairSecond), for the callers
// that test character classes such as the mask 0x117.
int xmf_char_type(int c);

// The other-case form of byte `c & 0xFF` (the byte itself when it has none).
int xmf_char_partner(int c);

// The role of a 16-bit character code in the two-byte alphabetic mode (2); 0 in other modes.
// With h the high and l the low byte: 3 when h is the first and l the second byte of a valid
// pair; else 2 when h is a lead byte; else 1 when h is 0 and l is a lead byte; else 0.
// Callers step over the following byte when the result is not 0.
int xmf_char_kind(int code);

// Stores the character-table entry of byte `c & 0xFF` (partner and class kept as bytes).
void xmf_set_ctype(int c, int type_flags, int case_partner, int collating_class);

// Sets the alphabetic mode to `mode` (1 to 3) and returns it; any other value is refused with -1
// and leaves the mode as it was.
int xmf_set_alpha_mode(int mode);

// The alphabetic mode in force.
int xmf_alpha_mode();

// ---- File access and byte order --------------------------------------------------------------

// Selects the file-access set: the Windows-calls set (platform::File) when the top bit of the
// platform's version word is set (Windows 95, Win32s), the C stream set (mode "rb") otherwise.
// Result 0, or -1 when the host byte order is neither little- nor big-endian.
int xmf_init_io();

// The file-access set xmf_init_io selected.
const XmfFileAccess& xmf_file_access();

// Read one little-endian number, or `count` little-endian items of `item_size` bytes (1, 2, 4 or
// 8) in one read, and store them in host order. Result: the number of items read (1 for the
// single numbers on success).
std::size_t xmf_read_u16(XmfFile* file, std::uint16_t* value);
std::size_t xmf_read_u32(XmfFile* file, std::uint32_t* value);
std::size_t xmf_read_array(XmfFile* file, void* items, std::size_t count, std::size_t item_size);

// ---- The steps of xmf_open -------------------------------------------------------------------
// Each returns 0, or -1 after raising its error. They work on the file xmf_open is opening.

// Finds the block from the trailer and stores the file position of its first byte in `base`.
// Error 4 when the trailer's length is 0 or larger than the file size - 7, or its tag is wrong.
int xmf_find_block(XmfFile* file, std::int64_t* base);

// Reads the header at the current position. Error 11 on a short read; error 15 when the format
// version is not 1, a name field lacks its NUL, the messages per entry are 0, or the index
// tables do not lie inside the block.
int xmf_read_header(XmfFile* file);

// Reads the module table and then the message table at the current position into the library's
// tables (clearing every entry's loaded flag). Error 12 or 13 on a short read.
int xmf_read_tables(XmfFile* file);

// ---- Pinned entries --------------------------------------------------------------------------

// Remembers loaded pinned message-table entry `entry` so it survives budget flushes.
// Error 14 when memory for the note runs out.
void xmf_pin_entry(std::size_t entry);

// Marks every remembered pinned entry loaded again after the tables were re-read.
void xmf_restore_pinned();

// ---- Revision words --------------------------------------------------------------------------

// Fills `buffer` (kXmfRevisionTextSize bytes) with "REV:%s/%s/%s/%s/%s\n", the revision words of
// the library's source modules xmf, xmf_bio, xmf_ct, xmf_sprn and xmf_supp; returns `buffer`.
inline constexpr std::size_t kXmfRevisionTextSize = 80;
char* xmf_revision_text(char* buffer);

// The revision word of a revision-control identifier "$Id: <file> <revision> ... $":
//   "?..."                       the text itself, unchanged
//   not beginning with "$Id: "   "!!!"; also when "$" or the end comes before the first blank
//   otherwise                    the word after the first blank, cut off in place with a NUL at
//                                the next white space or "$"
const char* xmf_rcs_field(char* id);
