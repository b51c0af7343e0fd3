// The driver's graphics object: what its display lists draw with (the renderer the lists draw
// into, the background and erase renditions they copy, the colour map from the driver's colour
// numbers to palette indexes), its list of viewports, and the damage rectangles the screen is
// repaired from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "dldriver/dl_colour_map.h"
#include "dldriver/dl_extent.h"
#include "dldriver/dl_list_selector.h"
#include "graphics/zt.h"
#include "platform/draw/gdi_types.h"
#include "platform/messages.h"

class DL_Drawable;
class DL_Text_Screen;
class DL_Viewport;

// What the graphics object draws on and with: the host's windows, context, palette and font,
// and the colours of its display state.
struct DL_Screen_Objects {
    platform::WindowHandle window = 0;        // the drawing window
    platform::WindowHandle frame_window = 0;  // invalidated by a repaint with work outstanding
    platform::DeviceContext dc{};
    platform::GdiObject palette{};
    platform::GdiObject font{};
    platform::ColorRef text_color = 0;
    platform::ColorRef text_background = 0;
    platform::ColorRef erase_color = 0;
    platform::ColorRef background_color = 0;
};

// The settings the graphics object takes at every initialisation.
struct DL_Graphics_Settings {
    int threshold = 0;
    bool erase_repair = true;
    // Module names, shown in the message of a device or renderer that cannot be made.
    const char* device_module = "";
    const char* renderer_module = "";
};

class DL_Graphics {
  public:
    // Colour numbers -18..-1 are the special colours, 0..255 the host's colours.
    static constexpr int kFirstColour = -18;
    static constexpr int kColours = 274;

    // Thresholds above this never use the frame buffer; 0 always uses it.
    static constexpr int kNeverFrameBuffer = 0x3fffffff;

    DL_Graphics();
    // Deletes every viewport still in the list, the placeholder and what shutdown releases.
    virtual ~DL_Graphics();

    // Makes the device on the host's window (and, unless the threshold says never or this is
    // an aerial-view object, the frame buffer on it), the renditions and the colour map, and
    // rebinds every viewport to the device; `area` is the graphics area (pixels, y up). False,
    // with the error box shown when a module cannot be made, on failure.
    bool initialize_graphics(const DL_Screen_Objects& screen, const DL_Graphics_Settings& settings,
                             const DL_Extent& area, bool aerial_object);
    // Drops the queue undrawn and releases the renditions, the frame buffer and the device; the
    // viewports stay.
    void shutdown();
    bool initialised() const { return initialised_; }

    // The text screen of `rows` rows of `row_height` in the rectangle (pixels, y up), drawn
    // whole; it replaces the one before.
    void create_text_screen(int rows, int row_height, const DL_Extent& area);
    std::unique_ptr<DL_Text_Screen> text_screen;  // null without a text area

    // A new viewport, linked at the head of the list, its long-term list on the current target.
    DL_Viewport* new_viewport();
    // The placeholder every free viewport slot holds: in no list, made on first use.
    DL_Viewport* null_viewport();

    // Reads the palette again; when it changed, the colour map and renditions follow it. Either
    // way the whole screen is marked for a repair. True when it changed.
    bool palette_changed();
    // Request 136: repairs what the context's clip box covers (with work outstanding, only
    // invalidates the frame window the first time).
    void repaint(platform::DeviceContext dc);

    // Every viewport's pending drawing, then the queue; then viewports inside `r` (pixels)
    // lose their temporary drawing, those that overlap it what lies inside it.
    void flush_pending(const DL_Extent& r);
    DL_Graphics(const DL_Graphics&) = delete;
    DL_Graphics& operator=(const DL_Graphics&) = delete;

    int palette_index(int colour) const { return colour_map[colour - kFirstColour]; }
    // Fills the colour map from the host palette's entries against the device's palette.
    void map_colours(std::span<const platform::PaletteEntry> host, const ZT_Palette& device) {
        DL_Fill_Colour_Map(host, device, colour_map);
    }

    // The erase rectangle grows to cover `r` (screen pixels; ignored when empty or already
    // covered), and every viewport that lies inside the grown rectangle has its whole redraw
    // area marked.
    void add_damage(const DL_Extent& r);
    // The same with the redraw rectangle; those viewports get both areas marked.
    void add_redraw(const DL_Extent& r);

    // The renderer the long-term lists draw into: the device for an aerial-view object, without
    // a frame buffer or when the threshold says never; the frame buffer when it says always;
    // else the frame buffer only while some viewport holds more long-term drawables than the
    // threshold. A change rebinds every viewport's long-term list. Clears the choice-due mark.
    void choose_target();

