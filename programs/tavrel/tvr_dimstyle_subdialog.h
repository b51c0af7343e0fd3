// What the dimension style sub-dialogs share: the values they open on, their tiles (toggles,
// rows, reals, colour pairs), the pictures of their choices drawn from the host's slide library,
// and the end of an accepted edit.
#pragma once

#include <string>

#include "hostlink/qel.h"
#include "programs/tavrel/tvr_dimstyle_list.h"

// The changed-groups bits of the three sub-dialogs.
inline constexpr int kDimGeometryGroup = 1;
inline constexpr int kDimFormatGroup = 2;
inline constexpr int kDimAnnotationGroup = 4;

// The family codes the sub-dialogs tell apart.
inline constexpr int kDimLinear = 0;
inline constexpr int kDimAngular = 2;
inline constexpr int kDimDiameter = 3;
inline constexpr int kDimRadius = 4;
inline constexpr int kDimOrdinate = 6;
inline constexpr int kDimLeader = 7;

// The values a sub-dialog of `group` shows: the working copy when the group is pending, else
// the current entry's.
DimStyleVars dstyle_shown_values(const DimStyleSession& session, int group);

// The slide `slide` in image tile `key`: the tile enlarged by `grow`, filled with colour 0, the
// slide drawn at (x, y), framed in the dialog's line colour.
void dstyle_draw_picture(QelDialog dialog, const char* key, const char* slide, int grow, int x,
                         int y);

// Before an OK handler writes: 0, with message 2:18, when the current style is a reference's.
int dstyle_style_changeable(QelDialog dialog, const DimStyleSession& session);

// An accepted edit, written into the working copy: the group is pending and the override
// entry's family no longer stands for the overrides.
void dstyle_accept_group(DimStyleSession* session, int group);

// The key of the tile a callback came from.
std::string dstyle_key_of(const QelDlgCallbackPacket* packet);
// A tile's text (at most 220 characters).
std::string dstyle_tile_text(QelDialog dialog, const char* key);
// Toggles ("1"/"0") and list rows.
int dstyle_toggle(QelDialog dialog, const char* key);
void dstyle_set_toggle(QelDialog dialog, const char* key, int on);
int dstyle_row(QelDialog dialog, const char* key);
void dstyle_set_row(QelDialog dialog, const char* key, int row);
// Enables (1) or disables (0) a tile.
void dstyle_enable(QelDialog dialog, const char* key, bool enabled);
// Gives a refused tile the focus while an OK handler runs, else selects its text.
void dstyle_point_at(QelDialog dialog, const char* key, bool in_ok);
// Shows message `number` of module `module` in the message line.
void dstyle_show_message(QelDialog dialog, int module, int number);

// Binds "accept" to `accept`, "cancel" to ending the dialog with 0 and "help" to the host's
// help on `topic` (a text that lives as long as the program).
void dstyle_bind_ending(QelDialog dialog, QelDlgCallback accept, char* topic);
// The help buttons: the host's help on the tile's client data, "DSTYLE" when it has none.
void dstyle_help(const QelDlgCallbackPacket* packet);

// Reals in tiles: in the host's current units, or, for the scale factors ("gdscl", "ufac"),
// decimal with `factor_precision` places (max(LUPREC, 5)); kDimCurrentUnits for the first.
inline constexpr int kDimCurrentUnits = -1;
int dstyle_factor_precision(const DimStyleSession& session);
std::string dstyle_real_text(double value, int precision);
void dstyle_show_real(QelDialog dialog, const char* key, double value, int precision);

// The rules of dstyle_read_real, and its refusals.
enum DimRealRule { kDimNotNegative = 0, kDimAbove0 = 1, kDimAnySign = 2 };
inline constexpr int kDimRealRefused = 256;
inline constexpr int kDimZeroRefused = 257;
// Reads and converts the real of tile `key`: 0 with the value (written back in the program's
// form), or a refusal with its message shown (2:13 not a number; 2:14 not above 0 under rule 1,
// 257 for a zero, left unsaid when the tile shows the program's own form of 0; 2:15 below 0
// under rule 0) and the tile pointed at.
int dstyle_read_real(QelDialog dialog, const char* key, double* value, int rule, bool in_ok,
                     int precision);
// A zero typed into a tile that needs a value above 0 counts as meant, and is marked invalid,
// when the tile's text is not the program's own form of 0 or when `last_valid` would show as
// more than 0 with `places` decimal places.
bool dstyle_zero_meant(QelDialog dialog, const char* key, int precision, double last_valid,
                       int places);

// A tile that needs a value above 0 (DIMTXT, DIMTFAC, the units factors), as it is edited: a
// valid value becomes `*last_valid` and clears `bit` of `*invalid`; a zero that was meant
// (dstyle_zero_meant with `places`) sets it.
void dstyle_edit_positive(QelDialog dialog, const char* key, int precision, int places,
                          double* last_valid, int* invalid, int bit);
// Such a tile at OK: the last valid value while the tile converts to a value not below 0, the
// last valid value is above 0 and no zero was meant (so a value shown rounded to 0 stands);
// otherwise the tile's own value, read with rule 1. 0 when refused.
int dstyle_positive_at_ok(QelDialog dialog, const char* key, int precision, double last_valid,
                          bool marked, double* value);

// Colour pairs: the swatch `key`, its edit box key + "t" and its button key + "l". Binds them
// and shows `colour`; a click on the swatch or the button opens the colour dialog, typing
// redraws the swatch. By layer shows the session's layer colour.
void dstyle_bind_colour(QelDialog dialog, const char* key, int colour, int layer_colour);
// The colour of a pair's edit box at OK: 0, with message 3:3 and the focus on the edit box,
// when it names no colour.
int dstyle_read_colour(QelDialog dialog, const char* key, std::int32_t* colour);

// The arrowhead a DIMBLK names: 3 the default arrow (empty or "."), 0..7 an arrow of the
// host's table (with or without its "_"), 8 a block of the drawing.
int dstyle_arrow_index(const char* name);

// DIMPOST and DIMAPOST: `kind` is "<>" or "[]". Split at the first opening character when the
// closing one follows it at once: the prefix before the pair, the suffix after it; without
// such a pair the prefix is empty and the suffix is the whole text. Joined: prefix, the pair,
// suffix with a prefix, else the suffix alone.
void dstyle_split_post(const std::string& text, std::string* prefix, std::string* suffix,
                       const char* kind);
std::string dstyle_join_post(const std::string& prefix, const std::string& suffix,
                             const char* kind);

// The sample of precision 0..8 in row 0..4 of sample block 1..4 (blocks 1 and 2 linear units,
// 3 and 4 angular units).
std::string dstyle_precision_sample(int block, int row, int precision);

// The units dialog "dstylex_unitsp" (`primary`) or "dstylex_unitsa" on the annotation dialog's
// units memory `units`.
void dstyle_units(DimStyleSession* session, DimStyleVars* units, bool primary);

// The sub-dialogs, on the session's current values.
void dstyle_geometry(DimStyleSession* session);
void dstyle_format(DimStyleSession* session);
void dstyle_annotation(DimStyleSession* session);
