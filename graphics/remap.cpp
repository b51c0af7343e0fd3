// The remap layer's members: each hands its arguments, references as addresses, to the remapped
// call of its entry's routine type.
#include "graphics/remap.h"

#include "graphics/action_call.h"

// Forwards a draw request to the routine of an action entry, with the rendition's colour indexes
// translated by the mapper first. Each function is a single call of ZD_Remap_Call, whose template
// constant fixes the routine's argument list at compile time, while the entry passed at run time
// supplies the routine itself. The two must agree, because a function picks its constant without
// looking at the entry. The functions keep no state here and do not call one another, so they need
// no order of calls. Four of them, 2D Index8 and RGB32 Image, DC Image and Window, use the
// constant of a different entry whose routine takes the same arguments.
void ZD_Remap_3D_Tristrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, const ZT_Tristrip& primitive) {
    // The address is that of the caller's own object, not of a copy made here. It is good for the
    // length of this call; if the caller passed a temporary, the object is gone once the calling
    // statement ends, so a routine must not keep the pointer.
    ZD_Remap_Call<ZT_ACTION_3D_TRISTRIP>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_3D_Linestrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                           const ZT_Rendition& rendition, const ZT_Linestrip& primitive) {
    ZD_Remap_Call<ZT_ACTION_3D_LINESTRIP>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_3D_Markerstrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                             const ZT_Rendition& rendition, const ZT_Markerstrip& primitive) {
    ZD_Remap_Call<ZT_ACTION_3D_MARKERSTRIP>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_3D_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, const ZT_Polytriangle& primitive) {
    ZD_Remap_Call<ZT_ACTION_3D_POLYTRIANGLE>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_3D_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, const ZT_Polyline& primitive) {
    // A polyline object travels as one pointer here, while the DC form below passes a count and a
    // point array. A routine written for one form cannot stand in an entry used with the other.
    ZD_Remap_Call<ZT_ACTION_3D_POLYLINE>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_3D_Polymarker(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                            const ZT_Rendition& rendition, const ZT_Polymarker& primitive) {
    ZD_Remap_Call<ZT_ACTION_3D_POLYMARKER>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_3D_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, const ZT_Polygon& primitive) {
    ZD_Remap_Call<ZT_ACTION_3D_POLYGON>(entry, mapper, rendition, &primitive);
}

// The 2D strips, polylines, polymarkers and polygons use the same C++ types as the 3D ones, so the
// parameter list does not tell the two families apart. Only the function called and its constant
// do, and the caller must pair them with the matching entry.
void ZD_Remap_2D_Tristrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, const ZT_Tristrip& primitive) {
    ZD_Remap_Call<ZT_ACTION_2D_TRISTRIP>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_2D_Linestrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                           const ZT_Rendition& rendition, const ZT_Linestrip& primitive) {
    ZD_Remap_Call<ZT_ACTION_2D_LINESTRIP>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_2D_Markerstrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                             const ZT_Rendition& rendition, const ZT_Markerstrip& primitive) {
    ZD_Remap_Call<ZT_ACTION_2D_MARKERSTRIP>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_2D_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, const ZT_Polytriangle& primitive) {
    ZD_Remap_Call<ZT_ACTION_2D_POLYTRIANGLE>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_2D_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, const ZT_Polyline& primitive) {
    ZD_Remap_Call<ZT_ACTION_2D_POLYLINE>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_2D_Polymarker(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                            const ZT_Rendition& rendition, const ZT_Polymarker& primitive) {
    ZD_Remap_Call<ZT_ACTION_2D_POLYMARKER>(entry, mapper, rendition, &primitive);
}

void ZD_Remap_2D_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, const ZT_Polygon& primitive) {
    ZD_Remap_Call<ZT_ACTION_2D_POLYGON>(entry, mapper, rendition, &primitive);
}

// The colour array follows the polygon as a bare pointer with no count of its own. Caller and
// routine must therefore agree on how many colours it holds, and a null pointer would be passed on
// as it is.
void ZD_Remap_2D_Colorized_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                   const ZT_Rendition& rendition, const ZT_Polygon& primitive,
                                   const ZT_RGB32* colors) {
    ZD_Remap_Call<ZT_ACTION_2D_COLORIZED_POLYGON>(entry, mapper, rendition, &primitive, colors);
}

