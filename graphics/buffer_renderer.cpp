// The built-in renderer: its "Color Buffer" option, construction, the frame buffer's life and
// showing it; its drawing routines are in buffer_renderer_routines.cpp.
#include "graphics/buffer_renderer.h"

#include <initializer_list>

#include "graphics/buffer_renderer_routines.h"
#include "graphics/standard_routines.h"

// ---- "Color Buffer" --------------------------------------------------------------------------

namespace {

// Both uses go through here: the null the option starts with and the address stored by
// set_color_buffer().
ZT_Option_Value address_value(const void* address) {
    ZT_Option_Value value(ZT_Option_Enum::TYPE_ADDRESS, 1);
    value.set_as_address(0, address);
    return value;
}

}  // namespace

// The definition pointer kept here is dereferenced by both option views when they are built, so
// ZT_Buffer_Renderer must declare color_buffer_definitions before them.
ZT_Buffer_Renderer_Option_Definitions::ZT_Buffer_Renderer_Option_Definitions(
    ZT_Option_Definition_Table& table)
    : color_buffer(
          table.add(ZT_Option_Definition(ZT_String("Color Buffer"), ZT_Option_Enum::TYPE_ADDRESS, 1,
                                         ZT_Option_Enum::SCOPE_LOCAL))) {}

ZT_Buffer_Renderer_Options::ZT_Buffer_Renderer_Options(
    const ZT_Buffer_Renderer_Option_Definitions& definitions, ZT_Option_Table& table)
    : color_buffer_(table.add(ZT_Option(*definitions.color_buffer, address_value(nullptr)))) {}

// Null means that no buffer is named; start() then has one created.
ZT_Frame_Buffer* ZT_Buffer_Renderer_Options::color_buffer() const {
    // The option names the buffer a renderer draws into, which is not constant.
    return static_cast<ZT_Frame_Buffer*>(const_cast<void*>(color_buffer_->value().as_address(0)));
}

// Stores the bare address, which holds no reference; what keeps the buffer alive for the renderer
// is frame_buffer.
void ZT_Buffer_Renderer_Options::set_color_buffer(const ZT_Frame_Buffer* buffer) {
    color_buffer_->set(address_value(buffer));
}

// ---- Construction ----------------------------------------------------------------------------

ZT_Buffer_Renderer::ZT_Buffer_Renderer(ZT_Renderer& parent)
    : ZT_Renderer(parent),
      color_buffer_definitions(definitions),
      requested_color_buffer(color_buffer_definitions, requested_options),
      current_color_buffer(color_buffer_definitions, current_options) {
    requested.set_color_system(ZT_COLOR_SYSTEM_DEFAULT);
    requested.set_buffer_depth(1);
    // An offset of 0.4999 still rounds to the same pixel in the drawing routines: 9.4999 gives 9,
    // whereas 9.5 would give 10.
    requested.set_clipping_fudge({-0.4999f, 0.4999f, -0.4999f, 0.4999f});
    set_entries();
}

namespace {

// Entry `Index` of the renderer becomes `routine` with the renderer as its data and no mapper.
template <int Index>
void set_entry(ZT_Renderer& renderer, ZT_Action_Routine<Index> routine) {
    renderer.actions[Index].template set<Index>(&renderer, routine);
    // The entry may hold a mapper from an earlier assignment, which set() is not relied on to
    // remove.
    renderer.actions[Index].mapper.reset();
}

}  // namespace

void ZT_Buffer_Renderer::set_entries() {
    // The standard routines draw through this renderer's entries; 2D images and the buffer
    // management stay with the parent.
    ZD_Set_Standard_Routines(*this);
    // Taking the whole entry brings the parent's user data with it, so start(), update_area() and
    // drop_frame_buffer() call these routines with the parent's data, not this renderer.
    for (int kept : {ZT_ACTION_2D_IMAGE, ZT_ACTION_CREATE_FRAME_BUFFER,
                     ZT_ACTION_DESTROY_FRAME_BUFFER, ZT_ACTION_DISPLAY_FRAME_BUFFER}) {
        actions[kept] = parent->actions[kept];
    }
    // Set last, so these routines stand whatever the steps above put in the same entries.
    set_entry<ZT_ACTION_DC_POLYLINE>(*this, &ZD_Buffer_Draw_DC_Polyline);
    set_entry<ZT_ACTION_DC_POLYTRIANGLE>(*this, &ZD_Buffer_Draw_DC_Polytriangle);
    set_entry<ZT_ACTION_DC_RECTANGLE>(*this, &ZD_Buffer_Draw_DC_Rectangle);
    set_entry<ZT_ACTION_DC_DOT>(*this, &ZD_Buffer_Draw_DC_Dot);
    set_entry<ZT_ACTION_DC_INDEX8_IMAGE>(*this, &ZD_Buffer_Draw_DC_Index8_Image);
    set_entry<ZT_ACTION_DC_READ_IMAGE>(*this, &ZD_Buffer_Draw_DC_Read_Image);
}

