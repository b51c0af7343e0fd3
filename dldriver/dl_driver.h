// DL_Driver: the display-list driver's one driver object, which the host passes back with
// every request, and the driver's entries.
//
// This is the driver as far as its entry points: it keeps what `Vexdi` hands it and answers
// every request as a request it does not handle (return 1, packet unchanged); the graphics
// object, viewports, settings and their requests build on it.
#pragma once

#include "drivers/common/orbel_descriptor.h"
#include "drivers/common/orbel_host_services.h"
#include "platform/module_handle.h"

struct DL_Driver {
    // The host's ini-file path, copied at Vexdi (at most 2047 bytes and the zero).
    char ini_path[2048] = {};
    // Services entries 0x9c and 0x70, kept for the configure entry.
    int (*ask_yes_no)(const char* question, int flags) = nullptr;
    void (*text_output)(const char* text) = nullptr;
    // The library's module, stored by its attach notification (for its resources).
    platform::ModuleHandle module{};
};

// The one driver object of the library.
DL_Driver& DL_The_Driver();

// What Vexdi does: keeps the services' ini path and its two entries; returns the descriptor.
OrbelDriverDescriptor* DL_Attach_Services(OrbelHostServices* services);

// The request entry and the configure entry of the descriptor; both return 1.
int DL_Request_Entry(void* driver, OrbelDisplayState* state, OrbelPacket* packet);
int DL_Configure_Entry(void* driver, OrbelDisplayState* state, OrbelPacket* packet);