void ZD_Remap_2D_Ellipse(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, const ZT_Ellipse& primitive) {
    ZD_Remap_Call<ZT_ACTION_2D_ELLIPSE>(entry, mapper, rendition, &primitive);
}

// Takes the same ZT_Ellipse type as the full ellipse above, so passing the ellipse's entry here by
// mistake would still compile.
void ZD_Remap_2D_Elliptical_Arc(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                const ZT_Rendition& rendition, const ZT_Ellipse& primitive) {
    ZD_Remap_Call<ZT_ACTION_2D_ELLIPTICAL_ARC>(entry, mapper, rendition, &primitive);
}

// The bounds run left, right, bottom, top, not left, top, right, bottom. All four are ints, so a
// swapped pair compiles without complaint: a box from x 10 to 50 and y 20 to 80, with bottom at
// 80, is passed as 10, 50, 80, 20. The values are not sorted or clipped on the way.
void ZD_Remap_2D_Rectangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                           const ZT_Rendition& rendition, int left, int right, int bottom,
                           int top) {
    ZD_Remap_Call<ZT_ACTION_2D_RECTANGLE>(entry, mapper, rendition, left, right, bottom, top);
}

void ZD_Remap_2D_Colorized_Rectangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                     const ZT_Rendition& rendition, int left, int right, int bottom,
                                     int top, const ZT_RGB32* colors) {
    ZD_Remap_Call<ZT_ACTION_2D_COLORIZED_RECTANGLE>(entry, mapper, rendition, left, right, bottom,
                                                    top, colors);
}

// The point goes by address, as a single ZT_Point3D and not as an array; no count goes with it, so
// the routine may read one point only.
void ZD_Remap_2D_Dot(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                     const ZT_Rendition& rendition, const ZT_Point3D& point) {
    ZD_Remap_Call<ZT_ACTION_2D_DOT>(entry, mapper, rendition, &point);
}

void ZD_Remap_2D_Colorized_Dot(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                               const ZT_Rendition& rendition, const ZT_Point3D& point,
                               const ZT_RGB32* colors) {
    ZD_Remap_Call<ZT_ACTION_2D_COLORIZED_DOT>(entry, mapper, rendition, &point, colors);
}

void ZD_Remap_2D_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                       const ZT_Rendition& rendition, const ZT_Image& image) {
    ZD_Remap_Call<ZT_ACTION_2D_IMAGE>(entry, mapper, rendition, &image);
}

void ZD_Remap_2D_Index8_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, const ZT_Point3D& top_left,
                              const ZT_Point3D& bottom_right, int row_bytes,
                              const std::uint8_t* pixels) {
    // The DC constant is used because the argument list is the same: two corners, row size and
    // pixels. It settles only the type of the routine; the routine that runs is still the one held
    // by the entry passed in.
    ZD_Remap_Call<ZT_ACTION_DC_INDEX8_IMAGE>(entry, mapper, rendition, &top_left, &bottom_right,
                                             row_bytes, pixels);
}

void ZD_Remap_2D_RGB32_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                             const ZT_Rendition& rendition, const ZT_Point3D& top_left,
                             const ZT_Point3D& bottom_right, int row_bytes,
                             const ZT_RGB32* pixels) {
    // row_bytes is passed as given and is not converted to a number of pixels, although the pixel
    // pointer is typed as ZT_RGB32. Adding it straight to that pointer would step by whole
    // ZT_RGB32 elements and not by bytes.
    ZD_Remap_Call<ZT_ACTION_DC_RGB32_IMAGE>(entry, mapper, rendition, &top_left, &bottom_right,
                                            row_bytes, pixels);
}

// points is already a pointer, so it is passed without &, unlike the object parameters above. The
// count is not checked here, and the standard polyline code relies on it: Polyline_Call::closed()
// compares points[0] with points[count - 1], so it needs a count of at least 1. With a count of 4
// it reads points 0 and 3.
void ZD_Remap_DC_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, int count, const ZT_Point3D* points) {
    ZD_Remap_Call<ZT_ACTION_DC_POLYLINE>(entry, mapper, rendition, count, points);
}

