// Renderers and devices. Renderers form a tree: its root is a device (ZT_Device, a physical
// renderer that owns the real output), and logical renderers hang below it, each created from
// its parent. Renderers are not counted: their owner deletes them, children before the parent.
//
// Every renderer carries the 54-entry action table (graphics/action_table.h) and option tables:
// `requested_options` (what its owner asks for), `current_options` (what it draws with) with
// their typed views `requested` and `current`; a physical renderer adds `physical_options`
// (what the output really has, filled by the concrete device in its constructor) and a device
// the device options. establish turns the requested options into the current ones:
//   1. own palette: the colours this renderer put into the bounding palette last time are taken
//      out again; the requested palette (when it has an element) is remembered as own_palette;
//   2. current = unset, then inherit the inherited_option_table's global options, then set
//      from requested (requested options that are set win);
//   3. the current window, when origin or size is set, is clamped into the bounding window;
//   4. start();
//   5. optimize_current_options(): the current palette is merged upward (into the parent's
//      current palette, and on to the device's physical palette, which then reports
//      device_options_changed).
//
// Owner's order: construct the device; set its requested options (device options, window
// origin and size; set_option adds one the requested table lacks); establish; construct
// renderers below it, set their requested options, establish each; draw between begin_drawing
// and end_drawing of the device; establish again after changing requested options; update (or
// update_area) to show what a buffering renderer holds.
#pragma once

#include <cstdint>

#include "graphics/action_table.h"
#include "graphics/color.h"
#include "graphics/image.h"
#include "graphics/options.h"
#include "graphics/renderer_options.h"
#include "graphics/rendition.h"

class ZT_Font_Engine;

class ZT_Renderer : public ZT_Object {
  public:
    // Below `parent`: the tables with their defaults, and copies of all 54 of the parent's
    // entries (routine, user data, shared mappers), so it draws with the parent's routines until
    // it sets its own.
    explicit ZT_Renderer(ZT_Renderer& parent);
    ZT_Renderer(const ZT_Renderer&) = delete;
    ZT_Renderer& operator=(const ZT_Renderer&) = delete;
    ~ZT_Renderer() override;

    void establish();
    // update_area of the whole window {0, width - 1, 0, height - 1} ("Window Size" of current).
    void update();
    // Draws the image at its own device position (origin = its top-left pixel), clipped to the
    // rendition's hard clip, through the image entry of its format (44, 45, 46, 47; formats 1
    // and 2 remapped when their entry has a mapper). An image wholly outside the clip, or of
    // another format, draws nothing.
    //   4 x 3 image at (10, 20), clip {12, 100, 0, 100}: area (12, 20) to (13, 18), starting
    //   two pixels into each row
    void draw_dc_image(const ZT_Rendition& rendition, const ZT_Image& image) const;
    // A new mapper from `from` to `to` (element i = to's closest match to from's entry i, used
    // or not); the caller takes the first reference. Null when memory is exhausted.
    ZT_Color_Mapper* find_mapper(const ZT_Palette& from, const ZT_Palette& to) const;

    // Sets the requested option `name` to `value`, adding it from its definition when the
    // requested table lacks it; -1, or 0 (nothing changed) when the name has no definition.
    int set_option(const char* name, const ZT_Option_Value& value);

    virtual ZT_Renderer_Options& current_renderer_options();
    virtual ZT_Renderer_Options& bounding_renderer_options();
    virtual ZT_Option_Table& inherited_option_table();
    virtual ZT_Font_Engine* font_engine() const { return nullptr; }
    virtual void start() = 0;                                    // realise the current options
    virtual void update_area(const ZT_Int_Rectangle& area) = 0;  // show that window area

    ZT_Renderer* parent;
    ZT_Renderer* device;  // the root of the tree
    ZT_Action_Entry actions[ZT_ACTION_COUNT];
    std::int32_t own_palette_installed = 0;  // -1 while own_palette is in the bounding palette
    ZT_Palette own_palette;
    ZT_Option_Definition_Table definitions;
    ZT_Option_Table requested_options;
    ZT_Option_Table current_options;
    ZT_Renderer_Option_Definitions renderer_definitions;
    ZT_Renderer_Options requested;
    ZT_Renderer_Options current;

  protected:
    // A root: the standard routines in their entries (graphics/standard_routines.h), the
    // others empty, all with this renderer as their data.
    ZT_Renderer();

    virtual void optimize_current_options();
    virtual void optimize_current_renderer_options(ZT_Renderer& child);

  private:
    void set_empty_entries();
};

// A renderer bound to a physical output.
class ZT_Physical_Renderer : public ZT_Renderer {
  public:
    ZT_Physical_Renderer();

    ZT_Renderer_Options& current_renderer_options() override { return physical; }
    ZT_Renderer_Options& bounding_renderer_options() override { return physical; }
    ZT_Option_Table& inherited_option_table() override { return physical_options; }

    virtual void device_options_changed() = 0;
    virtual void begin_drawing() = 0;
    virtual void end_drawing() = 0;

    ZT_Option_Table physical_options;
    ZT_Renderer_Options physical;

  protected:
    // Merges the current palette into the physical one; when that changed the physical
    // palette, device_options_changed follows.
    void optimize_current_options() override;
};

// The root of a renderer tree; a concrete device sets its entries in its constructor and
// implements start, update_area, device_options_changed, begin_drawing and end_drawing.
class ZT_Device : public ZT_Physical_Renderer {
  public:
    ZT_Device();

    ZT_Device_Option_Definitions device_definitions;
    ZT_Device_Options requested_device;
    ZT_Device_Options current_device;
};
