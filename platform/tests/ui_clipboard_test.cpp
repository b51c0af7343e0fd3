// The clipboard and global memory: a second opener refused, data replaced and freed, handles of
// the wrong kind refused, and a CF_DIB written as BMP read back by netpbm's bmptopnm.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/draw/device_context.h"
#include "platform/draw/mapping.h"
#include "platform/draw/metafile.h"
#include "platform/draw/palettes.h"
#include "platform/endian.h"
#include "platform/global_memory.h"
#include "platform/message_box.h"
#include "platform/tests/netpbm_picture.h"
#include "platform/ui_script.h"
#include "platform/window.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

// Tests the clipboard together with the global memory blocks that carry most of its data. These
// helpers copy bytes or text into a new block, and once set_clipboard_data accepts a block the
// clipboard owns it and frees it when it is replaced or emptied. Emptying, setting and closing are
// refused while no window has the clipboard open, so tests open it first; writing its data to a
// file works after closing too. Files written that way are compared byte for byte or read back
// through netpbm.
GlobalHandle block_with(const std::vector<std::uint8_t>& bytes) {
    auto block = global_alloc(global_flag::kMoveable, bytes.size());
    EXPECT_TRUE(block.ok());
    // The truncated DIB test also passes an empty vector, whose data pointer may be null and must
    // not reach memcpy.
    if (!bytes.empty()) {
        std::memcpy(*global_lock(*block), bytes.data(), bytes.size());
        // global_unlock tells whether the block is still locked, so false means that this helper
        // left no lock behind.
        EXPECT_FALSE(*global_unlock(*block));
    }
    return *block;
}

GlobalHandle text_block(const std::string& text) {
    // The extra byte is the closing zero, which text on the clipboard carries with it.
    return block_with(std::vector<std::uint8_t>(text.c_str(), text.c_str() + text.size() + 1));
}

// Blocks and drawing objects both reach the clipboard as ClipboardData, so the handle's value is
// passed on unchanged under that type.
ClipboardData data_of(GlobalHandle block) {
    return static_cast<ClipboardData>(block);
}

class Clipboard : public ::testing::Test {
  protected:
    // The result of registering is dropped, because the class may already be there from an earlier
    // test in this process.
    void SetUp() override {
        (void)register_window_class({"ClipboardTest", &default_window_procedure, 0});
        first_ = *create_window("ClipboardTest", "a", 0);
        second_ = *create_window("ClipboardTest", "b", 0);
    }
    void TearDown() override {
        // Emptied before the windows go, so that no data is carried over into the next test.
        if (open_clipboard(first_) == Win32Error::kSuccess) {
            empty_clipboard();
            close_clipboard();
        }
        destroy_window(first_);
        destroy_window(second_);
    }
    WindowHandle first_ = 0;
    WindowHandle second_ = 0;
};

TEST_F(Clipboard, OneOpenerAtATimeAndTheEmptierOwnsIt) {
    EXPECT_EQ(empty_clipboard(), Win32Error::kClipboardNotOpen);
    EXPECT_EQ(close_clipboard(), Win32Error::kClipboardNotOpen);
    ASSERT_EQ(open_clipboard(first_), Win32Error::kSuccess);
    EXPECT_EQ(open_clipboard(second_), Win32Error::kAccessDenied);
    // A handle that is no window is reported as such, even though the clipboard is open in another
    // window's name at this moment.
    EXPECT_EQ(open_clipboard(0x7777), Win32Error::kInvalidWindowHandle);
    ASSERT_EQ(empty_clipboard(), Win32Error::kSuccess);
    // Ownership comes from emptying the clipboard, not from opening it.
    EXPECT_EQ(clipboard_owner(), first_);
    ASSERT_EQ(close_clipboard(), Win32Error::kSuccess);
    EXPECT_EQ(open_clipboard(second_), Win32Error::kSuccess);
    EXPECT_EQ(set_clipboard_data(clipboard_format::kText, data_of(text_block("x"))),
              Win32Error::kSuccess);
    close_clipboard();
    EXPECT_EQ(set_clipboard_data(clipboard_format::kText, data_of(text_block("y"))),
              Win32Error::kClipboardNotOpen);
}

