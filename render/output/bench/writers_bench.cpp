// The image writers on a rendered 1920 x 1080 picture, each beside its anchor in the same run
// (testing/anchor_ratio.h reports ratio = writer's time / anchor's time):
//   Ppm, Tga24, Bmp8  raw PPM, uncompressed 24-bit Targa and 8-bit BMP; anchor: memcpy of as
//                     many bytes as the file holds (goal: ratio 4 at most)
//   TiffLzw           24-bit TIFF with LZW; anchor: libtiff writing the same rows with LZW, one
//                     row a strip, into memory (goal 1.5)
//   Gif               8-bit GIF; anchor: giflib's encoder on the same indices (goal 1.5)
// Every writer writes into a memory sink through the 8192-byte write buffer.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "render/output/image_writers.h"
#include "testing/anchor_ratio.h"

namespace {
constexpr int kWidth = 1920, kHeight = 1080;

// A shaded picture: two lit spheres on a floor gradient, as the renderer leaves them, in the
// device's buffer layout (row 0 the bottom row): 32-bit words and, for the 8-bit writers, a
// 6 x 7 x 6 colour cube's indices.
struct Picture {
    // Each buffer holds 1084 rows, four more than the picture. The constructor fills the first
    // 1080, the height the fetches are given, and the rest stay zero.
    std::vector<unsigned char> words, indices;
    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};

    Picture()
        : words(4 * static_cast<std::size_t>(kWidth) * (kHeight + 4)),
          indices(static_cast<std::size_t>(kWidth) * (kHeight + 4)) {
        // An entry number is red level x 42 + green level x 6 + blue level, so the last one is 5 x
        // 42 + 6 x 6 + 5 = 251, which gives 255, 252, 255. Entries 252 to 255 stay black.
        for (int i = 0; i < 252; ++i) {
            red[i] = static_cast<unsigned char>(i / 42 * 51);
            green[i] = static_cast<unsigned char>(i / 6 % 7 * 42);
            blue[i] = static_cast<unsigned char>(i % 6 * 51);
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                double r = 40 + 60.0 * y / kHeight, g = 50 + 50.0 * y / kHeight, b = 90;
                // The spheres span columns 300 to 900 and 1050 to 1550, so they never overlap and
                // their order does not matter.
                for (auto [cx, cy, radius, tint] :
                     {std::tuple{600.0, 500.0, 300.0, 0}, std::tuple{1300.0, 600.0, 250.0, 1}}) {
                    const double dx = (x - cx) / radius, dy = (y - cy) / radius;
                    if (dx * dx + dy * dy < 1) {
                        // The light direction (-0.3, 0.3, 0.8) has length about 0.906, so shade
                        // lies between 0.2 and about 0.92. At a sphere's centre it is 0.2 + 0.8 x
                        // 0.8 = 0.84, which gives the first sphere a red of 214.
                        const double shade =
                            0.2 + 0.8 * std::max(0.0, std::sqrt(1 - dx * dx - dy * dy) * 0.8 -
                                                          dx * 0.3 + dy * 0.3);
                        r = 255 * shade * (tint == 0 ? 1.0 : 0.4);
                        g = 255 * shade * 0.6;
                        b = 255 * shade * (tint == 0 ? 0.3 : 1.0);
                    }
                }
                // y counts from the top here, so y = 0 lands in buffer row 1079.
                const std::size_t at = static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x;
                unsigned char* p = &words[4 * at];
                p[0] = static_cast<unsigned char>(std::min(255.0, b));
                p[1] = static_cast<unsigned char>(std::min(255.0, g));
                p[2] = static_cast<unsigned char>(std::min(255.0, r));
                // Each channel is rounded down to its cube level. The first sphere's centre, red
                // 214, green 128, blue 64, gives 4 x 42 + 3 x 6 + 1 = 187, whose palette colour is
                // 204, 126, 51.
                indices[at] =
                    static_cast<unsigned char>(p[2] / 51 * 42 + p[1] / 42 * 6 + p[0] / 51);
            }
        }
    }
    PixelFetch rgb() const {
        return PixelFetch(FetchKind::word32, words.data(), 4 * kWidth, kWidth, kHeight);
    }
    PixelFetch bytes() const {
        return PixelFetch(FetchKind::byte, indices.data(), kWidth, kWidth, kHeight);
    }
    ImagePalette palette() const { return {red, green, blue}; }
};
const Picture& picture() {
    // Built on the first call and kept until exit, so the pointers handed to the fetches stay
    // valid through all benchmarks.
    static const Picture p;
    return p;
}

