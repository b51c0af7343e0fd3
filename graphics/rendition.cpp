// Renditions: construction, write accesses, setters, the screen matrix and the hard clip.
#include "graphics/rendition.h"

#include <cmath>

#include "graphics/counter_block.h"
#include "graphics/renderer.h"

namespace {

// Options are read at the moment of the call. What a rendition has already derived from them, such
// as a colour index or a matrix, is not refreshed when the renderer is established again.
const ZT_Renderer_Options& current_options(const ZT_Renderer* renderer) {
    return renderer->current;
}

// Keeps the exact colour asked for next to the index of the nearest palette entry, so the two may
// differ when the palette lacks that colour.
void set_from_rgb(ZT_Rendition_Color& target, const ZT_RGB32& color, const ZT_Renderer* renderer) {
    target.color = color;
    target.index = current_options(renderer).palette().closest_match(color);
}

// The reverse of set_from_rgb: the index is kept as given and the colour is looked up. No search
// is made, so among entries of equal colour the chosen one stays.
void set_from_index(ZT_Rendition_Color& target, int index, const ZT_Renderer* renderer) {
    target.index = index;
    target.color = current_options(renderer).palette().entry(index).color;
}

}  // namespace

// ---- Sub-renditions --------------------------------------------------------------------------

ZT_Marker_Rendition::ZT_Marker_Rendition() : stroke(new ZT_Line_Rendition) {}

// Viewport and hard clip both start as the whole window. Depth is enabled from 2 bits up; a depth
// of 1 gets its own z scale in compute_screen_matrix.
ZT_Transform_Rendition::ZT_Transform_Rendition(const ZT_Renderer& renderer_)
    : renderer(&renderer_),
      viewport(current_options(&renderer_).window_extent()),
      hard_clip(viewport),
      depth_enabled(current_options(&renderer_).buffer_depth() > 1 ? -1 : 0) {
    // The camera's matrices and the screen matrix are all factors of the device matrices, so
    // update_device_matrices has to come last.
    viewing_matrix = camera->viewing_matrix();
    projection_matrix = camera->projection_matrix();
    compute_screen_matrix();
    update_device_matrices();
}

ZT_Matrix ZT_Transform_Rendition::compute_screen_matrix() {
    const ZT_Renderer_Options& options = current_options(renderer);
    const ZT_Int_Rectangle window = options.window_extent();
    const float aspect = options.pixel_aspect();
    const int depth = options.buffer_depth();
    // The largest device z: 65535 for a depth of 16, and 0 for a depth of 0.
    const float zmax = static_cast<float>(std::ldexp(1.0, depth) - 1.0);

    // Aspects here are height over width. A 640 x 480 window with pixel aspect 1 gives 479 / 639,
    // about 0.75.
    const float window_aspect = static_cast<float>(window.top - window.bottom) /
                                (aspect * static_cast<float>(window.right - window.left));
    const float camera_aspect = camera->aspect_ratio();
    // Half the viewport's span, paired with its centre below, maps -1 to one edge and 1 to the
    // other: for 0 to 639, scale and centre are both 319.5.
    float sx = static_cast<float>(viewport.right - viewport.left) * 0.5f;
    float sy = static_cast<float>(viewport.top - viewport.bottom) * 0.5f;
    // Unless the camera is stretched, one axis shrinks to keep the camera's shape. With a window
    // aspect of 0.75, a camera aspect of 0.5 scales sy by 2/3, while a camera aspect of 1.0 scales
    // sx by 0.75.
    if (camera->stretched() == 0) {
        if (camera_aspect < window_aspect) {
            sy = sy * camera_aspect / window_aspect;
        } else {
            sx = sx * window_aspect / camera_aspect;
        }
    }
    float sz, tz;
    if (depth == 1) {
        // Uses sy after the aspect correction above, so this step cannot move before it.
        sz = sy * 10.0f;
        tz = 0.0f;
    } else if (camera->projection() != ZT_Camera_Data::PROJECTION_PARALLEL) {
        // A z of 1 lands exactly on zmax, because tz + sz = zmax. At depth 16 sz is about 3276.75
        // and tz about 62258.25; deeper buffers use the smaller factor.
        sz = depth > 16 ? zmax * 0.001f : zmax * 0.05f;
        tz = zmax - sz;
    } else {
        // For parallel projection z = 0 lands in the middle of the range and sz is an eighth of
        // zmax, so z from -4 to 4 covers 0 to zmax.
        tz = zmax * 0.5f;
        sz = tz * 0.25f;
    }
    const float cx = static_cast<float>(viewport.left + viewport.right) * 0.5f;
    const float cy = static_cast<float>(viewport.bottom + viewport.top) * 0.5f;
    screen_matrix.reset();
    screen_matrix.scale(sx, sy, sz);
    // The translation follows the scale so that the centre offsets are not scaled themselves.
    screen_matrix.translate(cx, cy, tz);
    return screen_matrix;
}

