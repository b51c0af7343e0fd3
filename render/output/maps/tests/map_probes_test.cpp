// The probes of the reader table on maps made by independent tools (netpbm, ImageMagick,
// gifsicle, libtiff's tools) and on maps written here from the layouts; and the FLI/FLC/CEL
// reader's own cases.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>

#include "platform/file_stream.h"
#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"
#include "render/output/maps/tests/map_files.h"
#include "testing/run_command.h"

namespace {

// Runs the probe of one reader on a map file written for it and keeps the image facts it found in
// info_, which a test reads after the call. Outside tools make their maps from ppm_, a 7 by 5
// image.
class MapProbesTest : public MapTest {
  protected:
    // The probe of `init` on map `name` holding `bytes`: its answer, or the code it raised.
    int probe(void (*init)(MapReaderOps&), const std::string& name, const std::string& bytes) {
        write_map(name, bytes);
        // Zeroed, so a field that the probe leaves alone reads as 0 and not as a value from an
        // earlier probe.
        MapReader reader{};
        std::snprintf(reader.path, sizeof reader.path, "%s", map_path(name).c_str());
        // The path of an empty name is the folder part alone, so its length is where the map's own
        // name starts in reader.path.
        map_set_names(reader, map_path("").size());
        reader.file = platform::open_stream(reader.path, "rb");
        EXPECT_NE(reader.file, nullptr);
        int code = 0;
        // A probe can refuse a map by its return value or by raising an error; both end up in the
        // same code, so the tests compare one number.
        xch_protect(
            [&] {
                // Fills the table of operations, so it has to run before the probe is called
                // through it.
                init(reader.ops);
                code = reader.ops.probe(reader);
            },
            [&](ErrorFrame& frame) {
                code = xch_last_code();
                frame.pass_on = 0;
            });
        // Copied after a refusal as well, so info_ belongs to the latest probe whatever its answer
        // was.
        info_ = reader.info;
        std::fclose(reader.file);
        return code;
    }

    // The output of a shell command that makes a map from `ppm_` ("%s" stands for its path).
    std::string tool(const std::string& command) {
        // The command must contain "%s", and only the first one is replaced; without it the
        // replace would throw std::out_of_range.
        std::string text = command;
        text.replace(text.find("%s"), 2, "'" + ppm_ + "'");
        // In a pipe the redirection applies to the last command only.
        const quill::testing::CommandResult made =
            quill::testing::run_command(text + " 2>/dev/null");
        EXPECT_EQ(made.status, 0) << text;
        return made.output;
    }

    // Written while the fixture is constructed; dir_ is a member of the base class and so exists
    // by then.
    std::string ppm_ = dir_.write("two.ppm", two_colour_ppm());
    MapImageInfo info_{};

