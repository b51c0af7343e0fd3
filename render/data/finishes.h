// Finishes: named surface descriptions (ambient, diffuse and specular factors, a specular
// exponent, an optional own colour and a Material) that the renderer applies to objects. Every
// finish but the global one lives in the drawing as a reference of the block "RM_SDB" whose 23
// attributes carry its values, its material as that reference's extended data "LUC_MATERIAL";
// the global finish's values live in the preference record, its material on a reference of the
// empty block "LUC_GLOBAL". The module keeps one list per drawing, headed by the global finish.
//
// Finish numbers: 0 the global finish, 1..255 the finish attached to that colour index, 256 + k
// the k-th entry of the list from its head.
//
// An attachment (of an object, a colour index or a layer) is the list -3, 1001 "LUC_FINISH",
// 1002 "{", 1070 0, 1005 the finish's reference handle, 1002 "}".
#pragma once

#include <cstdint>

#include "render/data/material.h"
#include "render/frame/rnd.h"

inline constexpr std::size_t kFinishNameLength = 16;
inline constexpr std::uint16_t kFinishPresent = 1;  // flags bit 0: present and usable
inline constexpr double kMinRoughness = 0.001;
inline constexpr int kFinishAttributes = 23;
inline constexpr int kFinishNumberBase = 256;
inline constexpr char kFinishApplication[] = "LUC_FINISH";
inline constexpr char kMaterialApplication[] = "LUC_MATERIAL";

struct Finish {
    char name[kFinishNameLength + 1];
    char* handle;  // the RM_SDB reference's handle (host heap); null without reference
    HostName entity[2];
    std::uint16_t flags;
    double ka, kd, ks;
    double exponent;
    double red, green, blue;  // all -1: no own colour
    std::int32_t colour_index;
    Material* material;
    Finish* next;
};

// The module's finishes of the current drawing.
struct FinishState {
    Finish* list = nullptr;     // its head is the global finish
    Finish* global = nullptr;   // the list head
    Finish* current = nullptr;  // what the dialog and the LISP form work on
    Finish* scratch = nullptr;  // the working copy while a finish is edited or made
    int current_number = 0;
    bool block_available = false;  // "rm_sdb" in the drawing or on the search path
};
FinishState& fin_state();

// 1 / x, or 1000 for x below 0.001.
double mth_recip_min(double x);

// ---- List and lookup -------------------------------------------------------------------------

void fin_alloc(Finish** slot);  // a record with a new zeroed material
void fin_reset(Finish** slot);  // empty, the material's defaults and the values taken from it
void fin_free(Finish** slot);
Finish* fin_new();  // a reset record appended to the list
// The finish named `name` (colour indexes 0..255 first, then the list), not `skip`: with its
// number, or null and 0.
Finish* fin_find(const char* name, int* number, const Finish* skip);
Finish* fin_find_by_handle(const char* handle);  // the first present finish of that handle
Finish* fin_by_number(int number);
int fin_aci_of(const Finish* finish);  // its first colour index, else its list number, else 0
void fin_unique_name(char* name);  // "%s *%d*" with the first free counter, cut to 16
void fin_copy(Finish* destination, const Finish* source);
Finish* fin_load_current(const char* name);  // into the scratch finish when present
void fin_new_current();                      // a new finish from the scratch, with its reference
int fin_drop_if_missing(Finish* finish);     // 1 when its reference is gone and it was dropped
void fin_list_free();                        // every finish and the scratch

// ---- The drawing side ------------------------------------------------------------------------

int fin_register_apps();  // "LUC_FINISH", "LUC_MATERIAL", "LUC_GLOBAL": 1 or 0
void fin_insert_block(Finish* finish);
void fin_create_reference(Finish* finish);
int fin_write(Finish* finish);  // RTNORM
int pref_store_global_finish();
// The finish of one RM_SDB reference, built or found (the texts are the reference's attributes).
Finish* fin_from_reference(const char* handle, const char* name, const char* aci_text,
                           const char* colour_text, const char* surface_text,
                           const char* first_params, const char* second_params,
                           const QelItem* material_data);