    // Brings the screen up to date: the target chosen when due, then the erase pass and the
    // redraw pass, then the device shows what it holds.
    void update();  // also the repair of a repaint
    // The update timer's work: with the frame buffer as target the queue and the erase pass,
    // then the frame
    // buffer and the device show what they hold, and the whole screen is marked damaged for
    // the next repair; with the device as target the same as update.
    void deferred_update();
    // Moves what the viewports' erase areas cover into screen rectangles to repair; with the
    // frame buffer as the target, clears the merged rectangles in it and draws the long-term
    // lists there again.
    void erase_pass();
    // Repairs the screen: merged rectangles of the erase rectangle and the viewports' pending
    // rectangles are copied from the frame buffer (or cleared and drawn again from the
    // long-term lists), then the temporary lists 1 to 7 are drawn again there.
    void redraw_pass();

    // New drawables wait in the deferred-draw queue and are entered and drawn in batches; a
    // full queue is drawn at once.
    static constexpr int kQueueCapacity = 200;
    void push_deferred(DL_Viewport& viewport, const DL_List_Selector& selector,
                       DL_Drawable* drawable);
    void flush_queue();
    // Every viewport's pending shape becomes a drawable, then the queue is drawn.
    void flush_all();

    // The viewport list, newest first; a viewport links and unlinks itself.
    DL_Viewport* first_viewport() const { return viewports_; }
    void link_viewport(DL_Viewport& viewport);
    void unlink_viewport(DL_Viewport& viewport);

    ZT_Renderer* target = nullptr;  // the renderer the lists draw into (device or frame buffer)
    ZT_Device* device = nullptr;
    ZT_Renderer* frame_buffer = nullptr;  // null when the threshold or the aerial flag forbid it
    int threshold = 0;                    // the frame-buffer threshold of the settings
    bool aerial = false;                  // an aerial-view object never uses the frame buffer
    bool target_choice_due = false;
    std::optional<ZT_Rendition> background;    // drawing rendition of lists 0 to 4
    std::optional<ZT_Rendition> erase;         // exclusive-or rendition of lists 5 to 7
    std::optional<ZT_Rendition> text;          // the text area's colours
    std::optional<ZT_Rendition> highlight;     // the text area's colours swapped
    DL_Colour_Map colour_map{};                // palette index per colour + 18
    DL_Extent erase_rect = kDL_Empty_Extent;   // screen area to erase and redraw
    DL_Extent redraw_rect = kDL_Empty_Extent;  // screen area whose temporary drawing to redraw
    DL_Extent window_rect = kDL_Empty_Extent;  // the graphics area, pixels, y up

    bool erase_repair = true;  // the erase-repair setting: repair what an erase damaged
    // The context is palette-based with 8 bits a pixel (images hold palette indexes then).
    bool palette_device = false;
    // Viewport 0, the whole graphics area: erasing by a pixel-window viewport reaches it too.
    DL_Viewport* screen_viewport = nullptr;
    // The overlay state the viewports set and clear: a drag is under way, a line is tracked.
    bool drag_mark = false;
    bool line_mark = false;
    void clear_overlay_marks() { drag_mark = line_mark = false; }

    bool on_frame_buffer() const { return frame_buffer != nullptr && target == frame_buffer; }
    void begin_drawing();
    void end_drawing();

  private:
    struct Deferred_Entry {
        DL_Viewport* viewport;
        DL_List_Selector selector;
        DL_Drawable* drawable;
    };

    // A viewport's screen-erase rectangle counts for repair.
    bool repairs_erase(const DL_Viewport& v) const;
    // Takes into `r` every viewport rectangle (`member`) that overlaps it, sweeping until nothing
    // more is added; each taken rectangle is emptied after `take` has seen it.
    template <class Take>
    void absorb_overlapping(DL_Extent& r, DL_Extent DL_Viewport::*member, Take take);
    void fill_background(ZT_Renderer& renderer, int left, int right, int bottom, int top);
    // List n of every viewport that overlaps the screen rectangle r, drawn inside r.
    void redraw_lists_in_rect(int n, const DL_Extent& r);
    // The renditions from the screen's font and colours.
    void set_renditions();
    // The background rendition's font: the device's font of the host font's face, size, slant
    // and weight; the library's default when there is none.
    void set_text_font();
    void release_renditions();
    // Fills the unused entries of the device's palette from the host's (or the system's) and
    // the colour map from the host palette.
    void set_palette(platform::GdiObject palette);
    // The palette entries a change is seen against.
    struct Seen_Palettes {
        std::array<platform::PaletteEntry, 256> system{}, selected{};
    };
    Seen_Palettes read_palettes() const;
    void show_device();
    bool work_outstanding() const;
    void mark_all_for_redraw();

    DL_Screen_Objects screen_{};
    int bottom_row_ = 0;  // the window's last row (y down), where y up is 0
    bool initialised_ = false;
    bool invalidate_pending_ = false;
    Seen_Palettes seen_{};
    std::unique_ptr<ZT_Device> owned_device_;
    ZT_Font_Object* host_font_ = nullptr;  // the device's font engine owns it
    std::unique_ptr<ZT_Renderer> owned_frame_buffer_;
    std::unique_ptr<DL_Viewport> placeholder_;

    DL_Viewport* viewports_ = nullptr;
    std::array<Deferred_Entry, kQueueCapacity> queue_{};
    int queued_ = 0;
};