// The flag decides how much of colors is read. In the standard polyline code,
// Polyline_Call::segment_colour() returns colors + i when the flag is 0 and colors itself for any
// other value. With 4 points and flag 0, segments 0 to 2 use colours 0 to 2 and the end cap uses
// colour 3, so the array needs 4 entries; with flag 1 one entry is enough.
void ZD_Remap_DC_Colorized_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                    const ZT_Rendition& rendition, int count,
                                    const ZT_Point3D* points, const ZT_RGB32* colors, int flag) {
    ZD_Remap_Call<ZT_ACTION_DC_COLORIZED_POLYLINE>(entry, mapper, rendition, count, points, colors,
                                                   flag);
}

// Has no flag argument, so its routine type differs from the colorized one by that last int, and
// the entries of the two cannot be exchanged.
void ZD_Remap_DC_Gouraud_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                  const ZT_Rendition& rendition, int count,
                                  const ZT_Point3D* points, const ZT_RGB32* colors) {
    ZD_Remap_Call<ZT_ACTION_DC_GOURAUD_POLYLINE>(entry, mapper, rendition, count, points, colors);
}

void ZD_Remap_DC_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, int count, const ZT_Point3D* points) {
    ZD_Remap_Call<ZT_ACTION_DC_POLYTRIANGLE>(entry, mapper, rendition, count, points);
}

void ZD_Remap_DC_Colorized_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                        const ZT_Rendition& rendition, int count,
                                        const ZT_Point3D* points, const ZT_RGB32* colors,
                                        int flag) {
    // The flag goes last, after the colour array, in all three colorized DC forms that have one:
    // polyline, polytriangle and polymarker.
    ZD_Remap_Call<ZT_ACTION_DC_COLORIZED_POLYTRIANGLE>(entry, mapper, rendition, count, points,
                                                       colors, flag);
}

void ZD_Remap_DC_Gouraud_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                      const ZT_Rendition& rendition, int count,
                                      const ZT_Point3D* points, const ZT_RGB32* colors) {
    ZD_Remap_Call<ZT_ACTION_DC_GOURAUD_POLYTRIANGLE>(entry, mapper, rendition, count, points,
                                                     colors);
}

void ZD_Remap_DC_Polymarker(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                            const ZT_Rendition& rendition, int count, const ZT_Point3D* points) {
    ZD_Remap_Call<ZT_ACTION_DC_POLYMARKER>(entry, mapper, rendition, count, points);
}

void ZD_Remap_DC_Colorized_Polymarker(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                      const ZT_Rendition& rendition, int count,
                                      const ZT_Point3D* points, const ZT_RGB32* colors, int flag) {
    ZD_Remap_Call<ZT_ACTION_DC_COLORIZED_POLYMARKER>(entry, mapper, rendition, count, points,
                                                     colors, flag);
}

void ZD_Remap_DC_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, int count, const ZT_Point3D* points) {
    ZD_Remap_Call<ZT_ACTION_DC_POLYGON>(entry, mapper, rendition, count, points);
}

// Unlike the colorized polyline, this form has no flag, so the caller cannot ask through the
// arguments for one colour to serve the whole polygon.
void ZD_Remap_DC_Colorized_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                   const ZT_Rendition& rendition, int count,
                                   const ZT_Point3D* points, const ZT_RGB32* colors) {
    ZD_Remap_Call<ZT_ACTION_DC_COLORIZED_POLYGON>(entry, mapper, rendition, count, points, colors);
}

// The DC ellipse is split into centre, radii and angles, where the 2D one is a single ZT_Ellipse
// object. Centre and radii share the type ZT_Point3D, so the compiler does not catch them being
// swapped; the centre comes first.
void ZD_Remap_DC_Ellipse(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, const ZT_Point3D& center,
                         const ZT_Point3D& radii, float start, float end) {
    ZD_Remap_Call<ZT_ACTION_DC_ELLIPSE>(entry, mapper, rendition, &center, &radii, start, end);
}

void ZD_Remap_DC_Colorized_Ellipse(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                   const ZT_Rendition& rendition, const ZT_Point3D& center,
                                   const ZT_Point3D& radii, float start, float end,
                                   const ZT_RGB32* colors) {
    ZD_Remap_Call<ZT_ACTION_DC_COLORIZED_ELLIPSE>(entry, mapper, rendition, &center, &radii, start,
                                                  end, colors);
}