void fin_read_reference(const HostName* reference);
// Group 1 of the attribute `entity` (hidden when visible); `entity` moves to the next entity.
// The text lives in the shared text until the next call.
const char* attr_read_hide(HostName* entity);
void fin_redefine_block();
int fin_init_drawing();      // 1, or 0

// ---- Editing and attaching -------------------------------------------------------------------

inline constexpr std::size_t kFinishParamTextSize = 160;
void fin_param_text(const Finish* finish, char* text);  // kFinishParamTextSize bytes
struct ShaderParam;
int fin_scratch_from_params(const ShaderParam* list);  // 1 or 0
int fin_select_holders(HostName* set);                 // RTNORM, RTEMPTY, RTCANCEL or RTFAULT
int fin_attach_select(const HostName* set);            // 1 done, 0 refused or cancelled
int fin_detach_select(const HostName* set);            // 1 done, 0 cancelled or failed

// The LISP form of finish (its own issue replaces the placeholder).
int lsp_finish(QelItem* arguments);

// ---- Materials of finishes -------------------------------------------------------------------

int mat_read_from_handle(const char* handle, HostName* entity, Material** target,
                         const QelItem* list);  // 1 or 3
int fin_load_material(Finish* finish, const QelItem* list);  // 1 or 3
int fin_store_material(Finish* finish);                      // 1 or 3
int mat_write_to_handle(const Material* material, const char* handle, HostName* entity);
int mat_store_global(Finish* finish);  // 1
void fin_to_material(const Finish* finish, Material* material);
void material_to_fin(const Material* material, Finish* finish);
int material_store(const Material* material);  // 1, or 3 for null
struct MaterialNode {
    Material* material;
    MaterialNode* next;
};
MaterialNode* fin_list_materials();  // copies of the present finishes' materials
void fin_free_material_list(MaterialNode** list);

// ---- Attachments -----------------------------------------------------------------------------

QelItem* finish_ref_list(const Finish* finish);  // null when "LUC_FINISH" cannot be registered
int aci_attach(int index, const char* name);      // 1, or 0
int aci_detach(int index);                        // 1 or 0
QelItem* aci_list_for_finish(const char* name);   // 5003 items of its indexes, ascending
int layer_attach(const char* layer, const char* name);
void layer_detach(const char* layer);
QelItem* layer_list_for_finish(const char* name);
struct EntityMaterial;
int entmat_attach(const HostName* entity, EntityMaterial* record);  // 1 or 3
int entmat_store(const HostName* entity, const EntityMaterial* record);
Finish* fin_mark_deleted(Finish* finish, Finish* list);
Finish* fin_drop_references(Finish* finish, Finish* list);
int fin_mark_deleted_by_mat(const Material* material);

// ---- Lookup ----------------------------------------------------------------------------------

// Where a finish was found: 0 the object's own attachment, 1 its colour index, 2 its layer,
// 3 nowhere (the global default), 4 the pick was cancelled, 5 no object data.
enum FinishWhere { kFoundOwn = 0, kFoundAci, kFoundLayer, kFoundGlobal, kFoundCancelled, kFoundNoData };

inline constexpr std::size_t kFinishLayerLength = 32;
Finish* fin_global();
Finish* fin_of_entity(const HostName* entity, int* where);
Finish* fin_for_aci(int* index, const char* layer, int* where);
Finish* fin_for_layer(const char* layer, int* where);
Finish* fin_of_attachment(const QelItem* attachment);  // through its first 1005 item
const Material* mat_for_entity(const HostName* entity, int* where, int colour_index,
                               const char* layer, int has_entity);
// `layer` holds kFinishLayerLength + 1 bytes.
Finish* fin_for_entity_data(const QelItem* data, int* where, int* colour_index, char* layer);
Finish* fin_for_pick(const HostName* entity, const QelItem* nesting, int* where, int* colour_index,
                     char* layer);
Finish* fin_pick(int* where, int* colour_index, char* layer);

// The full path of an existing map file, or null (a module buffer until the next call).
const char* map_find_file(const char* name);

// The LISP form of rmat and the materials dialog (their own issues replace the placeholders).
int lsp_rmat(QelItem* arguments);
int rmatdlg_run();
