// Closing the devices: all of them when the library unloads, or one side when it is
// reconfigured.
#include "render/frame/rnd.h"
#include "render/output/device_layer.h"

namespace {
// Tells the drivers to release their devices and then frees what the layer holds for them, for all
// sides or for one. The release goes straight to a side's own entry, because rdev_send would reach
// only the current side. On the host path the display is handed back to the host instead. Drivers
// are told first and the slots cleared afterwards, since the release needs the entry and the
// option test needs the DeviceInfo.
void release_on(DeviceSide side) {
    const DeviceEntry entry = rdev_slot(side).entry;
    unsigned char* request = rdev_request();
    if (entry != nullptr && request != nullptr) {
        drq_set_word(request, 0, DRQ_RELEASE);
        entry(request);
    }
}

// The host display goes back to the host: its palettes released, and the host told to
// initialise its display again unless `keep`.
void give_back_host_display(bool keep) {
    pal_release_slots();
    if (!keep) {
        QelItem value{};
        value.type = RV_SHORT;
        value.value.int16 = 8;
        qel_setvar("RE-INIT", &value);
    }
}

// A side that was never described has no info and counts as lacking the option.
bool supports_option(const DeviceInfo* info, std::uint32_t bit) {
    return info != nullptr && (info->capability & bit) != 0;
}
}  // namespace

void rdev_shutdown(int keep_display) {
    DeviceLayer& layer = rdev_layer();
    for (DeviceSlot& slot : layer.slots) {
        rnd_free_ptr(reinterpret_cast<void**>(&slot.lines));
        slot.line_capacity = 0;
    }
    rdev_select_display();
    // Without a request block no driver can be told anything, but the memory below is still freed.
    if (layer.request != nullptr) {
        if (layer.host_path) {
            give_back_host_display(keep_display != 0);
            rst_set(6);
        } else {
            release_on(DeviceSide::display);
        }
        release_on(DeviceSide::hardcopy);
        release_on(DeviceSide::file);
    }
    for (DeviceSide side : {DeviceSide::display, DeviceSide::hardcopy, DeviceSide::file}) {
        rdev_free_slot(side);
        // Cleared only after the releases above, which call through these entries.
        rdev_slot(side).entry = nullptr;
        rdev_slot(side).opened = false;
    }
    rdev_free_host_info();
    rdev_preset_file_name(nullptr);
    layer.option = false;
}

void rdev_shutdown_side(DeviceSide side) {
    DeviceLayer& layer = rdev_layer();
    if (side != DeviceSide::display) {
        // file_flag has to be read before rdev_select_display clears it.
        if (layer.file_flag) {
            release_on(DeviceSide::file);
        }
        release_on(DeviceSide::hardcopy);
        rdev_select_display();
        // The capability is tested before rdev_free_slot takes the info away.
        if (supports_option(rdev_slot(DeviceSide::hardcopy).info, 1)) {
            layer.option = false;
        }
        rdev_free_slot(DeviceSide::hardcopy);
        return;
    }
    if (layer.host_path) {
        give_back_host_display(false);
        qel_screenrefresh();
    } else {
        release_on(DeviceSide::display);
    }
    // On the host path the option came from the host, so its description is the one tested, with
    // bit 2 as in rdev_open.
    const DeviceInfo* display =
        layer.host_path ? layer.host_info : rdev_slot(DeviceSide::display).info;
    if (supports_option(display, layer.host_path ? 2 : 1)) {
        layer.option = false;
    }
    rdev_free_slot(DeviceSide::display);
    rdev_free_host_info();
}
