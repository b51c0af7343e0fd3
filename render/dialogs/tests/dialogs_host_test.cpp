// The dialog conventions inside the host stand-in: the test build of the rendering library
// reserves the dialog palette on plainda's and brisca's display (settable on an 8-bit surface,
// not on a 24-bit one), with every palette request the driver receives logged in order; and
// the confirmation box "cancel_ok_48" driven by the dialog service's script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "render/output/tests/probe_on_display.h"
#include "standins/host/dialogs/dialog_text.h"

namespace {

struct ProbeColour {
    double red, green, blue;
};

// The display seen from the host: the palette requests (77, 2007-2009, 2016) logged with the
// word or handle that picks their action, then handed to the driver.
class PaletteLog : public quillhost::ExtensionDisplay {
  public:
    explicit PaletteLog(ExtensionDisplay& driver) : driver_(driver) {}
    void send_request(unsigned char* request, std::size_t length) override {
        const int opcode = platform::load_le16(request);
        const int flags = static_cast<std::int16_t>(platform::load_le16(request + 2));
        const bool palette = opcode == 77 || (opcode >= 2007 && opcode <= 2009) || opcode == 2016;
        if (palette) requests.push_back({opcode, flags});
        if (opcode == 77 && (flags == 0 || flags == 2)) given_back.push_back(handle_of(request));
        driver_.send_request(request, length);
        if (opcode == 77 && flags == 1) held = handle_of(request);
    }
    void reinitialize() override { driver_.reinitialize(); }
    static std::int32_t handle_of(const unsigned char* request) {
        return static_cast<std::int32_t>(platform::load_le32(request + 4));
    }

    std::vector<std::vector<int>> requests;  // opcode, flag word
    std::int32_t held = 0;                   // the handle 77 gave
    std::vector<std::int32_t> given_back;    // the handles sent with sub-functions 2 and 0

  private:
    ExtensionDisplay& driver_;
};

bool eight_bit_screen() {
    const char* depth = std::getenv("QUILL_SCREEN_DEPTH");
    return depth != nullptr && std::string(depth) == "8";
}

class DialogsHostTest : public ProbeOnDisplayTest,
                        public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ProbeOnDisplayTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            open(GetParam(), DIALOGS_PROBE, {}, [this](quillhost::DisplaySession& session) {
                log_ = std::make_unique<PaletteLog>(session);
                return log_.get();
            }));
        log_->requests.clear();
    }

    std::unique_ptr<PaletteLog> log_;
};

TEST_P(DialogsHostTest, PaletteIsSettableOnlyOnAnEightBitSurface) {
    int first = 0, last = 0;
    ProbeColour colours[3] = {};
    const int settable =
        probe_entry<int(int*, int*, ProbeColour*)>("rnd_probe_palette")(&first, &last, colours);
    EXPECT_EQ(first, 8);
    if (!eight_bit_screen()) {
        EXPECT_EQ(settable, 0);
        EXPECT_EQ(last, 256);  // 256 fixed rows
        EXPECT_TRUE(log_->requests.empty()) << log_->requests.size() << " palette requests";
        return;
    }
    ASSERT_EQ(settable, 1);
    EXPECT_EQ(last, 256 - 21);
    // Hold, give up any hold while the table is filled, read 256 entries, set four entries,
    // read one back, release the held palette, read it again.
    std::vector<std::vector<int>> expected = {{77, 1}, {77, 3}};
    for (int i = 0; i < 256; ++i) expected.push_back({2016, i});
    const std::vector<std::vector<int>> after = {{2007, 0}, {2008, 8},  {2009, 0},  {2007, 0},
                                                 {2008, 9}, {2008, 10}, {2008, 11}, {2009, 0},
                                                 {2016, 8}, {77, 2},    {77, 0},    {2016, 8}};
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(log_->requests, expected);
    EXPECT_NE(log_->held, 0);
    EXPECT_EQ(log_->given_back, (std::vector<std::int32_t>{log_->held, log_->held}));
    // The entry as set: 2008 takes the components on the display's 0..63 scale (0.5 -> 32,
    // 1.0 -> 63), which the drivers widen to 8 bits; their 2016 answers on the same scale,
    // which the dialog palette divides by the largest value 63. After the release the entry is
    // the display's own again.
    constexpr double kLargest = 63.0;
    EXPECT_DOUBLE_EQ(colours[1].red * kLargest, 32);
    EXPECT_DOUBLE_EQ(colours[1].green, 1.0);
    EXPECT_EQ(colours[1].blue, 0.0);
    EXPECT_EQ(colours[2].red, colours[0].red);
    EXPECT_EQ(colours[2].green, colours[0].green);
    EXPECT_EQ(colours[2].blue, colours[0].blue);
}

TEST_P(DialogsHostTest, ConfirmBoxSplitsItsTextAndAnswersAsPressed) {
    struct Case {
        const char* text;
        const char* line1;
        const char* line2;  // the dialog file's text when the text has no line feed
        const char* button;
        int answer;
    } cases[] = {
        {"Preset 3 exists.\nReplace it?", "Preset 3 exists.", "Replace it?", "accept", 1},
        {"Preset 3 exists.\nReplace it?", "Preset 3 exists.", "Replace it?", "cancel", 0},
        {"Replace preset 3?", "Replace preset 3?", "Continue?", "accept", 1},
        {"Replace preset 3?", "Replace preset 3?", "Continue?", "cancel", 0},
    };
    std::string script;
    int occurrence = 0;
    for (const Case& c : cases) {
        script += "run cancel_ok_48 " + std::to_string(++occurrence) + "\n";
        script += "expect dialog \"Shader presets\"\n";
        script += std::string("expect line1 \"") + c.line1 + "\"\n";
        script += std::string("expect line2 \"") + c.line2 + "\"\n";
        script += std::string("press ") + c.button + "\ndone " + std::to_string(c.answer) + "\n";
    }
    std::string error;
    auto steps = quillhost::dialogs::parse_script(script, error);
    ASSERT_TRUE(steps) << error;
    host_->dialogs().service().set_script(std::move(*steps));
    auto* confirm = probe_entry<int(const char*, const char*)>("rnd_probe_confirm");
    for (const Case& c : cases) {
        EXPECT_EQ(confirm("Shader presets", c.text), c.answer) << c.text << " " << c.button;
    }
    EXPECT_TRUE(host_->dialogs().service().failures().empty())
        << host_->dialogs().service().failures()[0];
}

INSTANTIATE_TEST_SUITE_P(Drivers, DialogsHostTest,
                         ::testing::Values(PLAINDA_LIBRARY, BRISCA_LIBRARY));

}  // namespace
