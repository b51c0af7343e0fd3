// The plainda library: its exports, descriptor and entries, and its attach notification,
// which records the screen's colour information for the contexts it makes.
#include "drivers/common/gdi_screen_colors.h"
#include "drivers/common/orbel_exports.h"
#include "drivers/plainda/pld_context.h"
#include "platform/module_handle.h"

namespace {

drivers::GdiScreenColors screen_colors;

void attached(platform::ModuleHandle) {
    screen_colors = drivers::read_screen_colors();
}

const platform::LibraryAttachment kAttachment(&attached, nullptr);

int pld_request(void* context, OrbelDisplayState* state, OrbelPacket* packet) {
    if (context != nullptr && state != nullptr && packet != nullptr) {
        static_cast<plainda::PldContext*>(context)->request(*state, *packet);
    }
    return 1;
}

int pld_configure(void*, OrbelDisplayState*, OrbelPacket* packet) {
    if (packet != nullptr) plainda::pld_configure_answer(*packet);
    return 1;
}

OrbelDriverDescriptor descriptor =
    make_orbel_descriptor("Gestor pantalla Windows - por Velmoran, Inc",
                          DescriptionPadding::kBlanks, &pld_configure, &pld_request, "13");

}  // namespace

extern "C" {

// The service table and the int are not used.
OrbelDriverDescriptor* Vexdi(OrbelHostServices*, int) {
    return &descriptor;
}

void* init_plainda(int) {
    return new plainda::PldContext(screen_colors);
}

void clsapp_plainda(void* context) {
    delete static_cast<plainda::PldContext*>(context);
}
}
