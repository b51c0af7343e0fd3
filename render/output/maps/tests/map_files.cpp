/*
 * Builds small map files as byte strings and turns images into plain pixel bytes, so that a
 * conversion can be compared with the image it started from. An IndexImage goes through FliBuilder
 * into a file string; after the conversion an outside program decodes the file, and image_pixels
 * gives the bytes expected from the same image. FliBuilder keeps a stack of open chunks, so each
 * begin needs its end before finish_fli stamps the total length. MapTest points the host at
 * temporary folders before a test converts anything and stops raised errors at its own frame.
 */
#include "render/output/maps/tests/map_files.h"

#include <cctype>

#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"
#include "testing/run_command.h"

// Indices depend on x and y alone, so equal arguments give equal images. Row 0 starts 0, 29, 58,
// and then x 12 to 19 give 1 and x 20 to 29 give 2.
IndexImage test_image(int width, int height, int bits) {
    IndexImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs of ten pixels, with single pixels at the left edge of every row.
            const int index = x < 12 ? (x * 29 + y * 7) % 256 : (x / 10 + y * 3) % 256;
            image.indices.push_back(static_cast<std::uint8_t>(index));
        }
    }
    // The highest component value, 63 for 6 bits and 255 for 8; the remainders below keep the
    // components within it.
    const int top = (1 << bits) - 1;
    for (int i = 0; i < 256; ++i) {
        image.palette[i][0] = static_cast<std::uint8_t>(i % (top + 1));
        image.palette[i][1] = static_cast<std::uint8_t>((i * 7 + 3) % (top + 1));
        image.palette[i][2] = static_cast<std::uint8_t>((top - i * 13 % (top + 1)));
    }
    return image;
}

FliBuilder& FliBuilder::u8(std::uint8_t value) {
    data_ += static_cast<char>(value);
    return *this;
}

// Low byte first on any machine: 0xF1FA becomes FA, F1.
FliBuilder& FliBuilder::u16(std::uint16_t value) {
    return u8(value & 0xFF).u8(value >> 8);
}

FliBuilder& FliBuilder::u32(std::uint32_t value) {
    return u16(value & 0xFFFF).u16(value >> 16);
}

FliBuilder& FliBuilder::bytes(const std::vector<std::uint8_t>& data) {
    data_.append(data.begin(), data.end());
    return *this;
}

// Remembers where the chunk starts and writes 0 as its size until end knows the real one.
FliBuilder& FliBuilder::begin(std::uint16_t type) {
    open_.push_back(data_.size());
    return u32(0).u16(type);
}

// Closes the chunk opened last, so nested chunks end from the inside out and one must be open. The
// size counts its own field too: a chunk holding a single u16 gets 4 + 2 + 2 = 8.
FliBuilder& FliBuilder::end() {
    const std::size_t start = open_.back();
    open_.pop_back();
    const auto size = static_cast<std::uint32_t>(data_.size() - start);
    for (int i = 0; i < 4; ++i) data_[start + i] = static_cast<char>(size >> (8 * i));
    return *this;
}

// The argument is the length of the whole buffer, not a number of bytes to add; a value below the
// present length would cut data off.
FliBuilder& FliBuilder::pad_to(std::size_t size) {
    data_.resize(size, '\0');
    return *this;
}

// Puts the magic at byte 4, the frame count at 6, the width at 8 and the height at 10; the first
// four bytes stay 0 until the total length is known.
FliBuilder fli_header(std::uint16_t magic, int width, int height, int frames) {
    FliBuilder b;
    b.u32(0).u16(magic).u16(static_cast<std::uint16_t>(frames));
    b.u16(static_cast<std::uint16_t>(width)).u16(static_cast<std::uint16_t>(height));
    b.u16(8).u16(0).u16(5);  // depth, flags, speed
    return b.pad_to(128);
}

std::string finish_fli(FliBuilder& builder) {
    std::string& data = builder.data();
    const auto size = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) data[i] = static_cast<char>(size >> (8 * i));
    return data;
}

// Components go out unchanged whatever the type, so type 11 needs an image made with 6 bits.
void palette_chunk(FliBuilder& builder, const IndexImage& image, int type) {
    builder.begin(static_cast<std::uint16_t>(type)).u16(1).u8(0).u8(0);
    for (const auto& entry : image.palette) builder.u8(entry[0]).u8(entry[1]).u8(entry[2]);
    builder.end();
}

void brun_chunk(FliBuilder& builder, const IndexImage& image) {
    builder.begin(15);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.indices.data() + y * image.width;
        builder.u8(0);
        for (int x = 0; x < image.width;) {
            int run = 1;
            while (x + run < image.width && run < 127 && row[x + run] == row[x]) ++run;
            // Three equal pixels are the shortest run packed; the limit of 127 keeps the count
            // positive as a signed byte.
            if (run >= 3) {
                builder.u8(static_cast<std::uint8_t>(run)).u8(row[x]);
                x += run;
                continue;
            }
            int literal = 0;
            // The literal stops where three equal pixels begin. The row 5 6 7 7 7 8 becomes FE 05
            // 06, then 03 07, then FF 08.
            while (x + literal < image.width && literal < 127 &&
                   !(x + literal + 2 < image.width && row[x + literal] == row[x + literal + 1] &&
                     row[x + literal] == row[x + literal + 2])) {
                ++literal;
            }
            if (literal == 0) literal = 1;
            builder.u8(static_cast<std::uint8_t>(-literal));
            for (int i = 0; i < literal; ++i) builder.u8(row[x + i]);
            x += literal;
        }
    }
    builder.end();
}

