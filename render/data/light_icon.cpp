// Placing a new light, making its reference, turning its icon towards its target, and writing an
// edited light back into its reference.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "render/data/host_variables.h"
#include "render/data/lights.h"
#include "render/data/pref_records_state.h"
#include "render/data/render_records.h"
#include "render/pipeline/shared_math.h"

namespace {

constexpr double kLightEpsilon = 1e-6;  // the drawing tolerance of the edited points
// Below this size in both x and y, a unit direction counts as vertical when the icon's axes are
// chosen.
constexpr double kUpLimit = 1.0 / 64.0;

// The entity's data list cut before its -3 item; the extended data from -3 on is answered.
QelItem* split_at_extended(QelItem* list) {
    QelItem* before = list;
    // Looks one item ahead, because cutting needs the item in front of -3. Without a -3 item the
    // list stays whole and the answer is null.
    while (before != nullptr && before->next != nullptr && before->next->type != -3) {
        before = before->next;
    }
    if (before == nullptr || before->next == nullptr) return nullptr;
    QelItem* extended = before->next;
    // From here there are two separate lists, and each needs its own release.
    before->next = nullptr;
    return extended;
}

// True as soon as one coordinate differs by more than the tolerance.
bool moved(const double* a, const double* b) {
    return std::fabs(a[0] - b[0]) > kLightEpsilon || std::fabs(a[1] - b[1]) > kLightEpsilon ||
           std::fabs(a[2] - b[2]) > kLightEpsilon;
}

// The matrix (row vectors) that places frame coordinates at `origin` along the axes.
void frame_to_world(const double origin[3], const double x[3], const double y[3], double m[4][4]) {
    mat4_identity(m);
    double z[3];
    // x cross y completes a right-handed frame. A point (a, b, c) then maps to a*x + b*y + c*z +
    // origin.
    vec_cross(x, y, z);
    for (int i = 0; i < 3; ++i) {
        m[0][i] = x[i];
        m[1][i] = y[i];
        m[2][i] = z[i];
        m[3][i] = origin[i];
    }
}

void host_error_fatal(int number) {
    QelItem value{};
    // When the variable can't be read, the message shows the number 0.
    const int error = qel_getvar("ERRNO", &value) == RTNORM ? value.value.int16 : 0;
    char text[kRndSharedTextSize];
    // The message text is itself the format and has to take one int.
    std::snprintf(text, sizeof text, rnd_message(50, number), error);
    rnd_fatal(text);
}

}  // namespace

void ref_point_to_world(const HostName* entity, const double* point, double* world) {
    QelItem from{};
    from.type = RV_ENTITY;
    from.value.name[0] = entity[0];
    from.value.name[1] = entity[1];
    // The item is zeroed by its braces, and the short 0 names the world system as the goal.
    QelItem to{};
    to.type = RV_SHORT;
    if (qel_transform(point, &from, &to, 0, world) != RTNORM) {
        rnd_report_errno();
        rnd_fatal("pt_trans() failed");
    }
}

void limcheck_off() {
    LightState& state = light_state();
    // Only the first call saves the value. A second push would save the 0 set by the first, and
    // the user's setting would be lost.
    if (state.saved_limcheck == nullptr) state.saved_limcheck = sysvar_push("LIMCHECK", 0);
}

void limcheck_restore() {
    LightState& state = light_state();
    if (state.saved_limcheck == nullptr) return;
    QelItem* saved = state.saved_limcheck;
    // The state is cleared before the value is put back, so a repeated restore does nothing.
    state.saved_limcheck = nullptr;
    sysvar_pop("LIMCHECK", saved);
}