// One writer run into memory, the sink's room kept from run to run as the anchors' is; its size
// for the anchors.
std::size_t run_writer(const std::function<WriterError(ImgwOutput&)>& writer) {
    static BufferSink sink;
    sink.bytes.clear();
    ImgwOutput out(sink, "bench");
    if (writer(out) != WriterError::none) std::abort();
    return sink.bytes.size();
}

void writer_bench(benchmark::State& state, const std::function<WriterError(ImgwOutput&)>& writer) {
    // Builds the picture before the loop, so that its cost stays out of the first timed pass.
    picture();
    std::size_t bytes = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bytes = run_writer(writer));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void memcpy_bench(benchmark::State& state, const std::function<WriterError(ImgwOutput&)>& writer) {
    // One untimed run finds the file's size. For the BMP it is 54 + 4 x 256 + 1920 x 1080 =
    // 2,074,678 bytes.
    const std::size_t bytes = run_writer(writer);
    // Both buffers are written here, so the cost of touching their memory for the first time falls
    // outside the timed copies.
    std::vector<unsigned char> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume that the copied bytes are read; without it the memcpy could be
        // dropped as dead.
        benchmark::ClobberMemory();
    }
}

WriterError ppm(ImgwOutput& out) {
    return imgw_ppm(out, true, 24, {}, picture().rgb());
}
WriterError tga24(ImgwOutput& out) {
    return imgw_tga(out, 24, false, true, 0, {}, picture().rgb());
}
WriterError bmp8(ImgwOutput& out) {
    // The colour count must equal 2^depth, here 256, or imgw_bmp refuses and run_writer aborts.
    // The four unused black entries are therefore written too.
    return imgw_bmp(out, 8, 256, picture().palette(), picture().bytes());
}

void BM_PpmAnchor(benchmark::State& state) {
    memcpy_bench(state, ppm);
}
void BM_Ppm(benchmark::State& state) {
    writer_bench(state, ppm);
}
void BM_Tga24Anchor(benchmark::State& state) {
    memcpy_bench(state, tga24);
}
void BM_Tga24(benchmark::State& state) {
    writer_bench(state, tga24);
}
void BM_Bmp8Anchor(benchmark::State& state) {
    memcpy_bench(state, bmp8);
}
void BM_Bmp8(benchmark::State& state) {
    writer_bench(state, bmp8);
}
BENCHMARK(BM_PpmAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ppm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga24Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tga24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bmp8Anchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bmp8)->Unit(benchmark::kMillisecond);