void copy_chunk(FliBuilder& builder, const IndexImage& image) {
    builder.begin(16).bytes(image.indices).end();
}

std::string fli_map(const IndexImage& image) {
    FliBuilder b = fli_header(0xAF11, image.width, image.height);
    // The 2 is the number of chunks in the frame and must match the calls below.
    b.begin(0xF1FA).u16(2).u32(0).u32(0);
    palette_chunk(b, image, 11);
    brun_chunk(b, image);
    b.end();
    return finish_fli(b);
}

std::string flc_map(const IndexImage& image, int centre_x, int centre_y) {
    FliBuilder b = fli_header(0xAF12, image.width, image.height);
    b.begin(0xF100).u16(1).u32(0).u32(0);
    b.begin(3).u16(static_cast<std::uint16_t>(centre_x)).u16(static_cast<std::uint16_t>(centre_y));
    // Closes the centre chunk and then the prefix, so that the frame follows the prefix instead of
    // lying inside it.
    b.end().end();
    b.begin(0xF1FA).u16(2).u32(0).u32(0);
    palette_chunk(b, image, 4);
    copy_chunk(b, image);
    b.end();
    return finish_fli(b);
}

// The palette starts at byte 32 and takes 768 bytes, so the indices start at byte 800.
std::string cel_map(const IndexImage& image, int x, int y) {
    FliBuilder b;
    b.u16(0x9119).u16(static_cast<std::uint16_t>(image.width));
    b.u16(static_cast<std::uint16_t>(image.height)).u16(static_cast<std::uint16_t>(x));
    b.u16(static_cast<std::uint16_t>(y)).u8(8).u8(0);
    b.u32(static_cast<std::uint32_t>(image.indices.size())).pad_to(32);
    for (const auto& entry : image.palette) b.u8(entry[0]).u8(entry[1]).u8(entry[2]);
    b.bytes(image.indices);
    return b.data();
}

std::string rle4_bmp() {
    FliBuilder b;
    const std::vector<std::uint8_t> pixels = {4, 0x12, 0, 1};  // a run of four, end of bitmap
    // The pixels start at 14 + 40 + 64 = 118, and their four bytes make a file of 122.
    b.u16(0x4D42).u32(static_cast<std::uint32_t>(14 + 40 + 64 + pixels.size()));
    b.u16(0).u16(0).u32(14 + 40 + 64);
    b.u32(40).u32(4).u32(1).u16(1).u16(4).u32(2).u32(static_cast<std::uint32_t>(pixels.size()));
    b.u32(2835).u32(2835).u32(16).u32(16);
    for (int i = 0; i < 16; ++i) b.u8(static_cast<std::uint8_t>(i * 16)).u8(0).u8(0).u8(0);
    b.bytes(pixels);
    return b.data();
}

std::string raster_of_ppm(const std::string& ppm) {
    // "P6", width, height and maxval, each after white space, then one white-space byte.
    std::size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
        while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    }
    // Skips exactly one byte, because the first pixel bytes may themselves look like white space.
    return at < ppm.size() ? ppm.substr(at + 1) : "";
}

std::string tga_pixels(const std::string& path) {
    const quill::testing::CommandResult result =
        quill::testing::run_command("tgatoppm '" + path + "' 2>/dev/null");
    return result.status == 0 ? raster_of_ppm(result.output) : "";
}

std::string ffmpeg_pixels(const std::string& path) {
    const quill::testing::CommandResult result =
        quill::testing::run_command("ffmpeg -loglevel error -i '" + path +
                                    "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    return result.status == 0 ? result.output : "";
}

std::string image_pixels(const IndexImage& image, bool six_bit) {
    std::string pixels;
    for (const std::uint8_t index : image.indices) {
        for (const std::uint8_t c : image.palette[index]) {
            // Repeats the top bits at the bottom so that the full range is reached: 63 becomes
            // 255, 32 becomes 130 and 0 stays 0.
            pixels += static_cast<char>(six_bit ? (c << 2) | (c >> 4) : c);
        }
    }
    return pixels;
}

void MapTest::SetUp() {
    MessageFileHostTest::SetUp();
    host().environment["LUCMAPS"] = dir_.path("maps");
    host().variables["DWGPREFIX"] = {RV_STRING, 0, dir_.path("drawing") + "/"};
    xch_set_error(0, nullptr);
}

std::string MapTest::convert(const std::string& name, int* code) {
    xch_set_error(0, nullptr);
    *code = 0;
    std::string result;
    // A raised error leaves the result empty and ends here, since pass_on is 0; the code tells it
    // apart from a conversion that returned null.
    xch_protect(
        [&] {
            const char* converted = imgr_convert_map(name.c_str());
            result = converted != nullptr ? converted : "";
        },
        [&](ErrorFrame& frame) {
            *code = xch_last_code();
            frame.pass_on = 0;
        });
    return result;
}
