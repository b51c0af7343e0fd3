/*
 * Prints one render child as a grid of pages, each page showing its tile of a single large image
 * rectangle. rwin_print opens the printer, starts the document, puts up the abort dialog and then
 * sends the pages, bitmaps as bands of pixels and metafiles replayed record by record through the
 * brightening filter. The dialog, the abort procedure and the page loop share one PrintJob through
 * a file-level pointer, which has to be set before the document starts. The cancelled flag in it
 * decides whether the document is ended or aborted. rwin_play_mapped and rwin_print_filter also
 * serve the print dialog's preview.
 */
#include "render/output/rwin_print.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/draw/bitmaps.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/mapping.h"
#include "platform/draw/metafile.h"
#include "platform/draw/palettes.h"
#include "platform/draw/printer.h"
#include "platform/profile_file.h"
#include "platform/window.h"
#include "platform/window_family.h"
#include "render/output/rwin.h"
#include "render/output/rwin_dialogs.h"
#include "render/output/rwin_settings.h"

namespace {

// The most pixel data handed over in one stretch call, unless a single row is already longer.
constexpr std::size_t kBandBytes = 32768;

// The job in progress: printing is modal on the host's one thread.
struct PrintJob {
    // Set by the dialog's Cancel or by a page that fails to end; the page loops test it before
    // each tile.
    bool cancelled = false;
    // Stays 0 when the dialog could not be created; the job then runs without one.
    platform::WindowHandle abort_dialog = 0;
    const RenderChild* child = nullptr;
};
// The callbacks get no pointer of their own, so they find the job here. It points at a local of
// rwin_print and is null outside a job.
PrintJob* printing = nullptr;

std::intptr_t abort_dialog_procedure(platform::WindowHandle dialog, std::uint32_t message,
                                     std::uintptr_t wparam, std::intptr_t) {
    if (message == platform::message::kInitDialog) {
        rwin_place_window(dialog, 0);
        char format[64], text[128];
        // The control's own text serves as the pattern for the child's name, so its wording stays
        // in the dialog resource. Text beyond 127 characters is cut.
        platform::get_dlg_item_text(dialog, rwin_item::kPrintingName, format, sizeof format);
        std::snprintf(text, sizeof text, format, printing->child->name);
        (void)platform::set_dlg_item_text(dialog, rwin_item::kPrintingName, text);
        return 1;
    }
    // The low word is the command's id, and 2 is the standard id of Cancel, which the Escape key
    // sends as well.
    if (message == platform::message::kCommand && (wparam & 0xFFFF) == 2) {
        printing->cancelled = true;
        return 1;
    }
    return 0;
}

// Hands the waiting messages on (the abort dialog's to it); 0 once the job is cancelled.
int print_abort_procedure(platform::DeviceContext, int) {
    platform::Message message;
    // Printing holds the thread, so without this loop the click on Cancel would never arrive. It
    // stops as soon as the job is cancelled and leaves the remaining messages queued.
    while (!printing->cancelled && platform::peek_message(message, platform::PeekMode::kRemove)) {
        if (!platform::is_dialog_message(printing->abort_dialog, message)) {
            platform::dispatch_message(message);
        }
    }
    return printing->cancelled ? 0 : 1;
}

// "name,driver,port": the name up to the first comma, then driver and port, each ended by a
// comma or a blank.
bool split_device(const char* entry, std::string& name, std::string& driver, std::string& port) {
    const char* comma = std::strchr(entry, ',');
    if (comma == nullptr) return false;
    // "Laser,drv,LPT1:" gives the name "Laser", the driver "drv" and the port "LPT1:". The name
    // may hold blanks, since only a comma ends it.
    name.assign(entry, comma);
    std::vector<std::string> rest;
    std::string word;
    for (const char* at = comma + 1;; ++at) {
        if (*at == ',' || *at == ' ' || *at == '\0') {
            // Empty words are dropped, so a comma followed by a blank counts as one separator. The
            // end of the string is tested after this, which keeps the last word.
            if (!word.empty()) rest.push_back(word);
            word.clear();
            if (*at == '\0') break;
        } else {
            word += *at;
        }
    }
    // Words after the port are ignored; "Laser,drv" has no port and is refused.
    if (name.empty() || rest.size() < 2) return false;
    driver = rest[0];
    port = rest[1];
    return true;
}

// The tile's part of a bitmap child stretched onto the page in bands.
void print_bitmap_tile(platform::DeviceContext dc, const RenderChild& child, const RwinTile& tile,
                       const RwinBox& image) {
    platform::BitmapInfo info;
    info.width = child.width;
    info.bit_count = static_cast<std::uint16_t>(child.bits_per_pixel);
    const bool palette_image = child.bits_per_pixel != 24;
    if (palette_image) {
        // With palette colours the table holds indices into the context's palette instead of
        // colours, so print_pages has to select the child's palette beforehand.
        for (int i = 0; i < child.palette.count; ++i) {
            info.indices.push_back(static_cast<std::uint16_t>(i));
        }
    }
    // Rows of 1000 bytes give bands of 32 rows. Rows of 40000 bytes would give 0, and the loop
    // below would then never advance, hence the minimum of 1.
    const int band_rows = std::max<int>(1, static_cast<int>(kBandBytes / child.bytes_per_row));
    // A tile reaching past the right edge is cut: with a width of 100, a start at 80 and 30
    // columns wanted, 20 are read.
    const int source_width = std::min(child.width - tile.source_x, tile.source_width);
    int dest_top = tile.destination.top;
    for (int row = tile.source_y; row < child.height; row += band_rows) {
        const int rows = std::min(band_rows, child.height - row);
        // Scales the band as the whole image is scaled: 32 of 480 rows on an image 3000 pixels
        // high become 200. The product is formed in 64 bits because rows times printer pixels can
        // exceed an int.
        const int dest_rows = static_cast<int>(static_cast<long long>(rows) * image.height() /
                                               child.height);
        // The header describes just this band, so its height must match the rows in the span.
        info.height = rows;
        // Rows are stored bottom-up while the page is filled from the top. For a height of 480,
        // the first band of 32 rows starts at stored row 448.
        const std::size_t lowest = static_cast<std::size_t>(child.height - row - rows);
        const std::span<const std::uint8_t> bits(
            child.pixels + lowest * child.bytes_per_row,
            static_cast<std::size_t>(rows) * child.bytes_per_row);
        (void)platform::stretch_dib_bits(
            dc,
            {tile.destination.left, dest_top, tile.destination.right, dest_top + dest_rows},
            {tile.source_x, 0, tile.source_x + source_width, rows}, info, bits,
            palette_image ? platform::ColorUse::kPalColors : platform::ColorUse::kRgbColors,
            platform::raster_op::kSourceCopy);
        // Advances by the same rounded height that was drawn, so neighbouring bands meet without
        // gap or overlap.
        dest_top += dest_rows;
    }
}

// The tile's part of a metafile child: its source part of the window onto the destination.
void print_metafile_tile(platform::DeviceContext dc, const RenderChild& child,
                         const RwinTile& tile, platform::Metafile metafile,
                         RwinPrintFilter& filter) {
    // An empty part would become a window extent of 0, which cannot be mapped.
    if (tile.source_width == 0 || tile.source_height == 0) return;
    const RwinMetafileFrame part{child.frame.origin_x + tile.source_x,
                                 child.frame.origin_y + tile.source_y, tile.source_width,
                                 tile.source_height};
    const platform::Rect destination{tile.destination.left, tile.destination.top,
                                     tile.destination.right, tile.destination.bottom};
    rwin_play_mapped(dc, metafile, part, destination, filter);
}

// What the pages show: the child's pixels with a palette, or a metafile through the filter.
struct PrintSource {
    platform::GdiObject palette{};
    platform::Metafile metafile{};
    RwinPrintFilter filter;
};

void print_pages(platform::DeviceContext dc, const RenderChild& child, PrintJob& job,
                 PrintSource& source) {
    const platform::GdiObject palette = source.palette;
    const RwinPrintSettings& s = rwin_print_settings();
    const int page_width = platform::device_caps(dc, platform::device_cap::kHorizontalResolution)
                               .value();
    const int page_height = platform::device_caps(dc, platform::device_cap::kVerticalResolution)
                                .value();
    char counter[64];
    // The control's text is the pattern for the page numbers; it is read once and cleared before
    // the first page overwrites it.
    platform::get_dlg_item_text(job.abort_dialog, rwin_item::kPageCounter, counter,
                                sizeof counter);
    (void)platform::set_dlg_item_text(job.abort_dialog, rwin_item::kPageCounter, "");
    const int pages = s.columns * s.rows;
    int page = 0;
    for (int row = 0; row < s.rows && !job.cancelled; ++row) {
        for (int column = 0; column < s.columns && !job.cancelled; ++column) {
            // Counts grid places, skipped ones included: in a grid of 3 by 2, the first column of
            // the second row is page 4 of 6.
            ++page;
            char text[96];
            std::snprintf(text, sizeof text, counter, page, pages);
            (void)platform::set_dlg_item_text(job.abort_dialog, rwin_item::kPageCounter, text);
            // print_source sets a palette for bitmap children alone; a metafile brings its own
            // palette records.
            if (palette != platform::GdiObject{}) {
                (void)platform::select_palette(dc, palette, false);
                (void)platform::realize_palette(dc);
            }
            RwinTile tile;
            // A place without a tile starts no page, so no blank sheet comes out for it.
            if (!rwin_print_tile(column, row, page_width, page_height, s.image, child.width,
                                 child.height, tile)) {
                continue;
            }
            platform::start_page(dc);
            if (child.kind == kRwinMetafileChild) {
                print_metafile_tile(dc, child, tile, source.metafile, source.filter);
            } else {
                print_bitmap_tile(dc, child, tile, s.image);
            }
            // A page that cannot be ended stops both loops and makes rwin_print abort the
            // document.
            if (platform::end_page(dc) <= 0) job.cancelled = true;
        }
    }
}

// The palette of a bitmap child, or the metafile (a copy when brightening) and the filter of a
// metafile child; false when there is nothing to print.
bool print_source(const RenderChild& child, PrintSource& source) {
    const bool brighten = rwin_settings().print_light != 0;
    if (child.kind == kRwinMetafileChild) {
        if (child.metafile == platform::Metafile{}) return false;
        source.filter = rwin_print_filter(child);
        source.metafile = child.metafile;
        if (brighten) {
            // This copy belongs to the source, and release_source frees it.
            const auto copy = platform::copy_metafile(child.metafile);
            if (!copy.ok()) return false;
            source.metafile = copy.value();
        }
        return true;
    }
    if (child.kind != kRwinBitmapChild || child.pixels == nullptr) return false;
    // Without a palette the source's handle stays null, and print_pages then selects nothing.
    if (child.bits_per_pixel != 24 && child.palette.count > 0) {
        source.palette = rwin_palette_object(brighten ? rwin_brighten_palette(child.palette)
                                                      : child.palette);
    }
    return true;
}

void release_source(const RenderChild& child, PrintSource& source) {
    if (source.palette != platform::GdiObject{}) (void)platform::delete_object(source.palette);
    // Only a handle that differs from the child's is the brightened copy; the child's own metafile
    // must survive the job.
    if (source.metafile != platform::Metafile{} && source.metafile != child.metafile) {
        (void)platform::delete_metafile(source.metafile);
    }
}

}  // namespace

