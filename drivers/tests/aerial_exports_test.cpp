// brisca's aerial-view exports, found by name in the library as the host finds them.
#include <gtest/gtest.h>

#include "drivers/common/orbel_exports.h"
#include "drivers/common/orbel_requests.h"
#include "drivers/tests/driver_session.h"
#include "platform/library.h"
#include "standins/host/display/host_service_table.h"

namespace drivers::testing {
namespace {

// Resolves the exports by name and drives brisca through bare function pointers, without the
// session helper the other driver tests use. The order matters: the descriptor comes from Vexdi,
// the context from the init entry, and the statistics are asked for once before a viewport is set
// and once after, so the answer changes from 0 to 1. The context is closed while the library is
// still loaded.
TEST(AerialExports, BriscaExportsTheAerialViewEntries) {
    auto library = platform::SharedLibrary::load(BRISCA_LIBRARY);
    ASSERT_TRUE(library.ok());
    for (const char* name : {"DlAv_CanDraw", "DlAv_Draw", "DlAv_Stats"}) {
        EXPECT_TRUE(library->symbol(name).ok()) << name;
    }
    const auto stats_entry = library->symbol("DlAv_Stats");
    ASSERT_TRUE(stats_entry.ok());
    using StatsFunction = int (*)(void* driver, platform::WindowHandle owner);
    // The lookup gives an untyped address, so the signature declared above must match the
    // export's; the compiler cannot check it.
    const auto stats = reinterpret_cast<StatsFunction>(*stats_entry);
    const auto vexdi = reinterpret_cast<OrbelVexdiFunction>(*library->symbol(kOrbelVexdiName));
    const auto init = reinterpret_cast<OrbelInitFunction>(*library->symbol(kOrbelInitName));
    const auto close = reinterpret_cast<OrbelCloseFunction>(*library->symbol(kOrbelCloseName));

    OrbelDriverDescriptor* descriptor =
        vexdi(quillhost::HostServiceTable::instance().services(), 0);
    void* driver = init(0);
    EXPECT_EQ(stats(driver, 0), 0);  // no records: nothing is shown
    OrbelDisplayState state{};
    auto create =
        make_packet(OREQ_SET_VIEWPORT,
                    {{'s', 2, 3}, {'s', 8, 99}, {'s', 10, 99}, {'s', 12, 100}, {'s', 14, 100}});
    EXPECT_EQ(descriptor->request_entry(driver, &state, create.get()), 1);
    EXPECT_EQ(stats(driver, 0), 1);  // the message box's answer: IDOK
    close(driver);
}

}  // namespace
}  // namespace drivers::testing
