// A device for the replay and save-image tests that keeps what it is sent: a picture of
// width x height pixels of its depth (device row 0 at the bottom) and a palette of 256
// entries, answering the palette, open and size requests as a display or a hard copy does.
#pragma once

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "render/output/tests/output_host.h"
#include "testing/temp_dir.h"

struct PictureDevice {
    int width = 64, height = 48;
    int bytes = 3;          // 1, 3 or 4 bytes a pixel
    int max_value = 255;    // of the palette's components
    bool hardcopy = false;  // answers as a hard-copy device
    std::vector<unsigned char> pixels;
    std::array<std::array<int, 3>, 256> palette{};
    int palette_sets = 0;
    int rows_written = 0;
    int outside = 0;  // bytes sent outside the picture

    // Opens this device as the display (or the hard copy) through the recording device.
    void open();
    // Opens it as the host's display behind the host display path (the test lends the display
    // buffer first): viewport output into viewport 1, which fills the display.
    void open_viewport();
    // The picture as red, green, blue of the given device rows, top row first, through the
    // palette (scaled to 0..255) on a one-byte device.
    std::vector<unsigned char> rgb(int x, int y, int w, int h) const;
};
PictureDevice& picture_device();

// A picture read from the PNM a tool wrote (any kind, as ppmtoppm makes it P6).
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};
Picture ppm_of(const std::string& command);  // the command's output piped through ppmtoppm

// `file` in the directory, written by a tool's command (its standard output); its path.
std::string tool_file(quill::testing::TempDir& dir, const std::string& file,
                      const std::string& command);

// The peak signal-to-noise ratio of two pictures of the same size, in dB (99 when equal).
double picture_psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
// A file's bytes.
std::string file_text(const std::string& path);

// A LISP argument list of strings, shorts and nils, living as long as the holder.
using LispArg = std::variant<std::string, int, std::nullptr_t>;
struct LispArgs {
    explicit LispArgs(const std::vector<LispArg>& args);
    QelItem* head() { return items.empty() ? nullptr : items.data(); }
    std::vector<std::string> texts;
    std::vector<QelItem> items;
};
