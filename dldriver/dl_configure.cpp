// The configure entry: codes 60 and 61 ask the host, show the settings dialog and answer the
// configuration block; 62 prints the settings report when DLREPORT is set.
#include "dldriver/dl_driver.h"
#include "dldriver/dl_messages.h"
#include "dldriver/dl_settings_dialog.h"
#include "dldriver/dl_settings_resources.h"
#include "drivers/common/orbel_fields.h"
#include "platform/environment.h"

namespace {

// Answers the host's configuration requests. The entry picks the action from the packet's code:
// two codes ask the user first, run one of two dialogs on the driver's settings and copy the
// result into the packet, and a third prints a short report. The entry returns 1 on every path, so
// the return value does not tell whether anything was changed.
struct DL_Config_Block_Fields {
    static constexpr OrbelShortField kLength{2};
    static constexpr OrbelIntField kValid{4}, kThreshold{8}, kEraseRepair{12}, kReserved{16};
    static constexpr std::int16_t kBlockLength = 16;
};

bool user_agrees(const DL_Driver& driver) {
    // Without a callback to ask with, the answer counts as no, and no dialog opens.
    if (driver.ask_yes_no == nullptr) return false;
    const std::string question = DL_Load_String(DL_STRING_CONFIGURE_QUESTION);
    return driver.ask_yes_no(question.c_str(), 0) != 0;
}

void answer_block(const DL_Settings& settings, OrbelPacket& packet) {
    using F = DL_Config_Block_Fields;
    packet.set(F::kLength, F::kBlockLength);
    packet.set(F::kValid, settings.valid);
    packet.set(F::kThreshold, settings.threshold);
    packet.set(F::kEraseRepair, settings.erase_repair);
    packet.set(F::kReserved, settings.reserved);
}

void print_report(const DL_Driver& driver) {
    // Only the presence of the variable matters, not its value.
    if (driver.text_output == nullptr || platform::environment_variable("DLREPORT") == nullptr)
        return;
    const int threshold = driver.settings.threshold;
    driver.text_output("\n      frame buffer:");
    // The test is strictly greater, so a threshold equal to kNeverFrameBuffer still prints
    // "sometimes"; 0 prints "always".
    driver.text_output(threshold == 0                               ? "always"
                       : threshold > DL_Graphics::kNeverFrameBuffer ? "never"
                                                                    : "sometimes");
    driver.text_output(", automatic erase:");
    driver.text_output(driver.settings.erase_repair != 0 ? " on" : " off");
}

}  // namespace

int DL_Configure_Entry(void* driver_object, OrbelDisplayState*, OrbelPacket* packet) {
    if (driver_object == nullptr || packet == nullptr) return 1;
    DL_Driver& driver = *static_cast<DL_Driver*>(driver_object);
    switch (packet->code()) {
        case OREQ_CONFIGURE:
        case OREQ_CONFIGURE_ADVANCED: {
            // A refusal leaves the packet as it came.
            if (!user_agrees(driver)) return 1;
            DL_Settings_Dialog dialog;
            // Both codes work on the same settings and file; only the dialog differs.
            const int result = packet->code() == OREQ_CONFIGURE
                                   ? dialog.run_configure(driver.settings, driver.ini_path)
                                   : dialog.run_advanced(driver.settings, driver.ini_path);
            // The block is filled from the settings as they stand after the dialog; with any other
            // result the packet stays untouched.
            if (result == 1) answer_block(driver.settings, *packet);
            return 1;
        }
        case OREQ_CONFIG_REPORT:
            print_report(driver);
            return 1;
        default:
            return 1;
    }
}
