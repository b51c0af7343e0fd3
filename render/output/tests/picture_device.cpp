/*
 * Plays an output device that keeps its picture and palette in memory, and supplies helpers for
 * comparing that picture with what external tools produce. Opening sizes the pixel store from the
 * current width, height and depth and routes requests to answer(), so those fields must be set
 * first. Line writes and palette entries then change the shared PictureDevice, and rgb() turns the
 * stored bytes into plain colour rows. The remaining functions run commands, read their pictures
 * or files, measure differences and build LISP argument lists.
 */
#include "render/output/tests/picture_device.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "testing/run_command.h"

namespace {
// Serves the one instance from picture_device(), so open() and open_viewport() have to be called
// on that instance. Replies go over the request's own words, which is why the inputs are read
// before anything is stored.
void answer(unsigned char* request) {
    PictureDevice& d = picture_device();
    const int opcode = drq_word(request, 0);
    switch (opcode) {
        case DRQ_OPEN:
        case DRQ_SIZE: {
            const int depth = d.bytes == 1 ? kDepth8 : d.bytes == 3 ? kDepth24 : kDepth32;
            // The hard-copy bit has to agree with the side that open() selects; a device without
            // it is refused as a hard copy.
            drq_set_word(request, 2, depth | (d.hardcopy ? kDeviceHardCopy : 0));
            drq_set_word(request, 4, d.width);
            drq_set_word(request, 6, d.height);
            drq_set_word(request, 8, 1);
            drq_set_word(request, 10, 1);
            drq_set_word(request, 12, 256);
            drq_set_word(request, 14, d.max_value);
            break;
        }
        case DRQ_WRITE_LINE: {
            const int x = drq_word(request, 4), y = drq_word(request, 6);
            const int count = drq_word(request, 10);
            ++d.rows_written;
            for (int i = 0; i < count; ++i) {
                const long at = (static_cast<long>(y) * d.width) * d.bytes + x * d.bytes + i;
                // x counts pixels while `count` and `i` count bytes. The test against the row's
                // end keeps a long line from wrapping into the next row: at width 64 with 3 bytes,
                // a 6-byte write at x 63 covers bytes 189 to 194, of which three are stored and
                // three counted as outside.
                if (y < 0 || y >= d.height || x < 0 || x * d.bytes + i >= d.width * d.bytes) {
                    ++d.outside;
                    continue;
                }
                d.pixels[static_cast<std::size_t>(at)] = request[kDeviceDataAt + i];
            }
            break;
        }
        case DRQ_PALETTE_SET: {
            const int index = drq_word(request, 2);
            if (index >= 0 && index < 256) {
                d.palette[index] = {drq_word(request, 4), drq_word(request, 6),
                                    drq_word(request, 8)};
            }
            // Counts entries with an index outside 0..255 as well, although those are not stored.
            ++d.palette_sets;
            break;
        }
        case DRQ_QUERY_DISPLAY:
            drq_set_word(request, 4, d.width);
            drq_set_word(request, 6, d.height);
            drq_set_long(request, 14, d.bytes == 1 ? 0x04 : d.bytes == 3 ? 0x08 : 0x10);
            drq_set_word(request, 20, 0x60);
            drq_set_word(request, 30, 256);
            drq_set_word(request, 32, d.max_value);
            drq_set_word(request, 38, d.width);
            drq_set_word(request, 40, d.height);
            // Viewport 1 has the display's own size and, with words 64 and 66 at zero, its origin,
            // so viewport coordinates equal picture coordinates.
            drq_set_word(request, 58, 1);
            drq_set_word(request, 60, d.width);
            drq_set_word(request, 62, d.height);
            for (std::size_t at : {54u, 56u}) drq_set_word(request, at, 1);
            for (std::size_t at : {64u, 66u, 68u}) drq_set_word(request, at, 0);  // at 0, 0
            break;
        case DRQ_READ_LINE: {
            const int x = drq_word(request, 4), y = drq_word(request, 6);
            const int count = drq_word(request, 10);
            for (int i = 0; i < count; ++i) {
                const long at = (static_cast<long>(y) * d.width + x) * d.bytes + i;
                // The upper bound is the end of row y, so a read past the right edge gives zeros
                // instead of the next row's pixels. Such bytes add to `outside` just as stray
                // writes do.
                const bool inside =
                    y >= 0 && y < d.height && x >= 0 && at < (y + 1L) * d.width * d.bytes;
                request[kDeviceDataAt + i] = inside ? d.pixels[static_cast<std::size_t>(at)] : 0;
                d.outside += inside ? 0 : 1;
            }
            break;
        }
        case DRQ_PALETTE_HANDLE:
            drq_set_long(request, 4, 77);
            break;
        case DRQ_PALETTE_GET: {
            const int index = drq_word(request, 2);
            // An index of -1 asks for the palette's size; other indexes outside 0..255 leave the
            // request unanswered.
            if (index == -1) {
                drq_set_word(request, 4, 256);
            } else if (index >= 0 && index < 256) {
                drq_set_word(request, 4, d.palette[index][0]);
                drq_set_word(request, 6, d.palette[index][1]);
                drq_set_word(request, 8, d.palette[index][2]);
            }
            break;
        }
        default:
            break;
    }
}
}  // namespace