RwinPrintFilter rwin_print_filter(const RenderChild& child) {
    RwinPrintFilter filter;
    filter.brighten = rwin_settings().print_light != 0;
    filter.child_palette = child.palette_object != platform::GdiObject{};
    filter.palette = filter.brighten && filter.child_palette ? rwin_brighten_palette(child.palette)
                                                             : child.palette;
    return filter;
}

// The anisotropic mode comes first because extents are ignored in text mode. With a window of 1000
// x 500 at the origin and a destination 100 x 100 at (20, 30), the point (500, 250) lands on (70,
// 80).
void rwin_play_mapped(platform::DeviceContext dc, platform::Metafile metafile,
                      const RwinMetafileFrame& window, platform::Rect destination,
                      RwinPrintFilter& filter) {
    (void)platform::set_map_mode(dc, platform::map_mode::kAnisotropic);
    (void)platform::set_window_org(dc, {window.origin_x, window.origin_y});
    (void)platform::set_window_ext(dc, {window.extent_x, window.extent_y});
    (void)platform::set_viewport_org(dc, {destination.left, destination.top});
    (void)platform::set_viewport_ext(
        dc, {destination.right - destination.left, destination.bottom - destination.top});
    (void)platform::enum_metafile(
        dc, metafile,
        [&](platform::DeviceContext target, platform::HandleTable& table,
            std::span<std::uint8_t> record, int) {
            // A nonzero answer keeps the enumeration going.
            return rwin_print_record(target, table, record, filter);
        });
    (void)platform::set_map_mode(dc, platform::map_mode::kText);
}

