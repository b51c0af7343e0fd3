// The brisca library: its exports, descriptor and entries, and its attach and detach
// notifications: the attach records the screen's colour information for the contexts it makes
// and, on Win32s, registers the universal thunk to the 16-bit companion; the detach
// unregisters it.
#include "drivers/brisca/brs_context.h"
#include "drivers/brisca/brs_thunk.h"
#include "drivers/common/gdi_screen_colors.h"
#include "drivers/common/orbel_exports.h"
#include "platform/module_handle.h"
#include "platform/os_version.h"

namespace {

drivers::GdiScreenColors screen_colors;
brisca::BrsThunk thunk;
OrbelHostServices* host_services = nullptr;

void attached(platform::ModuleHandle module) {
    if (platform::os_flavour() == platform::OsFlavour::kWin32s) thunk.register_thunk(module);
    screen_colors = drivers::read_screen_colors();
}

void detached(platform::ModuleHandle) {
    thunk.unregister_thunk();
}

const platform::LibraryAttachment kAttachment(&attached, &detached);

OrbelDriverDescriptor descriptor =
    make_orbel_descriptor("Gestor BRISCA acelerado para Windows", DescriptionPadding::kZeros,
                          &brisca::brs_configure, &brisca::brs_request, "13");

}  // namespace

extern "C" {

// The service table is kept for the ini path (asked again at init_plainda) and the yes/no
// question of the configure entry; the int is not used.
OrbelDriverDescriptor* Vexdi(OrbelHostServices* services, int) {
    host_services = services;
    return &descriptor;
}

void* init_plainda(int) {
    brisca::BrsHost host;
    host.services = host_services;
    if (host_services != nullptr && host_services->ini_path != nullptr) {
        const char* path = host_services->ini_path();
        if (path != nullptr) host.ini_path = path;
    }
    host.thunk = &thunk;
    const brisca::BrsSettings settings = brisca::brs_read_settings(host.ini_path);
    return new brisca::BrsContext(screen_colors, settings, std::move(host));
}

void clsapp_plainda(void* context) {
    delete static_cast<brisca::BrsContext*>(context);
}

int DlAv_CanDraw(void* context, int viewport) {
    return context != nullptr ? static_cast<brisca::BrsContext*>(context)->can_draw(viewport) : 0;
}

// The spare rectangle is not used.
int DlAv_Draw(void* context, int viewport, platform::DeviceContext dc1, platform::DeviceContext dc2,
              const std::int32_t* source, const std::int32_t*, const std::int32_t* target,
              brisca::BrsContext::ContinueCallback keep_going, void* data) {
    if (context == nullptr) return 0;
    return static_cast<brisca::BrsContext*>(context)->draw_aerial(viewport, dc1, dc2, source,
                                                                  target, keep_going, data);
}

int DlAv_Stats(void* context, platform::WindowHandle owner) {
    return context != nullptr ? static_cast<brisca::BrsContext*>(context)->show_statistics(owner)
                              : 0;
}
}
