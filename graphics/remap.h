// The remap layer: one exported function per primitive through which callers draw when an action
// entry has a colour mapper. Each calls the entry's routine once, with the entry's user data, a
// remapped copy of the rendition (ZD_Remapped_Rendition, graphics/action_call.h: face, face
// contrast, line and marker colour indexes translated by `mapper`; the caller's rendition is
// untouched) and the primitive's arguments as the routine takes them: objects, points and
// vectors by address, counts and bounds as ints, angles as floats, colour arrays untouched.
// `mapper` is the one used; the entry's own is not consulted. Nothing is checked: the routine
// must be of the type the member names.
//
// A member's routine type is that of the entry of the same primitive (ZT_Action_Signature).
// The members no entry of the library fixes take the routine type of an entry with the same
// arguments: 2D Index8 and RGB32 Image those of entries 44 and 45, DC Image that of 2D Image
// (22), Window that of the reserved entries (user data and rendition only).
#pragma once

#include "graphics/action_table.h"
#include "graphics/rendition.h"

// 3D primitives (entries 0 to 6).
void ZD_Remap_3D_Tristrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, const ZT_Tristrip&);
void ZD_Remap_3D_Linestrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                           const ZT_Rendition& rendition, const ZT_Linestrip&);
void ZD_Remap_3D_Markerstrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                             const ZT_Rendition& rendition, const ZT_Markerstrip&);
void ZD_Remap_3D_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, const ZT_Polytriangle&);
void ZD_Remap_3D_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, const ZT_Polyline&);
void ZD_Remap_3D_Polymarker(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                            const ZT_Rendition& rendition, const ZT_Polymarker&);
void ZD_Remap_3D_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, const ZT_Polygon&);

// 2D primitives (entries 7 to 20 and 22).
void ZD_Remap_2D_Tristrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, const ZT_Tristrip&);
void ZD_Remap_2D_Linestrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                           const ZT_Rendition& rendition, const ZT_Linestrip&);
void ZD_Remap_2D_Markerstrip(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                             const ZT_Rendition& rendition, const ZT_Markerstrip&);
void ZD_Remap_2D_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, const ZT_Polytriangle&);
void ZD_Remap_2D_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, const ZT_Polyline&);
void ZD_Remap_2D_Polymarker(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                            const ZT_Rendition& rendition, const ZT_Polymarker&);
void ZD_Remap_2D_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, const ZT_Polygon&);
void ZD_Remap_2D_Colorized_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                   const ZT_Rendition& rendition, const ZT_Polygon&,
                                   const ZT_RGB32* colors);
void ZD_Remap_2D_Ellipse(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, const ZT_Ellipse&);
void ZD_Remap_2D_Elliptical_Arc(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                const ZT_Rendition& rendition, const ZT_Ellipse&);
void ZD_Remap_2D_Rectangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                           const ZT_Rendition& rendition, int left, int right, int bottom, int top);
void ZD_Remap_2D_Colorized_Rectangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                     const ZT_Rendition& rendition, int left, int right, int bottom,
                                     int top, const ZT_RGB32* colors);
void ZD_Remap_2D_Dot(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                     const ZT_Rendition& rendition, const ZT_Point3D&);
void ZD_Remap_2D_Colorized_Dot(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                               const ZT_Rendition& rendition, const ZT_Point3D&,
                               const ZT_RGB32* colors);
void ZD_Remap_2D_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                       const ZT_Rendition& rendition, const ZT_Image&);
void ZD_Remap_2D_Index8_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, const ZT_Point3D& top_left,
                              const ZT_Point3D& bottom_right, int row_bytes,
                              const std::uint8_t* pixels);
void ZD_Remap_2D_RGB32_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                             const ZT_Rendition& rendition, const ZT_Point3D& top_left,
                             const ZT_Point3D& bottom_right, int row_bytes, const ZT_RGB32* pixels);