TEST_F(Clipboard, TakesDataOfTheRightKindAndFreesWhatItReplaces) {
    ASSERT_EQ(open_clipboard(first_), Win32Error::kSuccess);
    ASSERT_EQ(empty_clipboard(), Win32Error::kSuccess);
    const GlobalHandle old_text = text_block("old");
    ASSERT_EQ(set_clipboard_data(clipboard_format::kText, static_cast<ClipboardData>(old_text)),
              Win32Error::kSuccess);
    // The old block's handle is kept in old_text so that it can be checked after this block has
    // taken its place.
    const GlobalHandle new_text = text_block("new");
    ASSERT_EQ(set_clipboard_data(clipboard_format::kText, static_cast<ClipboardData>(new_text)),
              Win32Error::kSuccess);
    EXPECT_FALSE(is_global_block(old_text));  // freed by the clipboard
    EXPECT_EQ(get_clipboard_data(clipboard_format::kText), static_cast<ClipboardData>(new_text));

    const PaletteEntry entries[] = {{1, 2, 3, 0}};
    const GdiObject palette = *create_palette(entries);
    // The kind of handle has to fit the format: a palette is neither a bitmap nor a memory block.
    // A refused handle stays with the caller, which is why the same palette can still be set under
    // kPalette below.
    EXPECT_EQ(set_clipboard_data(clipboard_format::kBitmap, static_cast<ClipboardData>(palette)),
              Win32Error::kInvalidHandle);
    EXPECT_EQ(set_clipboard_data(clipboard_format::kDib, static_cast<ClipboardData>(palette)),
              Win32Error::kInvalidHandle);
    ASSERT_EQ(set_clipboard_data(clipboard_format::kPalette, static_cast<ClipboardData>(palette)),
              Win32Error::kSuccess);
    EXPECT_EQ(set_clipboard_data(77, 1), Win32Error::kInvalidParameter);
    EXPECT_TRUE(is_clipboard_format_available(clipboard_format::kPalette));

    ASSERT_EQ(empty_clipboard(), Win32Error::kSuccess);
    // Emptying releases each entry in the way its kind needs: the text block is freed and the
    // palette is deleted as a drawing object.
    EXPECT_FALSE(is_global_block(new_text));
    EXPECT_EQ(object_type(palette), ObjectType::kNone);
    EXPECT_FALSE(is_clipboard_format_available(clipboard_format::kText));
}

TEST_F(Clipboard, AMetafilePictureIsWrittenAsItsMetafileAndFreedWithIt) {
    const DeviceContext recorder = *create_metafile();
    ASSERT_TRUE(set_window_ext(recorder, {40, 30}).ok());
    const Metafile metafile = *close_metafile(recorder);
    // Copied now, while the metafile still belongs to the test, to compare with the written file
    // later.
    const std::vector<std::uint8_t> bytes = *metafile_bits(metafile);
    std::vector<std::uint8_t> picture(kMetafilePictSize);
    store_metafile_pict({7, 1200, -900, metafile}, picture.data());
    // The handle is stored at offset 12 with its low byte first, in a block that holds nothing but
    // plain bytes.
    EXPECT_EQ(load_le32(&picture[12]), static_cast<std::uint32_t>(metafile));
    const MetafilePict back = load_metafile_pict(picture.data());
    // A negative extent has to come back with its sign.
    EXPECT_EQ(back.y_extent, -900);

    ASSERT_EQ(open_clipboard(first_), Win32Error::kSuccess);
    ASSERT_EQ(empty_clipboard(), Win32Error::kSuccess);
    // From here the clipboard owns the block and also the metafile whose handle is inside it.
    ASSERT_EQ(set_clipboard_data(clipboard_format::kMetafilePict, data_of(block_with(picture))),
              Win32Error::kSuccess);
    quill::testing::TempDir dir;
    ASSERT_EQ(write_clipboard_data(clipboard_format::kMetafilePict, dir.path("picture.wmf")),
              Win32Error::kSuccess);
    dir.leave("picture.wmf");
    const std::string written = dir.read("picture.wmf");
    // The file holds just the bytes of the metafile; the mapping mode and extents stored beside
    // the handle are not in it.
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), bytes);
    ASSERT_EQ(empty_clipboard(), Win32Error::kSuccess);
    EXPECT_EQ(delete_metafile(metafile), Win32Error::kInvalidHandle);  // the clipboard deleted it
    ASSERT_EQ(close_clipboard(), Win32Error::kSuccess);
}

