// The model exchange's shared services: error frames and their error codes, little-endian file
// access, the exchange vector math, the mapping matrices and the progress line.
//
// Error frames. A failure is a numeric code raised with xch_raise, which throws XchRaised to
// the handler of the innermost frame. A protected region is written with xch_protect: the body
// runs under a new frame; a raise below it unlinks the frame and runs the handler, which
// releases what it owns and either consumes the error (clears the frame's pass_on) or lets it
// go on: a set pass_on raises the last code and text again to the outer frame. Resources live
// in RAII owners (XchBlock, XchFile, XchList), so each is released exactly once on every path.
// The frame's fatal unwind (RndUnwind) passes through the frames, which unlink themselves and
// release their owners on the way.
//
// Contents: error codes and state; frames; owners and checks; the report; binary files; vector
// math; mapping matrices; the progress line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/file.h"
#include "render/frame/rnd.h"

// ---- Error codes -------------------------------------------------------------------------------

inline constexpr int kXchNoMemory = 1;
inline constexpr int kXchBadModelFile = 2;
inline constexpr int kXchMapFile = 3;
inline constexpr int kXchHostCall = 8;
inline constexpr int kXchSeek = 21;
inline constexpr int kXchReadWrite = 22;
inline constexpr int kXchNotOpenedRead = 57;
inline constexpr int kXchNotOpenedWrite = 58;
inline constexpr int kXchCancel = RTCANCEL;  // -5002: the user cancelled, reported by no one

// The library's error state; the host runs one command at a time.
int xch_error_code();         // the first code raised since it was cleared; 0: none
int xch_last_code();          // the code of the raise being unwound
const char* xch_last_text();  // the text that went with it, or null
// Sets the last code, and the last text when none is held; (0, null) clears the recorded code,
// the last code and the last text (the start of a command, an error a caller absorbed).
void xch_set_error(int code, const char* text);
void xch_record_error(int code);  // records `code` when none is recorded, without raising

// ---- Frames ------------------------------------------------------------------------------------

// What xch_raise throws. Only xch_protect's handler catches it.
struct XchRaised {};

// One protected region. Made and linked by xch_protect; a frame still linked when it is
// destroyed (a fatal unwind) unlinks itself.
struct ErrorFrame {
    ErrorFrame() = default;
    ErrorFrame(const ErrorFrame&) = delete;
    ErrorFrame& operator=(const ErrorFrame&) = delete;
    ~ErrorFrame();

    ErrorFrame* outer = nullptr;  // the innermost frame when this one was pushed
    std::uint8_t pass_on = 0;     // 1 when pushed; a handler that consumes the error clears it
};

void xch_push_frame(ErrorFrame* frame);  // links it in as innermost, pass_on 1
// Unlinks the innermost frame. With none open: the internal-error report (123, 10), and the
// running command ends.
void xch_pop_frame();
// Records `code` when none is recorded, keeps code and text as the last ones, unlinks the
// innermost frame and throws to its handler. With no frame open: as xch_pop_frame.
[[noreturn]] void xch_raise(int code, const char* text);
ErrorFrame* xch_innermost_frame();

// Runs `body` under a new frame. A raise below it runs `handler(frame)`; when the handler
// leaves frame.pass_on set, the last code and text are raised again to the outer frame.
template <class Body, class Handler>
void xch_protect(Body&& body, Handler&& handler) {
    ErrorFrame frame;
    xch_push_frame(&frame);
    try {
        body();
    } catch (const XchRaised&) {
        handler(frame);
        if (frame.pass_on != 0) {
            xch_raise(xch_last_code(), xch_last_text());
        }
        return;
    }
    xch_pop_frame();
}

// A raise inside a callback that the host calls (a dialog action) must not cross the host:
// xch_host_callback holds it, ends the dialog (status 0) and answers false;
// xch_resume_held_raise, called once the host's dialog run returned, throws it on to the frame
// the raise unlinked.
void xch_hold_raise();
void xch_resume_held_raise();
template <class Body>
bool xch_host_callback(QelDialog dialog, Body&& body) {
    try {
        body();
        return true;
    } catch (const XchRaised&) {
        xch_hold_raise();
        qel_dlg_done(dialog, 0);
        return false;
    }
}

