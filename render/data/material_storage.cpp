// Each finish's material in the drawing: extended data "LUC_MATERIAL" of its RM_SDB reference,
// or of the reference of "LUC_GLOBAL" for the global finish; and a finish's values to and from
// its material.
#include <cstdio>
#include <cstring>

#include "render/data/data_memory.h"
#include "render/data/drawing_data.h"
#include "render/data/finishes.h"
#include "render/data/xdata_codec.h"

namespace {

// Moves a finish's material between memory and the extended data of a block reference. A finish
// with a handle uses the reference that the handle names; one without a handle uses a LUC_GLOBAL
// reference, which is looked up or made and whose handle is then kept in the finish. Loading
// rebuilds a material that cannot be read from the finish's own values and stores it again. In the
// other direction, material_store puts a material into the finish of the same name, or fills the
// shared scratch finish before calling fin_new_current.
constexpr char kGlobalBlock[] = "LUC_GLOBAL";

void print_formatted(int group, int number, const char* text) {
    char line[kRndSharedTextSize];
    std::snprintf(line, sizeof line, rnd_message(group, number), text);
    rnd_print(line);
}

void set_colour(ColorChannel& channel, const double* rgb, double value) {
    const float colour[3] = {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                             static_cast<float>(rgb[2])};
    channel_set(&channel, colour, static_cast<float>(value));
}

}  // namespace

// A list passed in is decoded directly, and handle and entity are then not used. Without a list,
// the reference is found by its handle and its material data fetched, with 3 returned when a step
// fails. A null *target receives a new material, which stays with the caller whatever the decoding
// returns.
int mat_read_from_handle(const char* handle, HostName* entity, Material** target,
                         const QelItem* list) {
    QelItem* fetched = nullptr;
    if (list == nullptr) {
        QelItem* applications = qel_buildlist(RV_STRING, kMaterialApplication, RTEMPTY);
        if (applications == nullptr) {
            rnd_report_errno();
            print_formatted(54, 4, kMaterialApplication);
            return 3;
        }
        if (handle == nullptr || qel_handletoentity(handle, entity) != RTNORM) {
            qel_freelist(applications);
            rnd_report_errno();
            rnd_print(rnd_message(54, 13));
            return 3;
        }
        fetched = qel_entgetx(entity, applications);
        qel_freelist(applications);
        if (fetched == nullptr) {
            rnd_report_errno();
            rnd_print(rnd_message(54, 14));
            return 3;
        }
        list = fetched;
    }
    if (*target == nullptr) *target = mat_new_zeroed();
    const int result = xd_read_material(list, *target);
    // fetched is still null when the caller supplied the list, so that list remains the caller's
    // to free.
    qel_freelist(fetched);
    return result;
}

int mat_write_to_handle(const Material* material, const char* handle, HostName* entity) {
    if (handle == nullptr || qel_handletoentity(handle, entity) != RTNORM) {
        rnd_report_errno();
        rnd_print(rnd_message(54, 8));
        return 3;
    }
    QelItem* data = qel_entget(entity);
    if (data == nullptr) {
        rnd_report_errno();
        rnd_print(rnd_message(54, 9));
        return 3;
    }
    // The entity data is fetched without extended data, so the material's items are hung on its
    // end. From here they belong to data, and one call frees both.
    rb_last(data)->next = xd_write_material(material);
    const int status = xdata_write(data);
    qel_freelist(data);
    if (status != RTNORM) {
        rnd_report_errno();
        rnd_print(rnd_message(54, 10));
        return 3;
    }
    return 1;
}

int mat_store_global(Finish* finish) {
    blk_define(kGlobalBlock);
    double origin[3];
    pt_trans_0_1(origin);
    QelItem* data = qel_buildlist(RV_GROUP0, "INSERT", 2, kGlobalBlock, 8, "UMBREL", 62, 1, 10,
                                  origin, RTEMPTY);
    rb_last(data)->next = xd_write_material(finish->material);
    const int status = qel_entmake(data);
    qel_freelist(data);
    if (status != RTNORM) {
        rnd_report_errno();
        return 1;
    }
    // The handle exists once the reference has been made, so it is read back from the last entity.
    // With it in the finish, the next fin_store_material updates this reference instead of making
    // a second one.
    HostName reference[2] = {};
    qel_lastentity(reference);
    QelItem* made = qel_entget(reference);
    const QelItem* handle = made != nullptr ? gtval(5, made) : nullptr;
    if (handle != nullptr) {
        data_set_text(&finish->handle, handle->value.string);
        finish->entity[0] = reference[0];
        finish->entity[1] = reference[1];
    }
    qel_freelist(made);
    return 1;
}

int fin_store_material(Finish* finish) {
    if (finish->handle == nullptr) return mat_store_global(finish);
    return mat_write_to_handle(finish->material, finish->handle, finish->entity);
}

