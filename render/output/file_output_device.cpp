// The file-output device: its set-up without DRQ_OPEN (fout_setup), its requests, the output
// file named through DRQ_FILE_NAME, and the writer run at DRQ_END_IMAGE.
#include <cstdio>
#include <cstring>
#include <new>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"
#include "render/output/file_output_state.h"
#include "render/output/image_writers.h"

namespace {
// Byte offsets into a request record, which is shared by requests that lay it out differently.
// DRQ_FILE_NAME uses the name at 4..73, the error text at 74..153 and the dialog text at 154..224.
// The answer to DRQ_OPEN puts the device name at 18, just past its last word at 16, so the two
// layouts overlap and must not be mixed in one answer.
constexpr std::size_t kNameAt = 4;
constexpr std::size_t kNameSize = 70;  // +4 up to the error text
constexpr std::size_t kErrorAt = 74;
constexpr std::size_t kErrorSize = 80;  // up to the dialog text
constexpr std::size_t kDialogAt = 154;
constexpr std::size_t kDialogSize = 71;
constexpr std::size_t kDeviceNameAt = 18;
constexpr std::size_t kDeviceNameSize = 70;

struct FormatRow {
    const char* extension;
    const char* label;
};
// Indexed directly by FileFormat, so the rows must stay in the order of that enum, 0 to 12. The
// ".pbm" of the Portable row serves only the bitmap variants; fout_extension picks the others.
constexpr FormatRow kFormats[] = {
    {".nul", "NONE"},          {".gif", "GIF"},        {".x11", "X11"},  {".pbm", "Portable"},
    {".bmp", "Windows BMP"},   {".tga", "TGA"},        {".pcx", "PCX"},  {".sun", "Sun"},
    {".fit", "FITS"},          {".eps", "PostScript"}, {".tif", "TIFF"}, {".fax", "Group 3 FAX"},
    {".iff", "Amiga IFF/ILBM"}};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

const FormatRow& format_row() {
    const int format = image_file_options().format;
    // A format outside the table, for instance from a loaded record, is treated as row 0, "NONE".
    return kFormats[format >= 0 && format < kFormatCount ? format : 0];
}

void put_text(unsigned char* request, std::size_t at, std::size_t size, const char* text) {
    // The field is cleared first and at most size - 1 characters are copied, so it is always
    // terminated: a 100-character message in the 80-byte error field keeps 79.
    std::memset(request + at, 0, size);
    std::memcpy(request + at, text, strnlen(text, size - 1));
}

// Flags, palette size and depth code by render depth: 32-bit scan lines (also for the 1-bit
// image, which the store dithers) or eight-bit ones.
bool wide_lines() {
    const int depth = fout_state().depths.render;
    // This has to agree with fout_store_run, which takes four bytes a pixel from the request at
    // every render depth but 8.
    return depth > 15 || depth == 1;
}

void fill_info(DeviceInfo& info) {
    const ImageFileOptions& options = image_file_options();
    info.width = static_cast<std::int16_t>(options.width);
    info.height = static_cast<std::int16_t>(options.height);
    info.aspect_x = 1;
    info.aspect_y = static_cast<std::uint16_t>(options.aspect / 10000);
    // The option holds the aspect times 10000, so 12500 becomes 1.25.
    info.image_aspect = options.aspect * 0.0001;
    info.max_value = 255;
    info.capability = 0;
    // These equal the flags answer_open gives, where 8 is or-ed in separately (0x2490 | 8 and
    // 0x2210 | 8); change both places together.
    info.flags = wide_lines() ? 0x2498 : 0x2218;
    info.palette_size = wide_lines() ? 0 : 256;
    info.third_colour = 256;
    std::memset(info.name, 0, sizeof info.name);
    std::strncpy(info.name, rnd_message(kWriterMessageGroup, 7), sizeof info.name - 1);
}

// The file is given up: closed and, with `remove`, deleted.
void close_file(bool remove) {
    FileOutput& out = fout_state();
    if (out.file != nullptr) {
        std::fclose(out.file);
        out.file = nullptr;
        if (remove) std::remove(out.path.c_str());
    }
    // Set even when no file was open, so write_file ignores DRQ_END_IMAGE until another file is
    // opened.
    out.file_state = -1;
}

void alert_message(int number, const char* name) {
    char text[400];
    // The message text is itself the format string and receives `name` as its one argument.
    // write_file passes a WriterError value as the number, so those values must match the message
    // numbers.
    std::snprintf(text, sizeof text, rnd_message(kWriterMessageGroup, number), name);
    rnd_alert(text);
}

WriterError run_writer(ImgwOutput& out, const PixelFetch& fetch) {
    const ImageFileOptions& options = image_file_options();
    const FileOutput& state = fout_state();
    const ImagePalette palette{state.red, state.green, state.blue};
    const int depth = state.depths.file;
    // Palette size for the indexed depths: 2 at depth 1, 256 at depth 8, and 0 above 8, where
    // pixels carry their own colours.
    const int colours = depth <= 8 ? 1 << depth : 0;
    switch (options.format) {
        case kFileFormatGif:
            return imgw_gif(out, options.numeric != 0, depth, palette, fetch);
        case kFileFormatX11:
            return imgw_x11(out, depth, colours, palette, fetch);
        case kFileFormatPnm: {
            const bool raw = options.pnm_variant % 2 == 0;
            if (options.pnm_variant == 3 || options.pnm_variant == 4)
                return imgw_pgm(out, raw, fetch);
            if (options.pnm_variant == 5 || options.pnm_variant == 6) {
                return imgw_ppm(out, raw, depth, palette, fetch);
            }
            // Variants outside 3 to 6 all end here. The test is against 2, not `raw`, because a
            // variant of 0 is even too and is written as plain text.
            return imgw_pbm(out, options.pnm_variant == 2, fetch);
        }
        case kFileFormatBmp:
            return imgw_bmp(out, depth, colours, palette, fetch);
        case kFileFormatTga:
            return imgw_tga(out, depth, options.compression != 0, options.layout == 1,
                            options.numeric, palette, fetch);
        case kFileFormatPcx:
            return imgw_pcx(out, depth, palette, fetch);
        case kFileFormatSun:
            return imgw_sun(out, colours, depth, palette, fetch);
        case kFileFormatFits:
            return imgw_fits(out, fetch);
        case kFileFormatEps:
            return imgw_eps(out, depth, state.depths.grey, options.layout == 1, options.ps_scale,
                            palette, fetch);
        case kFileFormatTiff:
            return imgw_tiff(out, options.compression != 0, depth, colours, palette, fetch);
        case kFileFormatFax:
            return imgw_fax(out, options.layout == 1, fetch);
        case kFileFormatIff:
            return imgw_iff(out, depth, colours, palette, fetch);
        default:
            // "NONE" and unknown format numbers run no writer; the output is only finished.
            return imgw_finish(out);
    }
}

// The image into the open file; a refusal or a failed write deletes the file and is alerted.
void write_file() {
    FileOutput& out = fout_state();
    if (out.file_state != 1 || out.file == nullptr) return;
    // Starting from a write error makes a missing image buffer count as a failure, so the empty
    // file is deleted below.
    WriterError error = WriterError::write;
    if (out.buffer != nullptr) {
        FileSink sink(out.file);
        ImgwOutput output(sink, out.base_name.c_str());
        error = run_writer(output, fout_fetch());
        // The sink is flushed before the file is closed, and only after a successful writer, so
        // that the writer's own error is the one reported.
        if (error == WriterError::none && !sink.flush()) error = WriterError::write;
    }
    // The C library may hold data back until the close, so a full disk can show up only here. The
    // file is also closed before it is removed.
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    if (error == WriterError::none && !closed) error = WriterError::write;
    if (error != WriterError::none) {
        std::remove(out.path.c_str());
        alert_message(static_cast<int>(error), out.path.c_str());
    } else {
        fout_dump_for_tests();
    }
    out.file_state = -1;
}

// A name at +4, cut at its first control character, with the format's extension.
void open_named_file(unsigned char* request) {
    FileOutput& out = fout_state();
    // A file still open from an earlier name never reached its DRQ_END_IMAGE and is deleted. A
    // finished one is not at risk, since write_file has already cleared out.file.
    close_file(true);
    // The name may fill all 70 bytes without a terminator, hence the bounded length.
    std::string name(reinterpret_cast<const char*>(request + kNameAt),
                     strnlen(reinterpret_cast<const char*>(request + kNameAt), kNameSize));
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (static_cast<unsigned char>(name[i]) < 0x20) {
            name.resize(i);
            break;
        }
    }
    const std::size_t last = name.find_last_of(".:/\\");
    // The base name is only handed to the writers, such as for the EPS title; the path is built
    // from the whole name. "out\plan" gives "plan".
    out.base_name = last == std::string::npos ? name : name.substr(last + 1);
    std::string path = name + fout_extension();
    // With forward slashes only, fout_dump_for_tests can find the file name after the last '/'.
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    out.file = std::fopen(path.c_str(), "wb+");
    if (out.file == nullptr) {
        // On failure the answer carries kDeviceNamed and the error text. out.path is left alone
        // and file_state stays -1 from close_file, so a following DRQ_END_IMAGE writes nothing.
        drq_set_word(request, 2, kDeviceNamed);
        char text[400];
        std::snprintf(text, sizeof text, rnd_message(kWriterMessageGroup, 9), path.c_str());
        put_text(request, kErrorAt, kErrorSize, text);
        return;
    }
    out.path = path;
    out.file_state = 1;
}

