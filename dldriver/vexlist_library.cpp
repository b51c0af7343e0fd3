// The exports of the vexlist library and its attach notification.
#include "dldriver/dl_aerial_view.h"
#include "dldriver/dl_driver.h"
#include "dldriver/dl_statistics.h"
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

int DlAv_CanDraw(void*, int) {
    return 1;
}

// The spare rectangle, the continue callback and its data are not used.
int DlAv_Draw(void* driver, int viewport, platform::DeviceContext dc1, platform::DeviceContext dc2,
              const std::int32_t* source, const std::int32_t*, const std::int32_t* target,
              OrbelAerialContinue, void*) {
    if (driver == nullptr) return 0;
    return DL_Aerial_Draw(*static_cast<DL_Driver*>(driver), viewport, dc1, dc2, source, target);
}

int DlAv_Stats(void* driver, platform::WindowHandle owner) {
    if (driver == nullptr) return 0;
    return DL_Show_Statistics(*static_cast<DL_Driver*>(driver), owner);
}
}