// The products run from object towards device: modelling, viewing, projection, screen.
// view_to_device is kept apart from object_to_device so that set_modelling_matrix can reuse it.
void ZT_Transform_Rendition::update_device_matrices() {
    ZT_Matrix viewed;
    viewing_matrix.multiply(projection_matrix, viewed);
    viewed.multiply(screen_matrix, view_to_device);
    modelling_matrix.multiply(view_to_device, object_to_device);
}

ZT_Net_Rendition::ZT_Net_Rendition(const ZT_Renderer& renderer_)
    : transform(new ZT_Transform_Rendition(renderer_)),
      line(new ZT_Line_Rendition),
      face(new ZT_Face_Rendition),
      marker(new ZT_Marker_Rendition),
      text(new ZT_Text_Rendition),
      misc(new ZT_Misc_Rendition),
      renderer(&renderer_) {
    ZD_Count_Net_Renditions(1);
}

// The copy shares all six sub-renditions with the original rather than duplicating them, which is
// why writers need write access to the sub-rendition as well as to the net.
ZT_Net_Rendition::ZT_Net_Rendition(const ZT_Net_Rendition& other)
    : ZT_Counted(other),
      transform(other.transform),
      line(other.line),
      face(other.face),
      marker(other.marker),
      text(other.text),
      misc(other.misc),
      renderer(other.renderer) {
    // Copies are counted too, since the destructor subtracts one for each net rendition, however
    // it was made.
    ZD_Count_Net_Renditions(1);
}

ZT_Net_Rendition::~ZT_Net_Rendition() {
    // Sub-renditions are released last first, as the members are destroyed.
    ZD_Count_Net_Renditions(-1);
}

// ---- ZT_Rendition: write accesses ------------------------------------------------------------

ZT_Rendition::ZT_Rendition(const ZT_Renderer* renderer) : net_(new ZT_Net_Rendition(*renderer)) {}

ZT_Net_Rendition* ZT_Rendition::w_net_rendition() {
    return net_.write_access();
}

namespace {

// Write access to the net rendition, then to its sub-rendition `member`.
template <class Sub>
Sub* write_sub(ZT_Net_Rendition* net, ZT_Counted_Pointer<Sub> ZT_Net_Rendition::*member) {
    // The net comes first because the sub-rendition pointer is a member of it and may be replaced
    // by the second write access. A null net is passed on as null, and the setters then change
    // nothing.
    return net != nullptr ? (net->*member).write_access() : nullptr;
}

}  // namespace

ZT_Transform_Rendition* ZT_Rendition::w_transform_rendition() {
    return write_sub(w_net_rendition(), &ZT_Net_Rendition::transform);
}

ZT_Line_Rendition* ZT_Rendition::w_line_rendition() {
    return write_sub(w_net_rendition(), &ZT_Net_Rendition::line);
}

ZT_Face_Rendition* ZT_Rendition::w_face_rendition() {
    return write_sub(w_net_rendition(), &ZT_Net_Rendition::face);
}

ZT_Marker_Rendition* ZT_Rendition::w_marker_rendition() {
    return write_sub(w_net_rendition(), &ZT_Net_Rendition::marker);
}

