// The convert command.
#include "programs/linewick/cnl_convert.h"

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "programs/linewick/cnl_coordinates.h"
#include "programs/linewick/cnl_echo.h"
#include "programs/linewick/cnl_entities.h"
#include "programs/linewick/cnl_messages.h"
#include "programs/linewick/cnl_picked.h"
#include "programs/linewick/cnl_state.h"

namespace {

// The plain entity of a construction line or circle; the construction entity is deleted once
// its plain one is made. Other kinds are left alone.
void convert_entity(const std::int32_t* entity) {
    double p[3] = {0, 0, 0};
    double q[3] = {0, 0, 0};
    double n[3] = {0, 0, 1};
    const int kind = cnl_classify_entity(entity, p, q, n);
    CnlEntityRecord* plain = nullptr;
    if (kind == kCnlLine) {
        plain = cnl_plain_line(p, q);
    } else if (kind == kCnlCircle) {
        cnl_ecs_to_wcs(p, n, 0, p);
        plain = cnl_plain_circle(p, q[0], n);
    }
    if (plain != nullptr) qel_entsend(entity);
}

void convert_selection() {
    std::int32_t set[2] = {0, 0};
    std::int32_t count = 0;
    // Nothing selected gives no set to count.
    if (apu_ask_selection(nullptr, nullptr, nullptr, nullptr, set) != RTNORM ||
        qel_sscount(set, &count) != RTNORM) {
        cnl_say(78);
        apu_release_selection(set);
        return;
    }
    const std::string& application = cnl_state().application;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t entity[2] = {0, 0};
        if (qel_ssentity(set, i, entity) == RTNORM && cnl_has_app_data(entity, application)) {
            convert_entity(entity);
        }
    }
    apu_release_selection(set);
}

}  // namespace

int cnl_cnent() {
    cnl_in_undo_group(convert_selection);
    qel_retquiet();
    return 1;
}
