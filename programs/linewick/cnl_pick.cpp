// Nested picks of the construction commands.
#include "programs/linewick/cnl_pick.h"

#include <cmath>

#include "hostlink/qel.h"
#include "programs/linewick/cnl_coordinates.h"
#include "programs/linewick/cnl_picked.h"

// Holds one nested pick and ties the highlight of the picked entity to the life of its CnlPick.
// ask must succeed first: it stores the entity, the pick point, the block axes and the containers
// from which segment and circle then compute UCS geometry. Inside a block reference these two also
// show the result as a vector or a temporary entity. held_ decides whether the destructor still
// has to clean up; both clean_up and release clear it.
int cnl_circle_in_ucs_plane(const CnlCircle& circle) {
    return std::fabs(circle.normal[0]) <= kSupTolerance &&
           std::fabs(circle.normal[1]) <= kSupTolerance;
}

CnlPick::~CnlPick() {
    if (held_) clean_up();
}

bool CnlPick::ask(const char* prompt) {
    QelItem* containers = nullptr;
    if (qel_picknested(prompt, entity_, point_, axes_, &containers) != RTNORM) return false;
    containers_.reset(containers);
    held_ = true;
    qel_redraw(entity_, kCnlHighlight);
    in_insert_ = cnl_outer_insert(containers_.get(), insert_) == 1;
    return true;
}

bool CnlPick::segment(double* a, double* b) {
    if (!cnl_picked_segment(entity_, axes_, a, b)) return false;
    if (in_insert_) qel_drawvector(a, b, 7, 1);
    return true;
}

bool CnlPick::circle(CnlCircle& circle) {
    double s[3];
    double m[3];
    double e[3];
    const int kind = cnl_picked_arc(entity_, axes_, s, m, e, circle.normal);
    if (kind == kCnlCircle) {
        sup_copy_point(s, circle.centre);
        // For a full circle cnl_picked_arc puts the radius in m[0]; m is a point only for arcs.
        circle.radius = m[0];
    } else if (kind == kCnlArc || kind == kCnlVertex2d) {
        if (!sup_circle_3points(s, m, e, circle.centre, &circle.radius)) return false;
    } else {
        return false;
    }
    if (in_insert_) show_circle(s, m, e, kind, circle);
    return true;
}

void CnlPick::show_circle(const double* s, const double* m, const double* e, int kind,
                          const CnlCircle& circle) {
    // The temporary entity is made from world coordinates, so the UCS values are converted back;
    // the flag 1 marks the normal as a direction.
    double centre[3];
    double normal[3];
    cnl_ucs_to_wcs(circle.centre, 0, centre);
    cnl_ucs_to_wcs(circle.normal, 1, normal);
    if (kind == kCnlCircle) {
        shown_ = cnl_plain_circle(centre, circle.radius, normal);
    } else {
        double first[3];
        double second[3];
        // The arc runs counter-clockwise between its ends.
        const bool forwards = sup_ccw(s, m, e) == 1;
        // An arc measured clockwise, as a polyline segment can be, has its ends swapped here.
        cnl_ucs_to_wcs(forwards ? s : e, 0, first);
        cnl_ucs_to_wcs(forwards ? e : s, 0, second);
        shown_ = cnl_plain_arc(first, centre, second, normal);
    }
    if (shown_ != nullptr) qel_redraw(shown_->name.data(), kCnlHighlight);
}

void CnlPick::clean_up() {
    if (!held_) return;
    if (shown_ != nullptr) {
        qel_entsend(shown_->name.data());
        cnl_entity_record_release(shown_);
        shown_ = nullptr;
    }
    if (in_insert_) {
        qel_redraw(insert_, kCnlRedraw);
    } else {
        qel_redraw(entity_, kCnlUnhighlight);
    }
    containers_.reset();
    held_ = false;
}

// Leaves shown_ untouched, so it suits a pick whose circle() returned false and made no temporary
// entity.
void CnlPick::release() {
    if (!held_) return;
    qel_redraw(entity_, kCnlUnhighlight);
    containers_.reset();
    held_ = false;
}
