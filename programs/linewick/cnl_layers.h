// Construction layers and the construction linetype, through the host's LAYER and LINETYPE
// commands and its tables; the registered application and its handles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using CnlEntityName = std::array<std::int32_t, 2>;

// The uses of a layer cnl_check_layer_use tells apart.
enum CnlLayerUse : int {
    kCnlLayerEmpty = 5,         // it holds no entities
    kCnlLayerForeign = 7,       // it holds entities, none of them construction entities
    kCnlLayerConstruction = 8,  // it holds construction entities only
    kCnlLayerMixed = 9,         // it holds both
    kCnlLayerMissing = 10,      // there is no such layer
};

// The layer operations of cnl_layer_switch.
inline constexpr int kCnlLayerHide = 4;  // off and frozen (the current layer only off)
inline constexpr int kCnlLayerShow = 5;  // thawed and on

// The scan modes of cnl_scan_layers: which layers of the prefix qualify.
inline constexpr int kCnlScanVisible = 1;  // on and thawed
inline constexpr int kCnlScanEmpty = 5;    // no entity carries the program's extended data
inline constexpr int kCnlScanHolding = 6;  // some entity carries it

// Registers the application when the APPID table lacks it and makes sure handles are on: 1, or
// 0 after a message of module 31.
int cnl_register_app(const std::string& application);
int cnl_check_layer_use(const std::string& layer, const std::string& application);
// Appends the entities of the layer that carry the application's extended data: 1, or 0 when
// the selection failed.
int cnl_collect_construction(const std::string& layer, const std::string& application,
                             std::vector<CnlEntityName>& entities);
int cnl_layer_is_empty(const std::string& layer);
// The entities of the layer as a selection set of the command: true with its name. The caller
// gives it back (apu_release_selection) when done with it.
bool cnl_select_layer(const std::string& layer, std::int32_t* set);
// Appends the names of the layers that begin with `prefix` (case-sensitive) and meet the
// mode's condition, in table order; the table's first layer, "0", is not examined.
void cnl_scan_layers(const std::string& prefix, int mode, std::vector<std::string>& names);
int cnl_layer_exists(const std::string& layer);
int cnl_app_registered(const std::string& application);
int cnl_linetype_exists(const std::string& linetype);
// 1 when the layer is on and thawed.
int cnl_layer_visible(const std::string& layer);
int cnl_is_current_layer(const std::string& layer);
void cnl_layer_switch(const std::string& layer, int operation);
// Creates and styles the layer when it does not exist: 1, 0 when it existed or its linetype
// could not be loaded.
int cnl_make_layer(const std::string& layer, int colour, const std::string& linetype);
int cnl_style_layer(int colour, const std::string& linetype, const std::string& layer);
// Loads the linetype from the file found on the host's search path: 1 when loaded.
int cnl_load_linetype(const char* file, const std::string& linetype);
