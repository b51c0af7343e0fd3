// The render output: the output-device layer and its request block, the device table (host
// display path, null device, render window), colour models, dithering and palettes; and what
// the frame calls of the parts still to come (replay, save image, file output, the render
// window), whose placeholders are in placeholders.cpp.
//
// Every device is an entry function that takes the one shared request block (1548 bytes,
// little-endian words, see the offsets below), acts on its opcode and writes its reply into
// the same block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "hostlink/qel_types.h"

// ---- The request block --------------------------------------------------------------------

inline constexpr std::size_t kDeviceRequestSize = 1548;
inline constexpr std::size_t kDeviceDataAt = 12;      // the data area
inline constexpr std::size_t kDeviceDataSize = 1536;  // bytes of scan line in one request
inline constexpr std::size_t kScanLineBufferSize = 12288;

// Opcodes.
inline constexpr int DRQ_RELEASE_VIEWPORT = 3;
inline constexpr int DRQ_QUERY_DISPLAY = 75;
inline constexpr int DRQ_PALETTE_HANDLE = 77;
inline constexpr int DRQ_OPEN = 2001;
inline constexpr int DRQ_BEGIN_IMAGE = 2002;
inline constexpr int DRQ_END_IMAGE = 2003;
inline constexpr int DRQ_RELEASE = 2004;
inline constexpr int DRQ_SIZE = 2005;
inline constexpr int DRQ_END_VIEWPORT = 2006;
inline constexpr int DRQ_PALETTE_BEGIN = 2007;
inline constexpr int DRQ_PALETTE_SET = 2008;
inline constexpr int DRQ_PALETTE_END = 2009;
inline constexpr int DRQ_POLYGON = 2010;
inline constexpr int DRQ_FILE_NAME = 2011;
inline constexpr int DRQ_WRITE_LINE = 2014;
inline constexpr int DRQ_READ_LINE = 2015;
inline constexpr int DRQ_PALETTE_GET = 2016;
inline constexpr int DRQ_HARDCOPY_FINISH = 2054;
inline constexpr int DRQ_INFO = 2057;

// Reply flags of DRQ_OPEN and DRQ_SIZE.
inline constexpr std::uint16_t kDeviceFailed = 0x0004;
inline constexpr std::uint16_t kDeviceNamed = 0x0010;
inline constexpr std::uint16_t kDeviceHardCopy = 0x0020;
inline constexpr std::uint16_t kDepthMask = 0x0700;
inline constexpr std::uint16_t kDepth1 = 0x100, kDepth8 = 0x200, kDepth24 = 0x300, kDepth32 = 0x400;
inline constexpr std::uint16_t kViewportOutput = 0x0800;  // added for the host viewport

// A device: takes the request block, writes its reply there.
using DeviceEntry = int (*)(unsigned char* request);

// Field access of a request block (16-bit words at even offsets, 32-bit words).
std::int16_t drq_word(const unsigned char* request, std::size_t at);
void drq_set_word(unsigned char* request, std::size_t at, int value);
std::int32_t drq_long(const unsigned char* request, std::size_t at);
void drq_set_long(unsigned char* request, std::size_t at, std::int32_t value);

// ---- The output-device layer ------------------------------------------------------------------

struct DeviceInfo {
    std::uint16_t flags = 0;  // reply flags; 0x800 added for the host viewport
    std::uint32_t capability = 0;
    std::int16_t width = 0, height = 0;
    std::uint16_t aspect_x = 0, aspect_y = 0;
    double image_aspect = 0.0;
    std::int16_t palette_size = 0, max_value = 0, third_colour = 0;
    // At most 69 characters; after rdev_open followed by CR, LF and 0x1A, and NUL-filled.
    char name[73] = {};
};

// A row read back: pixels of four bytes (red, green, blue, 0), and the palette's three
// translation arrays for eight-bit rows.
struct RowBuffer {
    int count = 0;
    unsigned char* pixels = nullptr;
    const unsigned char* red = nullptr;
    const unsigned char* green = nullptr;
    const unsigned char* blue = nullptr;
};
RowBuffer* rdev_rowbuf_new(int count, unsigned char* pixels, const unsigned char* red,
                           const unsigned char* green, const unsigned char* blue);
void rdev_rowbuf_free(RowBuffer* buffer);
// The current device's palette (2016) scaled to 0..`scale` into arrays of 256 entries; answers
// the count of entries read, 0 when the device has none.
int rdev_palette_read(int scale, int* red, int* green, int* blue);

// The request block the frame allocated at start-up; every request of the library uses it.
// Attaching it installs libtiff's handlers, attaching null removes them.
void rdev_attach_request(unsigned char* request);
unsigned char* rdev_request();

