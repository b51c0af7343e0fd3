// The set-up's names and the slot bit mask of the shared buffer.
#include <gtest/gtest.h>

#include <array>

#include "hostlink/qlk_setup.h"
#include "platform/endian.h"

namespace qlk {
namespace {

TEST(MessageName, IsTheUpperCasedBaseName) {
    // The directory goes, and so does everything from the first dot on, not just the last
    // extension: my.prog.exe leaves MY.
    EXPECT_EQ(qlk_message_name("/opt/quill/my.prog.exe"), "qmrk_qel_MY");
    EXPECT_EQ(qlk_message_name("C:\\QMRK\\Calc2.EXE"), "qmrk_qel_CALC2");
    // A drive colon ends the path part even with no backslash after it.
    EXPECT_EQ(qlk_message_name("D:tavrel"), "qmrk_qel_TAVREL");
    // The base name is cut to 90 characters; the prefix does not count towards that.
    EXPECT_EQ(qlk_message_name(std::string(120, 'a')), "qmrk_qel_" + std::string(90, 'A'));
}

TEST(BufferName, PrintsTheNumberWithFourDigits) {
    EXPECT_EQ(qlk_buffer_name(7), "qm_com_buf_0007");
    // Four digits are a minimum width, so a five-digit number is printed whole.
    EXPECT_EQ(qlk_buffer_name(32767), "qm_com_buf_32767");
}

TEST(SlotMask, BitsPerSlotAndTheOwnerWord) {
    std::array<std::uint8_t, kBufferSize> mapping{};
    platform::store_le32(mapping.data(), 0xABCD);
    // 1 means the bit changed, 0 that it was already set.
    EXPECT_EQ(slot_set(mapping.data(), 0xABCD, 33), 1);
    EXPECT_EQ(slot_set(mapping.data(), 0xABCD, 33), 0);
    EXPECT_EQ(platform::load_le32(mapping.data() + 8), 1u);  // slot 33: word 1, bit 0
    EXPECT_EQ(slot_set(mapping.data(), 0xABCD, 512), 1);
    // Slots count from 1 and the mask follows the 4-byte owner word: slot 512 is bit 31 of word
    // 15, at 4 + 15 * 4 = 64.
    EXPECT_EQ(platform::load_le32(mapping.data() + 64), 0x80000000u);
    EXPECT_EQ(slot_test(mapping.data(), 0xABCD, 33), 1);
    EXPECT_EQ(slot_clear(mapping.data(), 0xABCD, 33), 1);
    EXPECT_EQ(slot_clear(mapping.data(), 0xABCD, 33), 0);
    EXPECT_EQ(slot_test(mapping.data(), 0xABCD, 33), 0);
    platform::store_le32(mapping.data(), 0xABCE);  // the buffer was given away
    // Slot 512's bit is still set, but the owner mismatch decides the answer.
    EXPECT_EQ(slot_test(mapping.data(), 0xABCD, 512), -1);
    EXPECT_EQ(slot_set(mapping.data(), 0xABCD, 1), -1);
    EXPECT_EQ(slot_clear(mapping.data(), 0xABCD, 512), -1);
}

}  // namespace
}  // namespace qlk
