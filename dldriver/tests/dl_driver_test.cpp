// The display-list driver's entry points: what Vexdi keeps of the host's services.
#include "dldriver/dl_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ini_path;

const char* give_ini_path() {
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
    const DL_Driver& driver = DL_The_Driver();
    EXPECT_STREQ(driver.ini_path, "C:\\QMRK\\quillmark.ini");
    EXPECT_EQ(driver.ask_yes_no, &answer_yes);
    EXPECT_EQ(driver.text_output, &show);

    // A path longer than the buffer is cut to 2047 bytes and its zero.
    ini_path = std::string(3000, 'q');
    DL_Attach_Services(&services);
    EXPECT_EQ(std::string(driver.ini_path), std::string(2047, 'q'));
}

}  // namespace
