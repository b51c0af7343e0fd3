// The default routines of a root renderer's action table: the standard routines of the 2D and
// 3D entries (0 to 20, 22), the DC drawing entries (23 to 40), the two DC image entries (44,
// 45) and the three frame-buffer entries (51 to 53). Entries 21, 41 to 43 and 46 to 50 stay as
// they are (empty in a root renderer).
#pragma once

class ZT_Renderer;

// Sets those 45 entries to their standard routines with `renderer` as their data and no mapper.
void ZD_Set_Standard_Routines(ZT_Renderer& renderer);
