// Maps converted along LUCMAPS: FLI, FLC and CEL maps become Targa files beside them, which
// netpbm reads with the pixels ffmpeg decodes from the animations; the maps of the other readers
// keep their names; redirect files lead to their targets.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/syscalls.h"
#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"
#include "render/output/maps/tests/map_files.h"
#include "testing/run_command.h"

namespace {

using MapConvertTest = MapTest;

TEST_F(MapConvertTest, AnimationsAndCelsBecomeTargaFilesBesideThem) {
    const IndexImage fli_image = test_image(320, 200, 6);
    const IndexImage flc_image = test_image(640, 480, 8);
    const IndexImage cel_image = test_image(37, 21, 6);
    struct Case {
        std::string name;
        std::string bytes;
        std::string expected;  // the pixels, top row first
        bool from_ffmpeg;
        int x_origin, y_origin;
    };
    // The FLC origin of 10, 10 equals 330 - 640 / 2 and 250 - 480 / 2; the CEL case expects its 5
    // and 7 unchanged.
    const Case cases[] = {
        {"fire.fli", fli_map(fli_image), image_pixels(fli_image, true), true, 0, 0},
        {"Water.FLC", flc_map(flc_image, 330, 250), image_pixels(flc_image, false), true, 10, 10},
        {"glass.cel", cel_map(cel_image, 5, 7), image_pixels(cel_image, true), false, 5, 7},
    };
    for (const Case& c : cases) {
        const std::string map = write_map(c.name, c.bytes);
        const std::string stem = c.name.substr(0, c.name.find('.'));
        int code = 0;
        EXPECT_EQ(convert(c.name, &code), stem + ".tga") << c.name;
        EXPECT_EQ(code, 0) << c.name;
        dir_.leave("maps/" + stem + ".tga");
        const std::string tga = map_path(stem + ".tga");
        const std::string pixels = tga_pixels(tga);
        EXPECT_EQ(pixels.size(), c.expected.size()) << c.name;
        EXPECT_TRUE(pixels == c.expected) << c.name;
        // The CEL picture is checked against the expected pixels alone.
        if (c.from_ffmpeg) {
            EXPECT_TRUE(ffmpeg_pixels(map) == pixels) << c.name << ": ffmpeg decodes otherwise";
        }
        // The header, and the bottom row stored first.
        const std::string bytes = dir_.read("maps/" + stem + ".tga");
        // An assertion, since the header bytes are indexed below.
        ASSERT_GE(bytes.size(), 18u);
        // Type 2 is uncompressed true colour. With a descriptor of 0, bit 5 is clear, which means
        // bottom row first.
        EXPECT_EQ(bytes[2], 2);
        EXPECT_EQ(bytes[16], 24);
        EXPECT_EQ(bytes[17], 0);
        // The cast keeps a low byte of 128 or more from being sign-extended into the high byte.
        EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | bytes[9] << 8, c.x_origin) << c.name;
        EXPECT_EQ(static_cast<unsigned char>(bytes[10]) | bytes[11] << 8, c.y_origin) << c.name;
        // Pixel bytes divided by the height give one row: 37 * 3 = 111 bytes for the CEL, 960 for
        // the FLI and 1920 for the FLC.
        const std::size_t row = c.expected.size() / (c.name == "glass.cel"  ? 21
                                                     : c.name == "fire.fli" ? 200
                                                                            : 480);
        const std::string bottom = c.expected.substr(c.expected.size() - row);
        // The row right behind the 18-byte header must be the picture's last one. Targa stores
        // blue first and the expected pixels red first, so the outer bytes of each pixel are
        // swapped before comparing.
        std::string stored = bytes.substr(18, row);
        for (std::size_t i = 0; i + 2 < stored.size(); i += 3) std::swap(stored[i], stored[i + 2]);
        EXPECT_TRUE(stored == bottom) << c.name;
        // A second call reuses the file.
        const auto written = std::filesystem::last_write_time(tga);
        // An unchanged write time shows that the Targa was not written again.
        EXPECT_EQ(convert(c.name, &code), stem + ".tga");
        EXPECT_EQ(code, 0);
        EXPECT_EQ(std::filesystem::last_write_time(tga), written);
    }
}

