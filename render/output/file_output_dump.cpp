// A test hook of the file-output device: with QUILL_FILE_OUTPUT_DUMP naming a folder, every image
// file written is followed there by "<file name>.ppm", the image as the device held it — its
// colours for a 32-bit image, the palette indices through the device palette for an 8-bit one,
// black and white for a 1-bit one — so that a test can compare each file with what the device
// held rather than with another writer's output.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/output/file_output_state.h"

namespace {
// The colour of pixel x of a buffer row, as red, green, blue.
void device_colour(const FileOutput& out, const unsigned char* line, int x, unsigned char* rgb) {
    switch (out.depths.render) {
        case 1: {
            const bool white = (line[x >> 3] & (0x80 >> (x & 7))) != 0;
            rgb[0] = rgb[1] = rgb[2] = white ? 255 : 0;
            break;
        }
        case 8:
            rgb[0] = out.red[line[x]];
            rgb[1] = out.green[line[x]];
            rgb[2] = out.blue[line[x]];
            break;
        default:
            rgb[0] = line[4 * x + 2];
            rgb[1] = line[4 * x + 1];
            rgb[2] = line[4 * x];
            break;
    }
}
}  // namespace

void fout_dump_for_tests() {
    const char* folder = std::getenv("QUILL_FILE_OUTPUT_DUMP");
    const FileOutput& out = fout_state();
    // A 16-bit image has no colours of its own to show: its words are the file's.
    if (folder == nullptr || out.buffer == nullptr || out.depths.render == 16) return;
    const std::size_t slash = out.path.find_last_of('/');
    const std::string name = slash == std::string::npos ? out.path : out.path.substr(slash + 1);
    std::FILE* file = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "P6\n%d %d\n255\n", out.width, out.height);
    std::vector<unsigned char> row(static_cast<std::size_t>(out.width) * 3);
    // Buffer row 0 is the image's bottom row; the picture starts with the top one.
    for (int y = out.height - 1; y >= 0; --y) {
        const unsigned char* line = out.buffer + static_cast<std::size_t>(y) * out.stride;
        for (int x = 0; x < out.width; ++x) device_colour(out, line, x, &row[3 * x]);
        std::fwrite(row.data(), 1, row.size(), file);
    }
    std::fclose(file);
}
