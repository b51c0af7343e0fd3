// Fixture of the GDI device tests: a window on a display of the depth the test chooses, its
// device context and a GDI device drawing into it (established). Display settings, the Windows
// flavour and the WinG stand-in are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/gdi_device.h"
#include "platform/draw/display_settings.h"
#include "platform/draw/gdi_log.h"
#include "platform/os_version.h"

namespace zt_test {

class GdiTest : public ::testing::Test {
  protected:
    void TearDown() override;

    // The display, then the window, its context and the device on it.
    void make_device(int depth, bool dib_sections = true, int width = 320, int height = 240);
    // The calls logged since the last take that are named `name`.
    static std::vector<platform::GdiCall> calls_named(const std::vector<platform::GdiCall>& log,
                                                      const std::string& name);

    GDI_Device& gdi() const { return static_cast<GDI_Device&>(*device); }

    platform::WindowHandle window = 0;
    platform::DeviceContext dc{};
    std::unique_ptr<ZT_Device> device;
};

}  // namespace zt_test
