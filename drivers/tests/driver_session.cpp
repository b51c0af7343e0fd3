// The driver tests' shared helpers.
#include "drivers/tests/driver_session.h"

#include "platform/draw/bitmaps.h"
#include "platform/draw/device_caps.h"
#include "platform/draw/device_context.h"
#include "platform/draw/display_settings.h"
#include "standins/host/display/host_palette.h"

namespace drivers::testing {

// Three kinds of helper serve the tests: opening a session on a library, building request packets
// field by field, and reading back what was drawn. The colour helpers work out from the running
// display what a test should expect, so the same tests hold on palette and on true-colour screens.
DriverLibrary plainda_library() {
    return {"plainda", PLAINDA_LIBRARY};
}

std::vector<DriverLibrary> gdi_drivers() {
    return {plainda_library(), {"brisca", BRISCA_LIBRARY}};
}

std::unique_ptr<quillhost::DisplaySession> open_session(
    const DriverLibrary& driver, const quillhost::DrawingWindowOptions& options) {
    std::string failure;
    auto session = quillhost::DisplaySession::open(driver.path, options, failure);
    // A null session is also returned to the caller, since EXPECT does not stop the test; callers
    // check it before use.
    EXPECT_NE(session, nullptr) << failure;
    return session;
}

std::unique_ptr<OrbelPacket> make_packet(std::int16_t code, std::initializer_list<Field> fields) {
    auto packet = std::make_unique<OrbelPacket>(code);
    for (const Field& field : fields) {
        // Values are cut to the field's width, so -99 as a short is stored as 0xFF9D. Any kind
        // other than 'b' and 's' is written as an int.
        switch (field.kind) {
            case 'b':
                packet->set_byte(field.offset, static_cast<std::uint8_t>(field.value));
                break;
            case 's':
                packet->set_short(field.offset, static_cast<std::int16_t>(field.value));
                break;
            default:
                packet->set_int(field.offset, field.value);
                break;
        }
    }
    return packet;
}

SurfacePixels::SurfacePixels(platform::DeviceContext dc, int width, int height)
    : width_(width), pixels_(static_cast<std::size_t>(width) * height) {
    auto memory = platform::create_compatible_dc(dc);
    platform::BitmapInfo info;
    info.width = width;
    // A negative height makes the bitmap top-down, so row 0 is the top one, as at() expects. With
    // 32 bits a pixel the rows have no padding and can be read as one run.
    info.height = -height;
    info.bit_count = 32;
    auto section = platform::create_dib_section(*memory, info, platform::ColorUse::kRgbColors);
    EXPECT_TRUE(memory && section);
    // Kept to be selected back at the end: GDI does not delete a bitmap that is still selected
    // into a context.
    auto previous = platform::select_object(*memory, section->bitmap);
    EXPECT_EQ(platform::bit_blt(*memory, {0, 0}, {width, height}, dc, {0, 0},
                                platform::raster_op::kSourceCopy),
              platform::Win32Error::kSuccess);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const std::uint8_t* pixel = section->bits + 4 * i;
        // The bytes lie in the order blue, green, red, unused; the fourth is dropped so that
        // colours compare equal to 0x00RRGGBB values.
        pixels_[i] = (pixel[2] << 16) | (pixel[1] << 8) | pixel[0];
    }
    (void)platform::select_object(*memory, *previous);
    (void)platform::delete_object(section->bitmap);
    (void)platform::delete_dc(*memory);
}

std::uint32_t palette_colour(int index) {
    const platform::PaletteEntry entry = quillhost::host_palette_entries()[index];
    return (entry.red << 16) | (entry.green << 8) | entry.blue;
}

bool palette_display() {
    return platform::is_palette_display(platform::display_settings());
}

std::uint32_t text_area_colour() {
    return palette_display() ? palette_colour(250) : 0x303030u;
}

int intensity_levels() {
    if (!palette_display()) return 256;
    auto screen = platform::get_dc(0);
    const int bits =
        platform::device_caps(*screen, platform::device_cap::kColorResolution).value() / 3;
    (void)platform::release_dc(0, *screen);
    // The capability counts the bits of all three primaries together: 18 gives 6 each and 64
    // levels. A result of 0 is taken as 8 bits, 256 levels.
    return 1 << (bits == 0 ? 8 : bits);
}

}  // namespace drivers::testing
