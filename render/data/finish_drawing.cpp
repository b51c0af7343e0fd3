// Finishes in the drawing: the RM_SDB references that store them, written and read back, the
// global finish in the preference record, and the per-drawing set-up of the finish list.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/data/data_memory.h"
#include "render/data/finishes.h"
#include "render/data/lights.h"
#include "render/data/pref_records_state.h"
#include "render/data/rdata.h"
#include "render/data/render_records.h"
#include "render/data/shaders.h"
#include "render/output/rout.h"
#include "render/pipeline/render_view.h"

namespace {

constexpr char kFinishBlock[] = "RM_SDB";
// The same shading as in fin_global_defaults: a roughness of 0.1 is the reciprocal of the exponent
// 10. It stands in when a reference's own parameters can't be parsed.
constexpr char kDefaultParams[] =
    "(11 \"Ka\" \"0.3\")(11 \"Kd\" \"0.7\")(11 \"Ks\" \"0\")(11 \"roughness\" \"0.1\")";
constexpr std::size_t kColourTextLength = 64;
constexpr std::size_t kSurfaceTextLength = 64;
constexpr std::size_t kParamsTextLength = 256;
// Three digits are enough for the highest colour index, 255.
constexpr std::size_t kAciTextLength = 3;

// The values of attributes 4 to 23 when a reference is made (SURF1, attribute 6, aside).
constexpr const char* kCreationValues[kFinishAttributes - 3] = {
    "1.0,1.0,1.0", "(\"nullsurf\" \"\")", nullptr, "", "", "", "-1.0", "(\"nulldisp\" \"\")",
    "", "", "", "", "0.0", "0", "(\"\" \"\")", "", "", "", "", "0.0 0.0 1.0 0.0 0.0 1.0 1.0 1.0"};

void colour_text(const Finish* finish, char* text, std::size_t size) {
    // Red 1, green 0.5 and blue 0 give "1.0000,0.5000,0.0000". fin_from_reference turns the commas
    // into blanks when it reads this back.
    std::snprintf(text, size, "%.4f,%.4f,%.4f", finish->red, finish->green, finish->blue);
}

void update_colour_index(Finish* finish) {
    // A colour outside the unit range gets index 0 without a palette search. This covers the -1
    // components that fin_from_reference keeps for colours it could not read.
    finish->colour_index = rgb_in_unit_range(finish->red, finish->green, finish->blue)
                               ? pal_nearest_entry(finish->red, finish->green, finish->blue)
                               : 0;
}

// "_.INSERT" of `block` at the origin, scaled by the icon scale, with the 23 attribute values.
void insert_with_values(const char* block, const char* const (&values)[kFinishAttributes]) {
    // With ATTREQ at 1 the INSERT command asks for each attribute value, and the 23 strings below
    // answer those prompts in order. Limits checking is off meanwhile so that the insertion point
    // is not refused. Both settings are put back afterwards.
    QelItem* attreq = sysvar_push("ATTREQ", 1);
    limcheck_off();
    double origin[3];
    pt_trans_0_1(origin);
    const double scale = pref_settings().icon_scale;
    const char* const* v = values;
    qel_command(RV_STRING, "_.INSERT", RV_STRING, block, RV_POINT3D, origin, RV_REAL, scale,
                RV_REAL, scale, RV_REAL, 0.0, RV_STRING, v[0], RV_STRING, v[1], RV_STRING, v[2],
                RV_STRING, v[3], RV_STRING, v[4], RV_STRING, v[5], RV_STRING, v[6], RV_STRING, v[7],
                RV_STRING, v[8], RV_STRING, v[9], RV_STRING, v[10], RV_STRING, v[11], RV_STRING,
                v[12], RV_STRING, v[13], RV_STRING, v[14], RV_STRING, v[15], RV_STRING, v[16],
                RV_STRING, v[17], RV_STRING, v[18], RV_STRING, v[19], RV_STRING, v[20], RV_STRING,
                v[21], RV_STRING, v[22], 0);
    limcheck_restore();
    sysvar_pop("ATTREQ", attreq);
}

// The values of a new reference: the first three given, then the creation values.
void creation_values(const char* (&values)[kFinishAttributes], const char* first,
                     const char* second, const char* third, const char* params) {
    values[0] = first;
    values[1] = second;
    values[2] = third;
    // Entry i - 3 fills value i, so value 5 first receives the null entry of the table. The
    // parameters must therefore be stored after the loop, or a null string would reach the
    // command.
    for (int i = 3; i < kFinishAttributes; ++i) values[i] = kCreationValues[i - 3];
    values[5] = params;
}

// Copies at most `length` characters of `text` into `field` (length + 1 bytes).
void keep(char* field, std::size_t length, const char* text) {
    // Null counts as empty text, so an attribute that yields no text leaves a valid, empty field.
    std::snprintf(field, length + 1, "%s", text != nullptr ? text : "");
}

}  // namespace

