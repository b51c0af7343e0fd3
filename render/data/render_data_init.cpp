// Dispatch code 120's render-data initialisation, once per drawing: the text style, handles,
// the applications, the render records made or upgraded, the lights brought to the current
// data version and listed, the older cameras made named views, the clapper blocks erased and
// the shots made scenes, the scene list, the finishes, the block references with their reactor,
// and the icon scale of a drawing whose lights came before its preferences; and the reset of
// the module's lists.
#include "render/data/block_reactor.h"
#include "render/data/finishes.h"
#include "render/data/host_variables.h"
#include "render/data/lights.h"
#include "render/data/pref_records_state.h"
#include "render/data/pref_setters.h"
#include "render/data/rdata.h"
#include "render/data/render_data_init.h"
#include "render/data/render_config.h"
#include "render/data/render_records.h"
#include "render/data/scenes.h"

namespace {
constexpr int kInitMessages = 97;

void say(int number) {
    rnd_print(rnd_message(kInitMessages, number));
}

void handles_on() {
    if (var_short("HANDLES") != 0) return;
    say(1);
    qel_command(RV_STRING, "_.HANDLES", RV_STRING, "_ON", 0);
    say(8);
}

// The lights: their data upgraded, then listed by name.
void lights_build(bool new_preferences) {
    HostName set[2] = {};
    if (blk_select_inserts(kLightBlocks, set)) {
        if (new_preferences) say(3);
        light_convert(set);
        pairlist_from_selection(set, &light_state().list, false);
        qel_ssrelease(set);
        if (new_preferences) say(8);
    }
    light_state().current = light_state().list;
}

// The older program's cameras become named views, in model space.
void cameras_convert() {
    HostName set[2] = {};
    if (!blk_select_inserts("CAMERA", set)) return;
    say(5);
    QelItem* tilemode = var_short("TILEMODE") == 0 ? sysvar_push("TILEMODE", 1) : nullptr;
    camera_convert(set);
    if (tilemode != nullptr) sysvar_pop("TILEMODE", tilemode);
    qel_ssrelease(set);
    say(8);
}

// The older program's shots become scenes.
void shots_convert() {
    HostName set[2] = {};
    if (!blk_select_inserts("SHOT", set)) return;
    say(7);
    shot_convert(set);
    qel_ssrelease(set);
    say(8);
}

// The older program's clapper references go.
void clapper_erase() {
    HostName set[2] = {};
    if (!blk_select_inserts("CLAPPER", set)) return;
    std::int32_t count = 0;
    qel_sscount(set, &count);
    for (std::int32_t n = 0; n < count; ++n) {
        HostName reference[2] = {};
        if (qel_ssentity(set, n, reference) == RTNORM && qel_entdel(reference) != RTNORM) {
            rnd_fatal("clapper qel_entdel() - check ERRNO\n");
        }
    }
    qel_ssrelease(set);
}

// The first light's X scale becomes the icon scale.
void icon_scale_from_first_light() {
    const QelItem* first = light_state().list;
    if (first == nullptr || first->next == nullptr) return;
    HostName reference[2] = {};
    if (qel_handletoentity(first->next->value.string, reference) != RTNORM) return;
    QelItem* data = qel_entget(reference);
    const QelItem* scale = data != nullptr ? gtval(41, data) : nullptr;
    if (scale != nullptr) pref_set_icon_scale(scale->value.real, true);
    qel_freelist(data);
}
}  // namespace

int cmd_convert_old_blocks(QelItem*) {
    if (rrec_preferences_known()) {
        say(4);
        return RTFAULT;
    }
    if (!style_ensure()) return RTFAULT;
    rnd_entmods_reset();
    handles_on();
    if (!appid_ensure("LUC_RENDER") || !appid_ensure("LUC_ENTITY_MATERIAL")) {
        throw RndUnwind{};
    }
    blk_define("LUC_RENDER");
    rnd_reset_lists();
    const bool new_preferences = rrec_create_defaults() == 0;
    lights_build(new_preferences);
    cameras_convert();
    clapper_erase();
    shots_convert();
    scene_list_build();
    fin_init_drawing();
    blkref_scan_drawing();
    dbreactor_attach();
    if (new_preferences) icon_scale_from_first_light();
    rcfg_store_drawing_name(sysvar_text("DWGNAME").c_str());
    return RTEMPTY;
}

void rnd_reset_lists() {
    RecordState& records = rrec_state();
    records.preferences[0] = records.preferences[1] = 0;
    SceneState& scenes = scene_state();
    rb_release(&scenes.data);
    rb_release(&scenes.list);
    scenes.current = nullptr;
    light_list_free();
    fin_list_free();
}
