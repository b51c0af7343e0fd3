// Drawing through an action entry, the rule every caller follows (the library's routines and
// the display-list driver alike): when the entry has a colour mapper, the routine receives a
// copy of the rendition whose face, face contrast, line and marker colour indexes are
// translated by the mapper; otherwise the rendition itself. Either way the routine gets the
// entry's user data first and the primitive's arguments unchanged.
//
//   ZD_Draw<ZT_ACTION_DC_POLYLINE>(renderer.actions[ZT_ACTION_DC_POLYLINE], rendition, n, p);
//
// The frame-buffer entries (51 to 53) take no rendition and are called directly.
#pragma once

#include "graphics/action_table.h"
#include "graphics/rendition.h"

// A second handle on the rendition (so the caller's stays untouched) with, in this order, its
// face, face contrast, line and marker colour indexes replaced by their mapped indexes. Each
// index is read just before it is replaced; an index without an element (-1) is left alone.
// No other attribute changes: RGB colours, the text colour and colour arguments pass as they
// are. Example: map 7 -> 200, 8 -> 201, 9 -> 202; indexes 7, 8, 7, 9 become 200, 201, 200, 202.
ZT_Rendition ZD_Remapped_Rendition(const ZT_Rendition& rendition, const ZT_Color_Mapper& mapper);

// Calls the entry's routine with a remapped copy of the rendition; `mapper` is the one used
// (the entry's own is not consulted).
template <int Index, class... Arguments>
void ZD_Remap_Call(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                   const ZT_Rendition& rendition, Arguments... arguments) {
    const ZT_Rendition remapped = ZD_Remapped_Rendition(rendition, mapper);
    entry.routine<Index>()(entry.user_data, &remapped, arguments...);
}

// Calls the entry's routine with the rendition itself, whatever its mapper.
template <int Index, class... Arguments>
void ZD_Call(const ZT_Action_Entry& entry, const ZT_Rendition& rendition, Arguments... arguments) {
    entry.routine<Index>()(entry.user_data, &rendition, arguments...);
}

// Draws through the entry of index `Index`, remapped when the entry has a mapper.
template <int Index, class... Arguments>
void ZD_Draw(const ZT_Action_Entry& entry, const ZT_Rendition& rendition, Arguments... arguments) {
    if (entry.mapper) {
        ZD_Remap_Call<Index>(entry, *entry.mapper, rendition, arguments...);
    } else {
        ZD_Call<Index>(entry, rendition, arguments...);
    }
}