// Answers 1 only when all three names are registered. The first failure ends the chain, so later
// names are then not tried.
int fin_register_apps() {
    return appid_ensure("LUC_FINISH") && appid_ensure("LUC_MATERIAL") && appid_ensure("LUC_GLOBAL")
               ? 1
               : 0;
}

// `text` must have room for kFinishParamTextSize bytes. The exponent is stored as its reciprocal,
// the roughness: factors 0.3, 0.7 and 0 with exponent 10 give exactly kDefaultParams, provided 10
// is not below kMinRoughness.
void fin_param_text(const Finish* finish, char* text) {
    std::snprintf(text, kFinishParamTextSize,
                  "(11 \"Ka\" \"%g\")(11 \"Kd\" \"%g\")(11 \"Ks\" \"%g\")(11 \"roughness\" \"%g\")",
                  finish->ka, finish->kd, finish->ks, mth_recip_min(finish->exponent));
}

void fin_insert_block(Finish* finish) {
    char colour[64];
    colour_text(finish, colour, sizeof colour);
    char params[kFinishParamTextSize];
    fin_param_text(finish, params);
    const char* values[kFinishAttributes];
    // The colour index starts as a blank, which std::atoi reads back as 0, meaning no index.
    creation_values(values, finish->name, " ", colour, params);
    insert_with_values(kFinishBlock, values);
}

// Inserts the reference, then ties the finish to it through its handle and entity name. The
// palette index is worked out last, from the finish's colour.
void fin_create_reference(Finish* finish) {
    fin_insert_block(finish);
    HostName reference[2] = {};
    // The new reference is found as the last entity of the drawing, so nothing else may be added
    // between the insertion and this call.
    qel_lastentity(reference);
    QelItem* data = qel_entget(reference);
    const QelItem* handle = data != nullptr ? gtval(5, data) : nullptr;
    if (handle != nullptr) data_set_text(&finish->handle, handle->value.string);
    qel_freelist(data);
    finish->entity[0] = reference[0];
    finish->entity[1] = reference[1];
    fin_store_material(finish);
    finish->flags |= kFinishPresent;
    update_colour_index(finish);
}

