// The application utility functions of the host client library.
//
// Input: one way to get values whether a command was typed or called as a function with
// arguments (argument mode): begin a command, ask for a value by a letter, match keywords with
// their English (global) forms, angles in the user's units, expressions evaluated by the
// calculator program "calvex" (its function named by message 34:17), a temporary UCS stepped
// into in the middle of a prompt (at most 5 deep), and the drawing variables commands change.
// Geometry: vectors, collinearity, the arbitrary axis algorithm, coordinate transformations,
// polyline segments with bulges, rotation about an axis, planes, block scales, picked geometry.
//
// Points and vectors are three doubles; a 4x3 matrix is four rows: the X axis, the Y axis, the
// Z axis and the origin. Coordinate-system codes of qel_transform: 0 world, 1 UCS, 2 display.
// Members that talk to the host give status codes (RTNORM ...); their user texts are messages of
// module 34 (input) and 36 (geometry) of the program's message file (hostlink/apu_messages.msg),
// printed with qel_printf. Members that fill a caller's buffer take its size in bytes.
#pragma once

#include <cstdint>
#include <string>

#include "hostlink/qel.h"

inline constexpr int kApuInputModule = 34;
inline constexpr int kApuGeometryModule = 36;

// ---- Input -----------------------------------------------------------------------------------
// Input bits (as for qel_askoptions): 1 no empty input, 2 no zero, 4 no negative value, 0x80 any
// text is a keyword. A keyword list holds words separated by blanks; a word may be a keyword and
// its abbreviation joined by a comma ("NEar,NE"); the local words may be followed by " _" and
// the global (English) words in the same order. In argument mode every refused argument prints
// its message and gives RTFAULT, and every later ask of the same command then gives RTFAULT.

// Starts a command: mode 0 takes the call's arguments when there are any, 1 always, 2 never.
// Releases the sets of the previous command and its implied selection, takes a new implied
// selection (qel_ssget "_I"), sets the function's value (nil in argument mode, else quiet) and
// clears the error latch and the cancel flag: RTNORM.
int apu_begin_command(int mode);

// Ends a command: releases the implied selection and the selection sets the utilities obtained
// for it (apu_ask_selection); a set given to the caller is not valid afterwards.
void apu_end_command();

// qel_askoptions; on success the bits and the keyword list (cut to 500 characters) are kept
// for the next ask and the last keyword is cleared.
int apu_ask_options(int input_bits, const char* keywords);

// The general prompt. Letters: A angle, C corner, D distance, I integer, O orientation, P point,
// R real. `result` takes a point (C, P) or one number. Besides the asked value the user may
// answer CAL (an expression), TUCS and its preselected forms (a temporary UCS for this one
// answer) or UCS (a new UCS, asked again in it); any other keyword must be one of the options'
// (unless bit 0x80), and gives RTKWORD with it as the last keyword.
int apu_ask_value(int letter, const double* base, const char* prompt, double* result);
int apu_ask_point(const double* base, const char* prompt, double* point);
int apu_ask_real(const char* prompt, double* value);
int apu_ask_dist(const double* base, const char* prompt, double* distance);  // letter D
int apu_ask_int(const char* prompt, int* value);

// The host's prompt of the letter (qel_askangle ... qel_askreal; I as a real); RTREJECT for any
// other letter.
int apu_ask_by_letter(int letter, const double* base, const char* prompt, double* result);

// The next argument as a value of the letter (see apu_ask_value); angles come in the user's
// units. Moves the argument on.
int apu_value_from_args(int letter, double* result);

// A string: in argument mode the next argument (a string; nil or none gives ""), else
// qel_askstring.
int apu_ask_string(int spaces_allowed, const char* prompt, char* buffer, int size);

// A keyword: in argument mode the next argument matched against the options' keywords (bit 0x80
// takes any string: 5005), else qel_askkeyword.
int apu_ask_keyword(const char* prompt, char* buffer, int size);

// An entity and its pick point: in argument mode a keyword string, an entity name, or the list
// (name point); else qel_pickentity.
int apu_ask_entity(const char* prompt, std::int32_t* entity, double* point);