// The angles are passed on in degrees with no conversion or wrapping: a quarter arc from 0 to 90
// reaches the routine as 0.0 and 90.0. A routine that uses the standard sine and cosine functions
// has to convert them to radians itself.
void ZD_Remap_DC_Elliptical_Arc(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                const ZT_Rendition& rendition, const ZT_Point3D& center,
                                const ZT_Point3D& radii, float start, float end) {
    ZD_Remap_Call<ZT_ACTION_DC_ELLIPTICAL_ARC>(entry, mapper, rendition, &center, &radii, start,
                                               end);
}

void ZD_Remap_DC_Colorized_Elliptical_Arc(const ZT_Action_Entry& entry,
                                          const ZT_Color_Mapper& mapper,
                                          const ZT_Rendition& rendition, const ZT_Point3D& center,
                                          const ZT_Point3D& radii, float start, float end,
                                          const ZT_RGB32* colors) {
    // The colour array comes after both angles, as in the colorized ellipse, so the leading
    // arguments keep the same positions as in the plain arc.
    ZD_Remap_Call<ZT_ACTION_DC_COLORIZED_ELLIPTICAL_ARC>(entry, mapper, rendition, &center, &radii,
                                                         start, end, colors);
}

void ZD_Remap_DC_Rectangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                           const ZT_Rendition& rendition, int left, int right, int bottom,
                           int top) {
    ZD_Remap_Call<ZT_ACTION_DC_RECTANGLE>(entry, mapper, rendition, left, right, bottom, top);
}

void ZD_Remap_DC_Colorized_Rectangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                     const ZT_Rendition& rendition, int left, int right, int bottom,
                                     int top, const ZT_RGB32* colors) {
    ZD_Remap_Call<ZT_ACTION_DC_COLORIZED_RECTANGLE>(entry, mapper, rendition, left, right, bottom,
                                                    top, colors);
}

void ZD_Remap_DC_Dot(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                     const ZT_Rendition& rendition, const ZT_Point3D& point) {
    ZD_Remap_Call<ZT_ACTION_DC_DOT>(entry, mapper, rendition, &point);
}

void ZD_Remap_DC_Colorized_Dot(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                               const ZT_Rendition& rendition, const ZT_Point3D& point,
                               const ZT_RGB32* colors) {
    ZD_Remap_Call<ZT_ACTION_DC_COLORIZED_DOT>(entry, mapper, rendition, &point, colors);
}

void ZD_Remap_DC_Text(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                      const ZT_Rendition& rendition, const ZT_Point3D& position,
                      const ZT_String& text) {
    // The string is passed as the address of the ZT_String object, not as a character pointer, so
    // the routine has to read the text through that type.
    ZD_Remap_Call<ZT_ACTION_DC_TEXT>(entry, mapper, rendition, &position, &text);
}

void ZD_Remap_DC_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                       const ZT_Rendition& rendition, const ZT_Image& image) {
    // The 2D constant gives the routine type, one ZT_Image pointer after the rendition. It does
    // not send the call to the 2D image routine, since the routine is taken from the entry passed
    // in.
    ZD_Remap_Call<ZT_ACTION_2D_IMAGE>(entry, mapper, rendition, &image);
}

void ZD_Remap_DC_Index8_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, const ZT_Point3D& top_left,
                              const ZT_Point3D& bottom_right, int row_bytes,
                              const std::uint8_t* pixels) {
    // The mapper does not reach the pixels: the index bytes go to the routine as the caller
    // supplied them, and only the rendition's colour indexes are translated.
    ZD_Remap_Call<ZT_ACTION_DC_INDEX8_IMAGE>(entry, mapper, rendition, &top_left, &bottom_right,
                                             row_bytes, pixels);
}

void ZD_Remap_DC_RGB32_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                             const ZT_Rendition& rendition, const ZT_Point3D& top_left,
                             const ZT_Point3D& bottom_right, int row_bytes,
                             const ZT_RGB32* pixels) {
    ZD_Remap_Call<ZT_ACTION_DC_RGB32_IMAGE>(entry, mapper, rendition, &top_left, &bottom_right,
                                            row_bytes, pixels);
}

void ZD_Remap_Window(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                     const ZT_Rendition& rendition) {
    // There are no primitive arguments, so the template's argument list ends with the rendition.
    // The reserved entry's constant stands for just that shape of routine.
    ZD_Remap_Call<ZT_ACTION_RESERVED_21>(entry, mapper, rendition);
}