TEST_F(MapConvertTest, MapsOfTheProbingReadersKeepTheirNames) {
    // 4 by 2 pixels of 3 bytes make the 24 bytes.
    const std::string ppm =
        dir_.write("pixels.ppm", std::string("P6 4 2 255\n") + std::string(24, '\x40'));
    struct Case {
        const char* name;
        std::string command;
    };
    // The extension decides which reader accepts each file, so it has to match the tool's format.
    // -rgb asks for a true-colour Targa, one of the kinds tga_map_probe takes.
    const Case cases[] = {
        {"brick.bmp", "ppmtobmp '" + ppm + "'"},
        {"leaf.gif", "pamtogif '" + ppm + "'"},
        {"bark.tif", "pnmtotiff '" + ppm + "'"},
        {"sky.tga", "pamtotga -rgb '" + ppm + "'"},
    };
    for (const Case& c : cases) {
        const quill::testing::CommandResult made =
            quill::testing::run_command(c.command + " 2>/dev/null");
        // Without the tool's output there is no map to convert, so the test stops here.
        ASSERT_EQ(made.status, 0) << c.command;
        write_map(c.name, made.output);
        int code = 0;
        EXPECT_EQ(convert(c.name, &code), c.name);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(xch_error_code(), 0);
    }
    // These readers only recognise their maps, so no converted file may appear beside them.
    EXPECT_TRUE(dir_.unexpected().empty());
}

TEST_F(MapConvertTest, RedirectFilesLeadToTheirTargets) {
    const IndexImage image = test_image(320, 200, 6);
    write_map("fire.fli", fli_map(image));
    // redir_probe passes over the two blank lines and both lines whose first token begins with
    // ";". It then takes "fire.fli" as the first token of the fifth line, and neither the trailing
    // words nor "other" is looked at.
    write_map("wall.rdr", "\n   \n; a comment\n;fire.fli\n  fire.fli  trailing words\nother\n");
    int code = 0;
    EXPECT_EQ(convert("wall.rdr", &code), "fire.tga");
    EXPECT_EQ(code, 0);
    dir_.leave("maps/fire.tga");
    EXPECT_EQ(tga_pixels(map_path("fire.tga")), image_pixels(image, true));

    // A target holding a path component is refused; so is a file naming none.
    for (const char* target : {"..\\..\\fire.fli", "maps/fire.fli", "c:fire.fli", "..fire.fli"}) {
        // The first three targets hold a separator or a colon. The last has neither and is refused
        // for its ".." alone.
        write_map("escape.rdr", std::string(target) + "\n");
        host().printed.clear();
        EXPECT_EQ(convert("escape.rdr", &code), "") << target;
        EXPECT_EQ(code, kMapNotValid) << target;
    }
    // No token is left after the comment and the blank line, so the code is the one for a missing
    // target, raised before the path check.
    write_map("empty.rdr", "; nothing\n\n");
    EXPECT_EQ(convert("empty.rdr", &code), "");
    EXPECT_EQ(code, kMapUnsupported);
    // This target passes the path check, but no folder on the search path holds it.
    write_map("lost.rdr", "lost.fli\n");
    // Cleared so that the count of one below belongs to this conversion.
    host().alerts.clear();
    EXPECT_EQ(convert("lost.rdr", &code), "");
    EXPECT_EQ(code, kXchNotOpenedRead);
    ASSERT_EQ(host().alerts.size(), 1u);
    // The alert has to name the target, not the redirect file that led to it.
    EXPECT_NE(host().alerts[0].find("lost.fli"), std::string::npos);
}