int fin_write(Finish* finish) {
    // The global finish has no block reference. Its values go to the preference record instead.
    if (finish == fin_global()) return pref_store_global_finish();
    HostName reference[2] = {};
    if (finish->handle == nullptr || qel_handletoentity(finish->handle, reference) != RTNORM) {
        rnd_report_errno();
        return RTNORM;
    }
    char aci[16] = "";
    const int index = fin_aci_of(finish);
    // fin_aci_of also returns list numbers, from kFinishNumberBase up, for finishes without a
    // colour index. Those leave the text empty, while index 7 gives "7".
    if (index > 0 && index < kFinishNumberBase) std::snprintf(aci, sizeof aci, "%d", index);
    char colour[64];
    colour_text(finish, colour, sizeof colour);
    char params[kFinishParamTextSize];
    fin_param_text(finish, params);
    // Attributes 1 to 9; OPACITY (4) keeps its value.
    const char* texts[9] = {finish->name, aci,    colour, nullptr, "(\"nullsurf\" \"\")",
                            params,       "",     "",     ""};
    HostName attribute[2] = {};
    qel_nextentity(reference, attribute);
    // The attributes follow the reference in a fixed order, so the walk moves on by one even where
    // the text is null. Skipping that step would put every later text into the wrong attribute.
    for (const char* text : texts) {
        if (text != nullptr) ent_set_text1(attribute, text);
        HostName next[2] = {};
        qel_nextentity(attribute, next);
        attribute[0] = next[0];
        attribute[1] = next[1];
    }
    // The attributes were changed one by one; this refreshes the reference that owns them.
    qel_updateentity(reference);
    update_colour_index(finish);
    fin_store_material(finish);
    return RTNORM;
}

// Copies the global finish into both the preference record and the settings in memory, from which
// fin_init_drawing loads it. Without a preference record it returns RTFAULT before changing
// anything.
int pref_store_global_finish() {
    Finish* global = fin_global();
    QelItem* list = nullptr;
    if (pref_find(&list) != RTNORM) return RTFAULT;
    const double values[4] = {global->ka, global->kd, global->ks, global->exponent};
    for (int i = 0; i < 4; ++i) {
        PrefValue value = pref_real_value(values[i]);
        // Items 15 to 18 hold ka, kd, ks and the exponent, in the same order as global_finish[0]
        // to [3]. The colour follows as item 19.
        xd_item_rw(list, 15 + i, &value, true);
        pref_settings().global_finish[i] = values[i];
    }
    PrefValue colour;
    // The three colour components travel together as one point value, with red, green and blue in
    // place of x, y and z.
    colour.code = 1010;
    colour.point[0] = global->red;
    colour.point[1] = global->green;
    colour.point[2] = global->blue;
    xd_item_rw(list, 19, &colour, true);
    const int status = qel_entmod(list);
    rb_release(&list);
    fin_store_material(global);
    return status;
}

// Turns the attribute texts of one reference into a finish in the list. A finish already known by
// this handle, or one found under the colour index, is returned instead and no record is made.
Finish* fin_from_reference(const char* handle, const char* name, const char* aci_text,
                           const char* colour_text_in, const char* surface_text,
                           const char* first_params, const char* second_params,
                           const QelItem* material_data) {
    if (Finish* known = fin_find_by_handle(handle)) return known;
    const int index = aci_text != nullptr ? std::atoi(aci_text) : 0;
    char unique[kFinishNameLength + 1];
    keep(unique, kFinishNameLength, name);
    int number = 0;
    // The name is made unique before the record joins the list. Afterwards the search would find
    // the new record itself.
    if (fin_find(unique, &number, nullptr) != nullptr) fin_unique_name(unique);
    if (index >= 1 && index <= 255) {
        if (Finish* attached = fin_by_number(index)) return attached;
    }
    Finish* finish = fin_new();
    // sscanf leaves the components it can't read at -1. The text "0.5,0.5" gives red and green but
    // leaves blue at -1, so the colour index becomes 0.
    double colour[3] = {-1.0, -1.0, -1.0};
    char colour_copy[kColourTextLength + 1];
    keep(colour_copy, kColourTextLength, colour_text_in);
    shd_commas_to_blanks(colour_copy);
    std::sscanf(colour_copy, "%lg %lg %lg", &colour[0], &colour[1], &colour[2]);
    char surface[kSurfaceTextLength + 1];
    keep(surface, kSurfaceTextLength, surface_text);
    // The stored text looks like ("nullsurf" ""). The copy is split in place so that the bare
    // shader name can be compared below.
    shd_split_surface(surface, nullptr);
    data_set_text(&finish->handle, handle);
    if (handle != nullptr) qel_handletoentity(handle, finish->entity);
    std::memcpy(finish->name, unique, sizeof unique);
    if (std::strcmp(surface, "nullsurf") == 0) {
        // Parameters may run over two attributes of up to 256 characters each. They are joined
        // before parsing, so an entry cut at the boundary becomes whole again; 513 bytes hold both
        // halves and the terminator.
        char params[2 * kParamsTextLength + 1];
        std::snprintf(params, sizeof params, "%.256s%.256s", first_params != nullptr ? first_params : "",
                      second_params != nullptr ? second_params : "");
        ShaderParam* list = nullptr;
        if (!shd_parse_params(params, &list)) {
            rnd_print(rnd_message(46, 3));
            shd_parse_params(kDefaultParams, &list);
        }
        finish->red = colour[0];
        finish->green = colour[1];
        finish->blue = colour[2];
        update_colour_index(finish);
        shd_apply_nullsurf("nullsurf", list, finish);
        shd_params_free(&list);
        finish->flags |= kFinishPresent;
    } else {
        // A finish with another surface shader stays in the list without the present flag, so
        // fin_find_by_handle passes over it and fin_load_current won't copy it.
        finish->flags &= static_cast<std::uint16_t>(~kFinishPresent);
    }
    fin_load_material(finish, material_data);
    // aci_attach looks the finish up by name and needs its handle, so this has to follow the
    // naming, the handle and the entry into the list. An index of 0 adds no table entry, and one
    // above 255 is refused.
    aci_attach(index, finish->name);
    return finish;
}

