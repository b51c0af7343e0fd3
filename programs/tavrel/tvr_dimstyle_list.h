// The dimension styles the dialog edits: entries with their family children, the rules for
// their names, the list built from the host's DIMSTYLE table and the commands that save it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "programs/tavrel/tvr_dimstyle_vars.h"

// Entry flags.
inline constexpr int kDimEntryCreated = 1;
inline constexpr int kDimEntryLoaded = 2;
inline constexpr int kDimEntryChanged = 4;
inline constexpr int kDimEntryNew = 8;
inline constexpr int kDimEntryRenamed = 0x10;

// Family codes: the digit after "$" of a child's name; the parent itself is -1.
inline constexpr int kDimParent = -1;

// The changed-groups mask: geometry, format, annotation.
inline constexpr int kDimAllGroups = 7;

struct DimStyleEntry {
    std::string name;          // with its family suffix; "+" first for the override entry
    std::string drawing_name;  // the name in the drawing once the entry is renamed
    int flags = kDimEntryCreated;
    std::unique_ptr<DimStyleVars> values;  // made on first need
};

// Kept in ascending order: "<default>" first, then byte by byte as unsigned characters.
using DimStyleList = std::vector<std::unique_ptr<DimStyleEntry>>;

// The entry whose name equals `name` ignoring case, or null.
DimStyleEntry* dstyle_find(const std::string& name, const DimStyleList& list);
// A new entry (flags 1, no values) after the last entry that sorts before or equal to it.
DimStyleEntry* dstyle_new_entry(const std::string& name, DimStyleList* list);

// The family code of a name with a family suffix ("$" and one of 0, 2, 3, 4, 6, 7 ending a
// name of more than two characters), else -1.
int dstyle_family_of(const std::string& name);
// The name without its family suffix.
std::string dstyle_strip_family(const std::string& name);
// The name without its family suffix, and with "$" and `family` when that is not the parent.
std::string dstyle_with_family(const std::string& name, int family);
// The number of characters shown: a \U+ sequence of four hex digits counts as one character,
// a \M+ sequence of one digit and four hex digits as two.
int dstyle_visible_length(const std::string& name);

// What the sub-dialogs keep from one opening to the next within a run.
struct DimStyleMemories {
    double last_scale = 0.0;     // the last valid DIMSCALE
    double opening_scale = 0.0;  // the current style's DIMSCALE when the geometry opened
    double last_centre = 0.0;    // the last non-zero centre mark size (0: none yet)
    double last_text_height = 0.0;
    double last_text_factor = 0.0;
    double last_units_factor = 0.0;        // of the units dialog open
    int invalid = 0;                       // zeros typed where a value above 0 is needed
    std::vector<std::string> text_styles;  // the drawing's text styles, sorted
    bool text_styles_read = false;
};

// One run of the dialog: the styles, the current one and the working copy the sub-dialogs
// write into.
struct DimStyleSession {
    DimStyleList list;
    DimStyleEntry* current = nullptr;
    DimStyleVars working;
    int changed_groups = 0;
    int family = kDimParent;
    int override_family = 0;
    int dim_mode = 0;  // dstyle_dim_mode() at the start
    int layer_colour = 0;
    int luprec = 0;
    DimStyleMemories memories;
};

// Builds the list from the host's DIMSTYLE table and its current variables: parents made for
// children without one, the override entry "+name" when the variables differ from the current
// style's values.
void dstyle_build_list(DimStyleSession* session);
// Sends the commands that save every new, changed and renamed entry and restore the current
// style, with the working copy stored over it when changes remain or it is the override.
void dstyle_save_list(DimStyleSession* session, int changes_remain);