ZT_Text_Rendition* ZT_Rendition::w_text_rendition() {
    return write_sub(w_net_rendition(), &ZT_Net_Rendition::text);
}

ZT_Misc_Rendition* ZT_Rendition::w_misc_rendition() {
    return write_sub(w_net_rendition(), &ZT_Net_Rendition::misc);
}

// ---- Colours ---------------------------------------------------------------------------------

namespace {

// The marker's stroke, after write access to it: the third level of the marker colour setters.
ZT_Line_Rendition* writable_stroke(ZT_Marker_Rendition* marker) {
    // The stroke hangs below the marker, so the caller must already have write access to the net
    // and the marker.
    if (marker == nullptr || !marker->stroke) return nullptr;
    return marker->stroke.write_access();
}

}  // namespace

void ZT_Rendition::set_line_color(const ZT_RGB32& color) {
    // The renderer is read through net_ only after write access, so it comes from the net being
    // changed.
    if (ZT_Line_Rendition* line = w_line_rendition())
        set_from_rgb(line->color, color, net_->renderer);
}

void ZT_Rendition::set_face_color(const ZT_RGB32& color) {
    if (ZT_Face_Rendition* face = w_face_rendition())
        set_from_rgb(face->color, color, net_->renderer);
}

void ZT_Rendition::set_face_contrast(const ZT_RGB32& color) {
    if (ZT_Face_Rendition* face = w_face_rendition()) {
        set_from_rgb(face->contrast_color, color, net_->renderer);
    }
}

void ZT_Rendition::set_marker_color(const ZT_RGB32& color) {
    // Marker colour lives in the stroke, a line rendition, so this setter changes the stroke and
    // not a field of the marker.
    if (ZT_Line_Rendition* stroke = writable_stroke(w_marker_rendition())) {
        set_from_rgb(stroke->color, color, net_->renderer);
    }
}

void ZT_Rendition::set_text_color(const ZT_RGB32& color) {
    if (ZT_Text_Rendition* text = w_text_rendition())
        set_from_rgb(text->color, color, net_->renderer);
}

void ZT_Rendition::set_background_color(const ZT_RGB32& color) {
    if (ZT_Misc_Rendition* misc = w_misc_rendition()) {
        set_from_rgb(misc->background_color, color, net_->renderer);
    }
}

void ZT_Rendition::set_line_color_index(int index) {
    if (ZT_Line_Rendition* line = w_line_rendition())
        set_from_index(line->color, index, net_->renderer);
}

void ZT_Rendition::set_face_color_index(int index) {
    if (ZT_Face_Rendition* face = w_face_rendition())
        set_from_index(face->color, index, net_->renderer);
}

void ZT_Rendition::set_face_contrast_color_index(int index) {
    if (ZT_Face_Rendition* face = w_face_rendition()) {
        set_from_index(face->contrast_color, index, net_->renderer);
    }
}

void ZT_Rendition::set_marker_color_index(int index) {
    if (ZT_Line_Rendition* stroke = writable_stroke(w_marker_rendition())) {
        set_from_index(stroke->color, index, net_->renderer);
    }
}

void ZT_Rendition::set_text_color_index(int index) {
    if (ZT_Text_Rendition* text = w_text_rendition())
        set_from_index(text->color, index, net_->renderer);
}

void ZT_Rendition::set_background_color_index(int index) {
    if (ZT_Misc_Rendition* misc = w_misc_rendition()) {
        set_from_index(misc->background_color, index, net_->renderer);
    }
}

// ---- Hard clip, viewport, camera, modelling matrix -------------------------------------------

void ZT_Rendition::set_hard_clip(const ZT_Int_Rectangle& clip) {
    set_hard_clip(clip.left, clip.right, clip.bottom, clip.top);
}

