// The geometry of a picked entity: straight segments (a LINE, a straight polyline segment) and
// circular ones (a CIRCLE, an ARC, an arc segment of a 2-D polyline), also inside block
// references, given in the current UCS; and the classification of entities.
#pragma once

#include <cstdint>
#include <string>

#include "hostlink/qel.h"
#include "programs/linewick/support.h"

// The kinds cnl_classify_entity gives.
enum CnlEntityKind : int {
    kCnlLine = 1,         // P start, Q end
    kCnlArc = 2,          // P centre, Q (radius, start angle, end angle), N extrusion
    kCnlCircle = 4,       // P centre, Q (radius, 0, 0), N extrusion
    kCnlLooseVertex = 5,  // a vertex whose polyline header was not found: P point, Q bulge
    kCnlOther = 6,        // anything else, or no data
    kCnlVertex3d = 7,     // a vertex of a 3-D polyline: P point, Q bulge, N header's normal
    kCnlVertex2d = 8,     // a vertex of a 2-D polyline, likewise
};

// The kind of the entity and its groups into p, q and n; a group the data lacks leaves its
// output as it was.
int cnl_classify_entity(const std::int32_t* entity, double* p, double* q, double* n);
// The kind of a polyline header's vertices (7, 8 or 6), its normal into n.
int cnl_pline_kind(const std::int32_t* header, double* n);
// The POLYLINE a vertex belongs to (a POLYLINE is its own): 1 found.
int cnl_polyline_header(const std::int32_t* entity, std::int32_t* header);
// The vertex after a vertex or polyline header, the first one after the last: 1 found.
int cnl_next_vertex(const std::int32_t* entity, double* point, double* bulge);
// The entity's type name: 1, or 0 when it has no data.
int cnl_entity_type(const std::int32_t* entity, std::string& type);
// The outermost block reference of a nested pick's containers: 1 when there is one.
int cnl_outer_insert(const QelItem* containers, std::int32_t* insert);
// The picked straight segment a, b in the UCS: 1, or 0 when the entity gives none.
int cnl_picked_segment(const std::int32_t* entity, const SupAxes axes, double* a, double* b);
// The picked circle (4: centre s, radius m[0]) or arc (2, or 8 for a polyline arc segment: its
// start s, middle m and end e) in the UCS, with its normal there; 6 when there is none, also for
// a block reference scaled unevenly.
int cnl_picked_arc(const std::int32_t* entity, const SupAxes axes, double* s, double* m, double* e,
                   double* normal);
