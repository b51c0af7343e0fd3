// Metafile children's files and clipboard: saved with "WrtHdr" behind the placeable header and
// without it as a plain metafile, both read by libwmf's wmf2svg with every polygon, no
// temporary file left behind; the clipboard's metafile picture with the mapping of
// "KeepAspect".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/endian.h"
#include "platform/global_memory.h"
#include "render/output/rwin.h"
#include "render/output/tests/rwin_metafile_fixture.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

using rwin_testing::MetafileChildTest;

// Saves one recorded scene to disk, to the clipboard and back into a new child, and compares the
// bytes at each stop with the metafile in memory. SetUp records the scene, so a test starts with a
// finished metafile in child_ and only has to choose settings. Files live in dir_, where a test
// names those it expects with leave() and can then ask unexpected() for strays. The last test
// feeds damaged files to the same loader and replays those it accepts.
class RwinMetafileFileTest : public MetafileChildTest {
  protected:
    void SetUp() override {
        MetafileChildTest::SetUp();
        dir_.write("tmp/.keep", "");
        // TMP points inside dir_, so a temporary file left there shows up in unexpected().
        setenv("TMP", dir_.path("tmp").c_str(), 1);
        // Two red strips, the blue half and the green square make the four polygons the tests
        // count.
        record_scene(2);
    }
    void TearDown() override {
        unsetenv("TMP");
        MetafileChildTest::TearDown();
    }
    // The polygons wmf2svg finds in the file.
    std::size_t svg_polygons(const std::string& name) {
        dir_.leave(name + ".svg");
        return rwin_testing::wmf2svg_polygons(dir_.path(name), dir_.path(name + ".svg"));
    }
    // A metafile's first header word is its type, 1 in memory and 2 on disk; a saved file must
    // match the child's bits in everything else.
    std::vector<std::uint8_t> disk_bytes() const {
        std::vector<std::uint8_t> bytes = platform::metafile_bits(child_.metafile).value();
        platform::store_le16(bytes.data(), 2);
        return bytes;
    }
    quill::testing::TempDir dir_;
};

TEST_F(RwinMetafileFileTest, WithHeaderTheFileStartsWithThePlaceableHeader) {
    const std::string path = dir_.path("vista.wmf");
    dir_.leave("vista.wmf");
    ASSERT_EQ(rwin_save(0, child_, path.c_str(), window_), 1);
    const std::string file = dir_.read("vista.wmf");
    // The placeable header takes 22 bytes, and the reads below rely on them being there.
    ASSERT_GT(file.size(), 22u);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    EXPECT_EQ(platform::load_le32(bytes), 0x9AC6CDD7u);
    EXPECT_EQ(static_cast<std::int16_t>(platform::load_le16(bytes + 6)), 0);     // left
    EXPECT_EQ(static_cast<std::int16_t>(platform::load_le16(bytes + 8)), 0);     // top
    // Right and bottom repeat the recorded size; 32500 still fits a signed 16-bit word, whose
    // limit is 32767.
    EXPECT_EQ(static_cast<std::int16_t>(platform::load_le16(bytes + 10)), 32500);
    EXPECT_EQ(static_cast<std::int16_t>(platform::load_le16(bytes + 12)), 8125);
    // w x 96 / s with s = client width x h / w = 200 x 8125 / 32500.
    EXPECT_EQ(platform::load_le16(bytes + 14), 32500 * 96 / 50);
    // The checksum is the XOR of the ten 16-bit words in bytes 0 to 19 and is stored right after
    // them.
    std::uint16_t checksum = 0;
    for (int at = 0; at < 20; at += 2) checksum ^= platform::load_le16(bytes + at);
    EXPECT_EQ(platform::load_le16(bytes + 20), checksum);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes + 22, bytes + file.size()), disk_bytes());
    EXPECT_EQ(svg_polygons("vista.wmf"), 4u);
    EXPECT_TRUE(dir_.unexpected().empty());  // no temporary file left
}

TEST_F(RwinMetafileFileTest, WithoutHeaderAPlainMetafileIsWritten) {
    // The base SetUp resets the settings for each test, so this needs no undoing.
    rwin_settings().write_header = 0;
    const std::string path = dir_.path("plain.wmf");
    dir_.leave("plain.wmf");
    ASSERT_EQ(rwin_save(0, child_, path.c_str(), window_), 1);
    const std::string file = dir_.read("plain.wmf");
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.end()), disk_bytes());
    EXPECT_EQ(svg_polygons("plain.wmf"), 4u);
}

TEST_F(RwinMetafileFileTest, AFailedSaveReportsString508) {
    // Nothing creates the directory "missing", so the file cannot be created and the save has to
    // return 0.
    EXPECT_EQ(rwin_save(0, child_, dir_.path("missing/x.wmf").c_str(), window_), 0);
    EXPECT_TRUE(dir_.unexpected().empty());  // no temporary file left
}