// The map is in place, so the failure comes from the search path alone: an unset LUCMAPS also
// drops the current directory and the drawing's folder.
TEST_F(MapConvertTest, WithoutLucmapsNoMapIsFound) {
    write_map("fire.fli", fli_map(test_image(320, 200, 6)));
    host().environment.erase("LUCMAPS");
    int code = 0;
    EXPECT_EQ(convert("fire.fli", &code), "");
    EXPECT_EQ(code, kXchNotOpenedRead);
    ASSERT_EQ(host().alerts.size(), 1u);
    char expected[200];
    // Built from the message table, so the test does not depend on the wording.
    std::snprintf(expected, sizeof expected, rnd_message(121, 8), "fire.fli");
    EXPECT_EQ(host().alerts[0], expected);
}

TEST_F(MapConvertTest, TheSearchPathRunsThroughTheCurrentAndTheDrawingFolder) {
    // An entry comes back as it is written here, "c:" without a "." and "e:\tex" without a
    // separator, because map_open_on_path adds those later. Only the drawing's folder loses its
    // trailing separator.
    host().environment["LUCMAPS"] = "c:;d:\\maps\\;e:\\tex";
    host().variables["DWGPREFIX"].text = "c:\\drawings\\";
    // Its text depends on where the test runs, so it is only required to exist.
    ASSERT_NE(map_path_next("LUCMAPS"), nullptr);  // the current directory
    EXPECT_STREQ(map_path_next(nullptr), "c:\\drawings");
    EXPECT_STREQ(map_path_next(nullptr), "c:");
    EXPECT_STREQ(map_path_next(nullptr), "d:\\maps\\");
    EXPECT_STREQ(map_path_next(nullptr), "e:\\tex");
    // Five entries have been handed out, and the sixth call ends the walk.
    EXPECT_EQ(map_path_next(nullptr), nullptr);
}

// "tiny" is four bytes, too few for the reader, which gives a read error. No reader claims the
// extension "xyz". A message of 0 means that only the code is checked.
TEST_F(MapConvertTest, ABadMapIsReportedAndPassedOn) {
    write_map("short.fli", "tiny");
    write_map("odd.xyz", "text");
    struct Case {
        const char* name;
        int code;
        int message;
    };
    for (const Case c : {Case{"short.fli", kXchReadWrite, 0}, Case{"odd.xyz", kMapNotMine, 4}}) {
        host().printed.clear();
        int code = 0;
        EXPECT_EQ(convert(c.name, &code), "") << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        if (c.message != 0) {
            char expected[200];
            std::snprintf(expected, sizeof expected, rnd_message(121, c.message), c.name);
            EXPECT_NE(host().printed_text().find(expected), std::string::npos) << c.name;
        }
    }
}

// A clock that moves 100 ms at every reading, driven through the platform's call table.
std::uint64_t& clock_ms() {
    // Kept in a static because the replacement below is a plain function pointer, and a lambda
    // converted to one cannot capture.
    static std::uint64_t now = 0;
    return now;
}

// The host answers the first poll with 0, so the copy goes on, and the second with 1, which
// cancels it. The caller gets kXchCancel without an alert, and no partly written Targa remains.
TEST_F(MapConvertTest, AUserBreakDuringTheCopyEndsItQuietly) {
    write_map("fire.fli", fli_map(test_image(320, 200, 6)));
    clock_ms() = 5000;
    platform::syscalls().clock_gettime = [](clockid_t, struct timespec* time) {
        // The first reading is 5100 ms, returned as 5 s and 100,000,000 ns.
        clock_ms() += 100;
        time->tv_sec = static_cast<time_t>(clock_ms() / 1000);
        time->tv_nsec = static_cast<long>(clock_ms() % 1000 * 1'000'000);
        return 0;
    };
    host().break_answers = {0, 1};
    int code = 0;
    EXPECT_EQ(convert("fire.fli", &code), "");
    // The real clock returns before the results are checked, so nothing later runs on the false
    // one.
    platform::restore_syscalls();
    EXPECT_EQ(code, kXchCancel);
    EXPECT_EQ(host().break_polls, 2);
    EXPECT_TRUE(host().alerts.empty());
    EXPECT_FALSE(std::filesystem::exists(map_path("fire.tga")));
    xch_spinner(nullptr, true);
}

}  // namespace
