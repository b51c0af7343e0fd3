// The renderer and device option sets and their views.
#include "graphics/renderer_options.h"

#include <initializer_list>

namespace {

using Type = ZT_Option_Enum::Type;

ZT_Option_Definition* define(ZT_Option_Definition_Table& table, const char* name, Type type,
                             int count, ZT_Option_Enum::Scope scope) {
    return table.add(ZT_Option_Definition(ZT_String(name), type, count, scope));
}

// The definition is dereferenced here, so the definitions record has to be complete before a view
// is built on it.
ZT_Option* add_option(ZT_Option_Table& table, const ZT_Option_Definition* definition,
                      const ZT_Option_Value& value) {
    return table.add(ZT_Option(*definition, value));
}

// A fresh value of `type` holding `elements`, each stored with `store`.
template <class Element>
ZT_Option_Value scalars(Type type, std::initializer_list<Element> elements,
                        void (ZT_Option_Value::*store)(int, Element)) {
    // The element count comes from the list, and elements are stored from index 0 in list order:
    // {640, 480} becomes a two-element value with 640 at 0 and 480 at 1. The readers below depend
    // on that order.
    ZT_Option_Value value(type, static_cast<int>(elements.size()));
    int i = 0;
    for (Element e : elements) (value.*store)(i++, e);
    return value;
}

ZT_Option_Value ints(std::initializer_list<int> elements) {
    return scalars(ZT_Option_Enum::TYPE_INT, elements, &ZT_Option_Value::set_as_int);
}

ZT_Option_Value floats(std::initializer_list<float> elements) {
    return scalars(ZT_Option_Enum::TYPE_FLOAT, elements, &ZT_Option_Value::set_as_float);
}

// The palette is a single element at index 0, which is where palette() and establish read it.
ZT_Option_Value palette_value(const ZT_Palette& palette) {
    ZT_Option_Value value(ZT_Option_Enum::TYPE_PALETTE, 1);
    value.set_as_palette(0, palette);
    return value;
}

ZT_Option_Value long_value(long element) {
    return scalars(ZT_Option_Enum::TYPE_LONG, {element}, &ZT_Option_Value::set_as_long);
}

// The fields stand in the order left, right, bottom, top, the same order in which the option's
// four elements are written and read.
constexpr ZT_Float_Rectangle kDefaultClippingFudge = {-0.4999f, 0.4999f, -0.4999f, 0.4999f};

}  // namespace

// ---- Renderer options ------------------------------------------------------------------------

ZT_Renderer_Option_Definitions::ZT_Renderer_Option_Definitions(ZT_Option_Definition_Table& table)
    : window_size(
          define(table, "Window Size", ZT_Option_Enum::TYPE_INT, 2, ZT_Option_Enum::SCOPE_GLOBAL)),
      window_origin(define(table, "Window Origin", ZT_Option_Enum::TYPE_INT, 2,
                           ZT_Option_Enum::SCOPE_GLOBAL)),
      buffer_depth(
          define(table, "Buffer Depth", ZT_Option_Enum::TYPE_INT, 1, ZT_Option_Enum::SCOPE_GLOBAL)),
      pixel_aspect(define(table, "Pixel Aspect", ZT_Option_Enum::TYPE_FLOAT, 1,
                          ZT_Option_Enum::SCOPE_GLOBAL)),
      color_system(
          define(table, "Color System", ZT_Option_Enum::TYPE_INT, 1, ZT_Option_Enum::SCOPE_GLOBAL)),
      palette(
          define(table, "Palette", ZT_Option_Enum::TYPE_PALETTE, 1, ZT_Option_Enum::SCOPE_GLOBAL)),
      clipping_fudge(define(table, "Clipping Fudge", ZT_Option_Enum::TYPE_FLOAT, 4,
                            ZT_Option_Enum::SCOPE_GLOBAL)) {}

// Every option is added with a default value of its full element count, so the readers can index
// the elements without checking whether anyone has set them.
ZT_Renderer_Options::ZT_Renderer_Options(const ZT_Renderer_Option_Definitions& definitions,
                                         ZT_Option_Table& table)
    : window_size_(add_option(table, definitions.window_size, ints({0, 0}))),
      window_origin_(add_option(table, definitions.window_origin, ints({0, 0}))),
      buffer_depth_(add_option(table, definitions.buffer_depth, ints({0}))),
      pixel_aspect_(add_option(table, definitions.pixel_aspect, floats({1.0f}))),
      color_system_(add_option(table, definitions.color_system, ints({0}))),
      palette_(add_option(table, definitions.palette, palette_value(ZT_Palette()))),
      clipping_fudge_(
          add_option(table, definitions.clipping_fudge,
                     floats({kDefaultClippingFudge.left, kDefaultClippingFudge.right,
                             kDefaultClippingFudge.bottom, kDefaultClippingFudge.top}))) {}

ZT_Int_XY ZT_Renderer_Options::window_size() const {
    const ZT_Option_Value& v = window_size_->value();
    return {v.as_int(0), v.as_int(1)};
}

ZT_Int_XY ZT_Renderer_Options::window_origin() const {
    const ZT_Option_Value& v = window_origin_->value();
    return {v.as_int(0), v.as_int(1)};
}

// Both bounds are inclusive, hence the - 1. Origin (10, 5) with size (20, 10) gives {10, 29, 5,
// 14}; the default size 0, 0 at origin 0, 0 gives {0, -1, 0, -1}, whose right lies left of its
// left.
ZT_Int_Rectangle ZT_Renderer_Options::window_extent() const {
    const ZT_Int_XY origin = window_origin(), size = window_size();
    return {origin.x, origin.x + size.x - 1, origin.y, origin.y + size.y - 1};
}

