// The brisca library: its exports, descriptor and entries, and its attach notification, which
// records the screen's colour information for the contexts it makes.
#include "drivers/brisca/brs_context.h"
#include "drivers/common/gdi_screen_colors.h"
#include "drivers/common/orbel_exports.h"
#include "platform/module_handle.h"

namespace {

drivers::GdiScreenColors screen_colors;

void attached(platform::ModuleHandle) {
    screen_colors = drivers::read_screen_colors();
}

const platform::LibraryAttachment kAttachment(&attached, nullptr);

// The settings dialog comes with the settings; until then configuring answers nothing.
int brs_configure(void*, OrbelDisplayState*, OrbelPacket*) {
    return 1;
}

OrbelDriverDescriptor descriptor =
    make_orbel_descriptor("Gestor BRISCA acelerado para Windows", DescriptionPadding::kZeros,
                          &brs_configure, &brisca::brs_request, "13");

}  // namespace

extern "C" {

// The settings keep their defaults for now, so the service table (whose ini path they will
// read) and the int are not used.
OrbelDriverDescriptor* Vexdi(OrbelHostServices*, int) {
    return &descriptor;
}

void* init_plainda(int) {
    return new brisca::BrsContext(screen_colors);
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