// Reads one attribute, hides it and moves `entity` on to the next, so repeated calls read the
// attributes in order.
const char* attr_read_hide(HostName* entity) {
    const char* text = ent_text1(entity);
    QelItem* data = qel_entget(entity);
    if (data != nullptr) {
        QelItem* flags = gtval(70, data);
        // Bit 1 of group 70 marks an attribute as invisible. Testing it first means that
        // attributes already hidden are neither rewritten nor redrawn.
        if (flags != nullptr && (flags->value.int16 & 1) == 0) {
            flags->value.int16 = static_cast<std::int16_t>(flags->value.int16 | 1);
            qel_entmod(data);
            qel_redraw(entity, 0);
        }
        qel_freelist(data);
    }
    HostName next[2] = {};
    qel_nextentity(entity, next);
    entity[0] = next[0];
    entity[1] = next[1];
    return text;
}

// Reads the attributes in their stored order and passes them to fin_from_reference. The entity
// data is fetched together with the LUC_MATERIAL data, from which the material is loaded.
void fin_read_reference(const HostName* reference) {
    QelItem* applications = qel_buildlist(RV_STRING, "LUC_MATERIAL", RTEMPTY);
    QelItem* data = qel_entgetx(reference, applications);
    qel_freelist(applications);
    const QelItem* handle = data != nullptr ? gtval(5, data) : nullptr;
    if (handle == nullptr) {
        qel_freelist(data);
        return;
    }
    char name[kFinishNameLength + 1], aci[kAciTextLength + 1], colour[kColourTextLength + 1];
    char surface[kSurfaceTextLength + 1], first[kParamsTextLength + 1], second[kParamsTextLength + 1];
    HostName attribute[2] = {};
    qel_nextentity(reference, attribute);
    // The order of these calls is the order of the attributes. Each text is copied into its own
    // buffer before the next one is read.
    keep(name, kFinishNameLength, attr_read_hide(attribute));
    keep(aci, kAciTextLength, attr_read_hide(attribute));
    keep(colour, kColourTextLength, attr_read_hide(attribute));
    // The value is not used, but the call is still needed to hide the attribute and step past it.
    attr_read_hide(attribute);  // OPACITY
    keep(surface, kSurfaceTextLength, attr_read_hide(attribute));
    keep(first, kParamsTextLength, attr_read_hide(attribute));
    keep(second, kParamsTextLength, attr_read_hide(attribute));
    fin_from_reference(handle->value.string, name, aci, colour, surface, first, second, data);
    // The handle points into `data`, so the data may be freed only after the finish has been made.
    qel_freelist(data);
}

