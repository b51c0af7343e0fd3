// Tests of the universal thunk: KERNEL32's entries offered on Win32s only, registrations
// refused without the 16-bit library or its procedure, and the 16-bit handle words.
#include <gtest/gtest.h>

#include <array>

#include "platform/draw/device_context.h"
#include "platform/draw/optional_modules.h"
#include "platform/draw/palettes.h"
#include "platform/draw/universal_thunk.h"
#include "platform/os_version.h"
#include "platform/tests/draw_fixture.h"

namespace platform {
namespace {

using testing::DrawTest;

class ThunkTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        make_surface(24, {8, 8});
    }
    void TearDown() override {
        // The OS flavour and the module are set through free functions, outside the fixture, so
        // without these two calls a test's settings would carry over into the next.
        set_os_flavour(OsFlavour::kWindowsNT);
        set_optional_module("Tharp16.dll", "");
        DrawTest::TearDown();
    }
};

TEST_F(ThunkTest, TheEntriesAreKernelsOnWin32sOnly) {
    set_os_flavour(OsFlavour::kWindowsNT);
    EXPECT_EQ(system_procedure("KERNEL32.DLL", "UTRegister").error(), Win32Error::kProcNotFound);
    set_os_flavour(OsFlavour::kWindows95);
    EXPECT_EQ(system_procedure("kernel32.dll", "UTUnRegister").error(),
              Win32Error::kProcNotFound);
    // The three flavours run in one test, so the answer must follow the flavour current at each
    // call. The mixed spellings show that the module name is matched without regard to case.
    set_os_flavour(OsFlavour::kWin32s);
    EXPECT_TRUE(system_procedure("Kernel32.dll", "UTRegister").ok());
    EXPECT_TRUE(system_procedure("KERNEL32.DLL", "UTUnRegister").ok());
    // An unknown name in a known module and an unknown module give different errors, which callers
    // can tell apart.
    EXPECT_EQ(system_procedure("KERNEL32.DLL", "UTInit").error(), Win32Error::kProcNotFound);
    EXPECT_EQ(system_procedure("USER32.DLL", "UTRegister").error(), Win32Error::kModNotFound);
}

TEST_F(ThunkTest, RegisteringNeedsTheLibraryItsProcedureAndNothingElse) {
    set_os_flavour(OsFlavour::kWin32s);
    const auto ut_register =
        reinterpret_cast<UtRegisterFunction>(system_procedure("KERNEL32.DLL", "UTRegister").value());
    // Looks up the module that holds the code of system_procedure, which gives a real handle to
    // register with.
    const ModuleHandle module = module_of(reinterpret_cast<const void*>(&system_procedure)).value();
    // Starts null so that the last check can show that no refused registration wrote to it.
    Ut32Procedure thunk = nullptr;
    // A refusal is a return of 0 with the reason in the last error. The identical call is repeated
    // once the library is set, and only the reason changes.
    EXPECT_EQ(ut_register(module, "Tharp16.DLL", nullptr, "UT16PROC", &thunk, nullptr, nullptr), 0);
    EXPECT_EQ(last_error(), Win32Error::kModNotFound);
    // A library without the procedure.
    set_optional_module("Tharp16.dll", PLATFORM_WING_STAND_IN);
    EXPECT_EQ(ut_register(module, "Tharp16.DLL", nullptr, "UT16PROC", &thunk, nullptr, nullptr), 0);
    EXPECT_EQ(last_error(), Win32Error::kProcNotFound);
    // An initialisation routine or a callback.
    EXPECT_EQ(ut_register(module, "Tharp16.DLL", "UTInit", "WinGBitBlt", &thunk, nullptr, nullptr),
              0);
    EXPECT_EQ(last_error(), Win32Error::kInvalidParameter);
    int callback = 0;
    EXPECT_EQ(ut_register(module, "Tharp16.DLL", nullptr, "WinGBitBlt", &thunk, &callback, nullptr),
              0);
    EXPECT_EQ(ut_register(ModuleHandle{}, "Tharp16.DLL", nullptr, "WinGBitBlt", &thunk, nullptr,
                          nullptr),
              0);
    EXPECT_EQ(thunk, nullptr);
}

TEST_F(ThunkTest, HandlesCrossAsWordsWhileTheirObjectsLive) {
    const std::uint16_t word = handle_word(dc_);
    EXPECT_NE(word, 0);
    // Asking again must give the same word, not a fresh one for each call.
    EXPECT_EQ(handle_word(dc_), word);
    EXPECT_EQ(device_context_of_word(word), dc_);
    EXPECT_EQ(palette_of_word(word), std::nullopt);  // a context's word names no palette

    std::array<PaletteEntry, 2> entries{};
    const GdiObject palette = create_palette(entries).value();
    const std::uint16_t palette_word = handle_word(palette);
    EXPECT_NE(palette_word, 0);
    // Contexts and palettes must not share a word, or a 16-bit caller's word would be ambiguous.
    EXPECT_NE(palette_word, word);
    EXPECT_EQ(palette_of_word(palette_word), palette);
    delete_object(palette);
    // The word was valid a moment ago; deleting the palette must end it.
    EXPECT_EQ(palette_of_word(palette_word), std::nullopt);

    EXPECT_EQ(handle_word(bitmap_), 0);  // not a palette
    EXPECT_EQ(handle_word(DeviceContext{}), 0);
    EXPECT_EQ(handle_word(static_cast<DeviceContext>(0x7777777)), 0);
    // Zero is the answer for handles that have no word, so it must never lead back to a context.
    EXPECT_EQ(device_context_of_word(0), std::nullopt);
    EXPECT_EQ(device_context_of_word(0xFFFF), std::nullopt);
}

}  // namespace
}  // namespace platform