RwinPrintSettings& rwin_print_settings() {
    static RwinPrintSettings settings;
    return settings;
}

// The caller owns the returned context and has to delete it; an empty one means there is no usable
// printer.
platform::DeviceContext rwin_printer_dc() {
    char entry[64];
    platform::get_private_profile_string("windows", "device", "", entry, sizeof entry,
                                         "win.ini");
    std::string name, driver, port;
    if (!split_device(entry, name, driver, port)) return {};
    auto dc = platform::create_printer_dc(driver, name, port);
    if (!dc.ok()) return {};
    const auto caps = platform::device_caps(dc.value(), platform::device_cap::kRasterCaps);
    if (!caps.ok() || (caps.value() & platform::kRcBitBlt) == 0) {
        (void)platform::delete_dc(dc.value());
        return {};
    }
    return dc.value();
}

void rwin_print(platform::WindowHandle owner, RenderChild& child) {
    if (!(child.kind == kRwinMetafileChild ? child.metafile != platform::Metafile{}
                                           : child.kind == kRwinBitmapChild && child.pixels)) {
        return;
    }
    const platform::DeviceContext dc = rwin_printer_dc();
    if (dc == platform::DeviceContext{}) return;
    PrintJob job;
    job.child = &child;
    // Set before the abort procedure is installed, since the print system may call that from
    // start_doc on.
    printing = &job;
    platform::set_copy_count(dc, rwin_print_settings().copies);
    platform::set_abort_procedure(dc, print_abort_procedure);
    // Neither the dialog nor the disabled owner exists yet at this point, so the context and the
    // pointer are all there is to undo.
    if (platform::start_doc(dc, rwin_string(rwin_string_id::kCaption)) <= 0) {
        (void)platform::delete_dc(dc);
        printing = nullptr;
        return;
    }
    auto dialog = platform::create_dialog_param(
        rwin_module(), {static_cast<std::uint32_t>(kRwinAbortDialog), {}}, owner,
        abort_dialog_procedure, 0);
    job.abort_dialog = dialog.ok() ? dialog.value() : 0;
    // The abort procedure dispatches messages during the job; a disabled owner gets no mouse or
    // keyboard input that could start something else meanwhile.
    if (owner != 0) (void)platform::enable_window(owner, false);
    PrintSource source;
    if (print_source(child, source)) print_pages(dc, child, job, source);
    if (job.cancelled) {
        platform::abort_doc(dc);
    } else {
        platform::end_doc(dc);
    }
    // Enabled before the dialog goes, so that activation can return to the owner instead of
    // passing to another application's window.
    if (owner != 0) (void)platform::enable_window(owner, true);
    if (job.abort_dialog != 0) (void)platform::destroy_window(job.abort_dialog);
    (void)platform::delete_dc(dc);
    // Comes after the context is deleted, because a palette cannot be deleted while it is selected
    // into a context.
    release_source(child, source);
    printing = nullptr;
}
