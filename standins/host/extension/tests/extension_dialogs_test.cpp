// The extension's dialog callbacks behind their tokens: a token the host never gave, for a
// callback or for client data, is listed as a fault and its callback is not called.
#include <gtest/gtest.h>

#include "standins/host/extension/extension_dialogs.h"
#include "testing/temp_dir.h"

namespace {

using quillhost::ExtensionDialogs;
using quillhost::dialogs::DialogService;

DialogService* running_service = nullptr;
std::vector<std::string> called;  // the callbacks called, by the tile each serves

void end_dialog(const QelDlgCallbackPacket* packet) {
    called.push_back("cancel");
    int x = 0;
    int y = 0;
    running_service->done(packet->dialog, 0, x, y);
}

void note_call(const QelDlgCallbackPacket*) {
    called.push_back("help");
}

TEST(ExtensionDialogs, UnknownTokensAreFaultsAndTheirCallbacksAreNotCalled) {
    quill::testing::TempDir dir;
    dir.write("probe.qdl",
              "dialog probe\ntile accept button\ntile help button\ntile cancel button\nend\n");
    DialogService service(dir.path());
    running_service = &service;
    called.clear();
    ExtensionDialogs dialogs(service);
    int id = 0;
    ASSERT_EQ(dialogs.load("probe.qdl", &id), RTNORM);
    QelDialog dialog = 0;
    ASSERT_EQ(dialogs.create(id, "probe", nullptr, -1, -1, &dialog), RTNORM);
    ASSERT_EQ(dialogs.action(dialog, "cancel", end_dialog), RTNORM);
    ASSERT_EQ(dialogs.action(dialog, "help", note_call), RTNORM);
    // Tokens that did not come from the extension's tables: a callback and a client data.
    ASSERT_TRUE(service.action(dialog, "accept", 99));
    ASSERT_TRUE(service.client_data(dialog, "help", 42));
    std::string error;
    auto script = quillhost::dialogs::parse_script(
        "run probe\npress accept\npress help\npress cancel\ndone 0\n", error);
    ASSERT_TRUE(script) << error;
    service.set_script(std::move(*script));

    int status = -1;
    EXPECT_EQ(dialogs.start(dialog, &status), RTNORM);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(called, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(dialogs.faults(),
              (std::vector<std::string>{"dialog callback with unknown token 99 or client data 0",
                                        "dialog callback with unknown token 2 or client data 42"}));
    EXPECT_TRUE(service.failures().empty());
    EXPECT_TRUE(service.unload(id));
    running_service = nullptr;
}

}  // namespace