// libtiff into a growing memory buffer through its client procedures.
struct MemoryFile {
    std::vector<unsigned char> bytes;
    // The position of the next write, kept apart from the length, which is bytes.size(). A seek
    // may leave it anywhere without changing the length.
    toff_t at = 0;
};
tsize_t mem_read(thandle_t, tdata_t, tsize_t) {
    return 0;
}
// Overwrites in place and grows the buffer only past its end. With 8 bytes held and the position
// at 8, a write of 100 resizes to 108. Overwriting matters because libtiff seeks back to put the
// directory's offset into the header.
tsize_t mem_write(thandle_t handle, tdata_t data, tsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (file->at + static_cast<toff_t>(size) > file->bytes.size())
        file->bytes.resize(file->at + static_cast<toff_t>(size));
    std::memcpy(file->bytes.data() + file->at, data, static_cast<std::size_t>(size));
    file->at += static_cast<toff_t>(size);
    return size;
}
toff_t mem_seek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (whence == SEEK_SET) file->at = offset;
    if (whence == SEEK_CUR) file->at += offset;
    if (whence == SEEK_END) file->at = file->bytes.size() + offset;
    return file->at;
}
// Nothing to release: the MemoryFile belongs to the benchmark loop, which still reads its bytes
// after TIFFClose.
int mem_close(thandle_t) {
    return 0;
}
toff_t mem_size(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}
// Returning 0 tells libtiff that the file cannot be mapped, so mem_unmap has nothing to undo.
int mem_map(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void mem_unmap(thandle_t, tdata_t, toff_t) {}

void BM_TiffLzwAnchor(benchmark::State& state) {
    const PixelFetch fetch = picture().rgb();
    std::vector<unsigned char> row(3 * kWidth);
    for (auto _ : state) {
        MemoryFile file;
        // 8 MiB is more than the 6,220,800 bytes of raw samples, so the buffer need not be
        // reallocated unless LZW expands the picture well beyond its raw size.
        file.bytes.reserve(8u << 20);
        TIFF* tiff = TIFFClientOpen("bench", "w", &file, mem_read, mem_write, mem_seek, mem_close,
                                    mem_size, mem_map, mem_unmap);
        // The tags must be set before the first scanline, since libtiff refuses to change the
        // layout once writing has begun.
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // LZW starts afresh in each strip, so this makes 1080 separately compressed rows.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The unpacking from words is timed too, as the writer under test also starts from
                // the fetch. Red is in bits 16 to 23, matching the blue, green, red byte order the
                // picture stores.
                const std::uint32_t v = fetch.pixel(x, y);
                row[3 * x] = static_cast<unsigned char>(v >> 16);
                row[3 * x + 1] = static_cast<unsigned char>(v >> 8);
                row[3 * x + 2] = static_cast<unsigned char>(v);
            }
            TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
        }
        // Flushes the last strip and writes the directory, so the file is complete only after this
        // call.
        TIFFClose(tiff);
        benchmark::DoNotOptimize(file.bytes.data());
    }
}
void BM_TiffLzw(benchmark::State& state) {
    writer_bench(
        state, [](ImgwOutput& out) { return imgw_tiff(out, true, 24, 256, {}, picture().rgb()); });
}
BENCHMARK(BM_TiffLzwAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLzw)->Unit(benchmark::kMillisecond);

// giflib takes a return value other than count as a failed write. UserData is the string passed to
// EGifOpen.
int gif_output(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::string*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return count;
}

void BM_GifAnchor(benchmark::State& state) {
    const Picture& p = picture();
    const PixelFetch fetch = p.bytes();
    std::vector<GifPixelType> row(kWidth);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {p.red[i], p.green[i], p.blue[i]};
    for (auto _ : state) {
        std::string bytes;
        bytes.reserve(8u << 20);
        int error = 0;
        GifFileType* gif = EGifOpen(&bytes, gif_output, &error);
        // giflib wants a power of two here, hence all 256 entries although the picture uses 252.
        // The screen descriptor takes its own copy of the map, so this one is freed separately
        // below.
        ColorMapObject* map = GifMakeMapObject(256, colours);
        // Must precede the screen descriptor, which writes the signature; false selects GIF87a.
        EGifSetGifVersion(gif, false);
        EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
        // With no local map the image uses the screen's, and without interlacing the rows go out
        // from top to bottom.
        EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(fetch.pixel(x, y));
            EGifPutLine(gif, row.data(), kWidth);
        }
        // Writes the trailer and frees gif, so the string is complete only after this.
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        benchmark::DoNotOptimize(bytes.data());
    }
}
void BM_Gif(benchmark::State& state) {
    writer_bench(state, [](ImgwOutput& out) {
        return imgw_gif(out, false, 8, picture().palette(), picture().bytes());
    });
}
BENCHMARK(BM_GifAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Each pair is a writer and its anchor, by the names BENCHMARK registers, which are the
    // function names. Renaming a benchmark function means changing its string here as well.
    return quill::testing::run_with_anchor_ratios(argc, argv,
                                                  {{"BM_Ppm", "BM_PpmAnchor"},
                                                   {"BM_Tga24", "BM_Tga24Anchor"},
                                                   {"BM_Bmp8", "BM_Bmp8Anchor"},
                                                   {"BM_TiffLzw", "BM_TiffLzwAnchor"},
                                                   {"BM_Gif", "BM_GifAnchor"}});
}