// Puts a new light at the eye of the current view, aimed at the view's target, and builds its
// extended data. The items have the order the other functions count on, with the name as item 4
// and the target as item 5. The caller gets the list; light_insert later takes it over.
QelItem* light_place(QelItem** list, const char* name) {
    LightState& state = light_state();
    double target[3], direction[3], eye[3];
    var_point((var_short("VIEWMODE") & 1) != 0 ? "TARGET" : "VIEWCTR", target);
    var_point("VIEWDIR", direction);
    // VIEWDIR runs from the target to the eye, so the sum is the eye point.
    xm_add(eye, target, direction);
    // The view variables are in user coordinates (1); the light state is kept in world coordinates
    // (0).
    pt_trans(target, 1, 0, 0, state.target);
    pt_trans(eye, 1, 0, 0, state.position);
    // The copies are what light_write_attrs compares with to see whether the light was moved.
    std::memcpy(state.target_copy, state.target, sizeof state.target);
    std::memcpy(state.position_copy, state.position, sizeof state.position);
    char cut[kLightNameLength + 1];
    std::snprintf(cut, sizeof cut, "%s", name);
    const double white[3] = {1.0, 1.0, 1.0};
    *list = qel_buildlist(-3, 1001, "LUC_RENDER", 1002, "{", 1070, 0, 1000, cut, 1011, state.target,
                          1041, 1.0, 1010, white, 1002, "{", 1070, kLightFlagWord, 1070, 0, 1040,
                          22.5, 1040, 0.5, 1040, 3.0, 1002, "}", 1002, "{", 1070, 9, 1070, 21, 1070,
                          15, 1070, 0, 1040, 37.62, 1040, 122.37, 1002, "}", 1002, "}", RTEMPTY);
    if (*list == nullptr) rnd_fatal("qel_buildlist failed for a new light.");
    return *list;
}

// Moves and turns the icon with one matrix: the world frame the reference has now is undone, then
// the frame at the light's position is applied, its y axis pointing at the target. The shared
// position and target must be set before the call.
int light_orient_icon(const HostName* reference) {
    const LightState& state = light_state();
    QelItem* data = qel_entget(reference);
    if (data == nullptr) return RTFAULT;
    const QelItem* block = gtval(2, data);
    const QelItem* insertion = gtval(10, data);
    const QelItem* rotation = gtval(50, data);
    const bool point_light =
        block != nullptr && block->value.string != nullptr && block->value.string[0] == 'O';
    double p[3] = {}, a[3], b[3];
    // The point and the angle are copied out because the items go with the list just below.
    if (insertion != nullptr) std::memcpy(p, insertion->value.point, sizeof p);
    const double angle = rotation != nullptr ? rotation->value.real : 0.0;
    qel_freelist(data);
    // Together with the insertion point, these two give the icon's present axes. At (2, 3) with
    // rotation 0 they are (3, 3) and (2, 4).
    qel_polarpoint(p, angle, 1.0, a);
    qel_polarpoint(p, angle + std::numbers::pi / 2.0, 1.0, b);
    double world_p[3], world_a[3], world_b[3];
    ref_point_to_world(reference, p, world_p);
    ref_point_to_world(reference, a, world_a);
    ref_point_to_world(reference, b, world_b);

    // Point lights keep these world axes, and so does a light whose target can't give a direction.
    double x[3] = {1.0, 0.0, 0.0}, y[3] = {0.0, 1.0, 0.0};
    if (!point_light) {
        double towards[3];
        vec_sub(state.target, state.position, towards);
        if (vec_normalize(towards, y)) {
            // The cross product with the z axis vanishes for a vertical direction, so the y axis
            // is used there. A light pointing straight down has y = (0, 0, -1), and the product
            // with (0, 1, 0) gives x = (1, 0, 0).
            const bool steep = std::fabs(y[0]) < kUpLimit && std::fabs(y[1]) < kUpLimit;
            double across[3];
            vec_cross(y, steep ? kGeoUnitY : kGeoUnitZ, across);
            vec_normalize(across, x);
        }
    }
    double old_x[3], old_y[3], to_icon[4][4], to_light[4][4], rows[4][4];
    // Subtracting the transformed origin leaves pure directions in world coordinates.
    vec_sub(world_a, world_p, old_x);
    vec_sub(world_b, world_p, old_y);
    if (!mat4_view(world_p, old_x, old_y, to_icon)) return RTFAULT;
    frame_to_world(state.position, x, y, to_light);
    // With row vectors the left matrix acts first: out of the old frame, then into the new one.
    mat4_mul(to_icon, to_light, rows);
    double columns[4][4];  // the host maps columns (p' = M p)
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) columns[row][column] = rows[column][row];
    }
    HostName set[2] = {};
    // The host transforms selection sets, so the reference goes into a set of its own, released
    // right after.
    if (qel_ssadd(reference, nullptr, set) == RTNORM) {
        qel_sstransform(set, columns);
        qel_ssrelease(set);
    }
    return RTNORM;
}

