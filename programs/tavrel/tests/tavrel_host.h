// tavrel against the host model in one process (hostlink/tests/program_host.h), with the host's
// dialog service serving its dialogs from the support folder that holds dstyle.qdl.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostlink/tests/program_host.h"
#include "programs/tavrel/tvr_program.h"
#include "standins/host/dialogs/dialog_link.h"
#include "standins/host/dialogs/dialog_service.h"

namespace tavrel::testing {

// The function codes of the English names; the localised name of row i has code i + 11.
enum Function : int {
    kColourDialog = 0,
    kHelpDialog = 1,
    kStringSort = 2,
    kBoundaryErrors = 3,
    kStartApp = 4,
    kBoundaryHatch = 5,
    kBoundaryPolyline = 6,
    kDimStyle = 7,
};
inline constexpr int kLocalised = 11;

class TavrelTest : public ::testing::Test, public qlk::testing::ProgramHost {
  protected:
    TavrelTest() : ProgramHost(tvr_main, "tavrel") { session_.set_dialogs(&door_); }

    // Adds the steps of a dialog script (the dialog service's language, one step a line).
    void script(const std::string& text) {
        std::string error;
        auto parsed = quillhost::dialogs::parse_script(text, error);
        ASSERT_TRUE(parsed) << error;
        dialogs_.set_script(std::move(*parsed));
    }

    quillhost::dialogs::DialogService dialogs_{TAVREL_DIALOGS};
    quillhost::dialogs::DialogLink door_{dialogs_};
};

}  // namespace tavrel::testing
