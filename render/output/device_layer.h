// The output-device layer's state, shared by its source files (device_open.cpp, device_rows.cpp,
// device_image.cpp, device_shutdown.cpp) and the viewport palette.
#pragma once

#include "render/output/rout.h"

struct DeviceSlot {
    DeviceEntry entry = nullptr;
    DeviceInfo* info = nullptr;
    unsigned char* lines = nullptr;  // the scan-line buffer
    std::size_t line_capacity = 0;
    std::size_t line_bytes = 0;  // of one line of the device, by its depth
    bool opened = false;  // noted by rdev_open, cleared by rdev_close
};

// The host viewport as the display query describes it.
struct HostViewport {
    int screen_width = 0, screen_height = 0;
    int area_width = 0, area_height = 0;
    int width = 0, height = 0;
    int origin_x = 0, origin_y = 0;
    int top_offset = 0;
    int number = 0;
};

struct DeviceLayer {
    unsigned char* request = nullptr;
    DeviceSlot slots[3];
    DeviceSide current = DeviceSide::display;
    bool hardcopy_flag = false;
    bool file_flag = false;
    DeviceInfo* host_info = nullptr;
    HostViewport viewport;
    bool flag_a = false, flag_b = false;
    bool host_path = false;
    bool option = false;
    void (*forget_configuration)() = nullptr;
    char* preset_name = nullptr;
};
DeviceLayer& rdev_layer();

DeviceSlot& rdev_slot(DeviceSide side);
// Bytes of one pixel by a depth code (flags & 0x700): 1, 3 or 4; 0 for other codes.
int rdev_pixel_bytes(std::uint16_t flags);
void rdev_free_slot(DeviceSide side);  // its DeviceInfo and scan-line buffer
void rdev_free_host_info();
int pal_background_index();
// DRQ_PALETTE_SET of one entry to the current device, also for viewport output.
void rdev_send_palette_entry(int index, int red, int green, int blue);
// A block of the host heap, or null without unwinding when the host has none.
void* rdev_alloc_quiet(std::size_t size);  // the display's background entry from the last query; -1 none