void fin_redefine_block() {
    if (!tbl_exists("BLOCK", "rm_sdb")) return;
    const char* values[kFinishAttributes];
    creation_values(values, "", " ", "", kDefaultParams);
    // The form name=file makes INSERT load the definition from the file and replace the one in the
    // drawing. The reference this creates is a by-product and is erased below.
    insert_with_values("rm_sdb=rm_sdb.qdw", values);
    HostName last[2] = {};
    if (qel_lastentity(last) == RTNORM) qel_entdel(last);
}

// Prepares the finish list for a drawing: registers the applications, resets the scratch and
// global finishes, then reads the references. It returns 0 when registration or the selection of
// references fails.
int fin_init_drawing() {
    if (!fin_register_apps()) {
        rnd_alert(rnd_message(46, 8));
        return 0;
    }
    FinishState& state = fin_state();
    if (state.scratch == nullptr) fin_alloc(&state.scratch);
    fin_reset(&state.scratch);
    if (state.global == nullptr) {
        fin_alloc(&state.global);
        // The global finish becomes the first list record, so fin_list_free releases it along with
        // the others.
        state.list = state.global;
    }
    Finish* global = state.global;
    fin_reset(&global);
    keep(global->name, kFinishNameLength, rnd_message(46, 6));
    global->flags = kFinishPresent;
    fin_load_material(global, nullptr);
    // The global finish's factors live in the preference record.
    const PreferenceSettings& preferences = pref_settings();
    global->ka = preferences.global_finish[0];
    global->kd = preferences.global_finish[1];
    global->ks = preferences.global_finish[2];
    global->exponent = preferences.global_finish[3];
    aci_attach(0, global->name);
    // This comes before the selection, so that the temporary reference is already erased when the
    // references are collected.
    fin_redefine_block();
    HostName set[2] = {};
    if (!blk_select_inserts(kFinishBlock, set)) return 0;
    std::int32_t count = 0;
    qel_sscount(set, &count);
    rnd_print(rnd_message(46, 2));
    // Runs from the last member to the first. fin_new appends, so new finishes enter the list in
    // the reverse of the set's order.
    for (std::int32_t index = count - 1; index >= 0; --index) {
        HostName reference[2] = {};
        if (qel_ssentity(set, index, reference) == RTNORM) fin_read_reference(reference);
    }
    qel_ssrelease(set);
    state.current = global;
    rnd_print(rnd_message(46, 4));
    return 1;
}

void fin_global_defaults() {
    rset_free_tables();
    render_view_reset();
    PreferenceSettings& preferences = pref_settings();
    // In the order ka, kd, ks and exponent, as fin_init_drawing reads them. Only the settings
    // change here; the global finish takes the values over when the drawing is set up.
    constexpr double kShading[4] = {0.3, 0.7, 0.0, 10.0};
    std::memcpy(preferences.global_finish, kShading, sizeof kShading);
    preferences.finishes = true;
    RendererOptions& options = renderer_options();
    options.inverse_square = 0.0;
    options.inverse_linear = 1.0;
    RenderView& view = render_view();
    view_eye_distance(view);
    view_fit_window(view, view.aspect);
    view_setup(view);
}

int cmd_finish(QelItem* arguments) {
    const bool lisp = rnd_flags().lisp_mode;
    // Finishes are not edited in paper space. The command ends quietly, with nil for a Lisp caller
    // and RTNORM otherwise.
    if (is_paper_space(1)) return lisp ? RV_NIL : RTNORM;
    FinishState& state = fin_state();
    // fin_init_drawing can return before it sets the current finish, so the global one is used
    // until another is chosen.
    if (state.current == nullptr) state.current = state.global;
    state.block_available = blk_available("rm_sdb") != 0;
    return lisp ? lsp_finish(arguments) : rmatdlg_run();
}