// ---- Owners and checks
// ---------------------------------------------------------------------------

void xch_free_ptr(void** block);        // frees a host-heap block when not null, clears it
void xch_release_list(QelItem** list);  // qel_freelist when not null, clears it

// The owner of one resource, which `release` frees when the owner ends: XchBlock a block of the
// host heap, XchList a host result list.
template <class Resource, void (*release)(Resource**)>
class XchOwner {
  public:
    XchOwner() = default;
    XchOwner(const XchOwner&) = delete;
    XchOwner& operator=(const XchOwner&) = delete;
    ~XchOwner() { release(&resource_); }
    Resource** slot() { return &resource_; }
    Resource* get() const { return resource_; }

  private:
    Resource* resource_ = nullptr;
};
using XchBlock = XchOwner<void, xch_free_ptr>;
using XchList = XchOwner<QelItem, xch_release_list>;

// An open file of the exchange; empty when none. The owner closes it.
using XchFile = std::unique_ptr<platform::File>;
// Opens `name` ("\" or "/") for reading, or for writing (created or emptied); empty when it
// cannot be opened.
XchFile xch_open_file(const char* name, bool for_writing);
void xch_close_file(XchFile* file);  // closes it when open, leaves it empty

int xch_check(int code);                  // raises a non-zero code (no text); 0
void xch_check_alloc(const void* block);  // raises 1 for null
// Raises 58 (for writing) or 57 (for reading) with the name as text when the file is empty.
void xch_check_file(const XchFile& file, const char* name, bool for_writing);
void xch_check_result(int status);  // 5100 passes; -5002 raises -5002; any other raises 8

// Prints the message of the recorded code, then the command's: 1 export, 2 import, 3 model
// link. Nothing for no code or a cancel.
void xch_report_error(int command);

// ---- Host utilities
// ------------------------------------------------------------------------------

int xch_get_errno();     // the host's ERRNO, or the host status when it cannot be read
void xch_reset_errno();  // ERRNO set to 0 as a short
// The first of base + "1", base + "2", ... (the base defaults to the table's name) that names no
// record of the symbol table, in `name` (`size` bytes); null (and "") when none fits.
const char* xch_unique_name(const char* table, const char* base, char* name, std::size_t size);
// `source` without trailing blanks, letters and digits upper-cased by the host, "$", "-" and
// "_" kept and every other character "_", cut to fit `size` bytes with its end.
void xch_valid_name(const char* source, char* target, std::size_t size);

// ---- Binary files: little-endian, every failure raised
// -------------------------------------------

std::uint64_t bin_file_size(platform::File& file);  // the position kept; 22 or 21
std::uint8_t bin_read_byte(platform::File& file);   // 22 at the end of the file
std::int16_t bin_read_short(platform::File& file);
std::uint16_t bin_read_ushort(platform::File& file);  // counts and indexes
std::int32_t bin_read_long(platform::File& file);
std::uint32_t bin_read_ulong(platform::File& file);  // lengths and counts
float bin_read_float(platform::File& file);
void bin_read_point3(platform::File& file, float point[3]);
int bin_write_byte(platform::File& file, unsigned value);          // the low 8 bits: 1
int bin_write_short(platform::File& file, unsigned value);         // the low 16 bits: 2
int bin_write_long(platform::File& file, std::uint32_t value);     // 4
int bin_write_float(platform::File& file, double value);           // as single precision: 4
int bin_write_point3(platform::File& file, const float point[3]);  // 12

