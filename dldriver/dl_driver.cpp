// The display-list driver's object, descriptor and entries.
#include "dldriver/dl_driver.h"

#include <cstring>

#include "dldriver/dl_aerial_view.h"
#include "dldriver/dl_viewport.h"
#include "platform/profile_file.h"

namespace {

OrbelDriverDescriptor& descriptor() {
    // Built on the first call and kept until the program ends, so the pointer handed to the host
    // stays valid.
    static OrbelDriverDescriptor the_descriptor =
        make_orbel_descriptor("Gestor de listas de visualizacion Orbel", DescriptionPadding::kZeros,
                              &DL_Configure_Entry, &DL_Request_Entry, "I1.29a");
    return the_descriptor;
}

}  // namespace

DL_Driver& DL_The_Driver() {
    // One driver serves the whole process; its destructor closes whatever is still open at exit.
    static DL_Driver driver;
    return driver;
}

OrbelDriverDescriptor* DL_Attach_Services(OrbelHostServices* services) {
    DL_Driver& driver = DL_The_Driver();
    const char* path =
        services != nullptr && services->ini_path != nullptr ? services->ini_path() : nullptr;
    // A longer path is cut to the buffer rather than written past it.
    std::memset(driver.ini_path, 0, sizeof driver.ini_path);
    if (path != nullptr) {
        // At most one byte less than the buffer is copied, so the last zero from the memset ends
        // the string.
        std::memcpy(driver.ini_path, path, strnlen(path, sizeof driver.ini_path - 1));
    }
    // A host without services still gets the descriptor; the path is then empty and both callbacks
    // are null.
    driver.ask_yes_no = services != nullptr ? services->ask_yes_no : nullptr;
    driver.text_output = services != nullptr ? services->text_output : nullptr;
    return &descriptor();
}

DL_Driver::DL_Driver() = default;

DL_Driver::~DL_Driver() {
    close();
}

void DL_Driver::close() {
    // Nothing is left for its work to update.
    update_timer.stop();
    current_viewport = -1;
    for (std::size_t n = 1; n < viewports.size(); ++n) {
        // Several slots may hold the null viewport, which is not deleted here. The loop needs the
        // graphics object to recognise it, so graphics is reset only afterwards.
        if (graphics != nullptr && viewports[n] != graphics->null_viewport()) delete viewports[n];
    }
    // With the slots and graphics cleared, a second close(), such as the destructor's, finds
    // nothing to delete.
    viewports.fill(nullptr);
    aerial_view.reset();
    graphics.reset();
    state = nullptr;
}

DL_Viewport* DL_Driver::viewport(int number) const {
    if (number < 0 || number >= kOrbelViewportCount) return nullptr;
    // A number in range can still give null, as it does for every slot after close().
    return viewports[static_cast<std::size_t>(number)];
}

void DL_Read_Settings(DL_Settings& settings, const char* ini_path) {
    constexpr const char* kSection = "DLL Names";
    // The name given here is the default for a file without the entry.
    platform::get_private_profile_string(kSection, "Driver", "paneldev.dll",
                                         settings.device_module, DL_Settings::kNameSize, ini_path);
    platform::get_private_profile_string(kSection, "Renderer", "depthren.dll",
                                         settings.renderer_module, DL_Settings::kNameSize,
                                         ini_path);
}

void DL_Write_Settings(const DL_Settings& settings, const char* ini_path) {
    constexpr const char* kSection = "DLL Names";
    (void)platform::write_private_profile_string(kSection, "Driver", settings.device_module,
                                                 ini_path);
    (void)platform::write_private_profile_string(kSection, "Renderer", settings.renderer_module,
                                                 ini_path);
}

int DL_Request_Entry(void* driver_object, OrbelDisplayState* state, OrbelPacket* packet) {
    // The result is 1 here too, so the caller cannot tell an ignored request from a handled one.
    if (driver_object == nullptr || state == nullptr || packet == nullptr) return 1;
    DL_Driver& driver = *static_cast<DL_Driver*>(driver_object);
    // Pending update work runs before the request, so the request meets its results.
    driver.update_timer.run_pending();
    DL_Handle_Request(driver, *state, *packet);
    return 1;
}