void answer_file_name(unsigned char* request) {
    FileOutput& out = fout_state();
    // Until open_named_file sets 1, write_file does nothing, even if an earlier file is still
    // open.
    out.file_state = 0;
    const int flags = drq_word(request, 2);
    // Word 2 chooses the action: 1 asks for the dialog text and opens nothing, 0 opens the file
    // named at +4, and other values get no answer.
    if (flags == 1) {
        const ImageFileOptions& options = image_file_options();
        char text[400];
        // The arguments must follow the order and types in message 8: label, width, height, file
        // depth.
        std::snprintf(text, sizeof text, rnd_message(kWriterMessageGroup, 8), fout_format_label(),
                      options.width, options.height, out.depths.file);
        drq_set_word(request, 2, 8 | 1);
        put_text(request, kDialogAt, kDialogSize, text);
    } else if (flags == 0) {
        open_named_file(request);
    }
}

void answer_open(unsigned char* request) {
    FileOutput& out = fout_state();
    // The image is set up once per opening. Later DRQ_OPEN requests skip this, so changed options
    // take effect after DRQ_RELEASE or through fout_setup.
    if (!out.opened) {
        if (!fout_setup_image()) {
            drq_set_word(request, 2, kDeviceFailed);
            drq_set_word(request, 12, 0);
            return;
        }
        out.opened = true;
    }
    const ImageFileOptions& options = image_file_options();
    drq_set_word(request, 2, (wide_lines() ? 0x2490 : 0x2210) | 8);
    drq_set_word(request, 4, options.width);
    drq_set_word(request, 6, options.height);
    // The pixel aspect is answered as a pair, 10000 to options.aspect; square pixels give 10000
    // and 10000.
    drq_set_word(request, 8, 10000);
    drq_set_word(request, 10, options.aspect);
    drq_set_word(request, 12, wide_lines() ? 0 : 256);
    drq_set_word(request, 14, 255);
    drq_set_word(request, 16, 256);
    put_text(request, kDeviceNameAt, kDeviceNameSize, rnd_message(kWriterMessageGroup, 7));
    fout_reset_palette();
}

