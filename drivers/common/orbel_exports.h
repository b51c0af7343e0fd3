// The functions every display-driver library exports, by name, and how the host calls them:
//
//   Vexdi(services, 0)            once after loading; returns the static descriptor
//   init_plainda(0)               returns the driver object, the first argument of every entry
//   request 1, any requests (57 after every window-size change), request 2, through the
//                                 descriptor's request entry
//   clsapp_plainda(driver)        at application close
//
// All calls come on the host's one user-interface thread.
#pragma once

#include <cstdint>

#include "drivers/common/orbel_descriptor.h"
#include "drivers/common/orbel_host_services.h"
#include "platform/draw/gdi_types.h"
#include "platform/messages.h"

using OrbelVexdiFunction = OrbelDriverDescriptor* (*)(OrbelHostServices* services, int unused);
using OrbelInitFunction = void* (*)(int unused);
using OrbelCloseFunction = void (*)(void* driver);

// The aerial-view exports of the drivers that keep display lists (vexlist, brisca):
// DlAv_CanDraw(driver, viewport), DlAv_Draw(driver, viewport, DC 1, DC 2, source, spare, target,
// continue callback and its data; rectangles of four ints {x0, y0, x1, y1}), DlAv_Stats(driver,
// owner window).
using OrbelAerialContinue = int (*)(void* data);
using OrbelAerialDrawFunction = int (*)(void* driver, int viewport, platform::DeviceContext dc1,
                                        platform::DeviceContext dc2, const std::int32_t* source,
                                        const std::int32_t* spare, const std::int32_t* target,
                                        OrbelAerialContinue keep_going, void* data);
using OrbelAerialStatsFunction = int (*)(void* driver, platform::WindowHandle owner);

inline constexpr const char* kOrbelVexdiName = "Vexdi";
inline constexpr const char* kOrbelInitName = "init_plainda";
inline constexpr const char* kOrbelCloseName = "clsapp_plainda";

// Declarations of the exports; each driver library defines them once.
extern "C" {
OrbelDriverDescriptor* Vexdi(OrbelHostServices* services, int unused);
void* init_plainda(int unused);
void clsapp_plainda(void* driver);
}