TEST(GlobalMemory, RefusesBadHandlesAndHugeBlocks) {
    // Stands for a handle that was never allocated.
    const GlobalHandle none{0x7fffffff};
    EXPECT_EQ(global_lock(none).error(), Win32Error::kInvalidHandle);
    EXPECT_EQ(global_unlock(none).error(), Win32Error::kInvalidHandle);
    EXPECT_EQ(global_size(none).error(), Win32Error::kInvalidHandle);
    EXPECT_EQ(global_free(none), Win32Error::kInvalidHandle);
    EXPECT_EQ(global_alloc(0, kGlobalBlockLimit + 1).error(), Win32Error::kNotEnoughMemory);
    auto block = global_alloc(global_flag::kZeroInit, 5);
    ASSERT_TRUE(block.ok());
    EXPECT_EQ(*global_size(*block), 5u);
    const void* first = *global_lock(*block);
    // Locks nest and give the same address each time. Two locks need two unlocks: the first
    // returns true for the one that remains, the second false.
    EXPECT_EQ(*global_lock(*block), first);
    EXPECT_EQ(std::memcmp(first, "\0\0\0\0\0", 5), 0);
    EXPECT_TRUE(*global_unlock(*block));  // still locked once
    EXPECT_FALSE(*global_unlock(*block));
    EXPECT_EQ(global_free(*block), Win32Error::kSuccess);
    // A freed handle is refused like an unknown one, so freeing twice is reported as an error.
    EXPECT_EQ(global_free(*block), Win32Error::kInvalidHandle);
}

// A 3 x 2 DIB, 24 bits, bottom-up: the bottom row red, green, blue; the top row white, black,
// grey.
std::vector<std::uint8_t> small_dib() {
    // A 40-byte header and two rows of 12 bytes: three pixels of 3 bytes make 9, padded to the
    // next multiple of 4. That is 64 bytes in all.
    std::vector<std::uint8_t> dib(40 + 2 * 12, 0);
    store_le32(&dib[0], 40);
    store_le32(&dib[4], 3);
    // A positive height means that the rows run from the bottom up.
    store_le32(&dib[8], 2);
    store_le16(&dib[12], 1);
    store_le16(&dib[14], 24);
    // Each pixel is stored as blue, green, red, so 0, 0, 255 is red.
    const std::uint8_t rows[2][9] = {{0, 0, 255, 0, 255, 0, 255, 0, 0},
                                     {255, 255, 255, 0, 0, 0, 128, 128, 128}};
    std::memcpy(&dib[40], rows[0], 9);
    // The second row starts at 40 + 12 = 52. The three padding bytes of each row keep the zeros
    // the vector was made with.
    std::memcpy(&dib[52], rows[1], 9);
    return dib;
}

TEST_F(Clipboard, ADibIsWrittenAsABmpThatNetpbmReads) {
    quill::testing::TempDir dir;
    ASSERT_EQ(open_clipboard(first_), Win32Error::kSuccess);
    ASSERT_EQ(empty_clipboard(), Win32Error::kSuccess);
    ASSERT_EQ(set_clipboard_data(clipboard_format::kDib,
                                 static_cast<ClipboardData>(block_with(small_dib()))),
              Win32Error::kSuccess);
    ASSERT_EQ(
        set_clipboard_data(clipboard_format::kText, static_cast<ClipboardData>(text_block("hola"))),
        Win32Error::kSuccess);
    close_clipboard();

    ASSERT_EQ(write_clipboard_data(clipboard_format::kDib, dir.path("clip.bmp")),
              Win32Error::kSuccess);
    ASSERT_EQ(write_clipboard_data(clipboard_format::kText, dir.path("clip.txt")),
              Win32Error::kSuccess);
    // No palette was put on the clipboard, so there is nothing to write in that format.
    EXPECT_EQ(write_clipboard_data(clipboard_format::kPalette, dir.path("none")),
              Win32Error::kInvalidParameter);
    dir.leave("clip.bmp");
    dir.leave("clip.txt");
    EXPECT_EQ(dir.read("clip.txt"), "hola");
    // The status of a pipeline is that of its last command, so a failure of bmptopnm itself shows
    // in the numbers compared below.
    const auto pnm = quill::testing::run_command("bmptopnm '" + dir.path("clip.bmp") +
                                                 "' 2>/dev/null | pnmtoplainpnm");
    ASSERT_EQ(pnm.status, 0);
    std::istringstream in(pnm.output);
    std::string numbers;
    // Joining the words with single blanks makes the comparison independent of where the line
    // breaks fall.
    for (std::string word; in >> word;) numbers += word + " ";
    // A PNM file starts with the top row, so white, black and grey come before red, green and
    // blue.
    EXPECT_EQ(numbers, "P3 3 2 255 255 255 255 0 0 0 128 128 128 255 0 0 0 255 0 0 0 255 ");
}

