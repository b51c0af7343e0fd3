// The render dialogs: what every dialog shares. The dialog colour table, through which the
// colour models turn a colour index into red, green and blue and back; the dialog palette, a
// range of the display's palette entries the dialogs may set so that their image tiles show
// true colours; filling an image tile; the two-line confirmation box "cancel_ok_48"; the help
// topics.
//
// The colour table (library render_dialog_colours) sits below the output layer, whose colour
// models read it; the rest (library render_dialogs) sends its palette requests through the
// output layer's request block.
#pragma once

#include <cstdint>

#include "hostlink/qel_types.h"

// ---- The dialog colour table ------------------------------------------------------------------

// Row `index` (0..255, the caller keeps it in range) of the dialog colour table: three doubles
// 0..1. The rows start as the standard colour-index table scaled by 1/255.
void clr_table_row(int index, double* red, double* green, double* blue);
void clr_table_set_row(int index, double red, double green, double blue);

// The standard colour-index table: 256 rows of red, green, blue bytes.
const unsigned char (&clr_standard_index_table())[256][3];

// ---- The dialog palette -----------------------------------------------------------------------
//
// A dialog that shows true colours reserves a range of the display palette:
//     tilepal_query(&first, &last)   settable?  (entries first .. last - 1 are the dialog's)
//     tilepal_handle(&handle)        holds the display's palette
//     tilepal_fill_table()           the colour table from the display's entries
//     tilepal_set_one(first + i, r, g, b) ...
//     tilepal_release(&handle)       when the dialog closes
// Entries below 8 and the last 21 of the display palette are never the dialog's. Every routine
// but tilepal_query and tilepal_fill_table sends nothing while the palette is not settable;
// the dialogs then draw with plain colour indexes.

// Asks the display (request 75) whether its palette is settable: both capability bits 0x60, and
// room between `first` (8) and `last` (the display's palette size - 21). Not settable: `last`
// is 256 and the largest component value 1.0. The answer is kept until the next query.
bool tilepal_query(int* first, int* last);
bool tilepal_settable();
double tilepal_largest();  // the largest component value of a display palette entry

// Fills the colour table: settable, from the display's entries 0..255 after giving up any hold
// of its palette; otherwise from the standard colour-index table.
void tilepal_fill_table();
// Display entry `index` (request 2016), each component divided by the largest value.
void tilepal_read_entry(int index, double* red, double* green, double* blue);
void tilepal_begin();  // request 2007
void tilepal_end();    // request 2009
// Sets display entry `index` to components 0..1 (request 2008, each the nearest integer to
// largest x component, 8 bits); the colour table row keeps the components given.
void tilepal_set_entry(int index, double red, double green, double blue);
void tilepal_set_one(int index, double red, double green, double blue);  // begin, set, end
// Holds the display's palette (request 77, sub-function 1): its handle.
void tilepal_handle(std::int32_t* handle);
// Gives a held palette back (77 with sub-functions 2, then 0, and the handle cleared); with
// no handle (null or 0), 77 with sub-function 3 and handle 0.
void tilepal_release(std::int32_t* handle);

// ---- Image tiles, confirmation, help ----------------------------------------------------------

// Colours of image tiles besides the colour indexes and the dialog palette's entries.
inline constexpr int kDialogBackground = -15;

// Fills the whole image tile `key` with `colour`.
void qdl_fill_image(QelDialog dialog, const char* key, int colour);

// The box "cancel_ok_48": "dialog" shows `title`, "line1" the text up to its first line feed
// and "line2" the piece after it (without a line feed "line2" keeps the dialog file's text).
// 1 when accepted, 0 when cancelled or when the box cannot be made (after (14,5)).
int qdl_confirm_box48(const char* title, const char* text);

// The help topics the dialogs pass to the host's help with "qmrk.hlp", by position.
inline constexpr int kDialogHelpTopics = 28;
inline constexpr const char* kDialogHelpTopic[kDialogHelpTopics] = {
    "render",                                    // 0
    "crender_options_dialog",                    // 1
    "rpref",                                     // 2
    "file_output_configuration_dialog",          // 3
    "color_dialog",                              // 4
    "scene",                                     // 5
    "new_scene_dialog",                          // 6
    "modify_scene_dialog",                       // 7
    "replay",                                    // 8
    "saveimg",                                   // 9
    "saveimg_options",                           // 10
    "saveimg_options",                           // 11
    "stats",                                     // 12
    "matlib",                                    // 13
    "reconcile_imported_material_names_dialog",  // 14
    "reconcile_exported_material_names_dialog",  // 15
    "light",                                     // 16
    "new_modify_spotlight_dialog",               // 17
    "new_modify_point_light_dialog",             // 18
    "new_modify_distant_light_dialog",           // 19
    "rmat",                                      // 20
    "attach_by_aci_dialog",                      // 21
    "attach_by_layer_dialog",                    // 22
    "new_standard_material_dialog",              // 23
    "modify_standard_material_dialog",           // 24
    "kbmin",                                     // 25
    "kbmout",                                    // 26
    "fbconv",                                    // 27
};
