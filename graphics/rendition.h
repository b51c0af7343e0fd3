// Renditions: the complete attribute set every drawing call takes. ZT_Rendition is a one-
// pointer handle on a counted ZT_Net_Rendition, which shares six counted sub-renditions
// (transform, line, face, marker, text, miscellaneous). A setter takes write access to the net
// rendition and then to the one sub-rendition it changes (copy on write, graphics/counted.h),
// so a caller can copy a rendition, change one colour in the copy and draw, without disturbing
// the original and without copying anything else. Devices key cached pens, brushes and clip
// regions by the serials of the sub-renditions they were made from.
//
// Colours carry a palette index of the renderer's current palette, -1 while they have none.
// A rendition must not outlive its renderer (the renderer pointer is not counted); its screen
// matrix, default viewport and hard clip reflect the renderer's current options when it was
// built (make renditions after establish).
#pragma once

#include <cstdint>

#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/counted.h"
#include "graphics/geometry.h"
#include "graphics/matrix.h"

class ZT_Renderer;
class ZT_Font_Object;

struct ZT_Rendition_Color {
    ZT_RGB32 color;           // not initialised until a setter runs
    std::int32_t index = -1;  // palette index, -1 while the colour has none
};

class ZT_Face_Rendition : public ZT_Counted {
  public:
    ZT_Face_Rendition() = default;
    ZT_Face_Rendition(const ZT_Face_Rendition&) = default;

    std::int32_t pattern = 0;          // 0 solid; else the contrast colour over the face colour
    std::int32_t background_mode = 2;  // 2 opaque, 1 transparent
    ZT_Rendition_Color color;
    ZT_Rendition_Color contrast_color;
    std::int32_t depth_bias = 0;  // added to the depth of every vertex of a filled face
};

class ZT_Line_Rendition : public ZT_Counted {
  public:
    ZT_Line_Rendition() = default;
    ZT_Line_Rendition(const ZT_Line_Rendition&) = default;  // shares the line face

    std::int32_t pattern = 0;          // 0 solid, else a dash pattern
    std::int32_t background_mode = 1;  // 1 transparent, 2 opaque (gaps in the background colour)
    std::int32_t cap = 0;              // wide line ends: 0 butt, 1 square, 2 round
    std::int32_t join = 0;             // wide line corners: 0 mitre, 1 bevel, 2 round
    std::int32_t weight = 1;           // width in pixels
    ZT_Rendition_Color color;
    // A solid face in the line's colour for lines drawn as filled polygons: derived state, made
    // on demand by ensure_line_face and shared by every holder of this line rendition.
    ZT_Counted_Pointer<ZT_Face_Rendition> line_face;
};

class ZT_Marker_Rendition : public ZT_Counted {
  public:
    ZT_Marker_Rendition();  // its stroke is a default line rendition of its own
    ZT_Marker_Rendition(const ZT_Marker_Rendition&) = default;  // shares the stroke

    std::int32_t size = 10;                        // radius in pixels
    std::int32_t symbol = 4;                       // 0 to 37
    ZT_Counted_Pointer<ZT_Line_Rendition> stroke;  // line attributes and colour of markers
};

class ZT_Text_Rendition : public ZT_Counted {
  public:
    ZT_Text_Rendition() = default;
    ZT_Text_Rendition(const ZT_Text_Rendition&) = default;

    std::int32_t background_mode = 1;  // 1 transparent, else opaque on the background colour
    ZT_Font_Object* font = nullptr;    // not counted
    ZT_Rendition_Color color;
    ZT_Vector3D path{1.0f, 0.0f, 0.0f};  // baseline direction
    float rotation = 0.0f;               // of the characters, degrees
    float slant = 0.0f;                  // non-zero: italic
    float size = 0.0f;                   // character height in pixels when > 0, else the font's
    float weight = 0.0f;                 // font weight; 0: the font's own
};

class ZT_Misc_Rendition : public ZT_Counted {
  public:
    ZT_Misc_Rendition() = default;
    ZT_Misc_Rendition(const ZT_Misc_Rendition&) = default;

    std::int32_t drawing_mode = 13;  // raster operation: 13 copy, 7 exclusive-or
    ZT_Rendition_Color background_color;
};

// Where primitives land: the matrices from model coordinates to device pixels and the clip.
// view_to_device = viewing x projection x screen; object_to_device = modelling x view_to_device.
class ZT_Transform_Rendition : public ZT_Counted {
  public:
    explicit ZT_Transform_Rendition(const ZT_Renderer& renderer);
    ZT_Transform_Rendition(const ZT_Transform_Rendition&) = default;  // shares camera, matrices

    const ZT_Renderer* renderer;
    ZT_Camera camera;
    ZT_Int_Rectangle viewport;  // inclusive device pixels
    ZT_Matrix modelling_matrix, viewing_matrix, projection_matrix, screen_matrix;
    ZT_Matrix view_to_device, object_to_device;
    ZT_Int_Rectangle hard_clip;  // inclusive device pixels all primitives are clipped to
    std::int32_t depth_enabled;  // -1 when the renderer's buffer depth is above 1