  private:
    // Every third of the 35 pixels is white and the others are black. Two colours fit even a 1-bit
    // map, and a row of 7 pixels takes 21 bytes at 24 bits, which is no multiple of four and so
    // makes row padding visible.
    static std::string two_colour_ppm() {
        std::string ppm = "P6 7 5 255\n";
        for (int i = 0; i < 35; ++i)
            ppm += i % 3 == 0 ? std::string(3, '\xff') : std::string(3, '\0');
        return ppm;
    }
};

// The directory being listed has a descriptor of its own, which is counted too. It adds the same
// to each call, so two counts can be compared but a single one is not exact.
int open_descriptors() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Covers each depth under both header kinds, then compression, file length and file name. The
// probes share one map name, so each write replaces the map before it.
TEST_F(MapProbesTest, Bitmaps) {
    struct Case {
        std::string command;
        int code;
        int bits;
    };
    const Case cases[] = {
        {"ppmtobmp -windows -bpp 1 %s", 0, 1},
        {"ppmtobmp -windows -bpp 4 %s", 0, 4},
        {"ppmtobmp -windows -bpp 8 %s", 0, 8},
        {"ppmtobmp -windows -bpp 24 %s", 0, 24},
        {"ppmtobmp -os2 -bpp 1 %s", 0, 1},
        {"ppmtobmp -os2 -bpp 4 %s", 0, 4},
        {"ppmtobmp -os2 -bpp 8 %s", 0, 8},
        {"ppmtobmp -os2 -bpp 24 %s", 0, 24},
        {"convert %s -type Palette -compress RLE bmp3:-", 0, 8},
    };
    for (const Case& c : cases) {
        const std::string bytes = tool(c.command);
        EXPECT_EQ(probe(bmp_init, "map.bmp", bytes), c.code) << c.command;
        EXPECT_EQ(info_.bits_per_pixel, c.bits) << c.command;
        EXPECT_EQ(info_.width, 7) << c.command;
        EXPECT_EQ(info_.height, 5) << c.command;
        // Bitmap rows are padded to four bytes: 7 pixels of 24 bits take 21 bytes and are stored
        // in 24.
        EXPECT_EQ(info_.row_bytes % 4, 0) << c.command;
        EXPECT_EQ(info_.true_colour, c.bits == 24 ? 1 : 0) << c.command;
    }
    const std::string rle8 = tool("convert %s -type Palette -compress RLE bmp3:-");
    // Byte 30 is the low byte of the compression field, 14 + 16 bytes into the file. Without this
    // check the RLE case in the table could pass on an uncompressed bitmap.
    ASSERT_EQ(rle8[30], 1) << "ImageMagick wrote no RLE8 bitmap";
    EXPECT_EQ(probe(bmp_init, "map.bmp", rle4_bmp()), kMapCompression);
    const std::string windows = tool("ppmtobmp -windows -bpp 24 %s");
    // One byte too many and one too few are both refused, so the length has to match exactly.
    EXPECT_EQ(probe(bmp_init, "map.bmp", windows + '\0'), kMapNotValid);
    EXPECT_EQ(probe(bmp_init, "map.bmp", windows.substr(0, windows.size() - 1)), kMapNotValid);
    // The extension decides whose map it is, in either case of letters: the same bytes are
    // accepted as .BMP and declined as .gif.
    EXPECT_EQ(probe(bmp_init, "map.BMP", windows), 0);
    EXPECT_EQ(probe(bmp_init, "map.gif", windows), kMapNotMine);
}

TEST_F(MapProbesTest, Gifs) {
    const std::string gif = tool("pamtogif %s");
    const std::string with_control =
        quill::testing::run_command("pamtogif '" + ppm_ + "' 2>/dev/null | gifsicle --delay 10")
            .output;
    // Also catches a failed pipe, whose status is not looked at above.
    ASSERT_NE(with_control.find("\x21\xF9"), std::string::npos) << "no graphic control extension";
    EXPECT_EQ(probe(gif_init, "leaf.gif", with_control), 0);
    EXPECT_EQ(info_.width, 7);
    EXPECT_EQ(info_.height, 5);
    // Three bytes for each of the 7 pixels, so the rows are described as colours and not as
    // indices.
    EXPECT_EQ(info_.row_bytes, 21);
    EXPECT_EQ(probe(gif_init, "leaf.gif", gif), 0);

    // Written from the layout: a one-pixel image whose code size byte is 12.
    std::string bogus = "GIF89a";
    // The lengths are given because the literals contain zero bytes, which would otherwise end
    // them. The 0x80 announces a colour table of two entries, hence six bytes after the screen
    // fields.
    bogus += std::string("\x01\x00\x01\x00\x80\x00\x00", 7) + std::string(6, '\x7f');
    bogus += std::string(",\0\0\0\0\x01\0\x01\0\0", 10) + '\x0c';
    // Cleared so that the message found below can only come from this probe.
    host().printed.clear();
    EXPECT_EQ(probe(gif_init, "leaf.gif", bogus), kMapUnsupported);
    EXPECT_NE(host().printed_text().find("Bogus codesize 12"), std::string::npos);
    // With 11 in place of 12 the map is accepted, which fixes the limit; the file ends at that
    // byte, so the probe needs no image data.
    EXPECT_EQ(probe(gif_init, "leaf.gif", bogus.substr(0, bogus.size() - 1) + '\x0b'), 0);
    EXPECT_EQ(probe(gif_init, "leaf.gif", "JIF89a"), kMapUnsupported);
    // A complete screen header followed directly by the trailer: a GIF without an image.
    EXPECT_EQ(probe(gif_init, "leaf.gif", "GIF89a" + std::string(7, '\0') + ";"), kMapUnsupported);
    // Ten bytes end inside the screen header, which needs 6 + 7 = 13.
    EXPECT_EQ(probe(gif_init, "leaf.gif", gif.substr(0, 10)), kMapUnsupported);
    EXPECT_EQ(probe(gif_init, "leaf.tif", gif), kMapNotMine);
}

// Prepares three variants that must be refused: rows stored bottom first, separate colour planes
// and 16-bit samples.
TEST_F(MapProbesTest, TiffsLeaveNoFileOpen) {
    const std::string rgb = tool("pnmtotiff -color -truecolor %s");
    const std::string path = dir_.write("t.tif", rgb);
    const std::string bottom_up = dir_.write("o.tif", rgb);
    // Tag 274 is the orientation, and 4 puts the first row at the bottom.
    ASSERT_EQ(quill::testing::run_command("tiffset -s 274 4 '" + bottom_up + "'").status, 0);
    ASSERT_EQ(quill::testing::run_command("tiffcp -p separate '" + path + "' '" +
                                          dir_.path("s.tif") + "'")
                  .status,
              0);
    dir_.leave("s.tif");
    ASSERT_EQ(
        quill::testing::run_command("convert '" + ppm_ + "' -depth 16 '" + dir_.path("d.tif") + "'")
            .status,
        0);
    dir_.leave("d.tif");
    // Counted after the tools have run and before the first probe, so the comparison at the end
    // covers accepted, refused and unreadable maps alike.
    const int before = open_descriptors();
    EXPECT_EQ(probe(tiff_init, "a.tif", rgb), 0);
    EXPECT_EQ(info_.row_bytes, 21);
    EXPECT_EQ(info_.samples_per_pixel, 3);
    EXPECT_EQ(probe(tiff_init, "a.tif", tool("pnmtotiff -indexbits 8 %s")), 0);
    EXPECT_EQ(probe(tiff_init, "a.tif", tool("ppmtopgm %s | pnmtotiff")), 0);
    // A grey map is given a palette of 256 entries.
    EXPECT_EQ(info_.palette_size, 256);
    EXPECT_EQ(probe(tiff_init, "a.tif", dir_.read("o.tif")), kMapNotValid);
    EXPECT_EQ(probe(tiff_init, "a.tif", dir_.read("s.tif")), kMapNotValid);
    EXPECT_EQ(probe(tiff_init, "a.tif", dir_.read("d.tif")), kMapNotValid);
    EXPECT_EQ(probe(tiff_init, "a.tif", "not a tiff"), kXchMapFile);
    EXPECT_EQ(probe(tiff_init, "a.tga", rgb), kMapNotMine);
    EXPECT_EQ(open_descriptors(), before);
}

TEST_F(MapProbesTest, TargaHeaders) {
    EXPECT_EQ(probe(tga_init, "sky.tga", tool("pamtotga -rgb %s")), 0);
    EXPECT_EQ(info_.bits_per_sample, 8);
    EXPECT_EQ(info_.bottom_up, 1);
    EXPECT_EQ(probe(tga_init, "sky.tga", tool("ppmtopgm %s | pamtotga -mono")), 0);
    EXPECT_EQ(info_.palette_size, 256);
    // A bare header with no pixels and a size of 0 by 0 is enough here, as this probe does not
    // look past it. Byte 2 is the image type, 16 the pixel depth and 17 the descriptor with the
    // attribute bits. Changes build up from one case to the next.
    std::string header(18, '\0');
    header[2] = 2;
    header[16] = 32;  // 32-bit pixels need 8 attribute bits
    EXPECT_EQ(probe(tga_init, "sky.tga", header), kMapNotValid);
    header[17] = 8;
    EXPECT_EQ(probe(tga_init, "sky.tga", header), 0);
    header[2] = 1;  // colour-mapped needs 8-bit pixels
    EXPECT_EQ(probe(tga_init, "sky.tga", header), kMapUnsupported);
    header[2] = 7;
    EXPECT_EQ(probe(tga_init, "sky.tga", header), kMapNotValid);
    EXPECT_EQ(probe(tga_init, "sky.tga", header.substr(0, 10)), kXchReadWrite);
}

TEST_F(MapProbesTest, AnimationHeaders) {
    const IndexImage small = test_image(320, 200, 6);
    const IndexImage large = test_image(640, 480, 8);
    // The size of 640 by 480 is refused under 0xAF11 and accepted under 0xAF12 just below.
    FliBuilder large_fli = fli_header(0xAF11, 640, 480);
    large_fli.begin(0xF1FA).u16(1).u32(0).u32(0);
    copy_chunk(large_fli, large);
    large_fli.end();
    EXPECT_EQ(probe(fli_init, "big.fli", finish_fli(large_fli)), kMapNotValid);
    EXPECT_EQ(probe(fli_init, "big.flc", flc_map(large)), 0);
    EXPECT_EQ(info_.width, 640);
    EXPECT_EQ(info_.row_bytes, 640);
    std::string sized = fli_map(small);
    EXPECT_EQ(probe(fli_init, "a.fli", sized + '\0'), kMapNotValid);
    // The count is 1 and its high byte is already 0, so clearing the low byte is enough.
    sized[6] = 0;  // no frames
    EXPECT_EQ(probe(fli_init, "a.fli", sized), kMapNotValid);
    // Built afresh, so that the refusal below comes from the magic 0xAF13 and not from the missing
    // frames.
    sized = fli_map(small);
    sized[4] = 0x13;
    EXPECT_EQ(probe(fli_init, "a.fli", sized), kMapNotValid);
    EXPECT_EQ(probe(fli_init, "a.gif", fli_map(small)), kMapNotMine);
    // A cel is tried first; a ".cel" map that is no cel is read as FLI/FLC.
    EXPECT_EQ(probe(fli_init, "a.cel", fli_map(small)), 0);
    EXPECT_EQ(info_.width, 320);
    std::string cel = cel_map(small, 1, 2);
    EXPECT_EQ(probe(fli_init, "a.cel", cel), 0);
    EXPECT_EQ(info_.x_origin, 1);
    EXPECT_EQ(info_.y_origin, 2);
    cel[10] = 4;  // depth 4
    EXPECT_EQ(probe(fli_init, "a.cel", cel), kMapNotValid);
}

TEST_F(MapProbesTest, FramesOfAnimations) {
    const IndexImage image = test_image(320, 200, 8);
    // A delta chunk before the byte-run chunk: the byte-run chunk is used.
    FliBuilder delta = fli_header(0xAF12, 320, 200);
    delta.begin(0xF1FA).u16(3).u32(0).u32(0);
    palette_chunk(delta, image, 4);
    // A delta of zero lines, eight bytes in all, which changes no pixel.
    delta.begin(7).u16(0).end();
    brun_chunk(delta, image);
    delta.end();
    write_map("delta.flc", finish_fli(delta));
    int code = 0;
    EXPECT_EQ(convert("delta.flc", &code), "delta.tga");
    dir_.leave("maps/delta.tga");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 192000 bytes.
    EXPECT_TRUE(tga_pixels(map_path("delta.tga")) == image_pixels(image, false));

    // A prefix centre of (160, 100) on a 320×200 image: origin (0, 0).
    write_map("centred.flc", flc_map(image, 160, 100));
    EXPECT_EQ(convert("centred.flc", &code), "centred.tga");
    dir_.leave("maps/centred.tga");
    // Bytes 8 to 11 of a Targa header hold the x and y origin, 16 bits each.
    const std::string header = dir_.read("maps/centred.tga").substr(8, 4);
    EXPECT_EQ(header, std::string(4, '\0'));

    // A frame without an image chunk, and a file without a frame.
    FliBuilder empty = fli_header(0xAF12, 320, 200);
    empty.begin(0xF1FA).u16(1).u32(0).u32(0);
    palette_chunk(empty, image, 4);
    empty.end();
    write_map("empty.flc", finish_fli(empty));
    EXPECT_EQ(convert("empty.flc", &code), "");
    EXPECT_EQ(code, kMapUnsupported);
    FliBuilder frameless = fli_header(0xAF12, 320, 200);
    // The header still announces one frame, but only an empty prefix chunk follows it.
    frameless.begin(0xF100).u16(0).u32(0).u32(0).end();
    write_map("frameless.flc", finish_fli(frameless));
    EXPECT_EQ(convert("frameless.flc", &code), "");
    EXPECT_EQ(code, kMapUnsupported);
}

}  // namespace
