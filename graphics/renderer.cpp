// Renderer construction, establish, update, draw_dc_image and find_mapper.
#include "graphics/renderer.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "graphics/action_call.h"
#include "graphics/standard_routines.h"

// ---- Construction ----------------------------------------------------------------------------

ZT_Renderer::ZT_Renderer()
    : parent(nullptr),
      device(this),
      renderer_definitions(definitions),
      requested(renderer_definitions, requested_options),
      current(renderer_definitions, current_options) {
    // The order matters: every entry first gets an empty routine with this renderer as its data,
    // then the standard routines replace some of them. Reversed, the empty routines would
    // overwrite the standard ones.
    set_empty_entries();
    ZD_Set_Standard_Routines(*this);
}

// The initialisers rely on the declaration order in the class: definitions and both option tables
// are built before renderer_definitions, which must exist before the two views that add options
// from it.
ZT_Renderer::ZT_Renderer(ZT_Renderer& parent_)
    : parent(&parent_),
      device(parent_.device),
      renderer_definitions(definitions),
      requested(renderer_definitions, requested_options),
      current(renderer_definitions, current_options) {
    // This copy is made once, so an entry the parent sets afterwards does not reach this renderer.
    std::copy(std::begin(parent_.actions), std::end(parent_.actions), actions);
}

ZT_Renderer::~ZT_Renderer() = default;

void ZT_Renderer::set_empty_entries() {
    // Each entry's routine type depends on its index as a template argument, so a fold over an
    // index sequence is used where a run-time loop could not compile.
    [this]<int... Index>(std::integer_sequence<int, Index...>) {
        (actions[Index].template set<Index>(this,
                                            &ZT_Empty_Routine<ZT_Action_Routine<Index>>::routine),
         ...);
    }
    (std::make_integer_sequence<int, ZT_ACTION_COUNT>{});
}

ZT_Physical_Renderer::ZT_Physical_Renderer() : physical(renderer_definitions, physical_options) {}

// The device options go into the same definition and option tables as the renderer options, so
// set_option also finds them by name.
ZT_Device::ZT_Device()
    : device_definitions(definitions),
      requested_device(device_definitions, requested_options),
      current_device(device_definitions, current_options) {}

// ---- Option relations ------------------------------------------------------------------------

ZT_Renderer_Options& ZT_Renderer::current_renderer_options() {
    // parent is null at the root. ZT_Physical_Renderer therefore overrides this method and the
    // next two to answer from its physical options.
    return parent->current;
}

ZT_Renderer_Options& ZT_Renderer::bounding_renderer_options() {
    return parent->current;
}

ZT_Option_Table& ZT_Renderer::inherited_option_table() {
    return parent->current_options;
}

int ZT_Renderer::set_option(const char* name, const ZT_Option_Value& value) {
    const ZT_String key(name);
    if (ZT_Option* option = requested_options.find(key)) {
        option->set(value);
        return -1;
    }
    const ZT_Option_Definition* definition = definitions.find(key);
    if (definition == nullptr) return 0;
    ZT_Option* added = requested_options.add(ZT_Option(*definition));
    if (added == nullptr) return 0;
    added->set(value);
    return -1;
}

// ---- establish -------------------------------------------------------------------------------

void ZT_Renderer::establish() {
    ZT_Renderer_Options& bounding = bounding_renderer_options();
    // The old own palette must come out before own_palette is overwritten below, as it is the only
    // record of what was installed. set_palette also marks the bounding palette as set, which
    // optimize_current_options of a physical renderer takes as a change.
    if (own_palette_installed != 0) {
        ZT_Palette bounding_palette = bounding.palette();
        bounding_palette.remove(own_palette);
        bounding.set_palette(bounding_palette);
    }
    const ZT_Option* requested_palette = requested.palette_option();
    // The default requested palette still has one element, a palette with no colours in use, so it
    // takes the else branch.
    if (requested_palette->value().count() == 0) {
        own_palette_installed = 0;
    } else {
        own_palette = requested_palette->value().as_palette(0);
        own_palette_installed = -1;
    }

    current_options.unset();
    current_options.inherit(inherited_option_table());
    current_options.set(requested_options);

    // The window is clamped before start, so start sees the final extent. The palette is merged
    // only after start.
    current.check(bounding);
    start();
    optimize_current_options();
}

void ZT_Renderer::optimize_current_options() {
    parent->optimize_current_renderer_options(*this);
}

