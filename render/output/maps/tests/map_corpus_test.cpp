// Truncated and corrupted maps of every reader (run under the sanitizers): each conversion ends
// with its code or a correct read, and leaves only the map behind. The minimised bad files of
// tests/data are converted with the code of their fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include <tiffio.h>

#include "render/modelx/xch.h"
#include "render/output/maps/maps.h"
#include "render/output/maps/tests/map_files.h"
#include "testing/run_command.h"

namespace {

const std::set<int> kCodes = {
    0,           kXchMapFile,     kXchSeek,        kXchReadWrite,    kMapNotValid,
    kMapNotMine, kMapUnsupported, kMapCompression, kXchNotOpenedRead};

class MapCorpusTest : public MapTest {
  protected:
    // libtiff's own reports of the corrupted files are not wanted on the test's output.
    void SetUp() override {
        MapTest::SetUp();
        errors_ = TIFFSetErrorHandler(nullptr);
        warnings_ = TIFFSetWarningHandler(nullptr);
    }
    void TearDown() override {
        TIFFSetErrorHandler(errors_);
        TIFFSetWarningHandler(warnings_);
        MapTest::TearDown();
    }

    // Converts `bytes` as map `name`; the code, after checking it and removing any output.
    int convert_once(const std::string& name, const std::string& bytes) {
        write_map(name, bytes);
        int code = 0;
        const std::string result = convert(name, &code);
        EXPECT_TRUE(kCodes.count(code) == 1) << name << ": code " << code;
        if (code == 0) {
            EXPECT_FALSE(result.empty()) << name;
        }
        if (!result.empty() && result != name) {
            std::filesystem::remove(map_path(result));
        }
        return code;
    }

    // Every truncation (with the FLI size field following it, so the reader goes past its
    // header) and seeded byte changes, half of them in the first 160 bytes.
    void mutate(const std::string& name, const std::string& bytes, bool patch_size, int rounds) {
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            std::string cut = bytes.substr(0, length);
            if (patch_size && length >= 4) {
                for (int i = 0; i < 4; ++i) cut[i] = static_cast<char>(length >> (8 * i));
            }
            convert_once(name, cut);
        }
        std::mt19937 random(static_cast<unsigned>(bytes.size()));
        for (int round = 0; round < rounds; ++round) {
            std::string changed = bytes;
            const std::size_t span =
                round % 2 == 0 ? std::min<std::size_t>(160, bytes.size()) : bytes.size();
            for (int i = 0, n = 1 + static_cast<int>(random() % 3); i < n; ++i) {
                changed[random() % span] = static_cast<char>(random());
            }
            convert_once(name, changed);
        }
    }

    std::string tool(const std::string& command) {
        return quill::testing::run_command("(" + command + ") 2>/dev/null").output;
    }

    TIFFErrorHandler errors_ = nullptr;
    TIFFErrorHandler warnings_ = nullptr;
};

TEST_F(MapCorpusTest, Animations) {
    const IndexImage small = test_image(24, 6, 8);
    FliBuilder brun = fli_header(0xAF12, small.width, small.height);
    brun.begin(0xF1FA).u16(2).u32(0).u32(0);
    palette_chunk(brun, small, 11);
    brun_chunk(brun, small);
    brun.end();
    mutate("run.flc", finish_fli(brun), true, 600);
    mutate("copy.flc", flc_map(small, 12, 3), true, 300);
    mutate("glass.cel", cel_map(small, 1, 1), false, 300);
}

TEST_F(MapCorpusTest, ProbedMaps) {
    const std::string ppm = dir_.write("c.ppm", "P6 5 3 255\n" + std::string(45, '\x21'));
    mutate("a.bmp", tool("ppmtobmp -bpp 8 '" + ppm + "'"), false, 300);
    mutate("a.gif", tool("pamtogif '" + ppm + "' | gifsicle --delay 5"), false, 300);
    mutate("a.tif", tool("pnmtotiff -color -truecolor '" + ppm + "'"), false, 300);
    mutate("a.tga", tool("pamtotga -rgb '" + ppm + "'"), false, 100);
    write_map("fire.fli", fli_map(test_image(320, 200, 6)));
    mutate("a.rdr", "; comment\n\n fire.fli \n", false, 200);
}

TEST_F(MapCorpusTest, KeptBadFiles) {
    const std::pair<const char*, int> cases[] = {
        {"brun_run_past_row.flc", kMapUnsupported},
        {"brun_literal_past_row.flc", kMapUnsupported},
        {"palette_past_entry_255.flc", 0},
        {"chunk_size_below_header.flc", kMapUnsupported},
        {"chunk_past_file_end.flc", kMapUnsupported},
        {"copy_short_of_image.flc", kXchReadWrite},
        {"zero_size_image.flc", kMapNotValid},
        {"redirect_escape.rdr", kMapNotValid},
    };
    for (const auto& [name, expected] : cases) {
        std::ifstream in(std::string(MAP_TEST_DATA) + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        ASSERT_FALSE(bytes.str().empty()) << name;
        EXPECT_EQ(convert_once(name, bytes.str()), expected) << name;
    }
}

}  // namespace