// What the render configuration sets: flags A and B, whether the display entry is the host
// display path, the render capability bits forced on, and the routine that forgets the
// configuration when a device reports that it is not configured.
void rdev_set_config_flags(bool flag_a, bool flag_b);
void rdev_set_host_path(bool on);
bool rdev_host_path();
void rdev_force_capability(std::int32_t bits);
void rdev_on_unconfigured(void (*forget)());

enum class DeviceSide { display, hardcopy, file };
void rdev_select_display();
void rdev_select_hardcopy();
void rdev_select_file();
DeviceSide rdev_current_side();
DeviceEntry rdev_slot_entry(DeviceSide side);  // null while none is open on that side
void rdev_set_slot_entry(DeviceSide side, DeviceEntry entry);
const DeviceInfo* rdev_slot_info(DeviceSide side);
const DeviceInfo* rdev_current_info();       // null when none
const DeviceInfo* rdev_host_display_info();  // from the display query; null before
bool rdev_viewport_output();                 // host path, display current
bool rdev_option_flag();

// 1 when the entry opened as the current side's device, 0 when refused.
int rdev_open(DeviceEntry entry);
void rdev_query_display();
void rdev_query_size();
// Sends the request block to the current device; to the host display path with `host`.
void rdev_send(int opcode, bool host = false);

void rdev_palette_begin();
// Components on the device's scale, 0 to its maximum colour value (as 2016 reads them back).
void rdev_palette_set(int index, int red, int green, int blue);
void rdev_palette_end();
void rdev_write_row(int x, int y, int value, int count, const unsigned char* bytes, bool translate);
int rdev_read_rows(int y, RowBuffer* row, const DeviceInfo* info, bool quiet);
void rdev_end_image(bool wait);
void rdev_close();
void rdev_release_viewport();
void rdev_show_last_image();  // function code 131
// The output file name of a hard-copy device into `result` (kDeviceFileNameSize bytes, may be
// null): 1 when a name was settled, 0 when the device reported an error or the user declined.
inline constexpr std::size_t kDeviceFileNameSize = 70;
int rdev_ask_file_name(char* result);
void rdev_preset_file_name(const char* name);  // the command's LISP argument, used once
void rdev_toggle_option();                     // dispatch code 1003
// Closes every device (unload); with `keep_display` the host display is left as it is. With
// `side`, only that side is reconfigured.
void rdev_shutdown(int keep_display);
void rdev_shutdown_side(DeviceSide side);

// Whether the current device is the host's configured display driver and the output the
// display: the commands that draw there then take the display first.
bool rdev_host_display_gated();

// ---- Devices ----------------------------------------------------------------------------------

// The device table: display rows 0 host display path, 1 render window, 2 null device; hard-copy
// rows 0 null device, 1 render window.
struct DeviceRow {
    const char* english_name;
    int message;  // of group 0
    DeviceEntry entry;
};
inline constexpr int kDisplayDeviceCount = 3;
inline constexpr int kHardcopyDeviceCount = 2;
extern const DeviceRow kDisplayDevices[kDisplayDeviceCount];
extern const DeviceRow kHardcopyDevices[kHardcopyDeviceCount];

// The host display path: packs each request into the host's shared display request buffer
// and exchanges it with the host (entry 116).
int hostdrv_request(unsigned char* request);
void hostdrv_queue(unsigned char* request, int length, bool reply);
int hostdrv_request_length(int opcode);  // -1 for what the path ignores

int nulldev_request(unsigned char* request);
// A device's name into the reply at +18, cut to the block; its length.
int rdev_put_device_name(unsigned char* request, const char* name);
// The render window device (rwin_device.cpp): draws each image into a child of the render
// window.
int mdidev_request(unsigned char* request);
// One filled polygon of a DRQ_POLYGON request (+2 the colour index, +6 the vertex count, at
// most 10, x words from +8, y words from +28) into the metafile the device is recording:
// colour -1 draws in the request's colour index, another colour in that palette index.
void mdidev_polygon(const unsigned char* request, int colour);

// ---- Colour models (0 red-green-blue, 1 hue-lightness-saturation, 2 colour index) --------

void clr_convert(int from, int to, double* colour);
void clr_rgb_to_hls(double* a, double* b, double* c);
void clr_hls_to_rgb(double* a, double* b, double* c);
double clr_nearest_aci(double* a, double* b, double* c);
void clr_hls_to_aci(double* a, double* b, double* c);
void clr_aci_to_rgb(double* a, double* b, double* c);
void clr_aci_to_hls(double* a, double* b, double* c);

struct IndexColour {
    double red = 0, green = 0, blue = 0;
    double brightness = 0;
    std::int16_t cell = 0;
};
void clr_aci_to_colour(int index, IndexColour* colour);

