// The standard option sets of renderers and devices, and their typed views.
//
// Every renderer has seven options, all global (a child inherits them):
//   "Window Size"     int x 2    width, height        default 0, 0
//   "Window Origin"   int x 2    x, y                 default 0, 0
//   "Buffer Depth"    int        device z runs 0 to 2^depth - 1     default 0
//   "Pixel Aspect"    float      the screen matrix divides by it    default 1.0
//   "Color System"    int        stored and returned only           default 0
//   "Palette"         palette    the renderer's colours             default: none in use
//   "Clipping Fudge"  float x 4  left, right, bottom, top margins of the 2D clip
//                                default -0.4999, 0.4999, -0.4999, 0.4999
// A device has three more, long, local (never inherited), default 0: "Window ID" (the output
// window's handle), "Context ID" (the device context to draw into), "Colormap ID" (unused).
//
// The window of a renderer is left = origin x, bottom = origin y, right = x + width - 1,
// top = y + height - 1 (y grows upward).
//
// A definitions record creates its definitions in a definition table (which owns them); a view
// adds the options with their defaults to an option table (which owns them) and keeps pointers,
// valid as long as the table. Readers read the current value, set or not; writers set a fresh
// value (marking the option set).
#pragma once

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/options.h"

// Stored and returned only; 0 is the default and what the built-in renderer requests.
enum ZT_Color_System : std::int32_t {
    ZT_COLOR_SYSTEM_DEFAULT = 0,
};

struct ZT_Renderer_Option_Definitions {
    explicit ZT_Renderer_Option_Definitions(ZT_Option_Definition_Table& table);

    ZT_Option_Definition* window_size;
    ZT_Option_Definition* window_origin;
    ZT_Option_Definition* buffer_depth;
    ZT_Option_Definition* pixel_aspect;
    ZT_Option_Definition* color_system;
    ZT_Option_Definition* palette;
    ZT_Option_Definition* clipping_fudge;
};

class ZT_Renderer_Options {
  public:
    ZT_Renderer_Options(const ZT_Renderer_Option_Definitions& definitions, ZT_Option_Table& table);

    ZT_Int_XY window_size() const;
    ZT_Int_XY window_origin() const;
    ZT_Int_Rectangle window_extent() const;  // {x, x + width - 1, y, y + height - 1}
    int buffer_depth() const;
    float pixel_aspect() const;
    ZT_Color_System color_system() const;
    const ZT_Palette& palette() const;
    ZT_Float_Rectangle clipping_fudge() const;

    void set_window_size(const ZT_Int_XY& size);
    void set_window_origin(const ZT_Int_XY& origin);
    // Origin {left, bottom}, then size {right - left + 1, top - bottom + 1}.
    void set_window_extent(const ZT_Int_Rectangle& extent);
    void set_buffer_depth(int depth);
    void set_pixel_aspect(float aspect);
    void set_color_system(ZT_Color_System system);
    void set_palette(const ZT_Palette& palette);
    void set_clipping_fudge(const ZT_Float_Rectangle& fudge);

    // Clamps this view's window into the window of `bounding`, bound by bound, and sets origin
    // and size; does nothing when neither origin nor size is set. A window inside stays; one
    // partly outside is cut; one wholly outside collapses onto the nearest edge.
    //   bounding {0, 99, 0, 49}: origin (-10, 40) size (30, 30) -> origin (0, 40) size (20, 10)
    void check(const ZT_Renderer_Options& bounding);
    // Merges the palette of `other` (the renderer below) into this view's palette. When other's
    // palette is set and installs without contradiction, other's palette becomes the merged one
    // (no longer marked set), this view's palette is set to it, and the result is -1; else 0
    // and nothing changes.
    int optimize(ZT_Renderer_Options& other);

    ZT_Option* window_size_option() const { return window_size_; }
    ZT_Option* palette_option() const { return palette_; }

  private:
    ZT_Option* window_size_;
    ZT_Option* window_origin_;
    ZT_Option* buffer_depth_;
    ZT_Option* pixel_aspect_;
    ZT_Option* color_system_;
    ZT_Option* palette_;
    ZT_Option* clipping_fudge_;
};

struct ZT_Device_Option_Definitions {
    explicit ZT_Device_Option_Definitions(ZT_Option_Definition_Table& table);

    ZT_Option_Definition* window_id;
    ZT_Option_Definition* context_id;
    ZT_Option_Definition* colormap_id;
};

class ZT_Device_Options {
  public:
    ZT_Device_Options(const ZT_Device_Option_Definitions& definitions, ZT_Option_Table& table);

    long window_id() const;
    long context_id() const;
    long colormap_id() const;
    void window_id(long id);
    void context_id(long id);
    void colormap_id(int id);

  private:
    ZT_Option* window_id_;
    ZT_Option* context_id_;
    ZT_Option* colormap_id_;
};
