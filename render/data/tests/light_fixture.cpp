/*
 * Extends the host set-up with a support path holding the block files and an initialised drawing,
 * then offers helpers that insert lights and query the light list. The list is a chain of item
 * pairs, a name followed by its handle, so the helpers advance two items at a time. Teardown
 * empties the module's lists before the base class counts the host blocks.
 */
#include "render/data/tests/light_fixture.h"

#include <cstring>
#include <filesystem>

#include "render/data/lights.h"
#include "render/data/pref_setters.h"
#include "render/data/rdata.h"
#include "render/data/render_records.h"

void LightFixture::SetUp() {
    HostDataTest::SetUp();
    for (const char* block : {"DIRECT.qdw", "OVERHEAD.qdw", "SH_SPOT.qdw", "rm_sdb.qdw"}) {
        std::filesystem::copy_file(std::filesystem::path(HOST_SUPPORT) / block, dir_.path(block));
        dir_.leave(block);
    }
    ASSERT_EQ(cmd_convert_old_blocks(nullptr), RTEMPTY);
    // The routines run as inside one of the library's commands: the reactor is off.
    dbreactor_enable(0);
    pref_set_icon_scale(2.0, true);
    // Discards what the initialisation printed, so a case sees its own output.
    output();
}

void LightFixture::TearDown() {
    dbreactor_detach();
    dbreactor_enable(1);
    // The lists hold host blocks, which would otherwise be reported as left behind.
    rnd_reset_lists();
    HostDataTest::TearDown();
}

void LightFixture::set_variable(const char* name, const char* value) {
    ASSERT_EQ(PROBE(quillhost_probe_set_variable)(probe_, name, value), 1) << name;
}

HostName LightFixture::insert_light(const char* block, const char* name, const double* position,
                                    const double* target) {
    QelItem* xdata = nullptr;
    light_place(&xdata, name);
    LightState& state = light_state();
    // Set after light_place, which fills both points from the current view and would overwrite
    // them.
    std::memcpy(state.position, position, sizeof state.position);
    std::memcpy(state.target, target, sizeof state.target);
    // A failed insertion gives 0, which the callers can tell from an entity name.
    if (light_insert(block, xdata) != RTNORM) return 0;
    HostName last[2] = {};
    qel_lastentity(last);
    return last[0];
}

std::string LightFixture::light_names() {
    std::string names;
    for (const QelItem* pair = light_state().list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        names += (names.empty() ? "" : " ") + std::string(pair->value.string);
    }
    return names;
}

std::string LightFixture::light_handle(const char* name) {
    for (const QelItem* pair = light_state().list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        if (std::strcmp(pair->value.string, name) == 0) return pair->next->value.string;
    }
    return {};
}