PictureDevice& picture_device() {
    // One instance lasts for the whole process. Opening refills the pixels alone, so the palette,
    // the counters and the settings carry over until a test resets them.
    static PictureDevice device;
    return device;
}

void PictureDevice::open_viewport() {
    pixels.assign(static_cast<std::size_t>(width) * height * bytes, 0);
    output_host().display_driver = [](unsigned char* request, int) { answer(request); };
    rst_state().capability = 0x60;
    rdev_set_host_path(true);
    rdev_select_display();
    rdev_open(hostdrv_request);
    rdev_query_display();  // the host's description stays from an earlier open otherwise
}

void PictureDevice::open() {
    pixels.assign(static_cast<std::size_t>(width) * height * bytes, 0);
    // Installed before rdev_open, which already sends requests and takes the device's size and
    // depth from the replies.
    output_host().device_reply = answer;
    if (hardcopy) {
        rdev_select_hardcopy();
    } else {
        rdev_select_display();
    }
    rdev_open(recording_device);
}

std::vector<unsigned char> PictureDevice::rgb(int x, int y, int w, int h) const {
    std::vector<unsigned char> out;
    // Device row 0 is at the bottom, so going down from y + h - 1 puts the top row first. The
    // rectangle must lie inside the picture, as nothing here checks it.
    for (int row = y + h - 1; row >= y; --row) {
        for (int column = x; column < x + w; ++column) {
            const unsigned char* p =
                &pixels[(static_cast<std::size_t>(row) * width + column) * bytes];
            if (bytes == 1) {
                for (int c = 0; c < 3; ++c) {
                    // Integer scaling rounds down: with a maximum of 63, a component of 31 becomes
                    // 31 x 255 / 63 = 125.
                    out.push_back(static_cast<unsigned char>(palette[p[0]][c] * 255 / max_value));
                }
            } else {
                // Pixels are stored blue first, so the bytes are reversed; a fourth byte is
                // ignored.
                out.insert(out.end(), {p[2], p[1], p[0]});
            }
        }
    }
    return out;
}

Picture ppm_of(const std::string& command) {
    const auto result = quill::testing::run_command(command + " 2>/dev/null | ppmtoppm");
    Picture picture;
    std::istringstream in(result.output);
    std::string magic;
    int maxval = 0;
    in >> magic >> picture.width >> picture.height >> maxval;
    // Skips the single whitespace byte after the maximum value, which the formatted reads leave
    // behind; without this the pixels would be shifted by one byte.
    in.get();
    // A command that fails or prints no picture ends here too, giving an empty 0 x 0 result.
    if (magic != "P6" || maxval != 255) {
        return Picture{};
    }
    picture.rgb.resize(3 * static_cast<std::size_t>(picture.width) * picture.height);
    in.read(reinterpret_cast<char*>(picture.rgb.data()),
            static_cast<std::streamsize>(picture.rgb.size()));
    return picture;
}

std::string tool_file(quill::testing::TempDir& dir, const std::string& file,
                      const std::string& command) {
    const auto result =
        quill::testing::run_command(command + " 2>/dev/null > '" + dir.path(file) + "'");
    EXPECT_EQ(result.status, 0) << command;
    dir.leave(file);
    return dir.path(file);
}

double picture_psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    }
    // Equal pictures return 99, which avoids a division by zero. A difference of 1 in each byte
    // makes the mean square 1, or about 48.1 dB.
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

std::string file_text(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Both vectors get their full size up front, because the items hold pointers into them and a later
// reallocation would leave those dangling. A copy of the holder would still point into the
// original.
LispArgs::LispArgs(const std::vector<LispArg>& args) : texts(args.size()), items(args.size()) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        QelItem& item = items[i];
        item.next = i + 1 < args.size() ? &items[i + 1] : nullptr;
        if (const auto* text = std::get_if<std::string>(&args[i])) {
            texts[i] = *text;
            item.type = RV_STRING;
            item.value.string = texts[i].data();
        } else if (const auto* number = std::get_if<int>(&args[i])) {
            item.type = RV_SHORT;
            item.value.int16 = static_cast<std::int16_t>(*number);
        } else {
            item.type = RV_NIL;
        }
    }
}
