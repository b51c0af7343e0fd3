// What the dimension style sub-dialogs share: the values they open on, the pictures of their
// choices drawn from the host's slide library, and the end of an accepted edit.
#pragma once

#include "hostlink/qel.h"
#include "programs/tavrel/tvr_dimstyle_list.h"

// The changed-groups bits of the three sub-dialogs.
inline constexpr int kDimGeometryGroup = 1;
inline constexpr int kDimFormatGroup = 2;
inline constexpr int kDimAnnotationGroup = 4;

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

// The format dialog "dstylex_txtloc" on the session's current values.
void dstyle_format(DimStyleSession* session);