void answer_palette_get(unsigned char* request) {
    const FileOutput& out = fout_state();
    const int index = drq_word(request, 2);
    // Index -1 asks for the number of entries, repeated in the three colour words. Other indexes
    // keep their low byte, so 256 reads entry 0.
    if (index == -1) {
        for (std::size_t at : {4u, 6u, 8u}) drq_set_word(request, at, out.palette_entries);
        return;
    }
    const int entry = index & 0xFF;
    drq_set_word(request, 4, out.red[entry]);
    drq_set_word(request, 6, out.green[entry]);
    drq_set_word(request, 8, out.blue[entry]);
}

void store_palette_entry(const unsigned char* request) {
    FileOutput& out = fout_state();
    const int index = drq_word(request, 2);
    // A 1-bit file keeps the black and white set by fout_reset_palette; indexes outside the 256
    // entries are ignored.
    if (out.depths.file == 1 || index < 0 || index > 255) return;
    out.red[index] = static_cast<unsigned char>(drq_word(request, 4));
    out.green[index] = static_cast<unsigned char>(drq_word(request, 6));
    out.blue[index] = static_cast<unsigned char>(drq_word(request, 8));
    // The count is one past the highest index stored, not the number of stores: setting entry 9
    // alone makes it 10.
    if (index + 1 > out.palette_entries) out.palette_entries = index + 1;
}
}  // namespace