// Runs on the parent. A successful merge climbs on through optimize_current_options until the
// physical renderer ends the recursion; each level then hands its options down as the calls
// return, so the child inherits after the levels above have settled.
void ZT_Renderer::optimize_current_renderer_options(ZT_Renderer& child) {
    if (current.optimize(child.current) != 0) optimize_current_options();
    child.current_options.inherit(current_options);
}

void ZT_Physical_Renderer::optimize_current_options() {
    physical.optimize(current);
    ZT_Option* palette = physical.palette_option();
    // The palette is set here when the merge succeeded or when establish took an old palette out.
    // Unsetting it afterwards keeps the same change from being reported twice.
    if (palette->is_set() != 0) {
        device_options_changed();
        palette->unset();
    }
}

// ---- Showing and drawing ---------------------------------------------------------------------

void ZT_Renderer::update() {
    const ZT_Int_XY size = current.window_size();
    // The bounds are inclusive: a 640 x 480 window gives {0, 639, 0, 479}.
    update_area({0, size.x - 1, 0, size.y - 1});
}

void ZT_Renderer::draw_dc_image(const ZT_Rendition& rendition, const ZT_Image& image) const {
    if (image.pixels == nullptr) return;
    const ZT_Int_Rectangle& clip = rendition.transform().hard_clip;
    // Rows run downward from the origin while y grows upward, so the last row has the lowest y: 3
    // rows from y0 = 20 end at y1 = 18.
    const int x0 = static_cast<int>(image.origin.x), y0 = static_cast<int>(image.origin.y);
    const int x1 = x0 + image.width - 1, y1 = y0 - image.height + 1;
    // Clamping an image wholly outside the clip would collapse it onto an edge with a start
    // address outside the image: such an image (and any image under an empty clip) draws
    // nothing.
    if (clip.left > clip.right || clip.bottom > clip.top || x1 < clip.left || x0 > clip.right ||
        y0 < clip.bottom || y1 > clip.top) {
        return;
    }
    const auto [left, right, bottom, top] = ZD_Clamp_Rectangle({x0, x1, y1, y0}, clip);
    const ZT_Point3D p1(static_cast<float>(left), static_cast<float>(top), image.origin.z);
    const ZT_Point3D p2(static_cast<float>(right), static_cast<float>(bottom), image.origin.z);
    // Skips the rows cut off above and the pixels cut off at the left. With y0 = 20 and a clip top
    // of 19, drawing starts one row_bytes into the image.
    const std::uint8_t* first = image.pixels +
                                static_cast<std::ptrdiff_t>(y0 - top) * image.row_bytes +
                                static_cast<std::ptrdiff_t>(left - x0) * image.bytes_per_pixel;
    switch (image.format) {
        case ZT_Image::FORMAT_INDEX8:
            ZD_Draw<ZT_ACTION_DC_INDEX8_IMAGE>(actions[ZT_ACTION_DC_INDEX8_IMAGE], rendition, &p1,
                                               &p2, image.row_bytes, first);
            break;
        case ZT_Image::FORMAT_RGB32:
            ZD_Draw<ZT_ACTION_DC_RGB32_IMAGE>(actions[ZT_ACTION_DC_RGB32_IMAGE], rendition, &p1,
                                              &p2, image.row_bytes,
                                              reinterpret_cast<const ZT_RGB32*>(first));
            break;
        // Formats 3 and 4 are always drawn without remapping.
        case ZT_Image::FORMAT_16:
            ZD_Call<ZT_ACTION_DC_FORMAT3_IMAGE>(actions[ZT_ACTION_DC_FORMAT3_IMAGE], rendition, &p1,
                                                &p2, image.row_bytes, first);
            break;
        case ZT_Image::FORMAT_32:
            ZD_Call<ZT_ACTION_DC_FORMAT4_IMAGE>(actions[ZT_ACTION_DC_FORMAT4_IMAGE], rendition, &p1,
                                                &p2, image.row_bytes, first);
            break;
    }
}

ZT_Color_Mapper* ZT_Renderer::find_mapper(const ZT_Palette& from, const ZT_Palette& to) const {
    auto* mapper = new ZT_Color_Mapper;
    if (mapper == nullptr) return nullptr;
    // All 256 elements are filled, so any 8-bit index can be looked up in the map.
    for (int i = 0; i < 256; ++i) mapper->map[i] = to.closest_match(from.entry(i).color);
    return mapper;
}
