// CNUPDATE: the construction lines and circles of the visible construction layers made again
// for the current view, so that lines reach its border, lines outside it go and duplicates are
// dropped. One undo group with the command echo off.
#pragma once

#include <string>
#include <vector>

#include "programs/linewick/cnl_layers.h"

// The kinds of a geometry record.
inline constexpr int kCnlGeomLine = 201;
inline constexpr int kCnlGeomCircle = 202;

// One construction entity found by CNUPDATE, in world coordinates, with the entity it was read
// from: a line's ends p and q, or a circle's centre p, (radius, 0, 0) in q and its normal n.
struct CnlGeomRecord {
    int kind = 0;
    double p[3] = {0, 0, 0};
    double q[3] = {0, 0, 0};
    double n[3] = {0, 0, 1};
    CnlEntityName old{};
};

using CnlGeomList = std::vector<CnlGeomRecord>;

// The handler of CNUPDATE and C:CNUPDATE. 1.
int cnl_cnupdate();

// Reads the layer's construction entities into the list: 1, or 0 when the layer's selection
// failed. An entity left out of the list (a line without length, a circle without radius, a
// duplicate) is deleted; the others stay until their new entity is made.
int cnl_take_layer_geometry(const std::string& layer, const std::string& application,
                            CnlGeomList& list);

// Appends the record: 1, or 0 when it has no length or radius or duplicates a listed one (a
// line on the same line, a circle of the same centre, radius and normal either way).
int cnl_geom_list_add(const CnlGeomRecord& record, CnlGeomList& list);

// Makes each record's entity again on the layer for the refreshed view box and deletes its old
// entity, unless the host refused the new one: then the old one stays.
void cnl_remake_geometry(const CnlGeomList& list, const std::string& layer);