TEST_F(Clipboard, TheScriptsClipboardStepWritesTheDataThatNetpbmReads) {
    quill::testing::TempDir dir;
    ASSERT_EQ(open_clipboard(first_), Win32Error::kSuccess);
    ASSERT_EQ(empty_clipboard(), Win32Error::kSuccess);
    ASSERT_EQ(set_clipboard_data(clipboard_format::kDib, data_of(block_with(small_dib()))),
              Win32Error::kSuccess);
    ASSERT_EQ(set_clipboard_data(clipboard_format::kText, data_of(text_block("¡hola!"))),
              Win32Error::kSuccess);
    close_clipboard();
    // A format may be given by name or by number; 1 is the text format. No bitmap was set, so the
    // third step has to fail, and the answer after it must still be used.
    const std::vector<std::string> steps = {
        "clipboard CF_DIB " + dir.path("clip.bmp"), "clipboard 1 " + dir.path("clip.txt"),
        "clipboard CF_BITMAP " + dir.path("none"), "answer IDOK"};
    ASSERT_EQ(install_ui_script(steps), Win32Error::kSuccess);
    // Showing the box carries out the three clipboard steps and then takes IDOK as its result.
    EXPECT_EQ(message_box(0, "t", "Copiado", box_type::kOk), answer::kOk);
    // The failed step is reported with the box it belonged to. The two steps that worked leave no
    // entry.
    EXPECT_EQ(take_ui_failures(), (std::vector<std::string>{"box \"Copiado\": cannot write "
                                                            "CF_BITMAP to " +
                                                            dir.path("none")}));
    remove_ui_script();
    dir.leave("clip.bmp");
    dir.leave("clip.txt");
    EXPECT_EQ(dir.read("clip.txt"), "¡hola!");
    const auto bmp = testing::read_with_netpbm("bmptopnm", dir.path("clip.bmp"));
    ASSERT_TRUE(bmp.read);
    ASSERT_EQ(bmp.width, 3);
    ASSERT_EQ(bmp.height, 2);
    // The DIB's rows are bottom-up: its first row is the picture's last.
    EXPECT_EQ(bmp.at(0, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(bmp.at(1, 1), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(bmp.at(2, 0), (std::array<int, 3>{128, 128, 128}));
}

TEST_F(Clipboard, TruncatedAndCorruptedDibsAreRefusedOrWrittenWhole) {
    quill::testing::TempDir dir;
    const std::vector<std::uint8_t> whole = small_dib();
    std::vector<std::vector<std::uint8_t>> corpus;
    // Gives each length from 0 to 63, so the cut falls at every place in the header and in the
    // rows.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        corpus.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    }
    for (const std::size_t at : {0, 14, 16, 32}) {  // header size, bits, compression, colours
        for (const std::uint8_t value : {0x00, 0x01, 0x08, 0xFF}) {
            corpus.push_back(whole);
            // The same byte goes into two neighbouring places, so the 16-bit value there becomes
            // 0x0000, 0x0101, 0x0808 or 0xFFFF. Four places with four values add 16 blocks to the
            // 64 shortened ones.
            corpus.back()[at] = value;
            corpus.back()[at + 1] = value;
        }
    }
    ASSERT_EQ(open_clipboard(first_), Win32Error::kSuccess);
    for (const auto& dib : corpus) {
        // Setting looks at the handle and not at the content, so damaged blocks are accepted here
        // and judged when written. Each one replaces the block before it, which the clipboard then
        // frees.
        ASSERT_EQ(set_clipboard_data(clipboard_format::kDib, data_of(block_with(dib))),
                  Win32Error::kSuccess);
        const Win32Error written = write_clipboard_data(clipboard_format::kDib, dir.path("c.bmp"));
        // Some changes still leave a usable picture, so both results are allowed. Any other error
        // fails the test.
        EXPECT_TRUE(written == Win32Error::kSuccess || written == Win32Error::kInvalidParameter);
    }
    close_clipboard();
    dir.leave("c.bmp");
}

}  // namespace
}  // namespace platform
