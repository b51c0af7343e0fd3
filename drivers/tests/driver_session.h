// What the driver tests share: the driver libraries under test, a session on one of them, and
// the pixels of a context's surface read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "drivers/common/orbel_packet.h"
#include "standins/host/display/display_session.h"

namespace drivers::testing {

struct DriverLibrary {
    std::string name;  // "plainda" or "brisca"
    std::string path;
};

// The GDI drivers: plainda and brisca.
std::vector<DriverLibrary> gdi_drivers();
DriverLibrary plainda_library();

// Opens a session (request 1 sent) or fails the test.
std::unique_ptr<quillhost::DisplaySession> open_session(
    const DriverLibrary& driver, const quillhost::DrawingWindowOptions& options = {});

// A field of a request packet: kind 's' short, 'i' int, 'b' byte, at a byte offset.
struct Field {
    char kind;
    std::size_t offset;
    std::int32_t value;
};
std::unique_ptr<OrbelPacket> make_packet(std::int16_t code, std::initializer_list<Field> fields);

// A context's surface as 0x00RRGGBB values, rows top to bottom.
class SurfacePixels {
  public:
    SurfacePixels(platform::DeviceContext dc, int width, int height);
    std::uint32_t at(int x, int y) const { return pixels_[y * width_ + x]; }
    const std::vector<std::uint32_t>& all() const { return pixels_; }

  private:
    int width_;
    std::vector<std::uint32_t> pixels_;
};

// The colour of entry `index` of the host palette, as 0x00RRGGBB.
std::uint32_t palette_colour(int index);
// The colour the host's text-area brush (48, 48, 48) paints: on an 8-bit display the
// nearest palette colour, entry 250 (51, 51, 51).
std::uint32_t text_area_colour();

// True when the tests run on an 8-bit palette display (QUILL_SCREEN_DEPTH=8).
bool palette_display();
// Intensity levels per primary of the display, as the drivers report them.
int intensity_levels();

// gtest prints a driver by its name.
inline void PrintTo(const DriverLibrary& driver, std::ostream* out) {
    *out << driver.name;
}

}  // namespace drivers::testing
