// Internal to the drawing services: the table of device contexts and drawing objects, the system
// palette, and the screen and window surfaces, all behind one lock that every public call takes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/draw/gdi_types.h"
#include "platform/draw/surface.h"
#include "platform/error.h"
#include "platform/draw/text.h"
#include "platform/error.h"
#include "platform/messages.h"

namespace platform::detail {

struct FontFace;

struct PenData {
    int style = 0;  // pen_style (pens_brushes.h)
    int width = 1;
    ColorRef color = 0;
};

struct BrushData {
    int style = 0;  // brush_style
    int hatch = 0;  // hatch_style, for hatched brushes
    ColorRef color = 0;
};

struct FontData {
    LogFont log_font;
    const FontFace* face = nullptr;
    int cell_width = 6;
    int cell_height = 10;
};

struct BitmapData {
    std::shared_ptr<Surface> surface;
    std::vector<std::uint8_t> dib_memory;  // a DIB section's pixels
    bool dib_section = false;
    DeviceContext selected_in{};
};

struct RegionData {
    Rect box;
};

struct PaletteData {
    std::vector<PaletteEntry> entries;
    std::array<std::uint8_t, 256> system_index{};  // where each entry was realised
    bool realised = false;
};

using ObjectData = std::variant<PenData, BrushData, FontData, BitmapData, RegionData, PaletteData>;

struct GdiEntry {
    ObjectData data;
    bool stock = false;
    int selections = 0;  // device contexts it is selected in
};

enum class DcKind { kScreen, kWindow, kMemory, kPrinter, kMetafile };

struct PrinterJob;          // printer.cpp: a printer context's page size, capabilities and job
struct MetafileRecording;  // metafile_recording.cpp: the records of a metafile context

// The mapping from logical to device coordinates (mapping.h).
struct Mapping {
    int mode = 1;  // MM_TEXT
    Point window_origin;
    Size window_extent{1, 1};
    Point viewport_origin;
    Size viewport_extent{1, 1};
};

struct DcData {
    DcKind kind = DcKind::kScreen;
    WindowHandle window = 0;
    std::shared_ptr<Surface> surface;
    GdiObject pen{};
    GdiObject brush{};
    GdiObject font{};
    GdiObject palette{};
    bool palette_background = false;  // selected with SelectPalette(..., TRUE)
    GdiObject bitmap{};               // memory contexts only
    bool has_clip = false;
    Rect clip;
    ColorRef background = 0xFFFFFF;
    int background_mode = 2;  // OPAQUE
    std::uint32_t text_align = 0;
    ColorRef text_color = 0;
    int rop2 = 13;      // R2_COPYPEN
    int fill_mode = 1;  // ALTERNATE
    Point position;
    Mapping mapping;
    std::shared_ptr<PrinterJob> printer;           // printer contexts only
    std::shared_ptr<MetafileRecording> metafile;   // metafile contexts only
};

// A closed metafile's bytes (metafile.h); shared so that an enumeration keeps them while its
// callback runs.
struct MetafileData {
    std::vector<std::uint8_t> bytes;
};

struct GdiState {
    GdiState();
    std::unordered_map<std::uint32_t, GdiEntry> objects;
    std::unordered_map<std::uint32_t, DcData> contexts;
    std::unordered_map<std::uint32_t, std::shared_ptr<MetafileData>> metafiles;
    std::uint32_t next_handle = 0x100;
    std::array<PaletteEntry, 256> system_palette{};
    bool static_colors = true;  // SYSPAL_STATIC
    std::shared_ptr<Surface> screen;
    std::unordered_map<WindowHandle, std::shared_ptr<Surface>> windows;
};

// The state, locked while the guard lives.
class GdiLock {
  public:
    GdiLock();
    GdiState& operator*() { return *state_; }
    GdiState* operator->() { return state_; }

  private:
    std::unique_lock<std::mutex> lock_;
    GdiState* state_;
};

// The 20 static colours: system palette entries 0-9 and 246-255.
inline constexpr int kStaticColorCount = 20;
int static_color_slot(int n);  // the system index of static colour n (0..19)
Rgb static_color(int n);

// The handle of stock object `index` (GetStockObject numbers).
GdiObject stock_handle(int index);

GdiObject add_object(GdiState& state, ObjectData data);
DeviceContext add_context(GdiState& state, DcData data);

GdiEntry* find_entry(GdiState& state, GdiObject object);

template <class T>
T* find_object(GdiState& state, GdiObject object) {
    GdiEntry* entry = find_entry(state, object);
    return entry != nullptr ? std::get_if<T>(&entry->data) : nullptr;
}

DcData* find_dc(GdiState& state, DeviceContext dc);
// A printer context's capabilities (printer.cpp).
bool is_printer_dc(DeviceContext dc);
Result<std::int32_t> printer_caps(DeviceContext dc, int item);
// A context of `kind` on `surface` with the stock objects selected (device_context.cpp).
DcData surface_context(GdiState& state, DcKind kind, std::shared_ptr<Surface> surface);

// Records kInvalidHandle for `call` and returns it.
Win32Error invalid_handle(std::string_view call);
// Records kInvalidParameter for `call` with `detail` and returns it.
Win32Error invalid_parameter(std::string_view call, std::string_view detail);

// The screen's surface, made again when the display settings changed its size or depth.
std::shared_ptr<Surface> screen_surface(GdiState& state);
// A window's client surface, made at the screen's size and depth on first use.
std::shared_ptr<Surface> window_surface(GdiState& state, WindowHandle window);

// A logical point or rectangle of `dc` in device coordinates (mapping.cpp); a rectangle's
// corners come out in order.
Point to_device(const DcData& dc, Point point);
Rect to_device(const DcData& dc, Rect area);
std::vector<Point> to_device(const DcData& dc, std::span<const Point> points);

// The selected palette's entries of `dc`.
const PaletteData& selected_palette(GdiState& state, const DcData& dc);

}  // namespace platform::detail
