// The GIF replay reader: the first image of a GIF87a or GIF89a file, its colour table loaded
// into a palette device or its entries written as device pixels, rows placed in the window
// (interlaced images in the four passes of the format).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "render/frame/rnd.h"
#include "render/output/gif_lzw_decoder.h"
#include "render/output/replay_rows.h"

namespace {
// Draws the first image of a GIF file into a window of the device, or only reports the screen size
// when that is asked. replay_gif checks the header, reads the global colour table and walks the
// blocks up to the first image descriptor, whose size and table it puts in a GifFrame. read_image
// then decodes the pixels in file order, crops them and sends the rows. The steps share one file
// position, so each must consume exactly its own bytes before the next one reads.
constexpr int kGifMessages = 76;

struct ColourTable {
    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
};

// The 0 is the failure result of read_image and replay_gif, so they can alert and leave in one
// statement.
int gif_alert(int number) {
    rnd_alert(rnd_message(kGifMessages, number));
    return 0;
}

int gif_le16(const unsigned char* at) {
    return at[0] | (at[1] << 8);
}

bool read_table(std::FILE* file, ColourTable& table, int entries) {
    for (int i = 0; i < entries; ++i) {
        unsigned char rgb[3];
        if (std::fread(rgb, 1, 3, file) != 3) {
            gif_alert(12);
            return false;
        }
        table.red[i] = rgb[0];
        table.green[i] = rgb[1];
        table.blue[i] = rgb[2];
    }
    return true;
}

// Skips an extension's sub-blocks up to the terminator; comments are told.
bool skip_extension(std::FILE* file) {
    const int label = std::fgetc(file);
    if (label == EOF) {
        rnd_print(rnd_message(kGifMessages, 8));
        return false;
    }
    for (;;) {
        const int length = std::fgetc(file);
        if (length == EOF) {
            rnd_print(rnd_message(kGifMessages, 8));
            return false;
        }
        if (length == 0) {
            return true;
        }
        if (label == 0xFE) {
            rnd_print(rnd_message(kGifMessages, 13));
        }
        // A seek past the end of the file can succeed; the cut is then found by the next length
        // read, which gives EOF.
        if (std::fseek(file, length, SEEK_CUR) != 0) {
            rnd_print(rnd_message(kGifMessages, 8));
            return false;
        }
    }
}

struct GifFrame {
    int width = 0, height = 0;
    bool interlaced = false;
    const ColourTable* table = nullptr;
    int entries = 0;
};

void load_palette(const GifFrame& image) {
    const int m = rdev_current_info()->max_value;
    rdev_palette_begin();
    for (int i = 0; i < image.entries; ++i) {
        // Bytes are scaled from 0..255 to 0..max_value, truncating: with a maximum of 63, 128
        // becomes 8064 / 255 = 31.
        rdev_palette_set(i, image.table->red[i] * m / 255, image.table->green[i] * m / 255,
                         image.table->blue[i] * m / 255);
    }
    rdev_palette_end();
}

// The file must stand at the code size byte, just after the descriptor or local table. The result
// is 0 only when decoding cannot start; data that breaks off later still gives 1.
int read_image(std::FILE* file, const GifFrame& image, const ReplayPlacement& p, int source_top) {
    const int code_size = std::fgetc(file);
    if (code_size == EOF) {
        return gif_alert(19);
    }
    auto decoder = std::make_unique<GifDecoder>();
    if (!gif_lzw_init(*decoder, file, code_size)) {
        return gif_alert(20);
    }
    if (image.width == 0 || image.height == 0) {
        return 1;
    }
    const int bytes = replay_pixel_bytes(rdev_current_info());
    if (bytes == 1) {
        load_palette(image);
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(std::max(p.window_width, 1)) * 4);
    replay_begin_rows();
    GifRowOrder order{image.interlaced, image.height, 0, 0};
    int shown = 0;
    for (int y = 0; y >= 0; y = order.next()) {
        int filled = 0;
        for (int x = 0; x < image.width; ++x) {
            // Each pixel is decoded even when it is cropped, because the codes form one stream and
            // a skipped pixel would shift those that follow.
            const int pixel = gif_lzw_read(*decoder);
            if (pixel < 0) {
                return 1;  // the rows so far stay shown
            }
            if (x < p.source_x || x >= p.source_x + p.source_width || filled >= p.window_width) {
                continue;
            }
            unsigned char* out = &row[static_cast<std::size_t>(filled++) * bytes];
            if (bytes == 1) {
                out[0] = static_cast<unsigned char>(pixel);
            } else {
                // Blue goes first in the device pixel. The decoder gives indices of at most 255,
                // so they stay within the table arrays.
                out[0] = image.table->blue[pixel];
                out[1] = image.table->green[pixel];
                out[2] = image.table->red[pixel];
                if (bytes == 4) out[3] = 0;
            }
        }
        if (y >= source_top && y < source_top + p.source_height && shown < p.window_height) {
            // Interlaced rows arrive out of order; each goes to its own place.
            const int device_row = p.window_y + p.window_height - 1 - (y - source_top);
            // The top row goes to the highest device row: with window_y 10 and window_height 5, y
            // = source_top lands on 14 and source_top + 4 on 10. Rows after that would fall below
            // the window and are dropped.
            if (device_row >= p.window_y) {
                replay_send_row(p.window_x, device_row, row.data(), filled, bytes, true);
                ++shown;
            }
        }
    }
    // One more read normally meets the end code, which also skips the remaining sub-blocks. A
    // pixel here means surplus data, which is told but does not fail the replay.
    if (gif_lzw_read(*decoder) >= 0) {
        gif_alert(24);
    }
    return 1;
}
}  // namespace

