// Maps built in the tests from the published layouts (FLI, FLC, CEL, an RLE4 bitmap) and the
// fixture that converts them along LUCMAPS: the fake host with render.xmx open and a
// temporary map folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/frame/tests/fake_host.h"
#include "testing/temp_dir.h"

// An image of palette indices with its palette (red, green, blue 0..255 per entry).
struct IndexImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> indices;  // top row first
    std::uint8_t palette[256][3] = {};
};
// A deterministic image with runs and single pixels, and a palette in `bits` bits a component.
IndexImage test_image(int width, int height, int bits);

// Little-endian bytes of a file, with chunks of the FLI kind (u32 size first, then u16 type)
// whose sizes are patched when they end.
class FliBuilder {
  public:
    FliBuilder& u8(std::uint8_t value);
    FliBuilder& u16(std::uint16_t value);
    FliBuilder& u32(std::uint32_t value);
    FliBuilder& bytes(const std::vector<std::uint8_t>& data);
    FliBuilder& begin(std::uint16_t type);
    FliBuilder& end();
    FliBuilder& pad_to(std::size_t size);
    std::string& data() { return data_; }

  private:
    std::string data_;
    std::vector<std::size_t> open_;
};

// The FLI/FLC header (128 bytes) with the file size patched by finish_fli.
FliBuilder fli_header(std::uint16_t magic, int width, int height, int frames = 1);
std::string finish_fli(FliBuilder& builder);
// A palette chunk (4: 8-bit, 11: 6-bit) of one packet setting all 256 entries (count byte 0).
void palette_chunk(FliBuilder& builder, const IndexImage& image, int type);
// The image as a byte-run (15) or uncompressed (16) chunk.
void brun_chunk(FliBuilder& builder, const IndexImage& image);
void copy_chunk(FliBuilder& builder, const IndexImage& image);

// The three maps of the conversion: a 320×200 FLI (6-bit palette, byte run), a 640×480 FLC
// (8-bit palette, a prefix chunk, uncompressed) and an 8-bit CEL.
std::string fli_map(const IndexImage& image);
std::string flc_map(const IndexImage& image, int centre_x = 320, int centre_y = 240);
std::string cel_map(const IndexImage& image, int x, int y);
// A 4-bit RLE bitmap (compression 2), written from the bitmap layout.
std::string rle4_bmp();

// Pixels as rows of red, green, blue bytes, top row first ("" when the tool failed): a Targa as
// netpbm's tgatoppm reads it, the first frame of an animation as ffmpeg decodes it, and an
// index image through its palette (6-bit components widened as the readers widen them).
std::string tga_pixels(const std::string& path);
std::string ffmpeg_pixels(const std::string& path);
std::string image_pixels(const IndexImage& image, bool six_bit);

class MapTest : public MessageFileHostTest {
  protected:
    void SetUp() override;
    // The map folder on LUCMAPS.
    std::string map_path(const std::string& name) const { return dir_.path("maps/" + name); }
    std::string write_map(const std::string& name, const std::string& bytes) {
        return dir_.write("maps/" + name, bytes);
    }
    // imgr_convert_map under a frame of the test: its result ("" for none) and the code that
    // reached the frame (0 for none).
    std::string convert(const std::string& name, int* code);

    quill::testing::TempDir dir_;
};
