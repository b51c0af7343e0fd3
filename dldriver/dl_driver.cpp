// The display-list driver's object, descriptor and entries.
#include "dldriver/dl_driver.h"

#include <cstring>

namespace {

OrbelDriverDescriptor& descriptor() {
    static OrbelDriverDescriptor the_descriptor =
        make_orbel_descriptor("Gestor de listas de visualizacion Orbel", DescriptionPadding::kZeros,
                              &DL_Configure_Entry, &DL_Request_Entry, "I1.29a");
    return the_descriptor;
}

}  // namespace

DL_Driver& DL_The_Driver() {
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
        std::memcpy(driver.ini_path, path, strnlen(path, sizeof driver.ini_path - 1));
    }
    driver.ask_yes_no = services != nullptr ? services->ask_yes_no : nullptr;
    driver.text_output = services != nullptr ? services->text_output : nullptr;
    return &descriptor();
}

int DL_Request_Entry(void*, OrbelDisplayState*, OrbelPacket*) {
    return 1;
}

int DL_Configure_Entry(void*, OrbelDisplayState*, OrbelPacket*) {
    return 1;
}