int ZT_Renderer_Options::buffer_depth() const {
    return buffer_depth_->value().as_int(0);
}

float ZT_Renderer_Options::pixel_aspect() const {
    return pixel_aspect_->value().as_float(0);
}

// The stored int is cast without a range check, so a value other than the one named enumerator
// comes back unchanged.
ZT_Color_System ZT_Renderer_Options::color_system() const {
    return static_cast<ZT_Color_System>(color_system_->value().as_int(0));
}

// The reference points into the option's own value. Code that goes on to change the palette, such
// as establish and optimize, works on a copy and stores it with set_palette.
const ZT_Palette& ZT_Renderer_Options::palette() const {
    return palette_->value().as_palette(0);
}

// Elements 0 to 3 are left, right, bottom, top; set_clipping_fudge must write them in the same
// order.
ZT_Float_Rectangle ZT_Renderer_Options::clipping_fudge() const {
    const ZT_Option_Value& v = clipping_fudge_->value();
    return {v.as_float(0), v.as_float(1), v.as_float(2), v.as_float(3)};
}

// Width and height are always replaced together, since the option takes a whole new value.
void ZT_Renderer_Options::set_window_size(const ZT_Int_XY& size) {
    window_size_->set(ints({size.x, size.y}));
}

void ZT_Renderer_Options::set_window_origin(const ZT_Int_XY& origin) {
    window_origin_->set(ints({origin.x, origin.y}));
}

// The inverse of window_extent: {10, 29, 5, 14} gives origin (10, 5) and size (20, 10). Both
// options end up marked as set, even if only one of them was before.
void ZT_Renderer_Options::set_window_extent(const ZT_Int_Rectangle& r) {
    set_window_origin({r.left, r.bottom});
    set_window_size({r.right - r.left + 1, r.top - r.bottom + 1});
}

void ZT_Renderer_Options::set_buffer_depth(int depth) {
    buffer_depth_->set(ints({depth}));
}

void ZT_Renderer_Options::set_pixel_aspect(float aspect) {
    pixel_aspect_->set(floats({aspect}));
}

void ZT_Renderer_Options::set_color_system(ZT_Color_System system) {
    color_system_->set(ints({system}));
}

void ZT_Renderer_Options::set_palette(const ZT_Palette& palette) {
    palette_->set(palette_value(palette));
}

void ZT_Renderer_Options::set_clipping_fudge(const ZT_Float_Rectangle& f) {
    clipping_fudge_->set(floats({f.left, f.right, f.bottom, f.top}));
}

// One set option is enough to clamp both, with the other contributing its current value, set or
// not. Because bounds are inclusive, a collapsed window keeps one pixel: in bounding {0, 99, 0,
// 49}, origin (200, 10) with size (20, 10) has left and right both clamped to 99, giving origin
// (99, 10) and size (1, 10).
void ZT_Renderer_Options::check(const ZT_Renderer_Options& bounding) {
    if (window_origin_->is_set() == 0 && window_size_->is_set() == 0) return;
    set_window_extent(ZD_Clamp_Rectangle(window_extent(), bounding.window_extent()));
}

int ZT_Renderer_Options::optimize(ZT_Renderer_Options& other) {
    // An unset palette below has nothing new to merge. This is also what stops a second merge of a
    // palette that was already passed up.
    if (other.palette_->is_set() == 0) return 0;
    // install works on a copy, so when it fails both views still hold their old palettes.
    ZT_Palette merged = palette();
    if (merged.install(other.palette()) == 0) return 0;
    other.set_palette(merged);
    // set_palette has just marked the lower palette as set; clearing the mark records that its
    // colours have been passed up.
    other.palette_->unset();
    // This leaves the upper palette marked as set, which lets the next level up merge it in turn,
    // or tells the physical renderer that its palette changed.
    set_palette(merged);
    return -1;
}

// ---- Device options --------------------------------------------------------------------------

ZT_Device_Option_Definitions::ZT_Device_Option_Definitions(ZT_Option_Definition_Table& table)
    : window_id(
          define(table, "Window ID", ZT_Option_Enum::TYPE_LONG, 1, ZT_Option_Enum::SCOPE_LOCAL)),
      context_id(
          define(table, "Context ID", ZT_Option_Enum::TYPE_LONG, 1, ZT_Option_Enum::SCOPE_LOCAL)),
      colormap_id(define(table, "Colormap ID", ZT_Option_Enum::TYPE_LONG, 1,
                         ZT_Option_Enum::SCOPE_LOCAL)) {}

// As with the renderer options, the definitions must exist first. The three options start at 0 and
// join whatever the table already holds.
ZT_Device_Options::ZT_Device_Options(const ZT_Device_Option_Definitions& definitions,
                                     ZT_Option_Table& table)
    : window_id_(add_option(table, definitions.window_id, long_value(0))),
      context_id_(add_option(table, definitions.context_id, long_value(0))),
      colormap_id_(add_option(table, definitions.colormap_id, long_value(0))) {}

long ZT_Device_Options::window_id() const {
    return window_id_->value().as_long(0);
}

long ZT_Device_Options::context_id() const {
    return context_id_->value().as_long(0);
}

long ZT_Device_Options::colormap_id() const {
    return colormap_id_->value().as_long(0);
}

// The writers share their names with the readers and are told apart by the argument alone.
void ZT_Device_Options::window_id(long id) {
    window_id_->set(long_value(id));
}

void ZT_Device_Options::context_id(long id) {
    context_id_->set(long_value(id));
}

// Takes an int, unlike the other two writers; it is widened to long for the stored value.
void ZT_Device_Options::colormap_id(int id) {
    colormap_id_->set(long_value(id));
}