  private:
    friend class ZT_Rendition;
    // Recomputes screen_matrix from the renderer's window, pixel aspect and buffer depth, the
    // viewport and the camera (aspect, stretch, projection), and returns a handle on it:
    //   field: half the viewport's size; not stretched: one axis shrunk to keep the camera's
    //          aspect, centred
    //   depth: buffer depth d = 1          z x sy x 10
    //          perspective, d > 16         z x zmax x 0.001 + zmax x 0.999
    //          perspective, otherwise      z x zmax x 0.05  + zmax x 0.95
    //          parallel                    z x zmax x 0.125 + zmax x 0.5     (zmax = 2^d - 1)
    ZT_Matrix compute_screen_matrix();
    void update_device_matrices();  // view_to_device and object_to_device from the others
};

class ZT_Net_Rendition : public ZT_Counted {
  public:
    // New default sub-renditions for the renderer; counts one more live net rendition.
    explicit ZT_Net_Rendition(const ZT_Renderer& renderer);
    ZT_Net_Rendition(const ZT_Net_Rendition& other);  // shares all six; counts one more
    ~ZT_Net_Rendition() override;                     // counts one less

    ZT_Counted_Pointer<ZT_Transform_Rendition> transform;
    ZT_Counted_Pointer<ZT_Line_Rendition> line;
    ZT_Counted_Pointer<ZT_Face_Rendition> face;
    ZT_Counted_Pointer<ZT_Marker_Rendition> marker;
    ZT_Counted_Pointer<ZT_Text_Rendition> text;
    ZT_Counted_Pointer<ZT_Misc_Rendition> misc;
    const ZT_Renderer* renderer;  // not counted, not owned
};

class ZT_Rendition {
  public:
    explicit ZT_Rendition(const ZT_Renderer* renderer);  // non-null

    const ZT_Net_Rendition& net() const { return *net_; }
    const ZT_Transform_Rendition& transform() const { return *net_->transform; }
    const ZT_Line_Rendition& line() const { return *net_->line; }
    const ZT_Face_Rendition& face() const { return *net_->face; }
    const ZT_Marker_Rendition& marker() const { return *net_->marker; }
    const ZT_Text_Rendition& text() const { return *net_->text; }
    const ZT_Misc_Rendition& misc() const { return *net_->misc; }

    // Write accesses: the net rendition, then (for the others) the sub-rendition. Each returns
    // the body the caller may change, or null when a copy could not be allocated.
    ZT_Net_Rendition* w_net_rendition();
    ZT_Transform_Rendition* w_transform_rendition();
    ZT_Line_Rendition* w_line_rendition();
    ZT_Face_Rendition* w_face_rendition();
    ZT_Marker_Rendition* w_marker_rendition();
    ZT_Text_Rendition* w_text_rendition();
    ZT_Misc_Rendition* w_misc_rendition();

    // Colour setters. From RGB the index becomes the closest match in the renderer's current
    // palette (-1 when no entry is in use); from an index (0 to 255) the colour becomes that
    // entry's. Line, face, contrast, marker stroke, text and background colour in turn.
    void set_line_color(const ZT_RGB32& color);
    void set_face_color(const ZT_RGB32& color);
    void set_face_contrast(const ZT_RGB32& color);
    void set_marker_color(const ZT_RGB32& color);
    void set_text_color(const ZT_RGB32& color);
    void set_background_color(const ZT_RGB32& color);
    void set_line_color_index(int index);
    void set_face_color_index(int index);
    void set_face_contrast_color_index(int index);
    void set_marker_color_index(int index);
    void set_text_color_index(int index);
    void set_background_color_index(int index);

    // Each bound clamped into the renderer's window extent (order not checked: an empty clip
    // can be stored). 640 x 480 window: (-100, 5000, -100, 5000) stores (0, 639, 0, 479).
    void set_hard_clip(const ZT_Int_Rectangle& clip);
    void set_hard_clip(int left, int right, int bottom, int top);
    // Each edge of the current clip clamped into the given bounds: the intersection when they
    // overlap; else both edges of an axis land on the nearer given bound.
    //   (0, 639, 0, 479) restricted to (100, 200, 100, 200) -> (100, 200, 100, 200);
    //   then to (300, 400, 0, 479) -> (300, 300, 100, 200)
    void restrict_hard_clip(const ZT_Int_Rectangle& bounds);
    void restrict_hard_clip(int left, int right, int bottom, int top);
    void reset_hard_clip();  // the renderer's window extent

    // Stored unclamped; recomputes the screen matrix and the device matrices (not the clip).
    void set_viewport(const ZT_Int_Rectangle& viewport);
    // Takes the camera's viewing and projection matrices; the screen matrix is kept as it is.
    void set_camera(const ZT_Camera& camera);
    void set_modelling_matrix(const ZT_Matrix& matrix);

    // The net rendition's line becomes the marker's stroke (no copy when it already is).
    void use_marker_stroke();
    // Gives the line rendition its line face when it has none (in place, no copy): a solid face
    // in the line's present colour, which it keeps when the line colour changes later.
    void ensure_line_face();
    // ensure_line_face, then the net rendition's face becomes the line face.
    void use_line_face();

  private:
    ZT_Counted_Pointer<ZT_Net_Rendition> net_;
};
