// The action table of a renderer: 54 entries, one per drawing primitive, each naming the
// routine that draws it for the renderer and the data handed to it, with an optional colour
// mapper. Routines take the entry's user data first, then (for drawing entries) the rendition,
// then the primitive's arguments; pointer arguments point to constant data except results.
//
// "DC" entries take device coordinates (pixels, y upward, z in the "Buffer Depth" range); "2D"
// entries take device coordinates that are clipped against the rendition's hard clip first;
// "3D" entries take world coordinates that are transformed through the rendition first. Image
// entries take the top-left and bottom-right pixels of the area and rows from the top, row
// bytes apart. An empty entry does nothing. Reserved entries are never called by the library.
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "graphics/counted.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

class ZT_Renderer;
class ZT_Rendition;
class ZT_String;
class ZT_Frame_Buffer;
class ZT_Tristrip;
class ZT_Linestrip;
class ZT_Markerstrip;
class ZT_Polytriangle;
class ZT_Polyline;
class ZT_Polymarker;
class ZT_Polygon;
class ZT_Ellipse;

enum ZT_Action_Index : int {
    ZT_ACTION_3D_TRISTRIP = 0,
    ZT_ACTION_3D_LINESTRIP = 1,
    ZT_ACTION_3D_MARKERSTRIP = 2,
    ZT_ACTION_3D_POLYTRIANGLE = 3,
    ZT_ACTION_3D_POLYLINE = 4,
    ZT_ACTION_3D_POLYMARKER = 5,
    ZT_ACTION_3D_POLYGON = 6,
    ZT_ACTION_2D_TRISTRIP = 7,
    ZT_ACTION_2D_LINESTRIP = 8,
    ZT_ACTION_2D_MARKERSTRIP = 9,
    ZT_ACTION_2D_POLYTRIANGLE = 10,
    ZT_ACTION_2D_POLYLINE = 11,
    ZT_ACTION_2D_POLYMARKER = 12,
    ZT_ACTION_2D_POLYGON = 13,
    ZT_ACTION_2D_COLORIZED_POLYGON = 14,
    ZT_ACTION_2D_ELLIPSE = 15,
    ZT_ACTION_2D_ELLIPTICAL_ARC = 16,
    ZT_ACTION_2D_RECTANGLE = 17,
    ZT_ACTION_2D_COLORIZED_RECTANGLE = 18,
    ZT_ACTION_2D_DOT = 19,
    ZT_ACTION_2D_COLORIZED_DOT = 20,
    ZT_ACTION_RESERVED_21 = 21,
    ZT_ACTION_2D_IMAGE = 22,
    ZT_ACTION_DC_POLYLINE = 23,
    ZT_ACTION_DC_COLORIZED_POLYLINE = 24,
    ZT_ACTION_DC_GOURAUD_POLYLINE = 25,
    ZT_ACTION_DC_POLYTRIANGLE = 26,
    ZT_ACTION_DC_COLORIZED_POLYTRIANGLE = 27,
    ZT_ACTION_DC_GOURAUD_POLYTRIANGLE = 28,
    ZT_ACTION_DC_POLYMARKER = 29,
    ZT_ACTION_DC_COLORIZED_POLYMARKER = 30,
    ZT_ACTION_DC_POLYGON = 31,
    ZT_ACTION_DC_COLORIZED_POLYGON = 32,
    ZT_ACTION_DC_ELLIPSE = 33,
    ZT_ACTION_DC_COLORIZED_ELLIPSE = 34,
    ZT_ACTION_DC_ELLIPTICAL_ARC = 35,
    ZT_ACTION_DC_COLORIZED_ELLIPTICAL_ARC = 36,
    ZT_ACTION_DC_RECTANGLE = 37,
    ZT_ACTION_DC_COLORIZED_RECTANGLE = 38,
    ZT_ACTION_DC_DOT = 39,
    ZT_ACTION_DC_COLORIZED_DOT = 40,
    ZT_ACTION_DC_TEXT = 41,
    ZT_ACTION_RESERVED_42 = 42,
    ZT_ACTION_RESERVED_43 = 43,
    ZT_ACTION_DC_INDEX8_IMAGE = 44,
    ZT_ACTION_DC_RGB32_IMAGE = 45,
    ZT_ACTION_DC_FORMAT3_IMAGE = 46,
    ZT_ACTION_DC_FORMAT4_IMAGE = 47,
    ZT_ACTION_DC_READ_IMAGE = 48,
    ZT_ACTION_RESERVED_49 = 49,
    ZT_ACTION_RESERVED_50 = 50,
    ZT_ACTION_CREATE_FRAME_BUFFER = 51,
    ZT_ACTION_DESTROY_FRAME_BUFFER = 52,
    ZT_ACTION_DISPLAY_FRAME_BUFFER = 53,
    ZT_ACTION_COUNT = 54,
};

