// The GDI device tests' fixture.
#include "graphics/tests/gdi_fixture.h"

#include "platform/draw/device_context.h"
#include "platform/draw/optional_modules.h"
#include "platform/window.h"

namespace zt_test {
namespace {

// Builds the surroundings of a GDI device test in the order they depend on each other: display
// settings, window class, window, context, and last the device, which is given both handles before
// it is established. TearDown takes them down in reverse and resets the settings that would
// otherwise carry over to the next test.
constexpr const char* kWindowClass = "GdiTestWindow";

// Answers every message with 0; the tests want the window for its context, not for its behaviour.
std::intptr_t window_procedure(platform::WindowHandle, std::uint32_t, std::uintptr_t,
                               std::intptr_t) {
    return 0;
}

}  // namespace

void GdiTest::make_device(int depth, bool dib_sections, int width, int height) {
    platform::DisplaySettings settings;
    settings.bits_per_pixel = depth;
    settings.dib_sections = dib_sections;
    platform::set_display_settings(settings);
    ASSERT_EQ(platform::register_window_class({kWindowClass, window_procedure, 0}),
              platform::Win32Error::kSuccess);
    window = platform::create_window(kWindowClass, "gdi test", 0).value();
    ASSERT_EQ(platform::set_client_size(window, {width, height}), platform::Win32Error::kSuccess);
    dc = platform::get_dc(window).value();
    device.reset(ZD_Device());
    ASSERT_NE(device, nullptr);
    device->requested_device.window_id(static_cast<long>(window));
    device->requested_device.context_id(static_cast<long>(dc));
    device->requested.set_window_size({width, height});
    // Comes last, since establish puts the handles and the size requested above into effect.
    device->establish();
}

void GdiTest::TearDown() {
    platform::stop_gdi_log();
    // The device draws into the context, so it goes before the context is released.
    device.reset();
    // The checks let TearDown run after a make_device that stopped early or was not called.
    if (dc != platform::DeviceContext{}) (void)platform::release_dc(window, dc);
    if (window != 0) (void)platform::destroy_window(window);
    (void)platform::unregister_window_class(kWindowClass);
    platform::set_display_settings(platform::DisplaySettings{});
    platform::set_os_flavour(platform::OsFlavour::kWindowsNT);
    platform::set_optional_module("wing32.dll", "");
}

// Copies the matching calls and keeps their logged order, so an index into the result counts calls
// of that name.
std::vector<platform::GdiCall> GdiTest::calls_named(const std::vector<platform::GdiCall>& log,
                                                    const std::string& name) {
    std::vector<platform::GdiCall> named;
    for (const platform::GdiCall& call : log) {
        if (call.name == name) named.push_back(call);
    }
    return named;
}

}  // namespace zt_test
