// The GIF map probe: our own GIF input module reads the file up to the first image's LZW code
// size under libjpeg's error handler and memory manager (the memory limit 30000 bytes, unless
// JPEGMEM sets it). The handler's error exit shows its message on the command line and ends the
// probe with 51; trace messages (level 1) stay hidden at trace level 0.
//
// GIF: "GIF" and a 3-byte version; the screen descriptor (u16 width, height, flags, background,
// aspect) and the global colour table when flags has 0x80; then blocks: "!" an extension (its
// label, then sub-blocks of a count byte until 0), "," an image descriptor (u16 left, top,
// width, height, flags) with its local table, then the LZW minimum code size; ";" the end.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/environment.h"
#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"

namespace {

constexpr long kMemoryLimit = 30000;

// The module's messages, after libjpeg's own.
enum GifMessage {
    kGifFirst = 1000,
    kGifNotGif = kGifFirst,
    kGifPrematureEof,
    kGifTooFewImages,
    kGifBogusCodeSize,
    kGifBadVersion,
    kGifSkippedExtension,
    kGifBogusByte,
    kGifImageSize,
    kGifLast = kGifImageSize
};
const char* const kGifMessages[] = {"Not a GIF file",
                                    "Premature EOF in GIF file",
                                    "Too few images in GIF file",
                                    "Bogus codesize %d",
                                    "Warning: unexpected GIF version number '%c%c%c'",
                                    "Ignoring GIF extension block of type 0x%02x",
                                    "Ignoring bogus byte 0x%02x in GIF file",
                                    "%ux%u GIF image",
                                    nullptr};

struct GifErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void map_jpeg_message(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    qel_printf("%s\n", text);
}

[[noreturn]] void map_jpeg_error_exit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<GifErrorManager*>(cinfo->err)->jump, 1);
}

[[noreturn]] void gif_fail(j_compress_ptr cinfo, int code, int parameter = 0) {
    cinfo->err->msg_code = code;
    cinfo->err->msg_parm.i[0] = parameter;
    (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    std::abort();  // error_exit never returns
}

void gif_trace(j_compress_ptr cinfo, int code, int a, int b = 0, int c = 0) {
    cinfo->err->msg_code = code;
    cinfo->err->msg_parm.i[0] = a;
    cinfo->err->msg_parm.i[1] = b;
    cinfo->err->msg_parm.i[2] = c;
    (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), 1);
}

void read_exactly(j_compress_ptr cinfo, std::FILE* file, unsigned char* bytes, std::size_t count,
                  int failure) {
    if (std::fread(bytes, 1, count, file) != count) gif_fail(cinfo, failure);
}

int read_byte(j_compress_ptr cinfo, std::FILE* file) {
    const int c = std::getc(file);
    if (c == EOF) gif_fail(cinfo, kGifPrematureEof);
    return c;
}

void read_colour_table(j_compress_ptr cinfo, std::FILE* file, int flags, JSAMPARRAY map) {
    const int entries = 2 << (flags & 7);
    for (int i = 0; i < entries; ++i) {
        unsigned char rgb[3];
        read_exactly(cinfo, file, rgb, 3, kGifPrematureEof);
        for (int c = 0; c < 3; ++c) map[c][i] = rgb[c];
    }
}

struct GifImage {
    unsigned width = 0, height = 0;
};

// Reads the file up to the first image's code size; every failure is an error exit.
void gif_in_start(j_compress_ptr cinfo, std::FILE* file, GifImage* image) {
    unsigned char header[6];
    read_exactly(cinfo, file, header, sizeof header, kGifNotGif);
    if (std::memcmp(header, "GIF", 3) != 0) gif_fail(cinfo, kGifNotGif);
    if (std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0) {
        gif_trace(cinfo, kGifBadVersion, header[3], header[4], header[5]);
    }
    unsigned char screen[7];
    read_exactly(cinfo, file, screen, sizeof screen, kGifPrematureEof);
    JSAMPARRAY colour_map =
        (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, 256, 3);
    if ((screen[4] & 0x80) != 0) read_colour_table(cinfo, file, screen[4], colour_map);
    for (;;) {
        const int c = read_byte(cinfo, file);
        if (c == ';') gif_fail(cinfo, kGifTooFewImages);
        if (c == '!') {
            gif_trace(cinfo, kGifSkippedExtension, read_byte(cinfo, file));
            for (int count = read_byte(cinfo, file); count != 0; count = read_byte(cinfo, file)) {
                unsigned char block[255];
                read_exactly(cinfo, file, block, static_cast<std::size_t>(count), kGifPrematureEof);
            }
            continue;
        }
        if (c != ',') {
            gif_trace(cinfo, kGifBogusByte, c);
            continue;
        }
        unsigned char descriptor[9];
        read_exactly(cinfo, file, descriptor, sizeof descriptor, kGifPrematureEof);
        image->width = descriptor[4] | descriptor[5] << 8;
        image->height = descriptor[6] | descriptor[7] << 8;
        gif_trace(cinfo, kGifImageSize, static_cast<int>(image->width),
                  static_cast<int>(image->height));
        if ((descriptor[8] & 0x80) != 0) read_colour_table(cinfo, file, descriptor[8], colour_map);
        const int code_size = read_byte(cinfo, file);
        if (code_size < 2 || code_size > 11) gif_fail(cinfo, kGifBogusCodeSize, code_size);
        return;
    }
}

// Runs the module; false when its error exit was taken. No object with a destructor lives
// in this frame, so the error exit may jump back into it.
bool run_gif_module(std::FILE* file, GifImage* image) {
    jpeg_compress_struct cinfo{};
    GifErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = map_jpeg_error_exit;
    errors.pub.output_message = map_jpeg_message;
    errors.pub.trace_level = 0;
    errors.pub.addon_message_table = kGifMessages;
    errors.pub.first_addon_message = kGifFirst;
    errors.pub.last_addon_message = kGifLast;
    bool read = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_compress(&cinfo);
        if (platform::environment_variable("JPEGMEM") == nullptr) {
            cinfo.mem->max_memory_to_use = kMemoryLimit;
        }
        gif_in_start(&cinfo, file, image);
        read = true;
    }
    jpeg_destroy_compress(&cinfo);
    return read;
}

int gif_map_probe(MapReader& reader) {
    if (!map_extension_is(reader, 125, 1)) {
        return kMapNotMine;
    }
    GifImage image;
    if (!run_gif_module(reader.file, &image)) {
        xch_raise(kMapUnsupported, nullptr);
    }
    if (image.width == 0 || image.height == 0) {
        return kMapNotValid;
    }
    MapImageInfo& info = reader.info;
    info = {};
    info.width = static_cast<std::uint16_t>(image.width);
    info.height = static_cast<std::uint16_t>(image.height);
    info.true_colour = 1;
    info.bits_per_pixel = 24;
    info.samples_per_pixel = 3;
    info.bits_per_sample = 8;
    info.row_bytes = static_cast<std::int32_t>(image.width * 3);
    return 0;
}

}  // namespace

void gif_init(MapReaderOps& ops) {
    ops.probe = gif_map_probe;
}