// Copies the light's name from the extended data into the first attribute of the reference, so the
// list must have both the -3 part and the entity name.
void light_sync_sname(QelItem* data) {
    const QelItem* name = rrec_item(data, 4);
    const QelItem* entity = gtval(-1, data);
    if (name == nullptr || entity == nullptr) return;
    HostName attribute[2] = {};
    if (qel_nextentity(entity->value.name, attribute) != RTNORM) return;
    QelItem* attribute_data = qel_entget(attribute);
    if (attribute_data == nullptr) return;
    const QelItem* type = gtval(0, attribute_data);
    QelItem* text = gtval(1, attribute_data);
    // The entity after a reference without attributes is some other object, so the type is
    // checked. An equal text is not written again.
    if (type != nullptr && std::strcmp(type->value.string, "ATTRIB") == 0 && text != nullptr &&
        std::strcmp(text->value.string, name->value.string) != 0) {
        // The list owns its strings: the old one is freed and the copy takes its place, to be
        // freed with the list.
        char* copy = rnd_strdup(name->value.string);
        qel_free(text->value.string);
        text->value.string = copy;
        qel_entmod(attribute_data);
    }
    qel_freelist(attribute_data);
}

// Takes over xdata: it is freed on a failed insertion and otherwise joined to the entity's list
// and freed with that. The state must already hold the new light's position and target, which
// light_place sets.
int light_insert(const char* block, QelItem* xdata) {
    LightState& state = light_state();
    light_release_data();
    // With ATTREQ at 0 INSERT does not ask for attribute values, which would otherwise take up the
    // command's input.
    QelItem* attreq = sysvar_push("ATTREQ", 0);
    limcheck_off();
    // The block goes in at the origin without rotation; light_orient_icon then brings it to its
    // place.
    const double origin[3] = {0.0, 0.0, 0.0};
    const double scale = pref_settings().icon_scale;
    qel_command(RV_STRING, "_.INSERT", RV_STRING, block, RV_POINT3D, origin, RV_REAL, scale,
                RV_REAL, scale, RV_REAL, 0.0, 0);
    sysvar_pop("ATTREQ", attreq);
    limcheck_restore();
    HostName reference[2] = {};
    QelItem* data = nullptr;
    if (qel_lastentity(reference) == RTNORM) {
        light_orient_icon(reference);
        // Read after the icon was moved, so that the qel_entmod below keeps the new placement.
        data = qel_entget(reference);
    }
    // If INSERT made nothing, the last entity is an older one; the block name has to match before
    // data is attached.
    const QelItem* type = data != nullptr ? gtval(2, data) : nullptr;
    if (type == nullptr || std::strcmp(type->value.string, block) != 0) {
        qel_freelist(data);
        qel_freelist(xdata);
        rnd_report_errno();
        return RTFAULT;
    }
    rb_last(data)->next = xdata;
    QelItem* target = rrec_item(data, 5);
    if (target != nullptr) std::memcpy(target->value.point, state.target, sizeof state.target);
    light_sync_sname(data);
    const int status = qel_entmod(data);
    qel_freelist(data);
    if (status != RTNORM) {
        rnd_report_errno();
        return RTFAULT;
    }
    // The entity is read again with its extended data, and this list becomes the current light's
    // data in the shared state.
    state.data = qel_entgetx(reference, rnd_app_names());
    if (state.data == nullptr) return RTFAULT;
    QelItem* handle = gtval(5, state.data);
    const QelItem* name = rrec_item(state.data, 4);
    light_list_add(name != nullptr ? name->value.string : "",
                   handle != nullptr ? handle->value.string : "");
    // The list holds a name and a handle in turn, two nodes to a light, hence the double step. The
    // handle is compared because it identifies one entity, while names may repeat.
    for (QelItem* pair = state.list; pair != nullptr && pair->next != nullptr;
         pair = pair->next->next) {
        if (handle != nullptr && std::strcmp(pair->next->value.string, handle->value.string) == 0) {
            state.current = pair;
        }
    }
    state.kind = block[0];
    return RTNORM;
}

