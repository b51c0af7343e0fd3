// render.cfg written, read and checked; the load's set-up when the file is missing or damaged;
// the file's folder; the choice of the current output side; the yes/no answers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "render/data/render_config.h"
#include "render/output/file_output.h"
#include "render/output/tests/output_host.h"
#include "testing/temp_dir.h"

namespace {

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class RenderConfigTest : public OutputHostTest {
  protected:
    void SetUp() override {
        OutputHostTest::SetUp();
        rcfg_state() = RenderConfig{};
        host().environment["RENDERCFG"] = dir_.path();
        dir_.leave("render.cfg");
        golden_ = file_bytes(RENDER_CONFIG_GOLDEN);
        ASSERT_EQ(golden_.size(), kRenderConfigSize);
    }
    void TearDown() override {
        rcfg_unload();
        OutputHostTest::TearDown();
    }
    std::string file() const { return dir_.path() + "/render.cfg"; }

    quill::testing::TempDir dir_;
    std::string golden_;
};

TEST_F(RenderConfigTest, Checksum) {
    EXPECT_EQ(rcfg_checksum(reinterpret_cast<const unsigned char*>("abc"), 3), 0x9E42);
    EXPECT_EQ(rcfg_checksum(nullptr, 0), 0xBEAD);
    const unsigned char high[] = {0xFF, 0x80};  // bytes count as signed
    EXPECT_EQ(rcfg_checksum(high, 2), 0xB5E5);
}

TEST_F(RenderConfigTest, SavedFileIsTheGoldenOne) {
    RenderConfig& config = rcfg_state();
    config.file_name = rcfg_file_name();
    EXPECT_EQ(config.file_name, dir_.path() + "\\render.cfg");  // RENDERCFG gets its "\"
    config.display_index = 0;
    config.hardcopy_index = 1;
    config.host_path = true;
    rcfg_save();
    EXPECT_EQ(file_bytes(file()), golden_);
    config = RenderConfig{};
    config.file_name = file();
    EXPECT_EQ(rcfg_read(), 1);
    EXPECT_TRUE(config.host_path);
    EXPECT_EQ(config.hardcopy_index, 1);
}

TEST_F(RenderConfigTest, FolderWithoutRenderCfg) {
    host().environment.erase("RENDERCFG");
    // The folder where the library is found along QMRK.
    dir_.write("lib/librender.so", "");
    host().environment["QMRK"] = dir_.path("lib");
    const std::string found = rcfg_file_name();
    EXPECT_EQ(found.substr(0, dir_.path("lib").size()), dir_.path("lib"));
    EXPECT_EQ(found.size(), dir_.path("lib").size() + 11) << found;  // a separator between
    EXPECT_EQ(found.substr(found.size() - 10), "render.cfg");
    // Else the current folder.
    host().environment.erase("QMRK");
    const std::string here = rcfg_file_name();
    EXPECT_EQ(here.substr(here.size() - 11), "\\render.cfg");
    EXPECT_EQ(here[0], '/');
}

TEST_F(RenderConfigTest, DamagedFilesAreNotTaken) {
    struct Case {
        const char* what;
        std::size_t at;  // the byte changed, or the length kept
        bool cut;
    } cases[] = {
        {"checksum", 1510, false}, {"version", 34, false},  {"mark", 32, false},
        {"signature", 3, false},   {"device area", 200, false}, {"short file", 1511, true},
        {"empty file", 0, true},
    };
    for (const Case& c : cases) {
        std::string bytes = golden_;
        if (c.cut) {
            bytes.resize(c.at);
        } else {
            bytes[c.at] = static_cast<char>(bytes[c.at] ^ 0x04);
        }
        write_bytes(file(), bytes);
        rcfg_state().file_name = file();
        EXPECT_EQ(rcfg_read(), 0) << c.what;
    }
    std::remove(file().c_str());
    EXPECT_EQ(rcfg_read(), 0) << "missing";
}

TEST_F(RenderConfigTest, LoadAsksAgainForADamagedFileAndWritesItAfterTheChoice) {
    std::string bytes = golden_;
    bytes[34] = 5;  // another version
    write_bytes(file(), bytes);
    rcfg_load();
    EXPECT_EQ(output_host().events, std::vector<std::string>{"[text screen]"});
    EXPECT_NE(host().printed_text().find(rnd_message(62, 36)), std::string::npos);
    EXPECT_EQ(file_bytes(file()), golden_);
    // The host display path is the display and the render window the hard copy; the side
    // current before the load stays current; the file output makes a third destination.
    EXPECT_TRUE(rdev_host_path());
    EXPECT_EQ(rdev_slot_entry(DeviceSide::hardcopy), mdidev_request);
    EXPECT_EQ(rdev_slot_entry(DeviceSide::file), fout_request);
    EXPECT_EQ(rdev_current_side(), DeviceSide::display);
    EXPECT_TRUE(rcfg_destination_choice());
    rdev_shutdown(1);
    rcfg_unload();
    // A valid file is read without asking.
    output_host().events.clear();
    rcfg_load();
    EXPECT_TRUE(output_host().events.empty());
}

TEST_F(RenderConfigTest, AFolderThatCannotBeWrittenAbandonsTheLoad) {
    host().environment["RENDERCFG"] = dir_.path("missing");
    EXPECT_EQ(rnd_guard([] { rcfg_load(); }), 3);
    EXPECT_NE(host().printed_text().find(rnd_message(62, 79)), std::string::npos);
    EXPECT_TRUE(output_host().events.empty());  // nothing was asked
}

TEST_F(RenderConfigTest, BothSidesNullKeepTheCurrentSide) {
    rdev_set_slot_entry(DeviceSide::display, nulldev_request);
    rdev_set_slot_entry(DeviceSide::hardcopy, nulldev_request);
    rcfg_state().destination_choice = true;
    rdev_select_hardcopy();
    rcfg_pick_side();
    EXPECT_EQ(rdev_current_side(), DeviceSide::hardcopy);
    EXPECT_FALSE(rcfg_destination_choice());
    rdev_set_slot_entry(DeviceSide::display, recording_device);
    rcfg_pick_side();
    EXPECT_EQ(rdev_current_side(), DeviceSide::display);
    rdev_set_slot_entry(DeviceSide::file, recording_device);
    rcfg_pick_side();
    EXPECT_TRUE(rcfg_destination_choice());
}

TEST_F(RenderConfigTest, YesAndNo) {
    struct Case {
        const char* answer;
        int kind;
    } cases[] = {{"yes", 1}, {"No", 0},  {"n", 0},   {"_Y", 1}, {"_n", 0},
                 {"_S", 2},  {"si", 2},  {"", 3},    {"?", 2},  {nullptr, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(rcfg_yes_no(c.answer), c.kind) << (c.answer != nullptr ? c.answer : "null");
    }
}

// Truncations of the file and corruptions of its bytes (every fifth, alternately the sign bit
// and the lowest bit) are refused.
TEST_F(RenderConfigTest, CorruptedFilesCorpus) {
    rcfg_state().file_name = file();
    int taken = 0;
    for (std::size_t length = 0; length < kRenderConfigSize; length += 37) {
        write_bytes(file(), golden_.substr(0, length));
        taken += rcfg_read();
    }
    for (std::size_t at = 0; at < kRenderConfigSize; at += 5) {
        std::string bytes = golden_;
        bytes[at] = static_cast<char>(bytes[at] ^ (at % 2 == 0 ? 0x80 : 0x01));
        write_bytes(file(), bytes);
        taken += rcfg_read();
    }
    write_bytes(file(), golden_ + "tail");  // longer than the record: its first 1512 bytes
    EXPECT_EQ(rcfg_read(), 1);
    EXPECT_EQ(taken, 0);
}

}  // namespace