int fin_load_material(Finish* finish, const QelItem* list) {
    if (finish->handle != nullptr) {
        if (mat_read_from_handle(finish->handle, finish->entity, &finish->material, list) == 1) {
            return 1;
        }
        // The unreadable material is replaced by one filled from the finish's values, which is
        // written back to the same handle so that a later load has data to find.
        rnd_print(rnd_message(54, 19));
        mat_free(&finish->material);
        finish->material = mat_init(mat_new_zeroed());
        fin_to_material(finish, finish->material);
        return fin_store_material(finish);
    }
    HostName set[2] = {};
    HostName reference[2] = {};
    // Without a handle, the first LUC_GLOBAL reference in the selection is adopted and its handle
    // kept for later stores.
    if (blk_select_inserts(kGlobalBlock, set) && qel_ssentity(set, 0, reference) == RTNORM) {
        QelItem* data = qel_entget(reference);
        const QelItem* handle = data != nullptr ? gtval(5, data) : nullptr;
        if (handle != nullptr) data_set_text(&finish->handle, handle->value.string);
        qel_freelist(data);
        // A null list is passed instead of the caller's, so that the data comes from the reference
        // just found.
        const int result =
            mat_read_from_handle(finish->handle, finish->entity, &finish->material, nullptr);
        material_to_fin(finish->material, finish);
        qel_ssrelease(set);
        return result;
    }
    // The selection can have been made although its first entity could not be fetched, so it needs
    // releasing on this path too.
    if (set[0] != 0 || set[1] != 0) qel_ssrelease(set);
    // No global reference could be used, so one is made from the material the finish already has.
    // finish->material must not be null here.
    data_set_text(&finish->material->name, finish->name);
    data_set_text(&finish->material->description, rnd_message(54, 12));
    material_to_fin(finish->material, finish);
    return mat_store_global(finish);
}

void fin_to_material(const Finish* finish, Material* material) {
    data_set_text(&material->name, finish->name);
    data_set_text(&material->version, "1");
    data_set_text(&material->description, rnd_message(54, 11));
    material->flags |= kMatAmbient | kMatDiffuse | kMatSpecular | kMatRoughness;
    const double colour[3] = {finish->red, finish->green, finish->blue};
    // One channel of -1.0 is enough to mean that the finish has no colour of its own. With (-1,
    // -1, -1), ambient and specular become white, while diffuse keeps the -1 values so that
    // material_to_fin can hand the marker back.
    const bool own = colour[0] != -1.0 && colour[1] != -1.0 && colour[2] != -1.0;
    static constexpr double kWhite[3] = {1.0, 1.0, 1.0};
    set_colour(material->ambient, own ? colour : kWhite, finish->ka);
    set_colour(material->diffuse, colour, finish->kd);
    set_colour(material->specular, own ? colour : kWhite, finish->ks);
    scalar_set(&material->roughness, static_cast<float>(mth_recip_min(finish->exponent)), 1.0f);
}

// A channel whose flag is not set leaves the finish's value as it was. The finish has a single
// colour, taken from diffuse; ambient and specular contribute their strengths alone.
void material_to_fin(const Material* material, Finish* finish) {
    std::snprintf(finish->name, sizeof finish->name, "%.16s",
                  material->name != nullptr ? material->name : "");
    if ((material->flags & kMatDiffuse) != 0) {
        const float* colour = material->diffuse.colour;
        finish->red = colour[0];
        finish->green = colour[1];
        finish->blue = colour[2];
        finish->kd = material->diffuse.value;
    }
    if ((material->flags & kMatAmbient) != 0) finish->ka = material->ambient.value;
    if ((material->flags & kMatSpecular) != 0) finish->ks = material->specular.value;
    if ((material->flags & kMatRoughness) != 0) {
        // The exponent and the roughness are converted with the same reciprocal in both
        // directions, so the two conversions have to change together.
        finish->exponent = mth_recip_min(static_cast<double>(mat_roughness(material)));
    }
}

int material_store(const Material* material) {
    if (material == nullptr || material->name == nullptr) return 3;
    FinishState& state = fin_state();
    char name[kFinishNameLength + 1];
    // The name is cut to 16 characters exactly as material_to_fin cuts it, so a longer material
    // name still finds the finish that was stored under its shortened form.
    std::snprintf(name, sizeof name, "%.16s", material->name);
    int number = 0;
    if (Finish* found = fin_find(name, &number, nullptr)) {
        material_to_fin(material, found);
        // The copy is made before the old material is freed, because the caller may have passed
        // that same material.
        Material* copy = mat_copy(material);
        mat_free(&found->material);
        found->material = copy;
        fin_write(found);
        return 1;
    }
    fin_reset(&state.scratch);
    material_to_fin(material, state.scratch);
    Material* copy = mat_copy(material);
    mat_free(&state.scratch->material);
    state.scratch->material = copy;
    fin_new_current();
    return 1;
}

MaterialNode* fin_list_materials() {
    MaterialNode* head = nullptr;
    MaterialNode** tail = &head;
    for (Finish* finish = fin_state().list; finish != nullptr;) {
        // The successor is taken first, since fin_drop_if_missing may remove the finish from the
        // list.
        Finish* next = finish->next;
        if ((finish->flags & kFinishPresent) != 0 && !fin_drop_if_missing(finish)) {
            *tail = data_new<MaterialNode>();
            (*tail)->material = mat_copy(finish->material);
            tail = &(*tail)->next;
        }
        finish = next;
    }
    // With nothing to list, the caller gets one node to which no material has been assigned, not a
    // null pointer.
    return head != nullptr ? head : data_new<MaterialNode>();
}

void fin_free_material_list(MaterialNode** list) {
    // The successor is saved before its node is freed, and the caller's head pointer moves along
    // with the loop, so it ends up null.
    while (*list != nullptr) {
        MaterialNode* next = (*list)->next;
        mat_free(&(*list)->material);
        data_free(list);
        *list = next;
    }
}
