// The exports of the vexlist library and its attach notification.
#include "dldriver/dl_driver.h"
#include "drivers/common/orbel_exports.h"

namespace {

void attached(platform::ModuleHandle module) {
    DL_The_Driver().module = module;
}

const platform::LibraryAttachment kAttachment(&attached, nullptr);

}  // namespace

extern "C" {

OrbelDriverDescriptor* Vexdi(OrbelHostServices* services, int) {
    return DL_Attach_Services(services);
}

void* init_plainda(int) {
    return &DL_The_Driver();
}

void clsapp_plainda(void*) {}
}