// The routine of a drawing entry, and of a frame-buffer entry (no rendition).
template <class... Arguments>
using ZT_Drawing_Routine = void (*)(const ZT_Renderer*, const ZT_Rendition*, Arguments...);
template <class... Arguments>
using ZT_Buffer_Routine = void (*)(const ZT_Renderer*, Arguments...);

using ZT_Points_Routine = ZT_Drawing_Routine<int, const ZT_Point3D*>;
using ZT_Colorized_Points_Routine =
    ZT_Drawing_Routine<int, const ZT_Point3D*, const ZT_RGB32*, int>;  // trailing colour flag
using ZT_Gouraud_Points_Routine = ZT_Drawing_Routine<int, const ZT_Point3D*, const ZT_RGB32*>;
using ZT_Rectangle_Routine = ZT_Drawing_Routine<int, int, int, int>;  // left, right, bottom, top
using ZT_Colorized_Rectangle_Routine = ZT_Drawing_Routine<int, int, int, int, const ZT_RGB32*>;
using ZT_Dot_Routine = ZT_Drawing_Routine<const ZT_Point3D*>;
using ZT_Colorized_Dot_Routine = ZT_Drawing_Routine<const ZT_Point3D*, const ZT_RGB32*>;
// Centre, radii, start and end angle.
using ZT_Ellipse_Routine = ZT_Drawing_Routine<const ZT_Point3D*, const ZT_Point3D*, float, float>;
using ZT_Colorized_Ellipse_Routine =
    ZT_Drawing_Routine<const ZT_Point3D*, const ZT_Point3D*, float, float, const ZT_RGB32*>;
// Top-left pixel, bottom-right pixel, row bytes, first pixel.
template <class Pixel>
using ZT_Image_Routine =
    ZT_Drawing_Routine<const ZT_Point3D*, const ZT_Point3D*, int, const Pixel*>;
using ZT_Reserved_Routine = ZT_Drawing_Routine<>;

// The routine type of each entry.
template <int Index>
struct ZT_Action_Signature;

#define ZT_ACTION_SIGNATURE(index, ...) \
    template <>                         \
    struct ZT_Action_Signature<index> { \
        using type = __VA_ARGS__;       \
    }

ZT_ACTION_SIGNATURE(ZT_ACTION_3D_TRISTRIP, ZT_Drawing_Routine<const ZT_Tristrip*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_3D_LINESTRIP, ZT_Drawing_Routine<const ZT_Linestrip*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_3D_MARKERSTRIP, ZT_Drawing_Routine<const ZT_Markerstrip*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_3D_POLYTRIANGLE, ZT_Drawing_Routine<const ZT_Polytriangle*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_3D_POLYLINE, ZT_Drawing_Routine<const ZT_Polyline*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_3D_POLYMARKER, ZT_Drawing_Routine<const ZT_Polymarker*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_3D_POLYGON, ZT_Drawing_Routine<const ZT_Polygon*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_TRISTRIP, ZT_Drawing_Routine<const ZT_Tristrip*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_LINESTRIP, ZT_Drawing_Routine<const ZT_Linestrip*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_MARKERSTRIP, ZT_Drawing_Routine<const ZT_Markerstrip*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_POLYTRIANGLE, ZT_Drawing_Routine<const ZT_Polytriangle*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_POLYLINE, ZT_Drawing_Routine<const ZT_Polyline*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_POLYMARKER, ZT_Drawing_Routine<const ZT_Polymarker*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_POLYGON, ZT_Drawing_Routine<const ZT_Polygon*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_COLORIZED_POLYGON,
                    ZT_Drawing_Routine<const ZT_Polygon*, const ZT_RGB32*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_ELLIPSE, ZT_Drawing_Routine<const ZT_Ellipse*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_ELLIPTICAL_ARC, ZT_Drawing_Routine<const ZT_Ellipse*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_RECTANGLE, ZT_Rectangle_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_COLORIZED_RECTANGLE, ZT_Colorized_Rectangle_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_DOT, ZT_Dot_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_COLORIZED_DOT, ZT_Colorized_Dot_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_RESERVED_21, ZT_Reserved_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_2D_IMAGE, ZT_Drawing_Routine<const ZT_Image*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_POLYLINE, ZT_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_COLORIZED_POLYLINE, ZT_Colorized_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_GOURAUD_POLYLINE, ZT_Gouraud_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_POLYTRIANGLE, ZT_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_COLORIZED_POLYTRIANGLE, ZT_Colorized_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_GOURAUD_POLYTRIANGLE, ZT_Gouraud_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_POLYMARKER, ZT_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_COLORIZED_POLYMARKER, ZT_Colorized_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_POLYGON, ZT_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_COLORIZED_POLYGON, ZT_Gouraud_Points_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_ELLIPSE, ZT_Ellipse_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_COLORIZED_ELLIPSE, ZT_Colorized_Ellipse_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_ELLIPTICAL_ARC, ZT_Ellipse_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_COLORIZED_ELLIPTICAL_ARC, ZT_Colorized_Ellipse_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_RECTANGLE, ZT_Rectangle_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_COLORIZED_RECTANGLE, ZT_Colorized_Rectangle_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_DOT, ZT_Dot_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_COLORIZED_DOT, ZT_Colorized_Dot_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_TEXT, ZT_Drawing_Routine<const ZT_Point3D*, const ZT_String*>);