void ZT_Rendition::set_hard_clip(int left, int right, int bottom, int top) {
    ZT_Transform_Rendition* transform = w_transform_rendition();
    if (transform == nullptr) return;
    // Replaces the old clip and clamps to the window, not the viewport. In window {0, 99, 0, 49},
    // bounds (-5, 120, 10, 60) become {0, 99, 10, 49}.
    transform->hard_clip = ZD_Clamp_Rectangle({left, right, bottom, top},
                                              current_options(net_->renderer).window_extent());
}

void ZT_Rendition::restrict_hard_clip(const ZT_Int_Rectangle& bounds) {
    restrict_hard_clip(bounds.left, bounds.right, bounds.bottom, bounds.top);
}

void ZT_Rendition::restrict_hard_clip(int left, int right, int bottom, int top) {
    ZT_Transform_Rendition* transform = w_transform_rendition();
    if (transform == nullptr) return;
    // Starts from the present clip, unlike set_hard_clip: {0, 99, 0, 49} restricted to {20, 120,
    // 10, 30} becomes {20, 99, 10, 30}.
    transform->hard_clip = ZD_Clamp_Rectangle(transform->hard_clip, {left, right, bottom, top});
}

void ZT_Rendition::reset_hard_clip() {
    if (ZT_Transform_Rendition* transform = w_transform_rendition()) {
        transform->hard_clip = current_options(net_->renderer).window_extent();
    }
}

void ZT_Rendition::set_viewport(const ZT_Int_Rectangle& viewport) {
    ZT_Transform_Rendition* transform = w_transform_rendition();
    if (transform == nullptr) return;
    transform->viewport = viewport;
    // The screen matrix is derived from the viewport and is in turn a factor of the device
    // matrices, so the three steps must stay in this order. The hard clip is left as it was.
    transform->compute_screen_matrix();
    transform->update_device_matrices();
}

void ZT_Rendition::set_camera(const ZT_Camera& camera) {
    ZT_Transform_Rendition* transform = w_transform_rendition();
    if (transform == nullptr) return;
    transform->camera = camera;
    // The rendition keeps its own copies of the camera's matrices; both must be in place before
    // the products are rebuilt.
    transform->viewing_matrix = camera->viewing_matrix();
    transform->projection_matrix = camera->projection_matrix();
    transform->update_device_matrices();
}

void ZT_Rendition::set_modelling_matrix(const ZT_Matrix& matrix) {
    ZT_Transform_Rendition* transform = w_transform_rendition();
    if (transform == nullptr) return;
    transform->modelling_matrix = matrix;
    // Only the last product depends on the modelling matrix, so view_to_device is reused as it
    // stands.
    transform->modelling_matrix.multiply(transform->view_to_device, transform->object_to_device);
}

// ---- Marker stroke and line face -------------------------------------------------------------

void ZT_Rendition::use_marker_stroke() {
    const ZT_Counted_Pointer<ZT_Line_Rendition>& stroke = net_->marker->stroke;
    // Leaves before asking for write access when there is no stroke or the line already is the
    // stroke, so repeated calls cost nothing.
    if (!stroke || net_->line.get() == stroke.get()) return;
    // The plain pointer is taken before write access, which may put another net behind net_; the
    // reference above would still refer to the earlier net's marker.
    ZT_Line_Rendition* shared_stroke = stroke.get();
    if (ZT_Net_Rendition* net = w_net_rendition()) net->line = shared_stroke;
}

void ZT_Rendition::ensure_line_face() {
    ZT_Line_Rendition* line = net_->line.get();
    if (line->line_face) return;
    auto* face = new ZT_Face_Rendition;
    if (face == nullptr) return;
    // The new face takes only its colour, both RGB and index, from the line; everything else keeps
    // the face defaults.
    face->color = line->color;
    line->line_face = face;
}

void ZT_Rendition::use_line_face() {
    // Creates the face on first use, so a null line_face below means that none could be allocated.
    // The net's face is then left alone.
    ensure_line_face();
    ZT_Face_Rendition* line_face = net_->line->line_face.get();
    if (line_face == nullptr || net_->face.get() == line_face) return;
    if (ZT_Net_Rendition* net = w_net_rendition()) net->face = line_face;
}