// The standard colour-index palette: entry 0 black, entry i the colour of index i scaled.
struct StandardPalette {
    unsigned char red[256], green[256], blue[256];
};
StandardPalette& clr_standard_palette();
// The nearest entry of the standard palette to (red, green, blue) 0..1.
int pal_nearest_entry(double red, double green, double blue);

// ---- Dithering and palettes -----------------------------------------------------------------

int dith_init(int count, const unsigned char* red, const unsigned char* green,
              const unsigned char* blue, int width, int clamp, int order,
              const unsigned char* red_map, const unsigned char* green_map,
              const unsigned char* blue_map, bool four_bytes);
const std::int16_t* dith_map_row(const unsigned char* pixels, unsigned char* indices, int count);
void dith_free();

void pal_fill_standard(unsigned char* red, unsigned char* green, unsigned char* blue);
// Request 77 to the host display with `sub_function` (1 hold the palette, 2 restore a held one,
// 0 give it up, 3 reset the display's own) and `handle`: the handle field of the reply.
std::int32_t pal_send_handle(int sub_function, std::int32_t handle);
void pal_viewport_record(int index, int red, int green, int blue);
void pal_viewport_realise(unsigned char* request);
void pal_viewport_translate(unsigned char* request);
void pal_viewport_release();
// The merge of modes 20 and 30: `fixed` entries then `recorded` image entries (3 bytes each)
// into at most `size`; fills `merged` (256 x 3) and `map`; answers the merged count.
int pal_merge(const unsigned char* fixed, int fixed_count, const unsigned char* recorded,
              int recorded_count, int size, int background, unsigned char* merged,
              unsigned char* map);
int rdev_get_background(int* index, int* red, int* green, int* blue);
void rdev_background_rgb(float* red, float* green, float* blue);
int pal_release_slots();

// ---- Median-cut quantiser --------------------------------------------------------------------

// Reservation flags of quant_build.
inline constexpr int QUANT_RESERVE_GREYS = 1;  // seven greys 32 .. 224
inline constexpr int QUANT_RESERVE_CUBE = 2;   // 24 colours of components 64, 128, 192
inline constexpr int QUANT_RESERVE_BLACK = 4;

// Sets up the histogram for a palette of `size` entries (1..256, anything else 256), with
// optional input maps; `order` and `four_bytes` (exactly 1) as for dith_init. Answers the size,
// or 0 when the histogram cannot be had.
int quant_init(int size, const unsigned char* red_map, const unsigned char* green_map,
               const unsigned char* blue_map, int order, int four_bytes);
void quant_add_row(const unsigned char* pixels, int count);
// Builds the palette into the three arrays (the size given to quant_init at most) and answers
// its entry count; releases the histogram.
int quant_build(unsigned char* red, unsigned char* green, unsigned char* blue, int flags);
void quant_free();

// ---- Replay pixels and palettes ------------------------------------------------------------

// Converts `count` pixels in place from `bytes_in` to `bytes_out` bytes each: 1 to 3 or 4 repeats
// the grey (4: a zero fourth byte); 2 (16-bit 5-5-5) to blue, green, red (and 0); 3 to 4 adds a
// zero byte; 4 to 3 drops it. The row holds count x max(bytes_in, bytes_out) bytes.
void pix_convert_row(unsigned char* row, int count, int bytes_in, int bytes_out);
// Replaces each index of the row by its `bytes_out` bytes of `table` (256 x bytes_out).
void pix_expand_indices(unsigned char* row, const unsigned char* table, int count, int bytes_out);

// base to the power exponent; 0 for a zero base; a negative base takes only whole exponents,
// anything else is fatal.
double mth_pow(double base, double exponent);
// n bytes of trunc((i / (n - 1)) ^ (1 / gamma) x 255 + 0.5).
void gamma_table(unsigned char* table, int n, double gamma);
inline constexpr double kReplayGamma = 1.7;
struct GammaTables {
    unsigned char forward[256];  // gamma 1.7
    unsigned char inverse[256];  // gamma 1 / 1.7 over 249 entries, then 255
};
void gamma_build_tables(GammaTables& tables);

// The first 16 entries of a one-byte device's palette belong to the host.
inline constexpr int kReservedEntries = 16;
// Fits the `count` entries built at 0..count-1 of the three arrays (256 each) behind the
// reserved entries of a palette of `palette_size` entries: the entries nearest to a later one
// are dropped until they fit, and the survivors move to 16 on in their order. Entries 0..15 are
// left for the caller. Answers 16 + the survivors.
int pal_merge_reserved(unsigned char* red, unsigned char* green, unsigned char* blue, int count,
                       int palette_size);

// ---- Replay ---------------------------------------------------------------------------------