// Runs while the entries and frame_buffer still exist, as members and base are destroyed only
// after this body.
ZT_Buffer_Renderer::~ZT_Buffer_Renderer() {
    drop_frame_buffer();
}

extern "C" ZT_Renderer* ZD_Renderer(ZT_Renderer* parent) {
    return new ZT_Buffer_Renderer(*parent);
}

// ---- The frame buffer ------------------------------------------------------------------------

void ZT_Buffer_Renderer::drop_frame_buffer() {
    if (!frame_buffer) return;
    // A count of 1 is this renderer's own reference. An owner that holds a reference to its buffer
    // makes it at least 2, so the destroy entry is skipped and the reset merely gives up one
    // reference.
    if (frame_buffer->refcount <= 1) {
        const ZT_Action_Entry& destroy = actions[ZT_ACTION_DESTROY_FRAME_BUFFER];
        destroy.routine<ZT_ACTION_DESTROY_FRAME_BUFFER>()(destroy.user_data, frame_buffer.get());
    }
    // Must follow the destroy call, which still needs the address that frame_buffer holds.
    frame_buffer.reset();
}

void ZT_Buffer_Renderer::start() {
    if (frame_buffer) {
        // A buffer of the renderer's own is made anew at the new window size; one that the
        // owner names in the requested "Color Buffer" stays.
        const bool own = frame_buffer.get() != requested_color_buffer.color_buffer();
        // The current option must forget a buffer of the renderer's own before it is dropped, or
        // the read below would find the old address and no new buffer would be made. If the option
        // already names another buffer, it is left alone and that buffer is used.
        if (own && current_color_buffer.color_buffer() == frame_buffer.get()) {
            current_color_buffer.set_color_buffer(nullptr);
        }
        drop_frame_buffer();
    }
    ZT_Frame_Buffer* buffer = current_color_buffer.color_buffer();
    // The pointer stays null if the create entry yields nothing; frame_buffer is then null too,
    // update_area() returns at once and the drawing routines see an empty target.
    if (buffer == nullptr) {
        const ZT_Int_XY size = current.window_size();
        const ZT_Action_Entry& create = actions[ZT_ACTION_CREATE_FRAME_BUFFER];
        create.routine<ZT_ACTION_CREATE_FRAME_BUFFER>()(create.user_data, size.x, size.y,
                                                        ZT_Image::FORMAT_INDEX8, &buffer);
        // Recorded so that the next start() can recognise this buffer as its own and replace it.
        current_color_buffer.set_color_buffer(buffer);
    }
    frame_buffer = buffer;
}

void ZT_Buffer_Renderer::update_area(const ZT_Int_Rectangle& area) {
    if (!frame_buffer) return;
    const ZT_Int_XY origin = current.window_origin();
    const int height = current.window_size().y;
    const ZT_Point3D top_left(static_cast<float>(origin.x + area.left),
                              static_cast<float>(origin.y + area.top), 0.0f);
    const ZT_Point3D bottom_right(static_cast<float>(origin.x + area.right),
                                  static_cast<float>(origin.y + area.bottom), 0.0f);
    // Buffer rows count up from the bottom but lie in memory from the top, hence the flipped row:
    // with height 20 and area.top 4, the first row shown is 20 - 1 - 4 = 15.
    const ZT_Action_Entry& display = actions[ZT_ACTION_DISPLAY_FRAME_BUFFER];
    display.routine<ZT_ACTION_DISPLAY_FRAME_BUFFER>()(display.user_data, &top_left, &bottom_right,
                                                      frame_buffer.get(), area.left,
                                                      height - 1 - area.top);
}
