// Loading a display driver and calling its entries.
#include "standins/host/display/loaded_driver.h"

#include <cstring>

namespace quillhost {

// Loads a driver library and forwards the host's calls to it. load finds all three required
// exports before it calls one, then gets the descriptor and, once that has a request entry, the
// driver object that the later calls pass back. The destructor closes that object while the
// library is still loaded. The aerial functions are optional, so they are looked up at each call
// and a missing one gives nullopt.
std::unique_ptr<LoadedDriver> LoadedDriver::load(std::string_view name, OrbelHostServices* services,
                                                 std::string& failure) {
    auto library = platform::SharedLibrary::load(name);
    if (!library) {
        failure = "cannot load " + std::string(name) + ": " + platform::last_error_text();
        return nullptr;
    }
    void* exports[3] = {};
    const char* names[3] = {kOrbelVexdiName, kOrbelInitName, kOrbelCloseName};
    for (int i = 0; i < 3; ++i) {
        auto found = library->symbol(names[i]);
        if (!found) {
            failure = std::string(name) + " does not export " + names[i];
            return nullptr;
        }
        exports[i] = *found;
    }
    std::unique_ptr<LoadedDriver> driver(new LoadedDriver);
    driver->library_ = std::move(*library);
    driver->descriptor_ = reinterpret_cast<OrbelVexdiFunction>(exports[0])(services, 0);
    if (driver->descriptor_ == nullptr || driver->descriptor_->request_entry == nullptr) {
        failure = std::string(name) + ": Vexdi gave no descriptor with a request entry";
        return nullptr;
    }
    // Set only after the descriptor has passed its checks, so a load that fails earlier destroys
    // the object without closing a driver that was never initialised.
    driver->close_ = reinterpret_cast<OrbelCloseFunction>(exports[2]);
    driver->driver_ = reinterpret_cast<OrbelInitFunction>(exports[1])(0);
    return driver;
}

LoadedDriver::~LoadedDriver() {
    // Members are destroyed after this body, so library_ still holds the code being called.
    if (close_ != nullptr) close_(driver_);
}

std::string LoadedDriver::description() const {
    const char* text = descriptor_->description;
    // The length is bounded because a text that fills the field need not end in a null.
    std::string description(text, strnlen(text, sizeof descriptor_->description));
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, which erases
    // everything.
    description.erase(description.find_last_not_of(' ') + 1);
    return description;
}

int LoadedDriver::request(OrbelDisplayState& state, OrbelPacket& packet) {
    return descriptor_->request_entry(driver_, &state, &packet);
}

int LoadedDriver::configure(OrbelDisplayState& state, OrbelPacket& packet) {
    // A driver without a configure entry is reported as 1, the same answer as from one that has
    // it.
    if (descriptor_->configure_entry == nullptr) return 1;
    return descriptor_->configure_entry(driver_, &state, &packet);
}

std::optional<int> LoadedDriver::show_statistics(platform::WindowHandle owner) {
    auto found = library_.symbol("DlAv_Stats");
    if (!found) return std::nullopt;
    return reinterpret_cast<OrbelAerialStatsFunction>(*found)(driver_, owner);
}

std::optional<int> LoadedDriver::draw_aerial(int viewport, platform::DeviceContext dc1,
                                             platform::DeviceContext dc2,
                                             const std::int32_t source[4],
                                             const std::int32_t target[4]) {
    auto found = library_.symbol("DlAv_Draw");
    if (!found) return std::nullopt;
    return reinterpret_cast<OrbelAerialDrawFunction>(*found)(driver_, viewport, dc1, dc2, source,
                                                             source, target, nullptr, nullptr);
}

}  // namespace quillhost