// The same on a C stream (the map readers' buffered files), with its seek (21 on failure) and
// whole byte runs.
std::uint64_t bin_file_size(std::FILE* file);
void bin_seek(std::FILE* file, long offset, int origin);
std::uint8_t bin_read_byte(std::FILE* file);
std::int16_t bin_read_short(std::FILE* file);
std::uint16_t bin_read_ushort(std::FILE* file);
std::int32_t bin_read_long(std::FILE* file);
std::uint32_t bin_read_ulong(std::FILE* file);
void bin_read_bytes(std::FILE* file, unsigned char* bytes, std::size_t count);
int bin_write_byte(std::FILE* file, unsigned value);
int bin_write_short(std::FILE* file, unsigned value);
int bin_write_long(std::FILE* file, std::uint32_t value);
void bin_write_bytes(std::FILE* file, const unsigned char* bytes, std::size_t count);

// ---- Vector math: vectors of three doubles, 3x3 frames (rows: the x, y, z axes), 4x4 matrices
// mapping the column (x, y, z, 1) --------------------------------------------------------------

double xm_dot(const double a[3], const double b[3]);
void xm_sub(double out[3], const double a[3], const double b[3]);
void xm_add(double out[3], const double a[3], const double b[3]);
double xm_len(const double a[3]);
double xm_dist(const double a[3], const double b[3]);
void xm_unit(const double a[3], double out[3]);  // out unchanged for a length up to 1e-300
void xm_cross(double out[3], const double a[3], const double b[3]);
void xm_tri_normal(double out[3], const double a[3], const double b[3], const double c[3]);
bool xm_collinear(const double a[3], const double b[3], const double c[3]);
bool xm_coplanar(const double a[3], const double b[3], const double c[3], const double d[3]);
void xm_axis_frame(double frame[3][3], const double n[3]);  // the host's arbitrary axis rule
void xm_apply33(double out[3], const double frame[3][3], const double v[3]);
void xm_apply33t(double out[3], const double frame[3][3], const double v[3]);
void xm_apply44(double out[3], const double (*matrix)[4], const double p[3]);  // null: copy
void xm_mul33(double out[3][3], const double a[3][3], const double b[3][3]);
void xm_mul44(double out[4][4], const double a[4][4], const double b[4][4]);
double xm_det33(const double m[3][3]);
int xm_invert33(double out[3][3], const double m[3][3]);  // 1 (out untouched) when singular
void xm_rotate_frame_z(double out[3][3], double angle, const double frame[3][3]);
void xm_rotate_frame_back(double out[3][3], double angle, const double frame[3][3]);
double xm_line_dist(const double p[3], const double a[3], const double b[3]);
void xm_box_centre(double out[3], const double box[2][3]);
// The intersection of the lines p1p2 and p3p4 in x and y, with the z of p1: false when found,
// true when they are parallel within `limit` (|cos| above it).
bool xm_intersect2d(double out[3], const double p1[3], const double p2[3], const double p3[3],
                    const double p4[3], double limit);
// The matrix of a block insert, in the host heap (rnd_free); null with error 1 recorded when
// the heap refuses.
double (*xm_insert_matrix(const double insertion[3], const double normal[3], const double scale[3],
                          const double base[3], double rotation))[4];
void xm_camera_up(const double camera[3], const double target[3], double roll, double out[3]);
double xm_twist_from_roll(const double camera[3], const double target[3], double roll);
double xm_roll_from_twist(const double camera[3], const double target[3], double twist);
double lens_from_fov(double fov);  // degrees to millimetres
double fov_from_lens(double lens);

// ---- Mapping matrices
// ----------------------------------------------------------------------------

// out = the 3x4 matrix (row by row: x, y, z factors and offset) applied to p.
void mat43_apply(const float matrix[12], const double p[3], double out[3]);
// The matrix mapping (u, v, w) to O + u(E1 - O) + v(E2 - O) + w(E3 - O).
void mat43_from_points(const double origin[3], const double e1[3], const double e2[3],
                       const double e3[3], float matrix[12]);
// Gauss-Jordan inverse; 0 when singular, else non-zero with the inverse in `result`.
int mat44_invert(double result[4][4], const double matrix[4][4]);

// ---- The progress line
// ---------------------------------------------------------------------------

// A text (up to 77 characters held) shows at once with the rotating character; calls without
// text turn it at most every 500 ms; the end call prints the held text on its own line once.
void xch_spinner(const char* text, bool end);
