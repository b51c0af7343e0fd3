#include "render/output/tests/picture_device.h"

#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

#include "testing/run_command.h"

namespace {
void answer(unsigned char* request) {
    PictureDevice& d = picture_device();
    const int opcode = drq_word(request, 0);
    switch (opcode) {
        case DRQ_OPEN:
        case DRQ_SIZE: {
            const int depth = d.bytes == 1 ? kDepth8 : d.bytes == 3 ? kDepth24 : kDepth32;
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
            ++d.palette_sets;
            break;
        }
        case DRQ_PALETTE_GET: {
            const int index = drq_word(request, 2);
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
    static PictureDevice device;
    return device;
}

void PictureDevice::open() {
    pixels.assign(static_cast<std::size_t>(width) * height * bytes, 0);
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
    for (int row = y + h - 1; row >= y; --row) {
        for (int column = x; column < x + w; ++column) {
            const unsigned char* p =
                &pixels[(static_cast<std::size_t>(row) * width + column) * bytes];
            if (bytes == 1) {
                for (int c = 0; c < 3; ++c) {
                    out.push_back(static_cast<unsigned char>(palette[p[0]][c] * 255 / max_value));
                }
            } else {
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
    in.get();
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