// What the replay command and the replay dialog fill; one replay runs at a time.
inline constexpr int kImageNameLimit = 90;  // characters of a name without its extension
struct ReplayRequest {
    char* name = nullptr;            // rnd_alloc'd, room for the name, ".tga" and the terminator
    int kind = 0;                    // 1 Targa, 2 TIFF, 3 GIF
    int window_x = 0, window_y = 0;  // the image's lower left corner on the device
    int window_width = 0, window_height = 0;
    // The rectangle of the image shown, y counted from the image's bottom; all -1: the whole.
    std::int32_t source_x = -1, source_y = -1, source_width = -1, source_height = -1;
    bool size_query = false;  // a reader only reports the image's size
    double queried_width = 0, queried_height = 0;
};
ReplayRequest& replay_request();

// The command body: RV_NIL for a refused list, RV_TRUE for an accepted one, RTNORM after the
// dialog.
int replay_command(QelItem* arguments);
int replay_parse_args(const QelItem* arguments);  // 1 accepted, 0 refused (its message printed)
// What the replay dialog calls: name, "tga", "tif" or "gif", and the window; shows nothing.
void replay_file(const char* name, const char* kind, int window_x, int window_y, int window_width,
                 int window_height);
int replay_run();  // 1 shown, 0 failed
// The readers, by name without extension and the window: 1 on success, 0 or less on failure.
int replay_tga(const char* name, int window_x, int window_y, int window_width, int window_height);
int replay_tiff(const char* name, int window_x, int window_y, int window_width, int window_height);
int replay_gif(const char* name, int window_x, int window_y, int window_width, int window_height);

// libtiff's error and warning handlers and the refusing codecs: installed when the request
// block is attached at library load, libtiff's own put back when it is taken away at unload.
void tiff_handlers_install();
void tiff_handlers_remove();

// ---- Replay palettes -----------------------------------------------------------------------

// For viewport output: gives back the viewport's palette handle, makes one of the entries loaded
// since DRQ_PALETTE_BEGIN, holds it for the viewport and publishes it as "PHANDLE".
void pal_claim_display_slot();
// The fixed colour cube: red and green levels of 8, blue of 4, as dithering sees them.
void pal_load_cube(unsigned char* red, unsigned char* green, unsigned char* blue);
// The cube entry's level as the device takes it, on the device's scale 0..max_value.
int pal_cube_device_level(int component, int level_value, int max_value);
// Dithering to the palette (no input maps) and, with `histogram`, the quantiser's histogram over
// the forward table; 0 when the histogram cannot be had.
int dith_prepare(int count, int width, const unsigned char* red, const unsigned char* green,
                 const unsigned char* blue, int clamp, int order, bool four_bytes,
                 const unsigned char* forward, bool histogram);

// ---- Save image ------------------------------------------------------------------------------

// What the save-image command and its dialog fill; one save runs at a time.
struct SaveImageRequest {
    char* name = nullptr;  // rnd_alloc'd, room for the name, ".tga" and the terminator
    int format = 0;        // 1 Targa, 2 TIFF, 3 GIF
    int x = 0, y = 0;      // lower left corner in device coordinates, rows counting upward
    int width = 0, height = 0;
    char options[6] = {};  // "rle" (Targa), "lzw" or "pac" (TIFF), "non", or empty
    std::FILE* output = nullptr;
    bool failed = false;  // set by a writer; the file is then deleted
};
SaveImageRequest& saveimg_request();

// The command body: RV_NIL for a refused list, RV_TRUE for an accepted one, RTNORM after the
// dialog.
int saveimg_command(QelItem* arguments);
int saveimg_parse_args(const QelItem* arguments);  // 1 accepted, 0 refused (its message printed)
// What the save-image dialog calls; writes nothing.
void saveimg_file(const char* name, const char* format, int x, int y, int width, int height,
                  const char* options);
int saveimg_run();  // 1 written, 2 failed (the file deleted)
// The writers, by name without extension and the rectangle; they set the request's failure.
void saveimg_tga(const char* name, int x, int y, int width, int height);
void saveimg_tiff(const char* name, int x, int y, int width, int height);
void saveimg_gif(const char* name, int x, int y, int width, int height);
// Stores a 16-bit value low byte first.
void write_u16_le(unsigned char* buffer, int value);

// ---- Still to come: placeholders ---------------------------------------------------------------

// The replay and save-image dialogs (placeholders until the dialogs exist: cancelled).
int replaydlg_run();
int saveimgdlg_run();
bool rdev_file_output_selected();
int fout_setup();  // the file-output device; 0 when it cannot be set up

// The render window's frame (rwin_frame.h): made at load, closed with its children at unload.
void rwin_create();
void rwin_close_all();
// Keeps the directory of the library's module file (its name cut after its last backslash,
// slash or colon; empty when there is none) and answers it.
const std::string& rwin_module_dir();
