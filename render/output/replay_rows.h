// What the three replay readers share: the device's pixel form, the window placement of rows,
// handing rows to the device, and the passes over a true-colour image that a palette device
// needs (the prepared palette and the colour cube with its second pass).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "render/output/rout.h"

// Bytes of a device pixel for replay: 1 (palette index), 3 (blue, green, red) or 4 (and a
// byte without colour); 0 for a device replay has no form for.
int replay_pixel_bytes(const DeviceInfo* info);

struct ReplayFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using ReplayFile = std::unique_ptr<std::FILE, ReplayFileCloser>;

// The file of a request name and its extension (".tga", ".tif", ".gif").
std::string replay_path(const char* name, const char* extension);

// The rectangle of the image a reader shows and the device window it goes to, after the
// whole-image default and the cut of the window to the image.
struct ReplayPlacement {
    int window_x = 0, window_y = 0, window_width = 0, window_height = 0;
    int source_x = 0, source_y = 0, source_width = 0, source_height = 0;
};
ReplayPlacement replay_place(int image_width, int image_height, int window_x, int window_y,
                             int window_width, int window_height);

// The first row ends rendering into the host viewport.
void replay_begin_rows();
// One row of `count` device pixels (`bytes` each) to device row `row` at x; pieces of at most
// 1536 bytes, translated to the viewport palette when asked. Rows at or above the device's
// height are not sent.
void replay_send_row(int x, int row, const unsigned char* pixels, int count, int bytes,
                     bool translate);

// A true-colour image read row by row, pass after pass, for a one-byte device.
class ReplayImage {
  public:
    virtual ~ReplayImage() = default;
    virtual int width() const = 0;        // pixels of a row
    virtual int rows() const = 0;         // rows one pass reads
    virtual bool four_bytes() const = 0;  // rows of blue, green, red and a fourth byte
    // The pass's next row, blue-green-red pixels of width(); null after its failure was alerted.
    virtual const unsigned char* read_row(bool histogram_pass) = 0;
    // The device row of row n of the pass, -1 when it is not shown; the pass starts at n = 0.
    virtual int device_row(int n) const = 0;
    virtual bool rewind() = 0;  // back to the first pixel row; false after its message
    const ReplayPlacement& placement() const { return placement_; }

  protected:
    ReplayPlacement placement_;
};

// The messages of the palette strategies, by reader.
struct ReplayPaletteMessages {
    int group;
    int histogram;     // the histogram cannot be had
    int no_colours;    // the prepared palette came out empty
    int cube_colours;  // the second pass's palette came out empty
};

// Shows a true-colour image on a one-byte device: with `prepared` through a palette built
// from the image (or the display's own palette with preference item 12 = 10), else through the
// colour cube and a second pass with a palette built while the first one showed. False after
// a failure was alerted and the image ended.
bool replay_true_colour(ReplayImage& image, bool prepared, const ReplayPaletteMessages& messages);