// Device-coordinate primitives (entries 23 to 41, 44 and 45). `flag` is the colour flag of the
// colorized polylines, polytriangles and polymarkers.
void ZD_Remap_DC_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                          const ZT_Rendition& rendition, int count, const ZT_Point3D* points);
void ZD_Remap_DC_Colorized_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                    const ZT_Rendition& rendition, int count,
                                    const ZT_Point3D* points, const ZT_RGB32* colors, int flag);
void ZD_Remap_DC_Gouraud_Polyline(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                  const ZT_Rendition& rendition, int count,
                                  const ZT_Point3D* points, const ZT_RGB32* colors);
void ZD_Remap_DC_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, int count, const ZT_Point3D* points);
void ZD_Remap_DC_Colorized_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                        const ZT_Rendition& rendition, int count,
                                        const ZT_Point3D* points, const ZT_RGB32* colors, int flag);
void ZD_Remap_DC_Gouraud_Polytriangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                      const ZT_Rendition& rendition, int count,
                                      const ZT_Point3D* points, const ZT_RGB32* colors);
void ZD_Remap_DC_Polymarker(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                            const ZT_Rendition& rendition, int count, const ZT_Point3D* points);
void ZD_Remap_DC_Colorized_Polymarker(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                      const ZT_Rendition& rendition, int count,
                                      const ZT_Point3D* points, const ZT_RGB32* colors, int flag);
void ZD_Remap_DC_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, int count, const ZT_Point3D* points);
void ZD_Remap_DC_Colorized_Polygon(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                   const ZT_Rendition& rendition, int count,
                                   const ZT_Point3D* points, const ZT_RGB32* colors);
// Centre and radii by reference, start and end angle in degrees.
void ZD_Remap_DC_Ellipse(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                         const ZT_Rendition& rendition, const ZT_Point3D& center,
                         const ZT_Point3D& radii, float start, float end);
void ZD_Remap_DC_Colorized_Ellipse(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                   const ZT_Rendition& rendition, const ZT_Point3D& center,
                                   const ZT_Point3D& radii, float start, float end,
                                   const ZT_RGB32* colors);
void ZD_Remap_DC_Elliptical_Arc(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                const ZT_Rendition& rendition, const ZT_Point3D& center,
                                const ZT_Point3D& radii, float start, float end);
void ZD_Remap_DC_Colorized_Elliptical_Arc(const ZT_Action_Entry& entry,
                                          const ZT_Color_Mapper& mapper,
                                          const ZT_Rendition& rendition, const ZT_Point3D& center,
                                          const ZT_Point3D& radii, float start, float end,
                                          const ZT_RGB32* colors);
void ZD_Remap_DC_Rectangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                           const ZT_Rendition& rendition, int left, int right, int bottom, int top);
void ZD_Remap_DC_Colorized_Rectangle(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                                     const ZT_Rendition& rendition, int left, int right, int bottom,
                                     int top, const ZT_RGB32* colors);
void ZD_Remap_DC_Dot(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                     const ZT_Rendition& rendition, const ZT_Point3D&);
void ZD_Remap_DC_Colorized_Dot(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                               const ZT_Rendition& rendition, const ZT_Point3D&,
                               const ZT_RGB32* colors);
// The text colour is not remapped.
void ZD_Remap_DC_Text(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                      const ZT_Rendition& rendition, const ZT_Point3D& position,
                      const ZT_String& text);
void ZD_Remap_DC_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                       const ZT_Rendition& rendition, const ZT_Image&);
void ZD_Remap_DC_Index8_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                              const ZT_Rendition& rendition, const ZT_Point3D& top_left,
                              const ZT_Point3D& bottom_right, int row_bytes,
                              const std::uint8_t* pixels);
void ZD_Remap_DC_RGB32_Image(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                             const ZT_Rendition& rendition, const ZT_Point3D& top_left,
                             const ZT_Point3D& bottom_right, int row_bytes, const ZT_RGB32* pixels);

// The routine with the entry's data and the remapped rendition only.
void ZD_Remap_Window(const ZT_Action_Entry& entry, const ZT_Color_Mapper& mapper,
                     const ZT_Rendition& rendition);