TEST_F(RwinMetafileFileTest, TheClipboardGetsAPictureWithTheMappingOfKeepAspect) {
    // The second pass also shows that a new copy replaces the picture already on the clipboard.
    for (const int keep : {1, 0}) {
        rwin_settings().keep_aspect = keep;
        rwin_copy(window_, child_);
        const auto block = static_cast<platform::GlobalHandle>(
            platform::get_clipboard_data(platform::clipboard_format::kMetafilePict));
        ASSERT_NE(block, platform::GlobalHandle{});
        const auto* bytes = static_cast<const std::uint8_t*>(platform::global_lock(block).value());
        const platform::MetafilePict picture = platform::load_metafile_pict(bytes);
        (void)platform::global_unlock(block);
        // 7 is MM_ISOTROPIC, which keeps the proportion; 8 is MM_ANISOTROPIC, which lets both axes
        // scale freely.
        EXPECT_EQ(picture.mapping_mode, keep ? 7 : 8);
        // The extents are in 0.01 mm: 200 pixels at 96 per inch give 508000 / 96 = 5291, and the
        // height of 50 gives 1322, both rounded down.
        EXPECT_EQ(picture.x_extent, 200 * 2540 / 96);
        EXPECT_EQ(picture.y_extent, 50 * 2540 / 96);
        // The clipboard owns what is put on it, so it needs a metafile of its own: another handle
        // with equal bits. The child's own is released in TearDown.
        EXPECT_NE(picture.metafile, child_.metafile);
        EXPECT_EQ(platform::metafile_bits(picture.metafile).value(),
                  platform::metafile_bits(child_.metafile).value());
    }
    // The fixture does not clear the clipboard, so the test does, and it must be open for that.
    ASSERT_EQ(platform::open_clipboard(window_), platform::Win32Error::kSuccess);
    (void)platform::empty_clipboard();
    (void)platform::close_clipboard();
}

// Opening the saved files back: a child of the same metafile, window and polygon count.
TEST_F(RwinMetafileFileTest, SavedFilesOpenBackIntoMetafileChildren) {
    for (const int header : {1, 0}) {
        rwin_settings().write_header = header;
        const std::string name = header ? "with.wmf" : "without.wmf";
        ASSERT_EQ(rwin_save(0, child_, dir_.path(name).c_str(), window_), 1);
        dir_.leave(name);
        RenderChild opened;
        ASSERT_EQ(rwin_load_bmp(0, opened, dir_.path(name).c_str(), false), 1) << name;
        EXPECT_EQ(opened.kind, kRwinMetafileChild);
        EXPECT_EQ(opened.polygon_count, 4);
        EXPECT_EQ(opened.frame.origin_y, 8125);
        EXPECT_EQ(opened.frame.extent_x, 32500);
        // The negative height, with the origin at 8125, makes y point up.
        EXPECT_EQ(opened.frame.extent_y, -8125);
        EXPECT_EQ(opened.records_total, child_.records_total);
        EXPECT_EQ(opened.palette.count, 4);
        EXPECT_EQ(opened.palette.entries[2].blue, 255);
        EXPECT_NE(opened.palette_object, platform::GdiObject{});
        std::vector<std::uint8_t> bytes = platform::metafile_bits(opened.metafile).value();
        // Sets the memory type 1, so the comparison does not depend on whether loading kept the
        // file's 2.
        platform::store_le16(bytes.data(), 1);
        EXPECT_EQ(bytes, platform::metafile_bits(child_.metafile).value());
        EXPECT_EQ(rwin_load_bmp(0, opened, dir_.path(name).c_str(), true), 0);  // no preview
        // TearDown releases only child_, so each opened child is released here.
        rwin_release_metafile(opened);
    }
}

// ---- Corpus: every truncation and corrupted bytes of metafile files, under the sanitizers ---

using RwinMetafileCorpusTest = RwinMetafileFileTest;

// A damaged file may be refused or may open; which of the two is not checked, since a changed byte
// can leave a valid metafile. One that opens must have a metafile and get through a replay.
TEST_F(RwinMetafileCorpusTest, DamagedMetafileFilesAreRefusedOrOpenWhole) {
    std::vector<std::string> seeds;
    for (const int header : {1, 0}) {
        rwin_settings().write_header = header;
        const std::string name = header ? "seed-with.wmf" : "seed-without.wmf";
        ASSERT_EQ(rwin_save(0, child_, dir_.path(name).c_str(), window_), 1);
        dir_.leave(name);
        seeds.push_back(dir_.read(name));
    }
    const std::string path = dir_.path("corpus.wmf");
    dir_.leave("corpus.wmf");
    rwin_renew_backing(child_, window_);
    // ASSERT_* needs a function returning void and leaves only this lambda, so the loops go on to
    // the next file after a failure.
    const auto try_file = [&](const std::string& bytes) {
        dir_.write("corpus.wmf", bytes);
        RenderChild opened;
        if (rwin_load_bmp(0, opened, path.c_str(), false) == 1) {
            ASSERT_EQ(opened.kind, kRwinMetafileChild);
            ASSERT_NE(opened.metafile, platform::Metafile{});
            opened.backing = child_.backing;  // replayed into the fixture's copy
            rwin_replay(opened, window_, true);
            // The bitmap was only lent: the handle is cleared before the release, so child_ stays
            // its one owner.
            opened.backing = {};
        }
        // Runs after a refusal too, so it has to accept a child whose load failed.
        rwin_release_metafile(opened);
    };
    for (const std::string& seed : seeds) {
        // From the empty file up to one byte short of the whole.
        for (std::size_t size = 0; size < seed.size(); ++size) try_file(seed.substr(0, size));
        for (std::size_t at = 0; at < seed.size(); ++at) {
            // The extremes of a byte, signed and unsigned. Where the seed already holds the value,
            // the file is undamaged.
            for (const int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                std::string bytes = seed;
                bytes[at] = static_cast<char>(value);
                try_file(bytes);
            }
        }
    }
}

}  // namespace
