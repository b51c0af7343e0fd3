// DL_Driver: the display-list driver's one driver object, which the host passes back with
// every request, its settings, and the driver's entries.
//
// The driver owns the graphics object and 64 viewport slots: slot 0 is the whole graphics area,
// a slot without a viewport of its own holds the graphics object's placeholder (all null before
// request 1). Drawing requests before a successful request 1 (or after a failed one) are
// answered as unknown requests.
#pragma once

#include <array>
#include <memory>

#include "dldriver/dl_graphics.h"
#include "dldriver/dl_screen_transfer.h"
#include "dldriver/dl_update_timer.h"
#include "drivers/common/orbel_descriptor.h"
#include "drivers/common/orbel_display_state.h"
#include "drivers/common/orbel_host_services.h"
#include "drivers/common/orbel_packet.h"
#include "drivers/common/orbel_requests.h"
#include "platform/module_handle.h"

class DL_Aerial_View;
class DL_Viewport;

struct DL_Settings {
    static constexpr int kNameSize = 2048;

    // The configuration block the configure entry answers and request 59 gives back.
    int valid = 1;
    int threshold = 0;      // frame buffer: 0 always, above 0x3fffffff never, else past this
    int erase_repair = -1;  // non-zero: repair what an erase damaged
    int reserved = -1;
    char library_module[kNameSize] = "zephane.dll";
    char device_module[kNameSize] = "paneldev.dll";      // ini key "Driver"
    char renderer_module[kNameSize] = "depthren.dll";    // ini key "Renderer"
};

// Reads the module names from section "DLL Names" of the ini file (defaults when absent).
void DL_Read_Settings(DL_Settings& settings, const char* ini_path);
// Writes them there: "Driver" the device module, "Renderer" the renderer module.
void DL_Write_Settings(const DL_Settings& settings, const char* ini_path);

struct DL_Driver {
    DL_Driver();
    virtual ~DL_Driver();
    DL_Driver(const DL_Driver&) = delete;
    DL_Driver& operator=(const DL_Driver&) = delete;

    // Request 2: every viewport, the aerial view and the graphics object go, the timer stops;
    // the settings stay.
    void close();
    // The viewport in slot `number`; null when the number is outside 0..63 or before request 1.
    DL_Viewport* viewport(int number) const;
    bool drawing() const { return graphics != nullptr && graphics->initialised(); }

    std::unique_ptr<DL_Graphics> graphics;
    std::array<DL_Viewport*, kOrbelViewportCount> viewports{};
    std::unique_ptr<DL_Aerial_View> aerial_view;  // made by the first DlAv_Draw
    DL_Update_Timer update_timer{graphics};
    DL_Settings settings;
    int right_edge = -1;  // the graphics area's last column and row, -1 before request 1
    int top = -1;
    OrbelDisplayState* state = nullptr;  // of the last request 1 or 57
    int current_viewport = -1;
    // The host's ini-file path, copied at Vexdi (at most 2047 bytes and the zero).
    char ini_path[2048] = {};
    // Services entries 0x9c and 0x70, kept for the configure entry.
    int (*ask_yes_no)(const char* question, int flags) = nullptr;
    void (*text_output)(const char* text) = nullptr;
    // What the screen-transfer requests keep between requests.
    DL_Transfer_State transfer;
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

// What a graphics object of the driver draws on (the display state's windows, context, palette,
// font and colours) and with (the settings' threshold, erase repair and module names).
DL_Screen_Objects DL_Screen_Of(const OrbelDisplayState& state);
DL_Graphics_Settings DL_Graphics_Settings_Of(const DL_Settings& settings);

// Requests 1 and 57: the screen laid out, the graphics object (re)made; reply in the packet.
void DL_Initialize(DL_Driver& driver, OrbelDisplayState& state, OrbelPacket& packet);
// Request 75: the device described.
void DL_Device_Info(const DL_Driver& driver, const OrbelDisplayState& state, OrbelPacket& packet);
// The drawing requests; false when the packet is one the driver does not take (left unchanged).
bool DL_Handle_Request(DL_Driver& driver, OrbelDisplayState& state, OrbelPacket& packet);
// Requests 6 and 101 (filled polygons), 31 (graphics text), 73 (a grid row) and 9 to 13 (the
// text screen); false when not taken.
bool DL_Shape_Request(DL_Driver& driver, const OrbelDisplayState& state, OrbelPacket& packet);
// Requests 77 and 2001 to 2057; false when not taken.
bool DL_Screen_Transfer(DL_Driver& driver, OrbelDisplayState& state, OrbelPacket& packet);
// The host palette selected and realised where the host shows, then the palette change seen.
void DL_Realize_Palette(DL_Driver& driver, const OrbelDisplayState& state);