// A selection set: the implied one for a mode within "_IMPLIED" (or with nothing asked); in
// argument mode a keyword string, an entity name (made a set) or a set; else qel_ssget. Sets
// obtained here belong to the command (at most 20 held at once; a further one is released at
// once and gives RTFAULT) and are released by apu_end_command, unless given back before.
int apu_ask_selection(const char* mode, const QelSsPoints* points, const char* keywords,
                      const QelItem* filter, std::int32_t* set);

// Gives back a set the command holds (qel_ssrelease): it no longer counts against the command's
// 20. A set the command does not hold, such as the caller's own set given as an argument, is
// left to its owner (RTREJECT). Otherwise the host's answer to the release.
int apu_release_selection(const std::int32_t* set);

// Copies the last keyword and clears it; RTFAULT when there is none.
int apu_last_keyword(char* buffer, int size);

// The keyword of the options' list that `answer` matches (a leading "_" searches the global
// words), as the global word when the list has them; "" when none matches.
//   "NEar,NE": "ne" and "near" match, "n" does not;  "Line Arc": "l", "LI" match "Line".
std::string apu_match_keyword(const char* answer);

// True when `word` (upper-cased, without "_"; also written 'word, (word) or (C:word)) equals a
// word of `list` (separated by blanks and "_").
bool apu_word_in_list(const char* word, const char* list);

// An argument that is missing (`missing`) or empty: prints 34:7 or 34:8; RTFAULT with input bit
// 1, else RTEMPTY.
int apu_null_input(bool missing);

// Zero with input bit 2 (34:13) or a negative value with bit 4 (34:14): RTFAULT; else RTNORM.
int apu_check_sign(double value);

void apu_upcase(char* text);  // in place, through qel_toupper

// ---- Angles, expressions and coordinate systems ----------------------------------------------

// A number in the user's angle units (AUNITS 2 grads, 3 radians, else degrees; ANGDIR 1 turns
// the sign; 'O' adds ANGBASE) in radians, in [0, 2 pi).
double apu_angle_from_units(int letter, double angle);

// Asks an expression (34:2) and has the calculator evaluate it: kind 5001 a real, 5003 an integer
// (as a real), 5009 a point (result[0..2]).
int apu_eval_expression(int kind, double* result);

// Asks a UCS as three points (origin, X point, plane point, in the current UCS) by the option
// chosen, or asked when `option` is null; remembers them in world coordinates.
int apu_ask_ucs_points(const char* prompt, const char* option, double* origin, double* x_point,
                       double* plane_point);

// Asks a UCS and makes it current ("_.UCS" "_3"), counting it.
int apu_ucs_3point(const char* prompt);

// Maps a point given in the remembered UCS into the current one, when the last answer used a
// temporary UCS; RTFAULT when the UCS command fails.
int apu_point_from_saved_ucs(double* point);

// Saves CMDECHO, BLIPMODE, HIGHLIGHT, UCSICON, AUNITS, LUNITS, ORTHOMODE, OSMODE, SNAPMODE,
// THICKNESS, ELEVATION and ANGDIR and sets them to plain values (LUNITS 1, the others 0); the
// restore sets all twelve back.
int apu_save_drawing_vars();
int apu_restore_drawing_vars();
int apu_echo_off();  // saves CMDECHO and sets it to 0
int apu_echo_restore();

// ---- Vectors and frames ----------------------------------------------------------------------

// True when b - a or c - a is shorter than 1e-10, or the absolute cosine of their angle is above
// 0.99999.
bool apu_collinear(const double* a, const double* b, const double* c);

// Divides v by its length: 1. A vector shorter than 1e-10 stays unchanged: 0.
int apu_vec_normalize(double* v);

// result = a x b (result may be a or b).
void apu_vec_cross(double* result, const double* a, const double* b);

// a . (b x c).
double apu_triple_product(const double* a, const double* b, const double* c);

// The arbitrary axis frame of `normal`: rows X, Y, N (normalised) and the zero origin. X is
// (0,1,0) x N when |Nx| and |Ny| are both below 1/64, else (0,0,1) x N.
void apu_arbitrary_axis(const double* normal, double (*matrix)[3]);

// With N = z_point - origin: x_point = origin + X and plane_point = origin + Y of N's arbitrary
// axis frame.
void apu_ucs_from_z(const double* origin, const double* z_point, double* x_point,
                    double* plane_point);

// result = x R0 + y R1 + z R2 + R3 (result may be point).
void apu_transform_point(const double (*matrix)[3], const double* point, double* result);