ZT_ACTION_SIGNATURE(ZT_ACTION_RESERVED_42, ZT_Reserved_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_RESERVED_43, ZT_Reserved_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_INDEX8_IMAGE, ZT_Image_Routine<std::uint8_t>);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_RGB32_IMAGE, ZT_Image_Routine<ZT_RGB32>);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_FORMAT3_IMAGE, ZT_Image_Routine<void>);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_FORMAT4_IMAGE, ZT_Image_Routine<void>);
ZT_ACTION_SIGNATURE(ZT_ACTION_DC_READ_IMAGE,
                    ZT_Drawing_Routine<const ZT_Point3D*, const ZT_Point3D*, ZT_Image**>);
ZT_ACTION_SIGNATURE(ZT_ACTION_RESERVED_49, ZT_Reserved_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_RESERVED_50, ZT_Reserved_Routine);
ZT_ACTION_SIGNATURE(ZT_ACTION_CREATE_FRAME_BUFFER,
                    ZT_Buffer_Routine<int, int, ZT_Image::Format, ZT_Frame_Buffer**>);
ZT_ACTION_SIGNATURE(ZT_ACTION_DESTROY_FRAME_BUFFER, ZT_Buffer_Routine<ZT_Frame_Buffer*>);
ZT_ACTION_SIGNATURE(
    ZT_ACTION_DISPLAY_FRAME_BUFFER,
    ZT_Buffer_Routine<const ZT_Point3D*, const ZT_Point3D*, const ZT_Frame_Buffer*, int, int>);

#undef ZT_ACTION_SIGNATURE

template <int Index>
using ZT_Action_Routine = typename ZT_Action_Signature<Index>::type;

// The routine that does nothing, for any routine type.
template <class Routine>
struct ZT_Empty_Routine;
template <class... Arguments>
struct ZT_Empty_Routine<void (*)(Arguments...)> {
    static void routine(Arguments...) {}
};

// A table translating the palette indexes of a source palette into those of a target palette:
// element i is the target index of the colour at source index i.
class ZT_Color_Mapper : public ZT_Counted {
  public:
    std::int32_t map[256];
};

// One entry. Routines are stored type-erased and called back through their entry's type only
// (set and routine take the index), so a routine is never called through a wrong type.
struct ZT_Action_Entry {
    template <int Index>
    void set(const ZT_Renderer* data, ZT_Action_Routine<Index> typed) {
        user_data = data;
        routine_ = reinterpret_cast<void (*)()>(typed);
    }
    template <int Index>
    ZT_Action_Routine<Index> routine() const {
        return reinterpret_cast<ZT_Action_Routine<Index>>(routine_);
    }
    // The same routine as `other` (entries of one index only).
    bool same_routine(const ZT_Action_Entry& other) const { return routine_ == other.routine_; }

    const ZT_Renderer* user_data = nullptr;        // handed to the routine first: the renderer that
                                                   // set the entry, in every entry the library sets
    ZT_Counted_Pointer<ZT_Color_Mapper> mapper;    // when set, callers draw through the remap
    ZT_Counted_Pointer<ZT_Color_Mapper> reserved;  // never set by the library

  private:
    void (*routine_)() = nullptr;
};
