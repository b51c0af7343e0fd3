// The display-list driver's entry points: what Vexdi keeps of the host's services.
#include "dldriver/dl_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "testing/temp_dir.h"

namespace {

// The host's services are plain function pointers with nothing to carry state, so the path they
// give has to live at file scope.
std::string ini_path;

const char* give_ini_path() {
    // The pointer is good only until ini_path is assigned again, so the driver needs its own copy
    // of the text.
    return ini_path.c_str();
}
int answer_yes(const char*, int) {
    return 1;
}
void show(const char*) {}

TEST(DlDriver, VexdiCopiesTheIniPathAndKeepsTheQuestionAndTextEntries) {
    OrbelHostServices services{};
    services.ini_path = &give_ini_path;
    services.ask_yes_no = &answer_yes;
    services.text_output = &show;
    ini_path = "C:\\QMRK\\quillmark.ini";
    OrbelDriverDescriptor* descriptor = DL_Attach_Services(&services);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->version, "I1.29a");
    EXPECT_EQ(descriptor->request_entry, &DL_Request_Entry);
    EXPECT_EQ(descriptor->configure_entry, &DL_Configure_Entry);
    // The driver object is shared by every attach, so the second call below writes into the same
    // one that `driver` refers to.
    const DL_Driver& driver = DL_The_Driver();
    EXPECT_STREQ(driver.ini_path, "C:\\QMRK\\quillmark.ini");
    EXPECT_EQ(driver.ask_yes_no, &answer_yes);
    EXPECT_EQ(driver.text_output, &show);

    // A path longer than the buffer is cut to 2047 bytes and its zero.
    ini_path = std::string(3000, 'q');
    DL_Attach_Services(&services);
    EXPECT_EQ(std::string(driver.ini_path), std::string(2047, 'q'));
}

TEST(DlDriver, Request59TakesTheBlockAtItsOddOffsetsAndReadsTheModuleNames) {
    quill::testing::TempDir dir;
    const std::string ini =
        dir.write("quill.ini", "[DLL Names]\nDriver=otherdev.dll\nRenderer=otherren.dll\n");
    // A driver of the test's own, so neither the path nor the settings reach the shared one.
    DL_Driver driver;
    std::strcpy(driver.ini_path, ini.c_str());
    OrbelDisplayState state{};
    auto packet = std::make_unique<OrbelPacket>(OREQ_SETTINGS);
    // Sub-code 16 announces the block of four numbers. 3000 and 77 differ from the rest, so a
    // wrong offset for either would show in the settings.
    packet->set_short(2, 16);
    packet->set_int(5, 0);
    packet->set_int(9, 3000);
    packet->set_int(13, 0);
    packet->set_int(17, 77);
    // The packet is copied before the call because an answer would be written into the packet
    // itself.
    const auto before = std::make_unique<OrbelPacket>(*packet);
    EXPECT_TRUE(DL_Handle_Request(driver, state, *packet));
    EXPECT_TRUE(*packet == *before);  // nothing answered
    EXPECT_EQ(driver.settings.valid, 0);
    EXPECT_EQ(driver.settings.threshold, 3000);
    EXPECT_EQ(driver.settings.erase_repair, 0);
    EXPECT_EQ(driver.settings.reserved, 77);
    EXPECT_STREQ(driver.settings.device_module, "otherdev.dll");
    EXPECT_STREQ(driver.settings.renderer_module, "otherren.dll");

    // Another sub-code keeps the block and still reads the names (defaults when absent).
    std::strcpy(driver.ini_path, dir.path("missing.ini").c_str());
    *packet = OrbelPacket(OREQ_SETTINGS);
    // This packet has no sub-code 16, so its 5 must not reach the threshold, which stays at 3000.
    // The module name, in contrast, is read afresh and falls back to its default instead of
    // keeping the earlier one.
    packet->set_int(9, 5);
    DL_Handle_Request(driver, state, *packet);
    EXPECT_EQ(driver.settings.threshold, 3000);
    EXPECT_STREQ(driver.settings.device_module, "paneldev.dll");
}

TEST(DlDriver, DrawingRequestsBeforeRequest1AreAnsweredAsUnknown) {
    DL_Driver driver;
    OrbelDisplayState state{};
    for (std::int16_t code : {OREQ_CLEAR_VIEWPORT, OREQ_DOT, OREQ_VIEWPORT_EVENT,
                              OREQ_VIEWPORT_VECTOR, OREQ_CREATE_VIEWPORT, OREQ_POLYLINE,
                              OREQ_REPAINT, OREQ_VIEWPORT_OVERLAY}) {
        auto packet = std::make_unique<OrbelPacket>(code);
        packet->set_short(8, 3);
        const auto before = std::make_unique<OrbelPacket>(*packet);
        // The entry returns 1 here too, so the untouched packet is what shows that a request went
        // unanswered.
        EXPECT_EQ(DL_Request_Entry(&driver, &state, packet.get()), 1);
        EXPECT_TRUE(*packet == *before) << code;
    }
    // The fixed replies need no graphics object.
    auto limit = std::make_unique<OrbelPacket>(OREQ_VIEWPORT_LIMIT);
    DL_Request_Entry(&driver, &state, limit.get());
    // The limit of 64 is written at offset 2 although no graphics object exists yet.
    EXPECT_EQ(limit->short_at(2), 64);
}

}  // namespace