int replay_gif(const char* name, int window_x, int window_y, int window_width, int window_height) {
    ReplayFile file(std::fopen(replay_path(name, ".gif").c_str(), "rb"));
    if (file == nullptr) {
        rdev_end_image(false);
        return 0;
    }
    unsigned char header[6];
    if (std::fread(header, 1, 6, file.get()) != 6) {
        return gif_alert(1);
    }
    if (std::memcmp(header, "GIF", 3) != 0) {
        rnd_alert("Not a GIF file");
        return 0;
    }
    if (std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0) {
        return gif_alert(2);
    }
    unsigned char screen[7];
    if (std::fread(screen, 1, 7, file.get()) != 7) {
        return gif_alert(3);
    }
    const int screen_width = gif_le16(screen), screen_height = gif_le16(screen + 2);
    // The pixel aspect byte: 0 gives no ratio and 49 means (49 + 15) / 64 = 1, square pixels.
    // Another value is alerted, but the replay goes on.
    if (screen[6] != 0 && screen[6] != 49) {
        gif_alert(5);
    }
    ReplayRequest& request = replay_request();
    // A size query is answered from the 13 bytes read so far, before anything is drawn.
    if (request.size_query) {
        request.queried_width = screen_width;
        request.queried_height = screen_height;
        return 1;
    }
    const ReplayPlacement p =
        replay_place(screen_width, screen_height, window_x, window_y, window_width, window_height);
    // The source y counts from the image's bottom; the rows arrive from its top.
    const int source_top = screen_height - p.window_height - p.source_y;
    auto global = std::make_unique<ColourTable>();
    // The low three bits hold the size: 7 gives 2 << 7 = 256 entries, the same count as the 1 <<
    // (7 + 1) used for a local table.
    const int global_entries = (screen[4] & 0x80) != 0 ? 2 << (screen[4] & 7) : 0;
    if (!read_table(file.get(), *global, global_entries)) {
        return gif_alert(4);
    }
    auto local = std::make_unique<ColourTable>();
    for (;;) {
        const int introducer = std::fgetc(file.get());
        if (introducer == EOF) {
            return gif_alert(6);
        }
        if (introducer == ';') {
            gif_alert(7);
            return 1;
        }
        if (introducer == '!') {
            if (!skip_extension(file.get())) {
                return gif_alert(6);
            }
            continue;
        }
        if (introducer != ',') {
            rnd_print(rnd_message(kGifMessages, 9));
            continue;
        }
        unsigned char descriptor[9];
        if (std::fread(descriptor, 1, 9, file.get()) != 9) {
            return gif_alert(10);
        }
        GifFrame image;
        image.width = gif_le16(descriptor + 4);
        image.height = gif_le16(descriptor + 6);
        image.interlaced = (descriptor[8] & 0x40) != 0;
        image.table = global.get();
        image.entries = global_entries;
        if ((descriptor[8] & 0x80) != 0) {
            image.entries = 1 << ((descriptor[8] & 7) + 1);
            image.table = local.get();
            if (!read_table(file.get(), *local, image.entries)) {
                gif_alert(11);
            }
        }
        return read_image(file.get(), image, p, source_top);
    }
}