// The angle reduced into [0, 2 pi).
double apu_angle_normalize(double angle);

// Rotates `point` in place about the axis through a and b by `angle`, counterclockwise seen from
// b towards a (right-hand rule about b - a). A point on the axis (apu_collinear) is left alone:
// RTREJECT. Otherwise RTNORM.
int apu_rotate_point(double* point, double angle, const double* a, const double* b);

// The angle in [0, 2 pi) by which apu_rotate_point about a and b turns the direction of c into
// that of d; 0 when c or d lies on the axis.
double apu_rotation_angle(const double* a, const double* b, const double* c, const double* d);

// The mean m of the lengths of the three axis rows when the sum of |m - Li| / m is at most 1e-5;
// -1 otherwise and when m is below 1e-10.
double apu_uniform_scale(const double (*matrix)[3]);

// With `three_points`: normal = unit((p2 - p1) x (p3 - p1)), offset = -(n.p1 + n.p2 + n.p3) / 3.
// Without: normal = unit(p2 - p1), offset = -(n.p1); p3 is not read. A zero normal: RTFAULT.
int apu_plane(int three_points, const double* p1, const double* p2, const double* p3,
              double* normal, double* offset);

// ---- Coordinate systems through the host -----------------------------------------------------

int apu_ucs_to_wcs(const double* point, double* result);  // qel_transform 1 -> 0
int apu_wcs_to_ucs(const double* point, double* result);  // qel_transform 0 -> 1

// The XY distance of a and b (UCS points) after qel_transform 1 -> 2; -1 when that fails.
double apu_display_distance(const double* a, const double* b);

// A point of `entity` into the UCS. Nested: through the normal's arbitrary axis frame (when the
// normal is longer than 1e-10), then `block_matrix`, then from world into the UCS. Otherwise
// qel_transform from the entity's own system to the UCS.
int apu_entity_point_to_ucs(const double* point, const std::int32_t* entity, int nested,
                            const double (*block_matrix)[3], const double* normal, double* result);

// ---- Polylines -------------------------------------------------------------------------------

// The polyline owning `vertex`: the -2 group of the SEQEND that follows it. RTFAULT when none.
int apu_vertex_owner(const std::int32_t* vertex, std::int32_t* polyline);

// The owning polyline's extrusion (210, else zero) into `normal`. 1 when it is a plain 2-D
// polyline (flags 70, 8 when absent, without any of 0x58), 0 when not, -1 when it cannot be read.
int apu_pline_normal(const std::int32_t* vertex, double* normal);

// The segment that starts at `vertex` (whose data list is `vertex_data`): its ends, the arc's
// center and radius (radius 0 and the midpoint for a straight segment, |bulge| < 1e-7) and the
// polyline's normal. After the last vertex the segment closes to the first. RTREJECT when the
// polyline is not a plain 2-D one; RTFAULT when the data cannot be read.
int apu_vertex_segment(const std::int32_t* vertex, const QelItem* vertex_data, double* start,
                       double* end, double* center, double* radius, double* normal);

// ---- Picks -----------------------------------------------------------------------------------

// Picks a LINE (when `line_allowed`), CIRCLE, ARC or polyline VERTEX and gives four UCS points:
// a line's start p1 (= p2 = p3) and end p4; a circle's or arc's center p1 and center + the unit
// X, Y, Z of its own system; a vertex segment as an arc or as its nearer end (and the other end
// as p4 when lines are allowed, else the unit points). Wrong picks print 36:3 to 36:6 and pick
// again; a cancel or rejection gives that status.
int apu_pick_geometry(const char* prompt, int line_allowed, double* p1, double* p2, double* p3,
                      double* p4);

// Asks a point (PICKBOX set to APERTURE meanwhile) and snaps it with `modes`. No point prints
// 36:7, nothing to snap to 36:8, and both ask again; a cancel or rejection gives that status.
int apu_pick_snapped_point(const char* prompt, const char* modes, double* point);

// Picks a CIRCLE, ARC or arc segment of a plain 2-D polyline and gives its radius, scaled by a
// uniformly scaled block it lies in. Refusals print 36:9 to 36:13 and pick again; a cancel or
// rejection gives that status.
int apu_pick_radius(const char* prompt, double* radius);
