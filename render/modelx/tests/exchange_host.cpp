#include "render/modelx/tests/exchange_host.h"

#include "render/modelx/xch.h"

namespace {
HostFunctionTable& exchange_table() {
    static HostFunctionTable table;
    return table;
}
}  // namespace

std::vector<std::string>& ExchangeHostTest::shown() {
    static std::vector<std::string> texts;
    return texts;
}

std::vector<std::pair<int, int>>& ExchangeHostTest::ended() {
    static std::vector<std::pair<int, int>> dialogs;
    return dialogs;
}

void ExchangeHostTest::SetUp() {
    MessageFileHostTest::SetUp();
    shown().clear();
    ended().clear();
    exchange_table() = *fake_host_table();
    exchange_table().qel_showtext = [](const char* text) {
        shown().push_back(text);
        fake_host().printed.push_back(text);
        return RTNORM;
    };
    exchange_table().qel_dlg_done = [](QelDialog dialog, int status) {
        ended().emplace_back(dialog, status);
        return RTNORM;
    };
    rnd_bind_host_table(&exchange_table());
    xch_set_error(0, nullptr);
}

void ExchangeHostTest::TearDown() {
    EXPECT_EQ(xch_innermost_frame(), nullptr) << "a frame was left linked";
    rnd_bind_host_table(fake_host_table());
    MessageFileHostTest::TearDown();
}
