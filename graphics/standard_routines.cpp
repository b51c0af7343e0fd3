// The table of default routines.
#include "graphics/standard_routines.h"

#include "graphics/dc_figures.h"
#include "graphics/dc_polygons.h"
#include "graphics/dc_polylines.h"
#include "graphics/frame_buffer.h"
#include "graphics/image_conversion.h"
#include "graphics/renderer.h"
#include "graphics/standard_primitives.h"

// Fills the table slot by slot, pairing each index with its routine and giving every slot the
// address of `renderer` as data, so the renderer must stay where it is while the table is in use.
// Whatever these slots held before is overwritten, so a renderer that wants routines of its own in
// them has to install those after this call.
void ZD_Set_Standard_Routines(ZT_Renderer& renderer) {
    ZT_Action_Entry* actions = renderer.actions;
    // The index is an explicit template argument, so the slot and the routine's type come from one
    // constant and a routine with another signature does not compile. Routines with equal
    // signatures, such as the 2D ellipse and the 2D arc, can still be swapped unnoticed.
    const auto set = [&]<int Index>(ZT_Action_Routine<Index> routine) {
        actions[Index].set<Index>(&renderer, routine);
        // Leaves the slot without a mapper even if an earlier set-up had put one there.
        actions[Index].mapper.reset();
    };
    // Names passed without & are constants that already hold a pointer to an empty routine; those
    // with & are real functions. Giving an empty one a body therefore means adding the & here.
    set.operator()<ZT_ACTION_3D_TRISTRIP>(ZD_Standard_Draw_3D_Tristrip);
    set.operator()<ZT_ACTION_3D_LINESTRIP>(ZD_Standard_Draw_3D_Linestrip);
    set.operator()<ZT_ACTION_3D_MARKERSTRIP>(ZD_Standard_Draw_3D_Markerstrip);
    set.operator()<ZT_ACTION_3D_POLYTRIANGLE>(ZD_Standard_Draw_3D_Polytriangle);
    // The only 3D entry here that draws anything.
    set.operator()<ZT_ACTION_3D_POLYLINE>(&ZD_Standard_Draw_3D_Polyline);
    set.operator()<ZT_ACTION_3D_POLYMARKER>(ZD_Standard_Draw_3D_Polymarker);
    set.operator()<ZT_ACTION_3D_POLYGON>(ZD_Standard_Draw_3D_Polygon);
    set.operator()<ZT_ACTION_2D_TRISTRIP>(ZD_Standard_Draw_2D_Tristrip);
    set.operator()<ZT_ACTION_2D_LINESTRIP>(ZD_Standard_Draw_2D_Linestrip);
    set.operator()<ZT_ACTION_2D_MARKERSTRIP>(ZD_Standard_Draw_2D_Markerstrip);
    set.operator()<ZT_ACTION_2D_POLYTRIANGLE>(&ZD_Standard_Draw_2D_Polytriangle);
    set.operator()<ZT_ACTION_2D_POLYLINE>(&ZD_Standard_Draw_2D_Polyline);
    set.operator()<ZT_ACTION_2D_POLYMARKER>(ZD_Standard_Draw_2D_Polymarker);
    set.operator()<ZT_ACTION_2D_POLYGON>(ZD_Standard_Draw_2D_Polygon);
    set.operator()<ZT_ACTION_2D_COLORIZED_POLYGON>(ZD_Standard_Draw_2D_Colorized_Polygon);
    set.operator()<ZT_ACTION_2D_ELLIPSE>(&ZD_Standard_Draw_2D_Ellipse);
    set.operator()<ZT_ACTION_2D_ELLIPTICAL_ARC>(&ZD_Standard_Draw_2D_Elliptical_Arc);
    set.operator()<ZT_ACTION_2D_RECTANGLE>(&ZD_Standard_Draw_2D_Rectangle);
    set.operator()<ZT_ACTION_2D_COLORIZED_RECTANGLE>(&ZD_Standard_Draw_2D_Colorized_Rectangle);
    set.operator()<ZT_ACTION_2D_DOT>(&ZD_Standard_Draw_2D_Dot);
    set.operator()<ZT_ACTION_2D_COLORIZED_DOT>(&ZD_Standard_Draw_2D_Colorized_Dot);
    set.operator()<ZT_ACTION_2D_IMAGE>(&ZD_Standard_Draw_2D_Image);
    // From here on come the DC entries that the 2D routines feed: a 2D dot, for example, is passed
    // on through the DC dot slot, so replacing that slot later changes 2D dots too.
    set.operator()<ZT_ACTION_DC_POLYLINE>(&ZD_Standard_Draw_DC_Polyline);
    set.operator()<ZT_ACTION_DC_COLORIZED_POLYLINE>(&ZD_Standard_Draw_DC_Colorized_Polyline);
    set.operator()<ZT_ACTION_DC_GOURAUD_POLYLINE>(&ZD_Standard_Draw_DC_Gouraud_Polyline);
    set.operator()<ZT_ACTION_DC_POLYTRIANGLE>(&ZD_Standard_Draw_DC_Polytriangle);
    set.operator()<ZT_ACTION_DC_COLORIZED_POLYTRIANGLE>(
        &ZD_Standard_Draw_DC_Colorized_Polytriangle);
    set.operator()<ZT_ACTION_DC_GOURAUD_POLYTRIANGLE>(&ZD_Standard_Draw_DC_Gouraud_Polytriangle);
    set.operator()<ZT_ACTION_DC_POLYMARKER>(&ZD_Standard_Draw_DC_Polymarker);
    set.operator()<ZT_ACTION_DC_COLORIZED_POLYMARKER>(&ZD_Standard_Draw_DC_Colorized_Polymarker);
    set.operator()<ZT_ACTION_DC_POLYGON>(&ZD_Standard_Draw_DC_Polygon);
    set.operator()<ZT_ACTION_DC_COLORIZED_POLYGON>(&ZD_Standard_Draw_DC_Colorized_Polygon);
    set.operator()<ZT_ACTION_DC_ELLIPSE>(&ZD_Standard_Draw_DC_Ellipse);
    set.operator()<ZT_ACTION_DC_COLORIZED_ELLIPSE>(&ZD_Standard_Draw_DC_Colorized_Ellipse);
    set.operator()<ZT_ACTION_DC_ELLIPTICAL_ARC>(&ZD_Standard_Draw_DC_Elliptical_Arc);
    set.operator()<ZT_ACTION_DC_COLORIZED_ELLIPTICAL_ARC>(
        &ZD_Standard_Draw_DC_Colorized_Elliptical_Arc);
    set.operator()<ZT_ACTION_DC_RECTANGLE>(&ZD_Standard_Draw_DC_Rectangle);
    set.operator()<ZT_ACTION_DC_COLORIZED_RECTANGLE>(&ZD_Standard_Draw_DC_Colorized_Rectangle);
    set.operator()<ZT_ACTION_DC_DOT>(&ZD_Standard_Draw_DC_Dot);
    set.operator()<ZT_ACTION_DC_COLORIZED_DOT>(&ZD_Standard_Draw_DC_Colorized_Dot);
    // Spans end in these two slots, flat 8-bit ones in the first and RGB32 ones in the second.
    set.operator()<ZT_ACTION_DC_INDEX8_IMAGE>(&ZD_Standard_Draw_DC_Index8_Image);
    set.operator()<ZT_ACTION_DC_RGB32_IMAGE>(&ZD_Standard_Draw_DC_RGB32_Image);
    set.operator()<ZT_ACTION_CREATE_FRAME_BUFFER>(&ZD_Standard_Create_Frame_Buffer);
    set.operator()<ZT_ACTION_DESTROY_FRAME_BUFFER>(&ZD_Standard_Destroy_Frame_Buffer);
    set.operator()<ZT_ACTION_DISPLAY_FRAME_BUFFER>(&ZD_Standard_Display_Frame_Buffer);
}
