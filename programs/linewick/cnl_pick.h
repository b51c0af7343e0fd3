// A nested pick as the construction commands handle it: the picked entity highlighted while it
// is used, shown in world position when it lies inside a block reference, and cleaned up after.
#pragma once

#include <cstdint>

#include "hostlink/apu_support.h"
#include "programs/linewick/cnl_entities.h"
#include "programs/linewick/support.h"

// A picked circle in the UCS.
struct CnlCircle {
    double centre[3] = {0, 0, 0};
    double radius = 0.0;
    double normal[3] = {0, 0, 1};
};

// 1 when the circle's normal is the UCS's Z axis (either way): it lies in the XY plane.
int cnl_circle_in_ucs_plane(const CnlCircle& circle);

class CnlPick {
  public:
    CnlPick() = default;
    CnlPick(const CnlPick&) = delete;
    CnlPick& operator=(const CnlPick&) = delete;
    // Cleans up a pick that is still held.
    ~CnlPick();

    // Asks for the pick: true when an entity was picked (then highlighted).
    bool ask(const char* prompt);
    // The picked straight segment in the UCS; shown with a highlighted vector when it lies in a
    // block reference. False when the entity gives none.
    bool segment(double* a, double* b);
    // The picked circle, or the circle of the picked arc, in the UCS; shown with a temporary
    // highlighted entity when it lies in a block reference. False when the entity gives none.
    bool circle(CnlCircle& circle);
    // Un-highlights the entity (or redraws the block reference) and forgets the pick; a
    // temporary entity is deleted.
    void clean_up();
    // Un-highlights the entity itself and forgets the pick.
    void release();

    const double* point() const { return point_; }
    const std::int32_t* entity() const { return entity_; }

  private:
    void show_circle(const double* s, const double* m, const double* e, int kind,
                     const CnlCircle& circle);

    bool held_ = false;
    std::int32_t entity_[2] = {0, 0};
    double point_[3] = {0, 0, 0};
    SupAxes axes_ = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    apu::OwnedList containers_;
    bool in_insert_ = false;
    std::int32_t insert_[2] = {0, 0};
    CnlEntityRecord* shown_ = nullptr;
};