const char* fout_format_label() {
    return format_row().label;
}

const char* fout_extension() {
    const ImageFileOptions& options = image_file_options();
    if (options.format == kFileFormatPnm) {
        if (options.pnm_variant == 3 || options.pnm_variant == 4) return ".pgm";
        if (options.pnm_variant == 5 || options.pnm_variant == 6) return ".ppm";
    }
    return format_row().extension;
}

// Word 0 selects the request and answers are written back into the same record. The return value
// is 0 in every case; failures are reported through word 2, and unknown requests are left
// untouched.
int fout_request(unsigned char* request) {
    FileOutput& out = fout_state();
    switch (drq_word(request, 0)) {
        case DRQ_OPEN:
            answer_open(request);
            break;
        case DRQ_BEGIN_IMAGE:
            fout_reset_palette();
            break;
        case DRQ_END_IMAGE:
            write_file();
            break;
        case DRQ_RELEASE:
            // Clearing `opened` makes the next DRQ_OPEN set up the image again, which it must, as
            // the buffer is freed here. A file not yet written is deleted.
            out.opened = false;
            close_file(true);
            fout_free_image();
            break;
        case DRQ_PALETTE_SET:
            store_palette_entry(request);
            break;
        case DRQ_FILE_NAME:
            answer_file_name(request);
            break;
        case DRQ_END_VIEWPORT:
            // The pixels go to zero but the buffer stays allocated for further lines.
            if (out.buffer != nullptr) std::memset(out.buffer, 0, out.size);
            break;
        case DRQ_WRITE_LINE:
            fout_store_run(request);
            break;
        case DRQ_PALETTE_GET:
            answer_palette_get(request);
            break;
        case DRQ_INFO:
            for (std::size_t at : {6u, 10u, 14u}) drq_set_long(request, at, 0);
            drq_set_word(request, 48, 1);
            drq_set_word(request, 50, 0);
            break;
        default:
            break;
    }
    return 0;
}

void fout_select_entry() {
    rdev_set_slot_entry(DeviceSide::file, fout_request);
}

bool rdev_file_output_selected() {
    return rdev_current_side() == DeviceSide::file;
}

// Returns 1 when ready and 0 on failure. The image comes first because fill_info and the line size
// read the depths and width it stores. `opened` is not set, so a later DRQ_OPEN repeats the image
// set-up, keeping a buffer of the right size.
int fout_setup() {
    DeviceSlot& slot = rdev_slot(DeviceSide::file);
    if (slot.info == nullptr) slot.info = new (rnd_alloc(sizeof(DeviceInfo))) DeviceInfo{};
    if (!fout_setup_image()) return 0;
    fill_info(*slot.info);
    fout_select_entry();
    const FileOutput& out = fout_state();
    // Whole bytes a pixel at the file depth: 640 pixels need 2560 bytes at 32 bits and 640 at 1
    // bit.
    const std::size_t needed =
        static_cast<std::size_t>(out.width) * static_cast<std::size_t>((out.depths.file + 7) / 8);
    if (slot.lines == nullptr || slot.line_capacity < needed) {
        rnd_free_ptr(reinterpret_cast<void**>(&slot.lines));
        // The line buffer only grows. Its capacity is zeroed before the new allocation, so a
        // failure does not leave the old size recorded.
        slot.line_capacity = 0;
        const std::size_t capacity = needed > kScanLineBufferSize ? needed : kScanLineBufferSize;
        slot.lines = static_cast<unsigned char*>(rdev_alloc_quiet(capacity));
        if (slot.lines == nullptr) return 0;
        slot.line_capacity = capacity;
    }
    // This is the length of a line in use, which may be less than the capacity.
    slot.line_bytes = needed;
    return 1;
}
