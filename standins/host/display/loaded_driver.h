// A display-driver library loaded by the host: its exports found, `Vexdi` called with the
// host's service table and `init_plainda` called for the driver object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/common/orbel_exports.h"
#include "platform/draw/gdi_types.h"
#include "platform/library.h"
#include "platform/messages.h"

namespace quillhost {

class LoadedDriver {
  public:
    // Loads the library `name` (a path, or a name the loader searches for), finds Vexdi,
    // init_plainda and clsapp_plainda, calls Vexdi(services, 0) and init_plainda(0). Null
    // when the library cannot be loaded, an export is missing, or Vexdi gives no descriptor or
    // one without a request entry; `failure` then says which.
    static std::unique_ptr<LoadedDriver> load(std::string_view name, OrbelHostServices* services,
                                              std::string& failure);

    // Calls clsapp_plainda(driver) and unloads the library.
    ~LoadedDriver();
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

    const OrbelDriverDescriptor& descriptor() const { return *descriptor_; }
    // The descriptor's description text, without its padding.
    std::string description() const;

    // The request and configure entries; both return what the driver returns (always 1).
    int request(OrbelDisplayState& state, OrbelPacket& packet);
    int configure(OrbelDisplayState& state, OrbelPacket& packet);

    // The driver's statistics box, DlAv_Stats(driver, owner): its answer; nullopt when the
    // library does not export the function.
    std::optional<int> show_statistics(platform::WindowHandle owner);
    // DlAv_Draw(driver, viewport, dc1, dc2, source, source as the spare, target, none, none):
    // its answer; nullopt when the library does not export the function.
    std::optional<int> draw_aerial(int viewport, platform::DeviceContext dc1,
                                   platform::DeviceContext dc2, const std::int32_t source[4],
                                   const std::int32_t target[4]);

  private:
    LoadedDriver() = default;

    platform::SharedLibrary library_;
    OrbelDriverDescriptor* descriptor_ = nullptr;
    OrbelCloseFunction close_ = nullptr;
    void* driver_ = nullptr;
};

}  // namespace quillhost
