// The update command: construction geometry read, de-duplicated and made again for the view.
#include "programs/linewick/cnl_update.h"

#include <cmath>

#include "hostlink/apu.h"
#include "hostlink/apu_support.h"
#include "hostlink/qel.h"
#include "programs/linewick/cnl_coordinates.h"
#include "programs/linewick/cnl_echo.h"
#include "programs/linewick/cnl_entities.h"
#include "programs/linewick/cnl_messages.h"
#include "programs/linewick/cnl_state.h"
#include "programs/linewick/cnl_view.h"
#include "programs/linewick/support.h"

namespace {

// Rebuilds the construction geometry of each visible layer in two passes. The first reads the
// layer's entities into a list of world-coordinate records and deletes those that are degenerate
// or repeat an earlier one. The second makes each listed entity anew and then deletes the old one.
// The view box has to be refreshed before the second pass, and everything runs inside one undo
// group.
bool same_value(double a, double b) {
    return std::fabs(a - b) < kSupTolerance;
}

// Lines are compared as unbounded, not by their ends: (0,0)-(4,0) duplicates (10,0)-(20,0), since
// both would be clipped to the same piece of the view.
bool duplicates(const CnlGeomRecord& record, const CnlGeomRecord& listed) {
    if (record.kind != listed.kind) return false;
    if (record.kind == kCnlGeomLine) {
        // The listed ends differ, because cnl_geom_list_add turns away lines without length first;
        // otherwise sup_on_line would print a message.
        return sup_on_line(record.p, listed.p, listed.q) &&
               sup_on_line(record.q, listed.p, listed.q);
    }
    const double reversed[3] = {-listed.n[0], -listed.n[1], -listed.n[2]};
    return sup_same_point(record.p, listed.p) && same_value(record.q[0], listed.q[0]) &&
           (sup_same_point(record.n, listed.n) || sup_same_point(record.n, reversed));
}

// The geometry of a construction entity's data list: true for a line (group 11) or a circle
// (group 40), its centre taken into world coordinates.
bool read_geometry(const QelItem* data, CnlGeomRecord& record) {
    apu::group_point(data, 10, record.p);
    apu::group_point(data, 210, record.n);
    if (apu::group_point(data, 11, record.q)) {
        record.kind = kCnlGeomLine;
        return true;
    }
    const auto radius = apu::group_real(data, 40);
    if (!radius) return false;
    record.kind = kCnlGeomCircle;
    sup_set_point(record.q, *radius, 0, 0);
    // A circle's centre is stored in the system of its normal, so the normal must be read before
    // this step; a line's ends are world points already.
    cnl_ecs_to_wcs(record.p, record.n, 0, record.p);
    return true;
}

// The record's entity made again on the layer: what the construction maker gave.
int remake(const CnlGeomRecord& record, const std::string& layer) {
    // The maker takes a point and a direction in the UCS, so the ends (0,0) and (10,4) become
    // middle (5,2) and direction (10,4). The flag is 0 for points and 1 for directions.
    if (record.kind == kCnlGeomLine) {
        double middle[3] = {(record.p[0] + record.q[0]) / 2, (record.p[1] + record.q[1]) / 2,
                            (record.p[2] + record.q[2]) / 2};
        double direction[3];
        sup_subtract(record.q, record.p, direction);
        cnl_wcs_to_ucs(middle, 0, middle);
        cnl_wcs_to_ucs(direction, 1, direction);
        return cnl_make_cline(middle, direction, layer);
    }
    double centre[3];
    double normal[3];
    cnl_wcs_to_ucs(record.p, 0, centre);
    cnl_wcs_to_ucs(record.n, 1, normal);
    return cnl_make_ccircle(centre, record.q[0], normal, layer);
}

void update_layers() {
    if (!cnl_is_world_plane_ucs()) {
        cnl_say(92);
        return;
    }
    if (!cnl_is_plan_view()) {
        cnl_say(93);
        return;
    }
    cnl_update_view_box();
    std::vector<std::string> layers;
    cnl_scan_layers("CN_", kCnlScanVisible, layers);
    for (const std::string& layer : layers) {
        // A fresh list for each layer: equal lines on two different layers both stay.
        CnlGeomList list;
        if (cnl_take_layer_geometry(layer, cnl_state().application, list) && !list.empty()) {
            cnl_remake_geometry(list, layer);
        }
    }
}

}  // namespace

int cnl_cnupdate() {
    cnl_in_undo_group(update_layers);
    qel_retquiet();
    return 1;
}

int cnl_take_layer_geometry(const std::string& layer, const std::string& application,
                            CnlGeomList& list) {
    std::int32_t set[2] = {0, 0};
    if (!cnl_select_layer(layer, set)) return 0;
    std::int32_t count = 0;
    // A failed count becomes 0 instead of an early return, so the selection is still released
    // below.
    if (qel_sscount(set, &count) != RTNORM) count = 0;
    const apu::OwnedList applications(qel_buildlist(1001, application.c_str(), 0));
    for (std::int32_t i = 0; i < count; ++i) {
        CnlGeomRecord record;
        if (qel_ssentity(set, i, record.old.data()) != RTNORM) continue;
        const apu::OwnedList data(qel_entgetx(record.old.data(), applications.get()));
        // Entities without the application's data, or neither line nor circle, are passed over and
        // stay in the drawing untouched.
        if (!cnl_data_has_app(data.get(), application) || !read_geometry(data.get(), record)) {
            continue;
        }
        // Left out on purpose: the old entity goes now.
        if (!cnl_geom_list_add(record, list)) qel_entsend(record.old.data());
    }
    apu_release_selection(set);
    return 1;
}

int cnl_geom_list_add(const CnlGeomRecord& record, CnlGeomList& list) {
    if (record.kind == kCnlGeomLine && sup_same_point(record.p, record.q)) return 0;
    if (record.kind == kCnlGeomCircle && std::fabs(record.q[0]) < kSupTolerance) return 0;
    // The earliest of several duplicates is the one kept, and each new record is compared with the
    // whole list.
    for (const CnlGeomRecord& listed : list) {
        if (duplicates(record, listed)) return 0;
    }
    list.push_back(record);
    return 1;
}

void cnl_remake_geometry(const CnlGeomList& list, const std::string& layer) {
    for (const CnlGeomRecord& record : list) {
        // The new entity comes first, so a refusal by the host cannot lose the geometry; any other
        // result removes the old entity.
        if (remake(record, layer) != kCnlRefused) qel_entsend(record.old.data());
    }
}