// Loads the points of the current light for editing. The state changes only when the entity,
// insertion point and target are all there.
void light_get_points() {
    LightState& state = light_state();
    if (state.data == nullptr) return;
    const QelItem* entity = gtval(-1, state.data);
    const QelItem* insertion = gtval(10, state.data);
    const QelItem* target = rrec_item(state.data, 5);
    if (entity == nullptr || insertion == nullptr || target == nullptr) return;
    ref_point_to_world(entity->value.name, insertion->value.point, state.position);
    // The stored target is already in world coordinates and is copied as it stands; the insertion
    // point needed the conversion.
    std::memcpy(state.target, target->value.point, sizeof state.target);
    std::memcpy(state.position_copy, state.position, sizeof state.position);
    std::memcpy(state.target_copy, state.target, sizeof state.target);
}

// Writes the edited extended data of the current light back, then reads the reference again so
// that the state matches the drawing. With sync at 1 the name attribute follows too.
int light_write_attrs(int sync) {
    LightState& state = light_state();
    if (state.data == nullptr) return RTFAULT;
    HostName reference[2] = {};
    std::memcpy(reference, gtval(-1, state.data)->value.name, sizeof reference);
    // The icon is transformed only after a real move; an edit of the intensity, say, leaves the
    // placement alone.
    if (moved(state.position, state.position_copy) || moved(state.target, state.target_copy)) {
        light_orient_icon(reference);
    }
    // The edits are in the extended part, but the entity part may be out of date after the turn.
    // So the extended part is cut off and joined to a freshly read entity list.
    QelItem* extended = split_at_extended(state.data);
    QelItem* data = qel_entget(reference);
    if (data == nullptr) {
        // At this point the cut part belongs to no list and has to be freed on its own.
        qel_freelist(extended);
        host_error_fatal(8);
    }
    rb_last(data)->next = extended;
    QelItem* target = rrec_item(data, 5);
    // The extended data may still hold the target from before the edit; the state has the current
    // one.
    if (target != nullptr) std::memcpy(target->value.point, state.target, sizeof state.target);
    if (sync == 1) light_sync_sname(data);
    const int status = qel_entmod(data);
    qel_freelist(data);
    if (status != RTNORM) host_error_fatal(8);
    // Just the old entity part is left in state.data; the extended part went with the list freed
    // above.
    light_release_data();
    state.data = qel_entgetx(reference, rnd_app_names());
    if (state.data == nullptr) host_error_fatal(8);
    const QelItem* name = rrec_item(state.data, 4);
    const QelItem* handle = gtval(5, state.data);
    char cut[kLightNameLength + 1];
    std::snprintf(cut, sizeof cut, "%s", name != nullptr ? name->value.string : "");
    if (handle != nullptr) {
        // The light is found by its handle, so its entry in the list is found even when the edit
        // changed its name.
        QelItem* renamed = rb_replace_named(state.list, cut, handle->value.string);
        if (renamed != nullptr) state.current = renamed;
    }
    // The written points become the new basis of comparison, and the next write without a move
    // won't transform the icon again.
    std::memcpy(state.position_copy, state.position, sizeof state.position);
    std::memcpy(state.target_copy, state.target, sizeof state.target);
    return RTNORM;
}
