// The upward sweep over a face's events, which keeps the face's monotone regions open upward
// and emits each triangle as soon as it is fixed.
//
// A region is a monotone piece between a left and a right boundary; its two stacks hold the
// vertices of each side still waiting for triangles. One stack always holds a single vertex,
// the bottom of the other side's chain (duplicated there), as in the classic triangulation of
// a monotone polygon. Every stack pop is decided by a strict cross-product test, so collinear
// points never make a triangle from the pops.
#include "graphics/face_sweep.h"

#include <iterator>
#include <list>
#include <utility>

namespace triangulation_detail {
namespace {

struct Region {
    VertexList left, right;           // waiting vertices of each side, newest on top
    const SweepVertex* left_target;   // next vertex of the left boundary, null: ended
    const SweepVertex* right_target;  // next vertex of the right boundary, null: ended
};

class FaceSweep {
  public:
    // Runs over `events`, sorted; false when the loops do not make a simple face.
    bool run(std::vector<Event>& events);

    std::vector<Triangle> take_triangles() { return std::move(triangles_); }

  private:
    using RegionIt = std::list<Region>::iterator;

    // Where an add on one side leaves the sweep: the region to go on with (end() when none)
    // and whether the region added to was closed and taken out.
    struct AddResult {
        RegionIt go_on;
        bool closed;
    };

    void emit(const SweepVertex* a, const SweepVertex* b, const SweepVertex* c);
    // (x, a, b) with the winding flag, (x, b, a) without.
    void emit_wound(const SweepVertex* x, const SweepVertex* a, const SweepVertex* b) {
        if (counter_clockwise_)
            emit(x, a, b);
        else
            emit(x, b, a);
    }

    AddResult add_to_left_side(RegionIt region, const SweepVertex* x);
    AddResult add_to_right_side(RegionIt region, const SweepVertex* x);
    void fan_from_vertex(VertexList& list, const SweepVertex* x);

    void start_or_split(Event& event);
    void split(RegionIt region, Region& fresh, const Event& event);
    void regular(Event& event);
    void end_or_merge(Event& event);
    void end(RegionIt region, Event& event);
    void merge(RegionIt region, const Event& event);

    // The region to go on with after an add, or failure when there is none.
    RegionIt survivor(const AddResult& result) {
        if (result.go_on == active_.end()) failed_ = true;
        return result.go_on;
    }

    std::list<Region> active_;  // ordered from left to right
    std::vector<Triangle> triangles_;
    bool counter_clockwise_ = false;  // the winding of every triangle
    bool failed_ = false;
};

void FaceSweep::emit(const SweepVertex* a, const SweepVertex* b, const SweepVertex* c) {
    const double area = signed_area(*a, *b, *c);
    if (area == 0) return;
    if ((area > 0) != counter_clockwise_) failed_ = true;
    triangles_.push_back({a->index, b->index, c->index});
}

FaceSweep::AddResult FaceSweep::add_to_left_side(RegionIt region, const SweepVertex* x) {
    VertexList& left = region->left;
    VertexList& right = region->right;
    while (left.size() >= 2) {
        const SweepVertex* s = left.back();
        const SweepVertex* r = left[left.size() - 2];
        if (r->v == s->v) {
            if (r->u < s->u) break;
            if (r->u == s->u) {
                left.pop_back();
                continue;
            }
        } else if (!((x->u - s->u) * (s->v - r->v) > (x->v - s->v) * (s->u - r->u))) {
            break;
        }
        emit_wound(x, s, r);
        left.pop_back();
    }
    if (right.size() >= 2) {
        for (std::size_t i = right.size() - 1; i > 0; --i) {
            if (!coincident(right[i], right[i - 1])) emit_wound(x, right[i - 1], right[i]);
        }
        right.erase(right.begin(), right.end() - 1);
        left.back() = right.back();
    }
    if (region->right_target != nullptr) return {region, false};
    return {active_.erase(region), true};
}

FaceSweep::AddResult FaceSweep::add_to_right_side(RegionIt region, const SweepVertex* x) {
    VertexList& left = region->left;
    VertexList& right = region->right;
    while (right.size() >= 2) {
        const SweepVertex* s = right.back();
        const SweepVertex* r = right[right.size() - 2];
        if (r->v == s->v) {
            if (r->u > s->u) break;
            if (r->u == s->u) {
                right.pop_back();
                continue;
            }
        } else if ((s->v - r->v) * (x->u - s->u) >= (x->v - s->v) * (s->u - r->u)) {
            break;
        }
        emit_wound(x, r, s);
        right.pop_back();
    }
    if (left.size() >= 2) {
        for (std::size_t i = left.size() - 1; i > 0; --i) {
            if (!coincident(left[i], left[i - 1])) emit_wound(x, left[i], left[i - 1]);
        }
        left.erase(left.begin(), left.end() - 1);
        right.back() = left.back();
    }
    if (region->left_target != nullptr) return {region, false};
    if (region == active_.begin()) return {active_.erase(region), true};
    const RegionIt previous = std::prev(region);
    active_.erase(region);
    return {previous, true};
}

void FaceSweep::fan_from_vertex(VertexList& list, const SweepVertex* x) {
    for (std::size_t i = list.size() - 1; i > 0; --i) {
        if (!coincident(list[i], list[i - 1])) emit_wound(x, list[i], list[i - 1]);
    }
    list.erase(list.begin() + 1, list.end());
}

bool FaceSweep::run(std::vector<Event>& sorted) {
    counter_clockwise_ = sorted.front().reversed;
    for (Event& event : sorted) {
        switch (event.type) {
            case 3:
                start_or_split(event);
                break;
            case 0:
                end_or_merge(event);
                break;
            default:
                regular(event);
                break;
        }
        if (failed_) return false;
    }
    return active_.empty();
}

// A local minimum: a new region left of a region's left boundary, or inside a region, which it
// splits, or right of every region.
void FaceSweep::start_or_split(Event& event) {
    const SweepVertex &s = *event.start, &e = *event.end, &n = *event.next;
    Region fresh{{event.start}, std::move(event.run), event.previous, event.next};
    for (RegionIt region = active_.begin(); region != active_.end(); ++region) {
        if (const SweepVertex* d = region->left_target) {
            const SweepVertex& f = *region->left.back();
            const bool left_of_boundary =
                e.v != f.v   ? (d->u - f.u) * (e.v - f.v) > (d->v - f.v) * (e.u - f.u)
                : f.u != e.u ? f.u > e.u
                             : (d->u - f.u) * (n.v - e.v) > (d->v - f.v) * (n.u - e.u);
            if (left_of_boundary) {
                active_.insert(region, std::move(fresh));
                return;
            }
        }
        if (const SweepVertex* q = region->right_target) {
            const SweepVertex& c = *region->right.back();
            const bool inside =
                (s.v != c.v && (q->u - c.u) * (s.v - c.v) > (q->v - c.v) * (s.u - c.u)) ||
                (c.u == s.u && !((q->v - c.v) * (n.u - e.u) >= (n.v - e.v) * (q->u - c.u))) ||
                (s.v == c.v && c.u > s.u);
            if (inside) {
                split(region, fresh, event);
                return;
            }
        }
    }
    active_.push_back(std::move(fresh));
}

void FaceSweep::split(RegionIt region, Region& fresh, const Event& event) {
    const SweepVertex *s = event.start, *e = event.end;
    if (region->left_target == nullptr) {
        // The region waits to merge with its left neighbour: the split closes the merge.
        if (region == active_.begin()) {
            failed_ = true;
            return;
        }
        const RegionIt neighbour = std::prev(region);
        fan_from_vertex(fresh.right, region->left.back());
        const RegionIt kept = survivor(add_to_left_side(region, e));
        if (failed_) return;
        kept->left.push_back(e);
        kept->left_target = event.next;
        const RegionIt other = survivor(add_to_right_side(neighbour, s));
        if (failed_) return;
        other->right.push_back(s);
        other->right_target = event.previous;
        return;
    }
    const SweepVertex* old_right_top = region->right.back();
    const SweepVertex* old_left_top = region->left.back();
    if (region->right.size() >= 2) {
        add_to_right_side(region, e);
        if (event.is_run()) {
            fan_from_vertex(fresh.right, region->right.back());
            add_to_right_side(region, s);
        }
        fresh.right.back() = old_right_top;
        fresh.left.back() = old_right_top;
    } else if (region->left.size() >= 2) {
        add_to_left_side(region, s);
        if (event.is_run()) {
            fan_from_vertex(fresh.right, region->left.back());
            add_to_left_side(region, e);
        }
        std::swap(fresh.right, region->right);
        std::swap(fresh.left, region->left);
        region->left.back() = old_left_top;
        region->right.back() = old_left_top;
    } else {
        if (event.is_run()) fan_from_vertex(fresh.right, region->left.back());
        fresh.left.back() = region->right.back();
        fresh.right.back() = region->right.back();
        region->right.back() = region->left.back();
    }
    fresh.left.push_back(e);
    region->right.push_back(s);
    fresh.left_target = event.next;
    fresh.right_target = region->right_target;
    region->right_target = event.previous;
    active_.insert(std::next(region), std::move(fresh));
}

// A regular vertex or run: the boundary that reaches it moves on past it.
void FaceSweep::regular(Event& event) {
    const SweepVertex *s = event.start, *e = event.end;
    VertexList& run = event.run;
    for (RegionIt region = active_.begin(); region != active_.end(); ++region) {
        if (region->left_target == s) {
            RegionIt on = survivor(add_to_left_side(region, s));
            if (failed_) return;
            if (event.is_run()) {
                fan_from_vertex(run, on->left.back());
                on = survivor(add_to_left_side(on, e));
                if (failed_) return;
            }
            on->left.push_back(e);
            on->left_target = event.next;
            return;
        }
        if (region->left_target == e) {
            const RegionIt on = survivor(add_to_left_side(region, e));
            if (failed_) return;
            on->left.insert(on->left.end(), run.rbegin(), run.rend());
            on->left_target = event.previous;
            return;
        }
        if (region->right_target == s) {
            const RegionIt on = survivor(add_to_right_side(region, s));
            if (failed_) return;
            on->right.insert(on->right.end(), run.begin(), run.end());
            on->right_target = event.next;
            return;
        }
        if (region->right_target == e) {
            RegionIt on = survivor(add_to_right_side(region, e));
            if (failed_) return;
            if (event.is_run()) {
                fan_from_vertex(run, on->right.back());
                on = survivor(add_to_right_side(on, s));
                if (failed_) return;
            }
            on->right.push_back(s);
            on->right_target = event.previous;
            return;
        }
    }
    failed_ = true;
}

// A local maximum: the end of the region whose left boundary reaches it, or the merge of the
// region whose right boundary reaches it with its right neighbour.
void FaceSweep::end_or_merge(Event& event) {
    for (RegionIt region = active_.begin(); region != active_.end(); ++region) {
        if (region->left_target == event.start) return end(region, event);
        if (region->right_target == event.start) return merge(region, event);
    }
    failed_ = true;
}

void FaceSweep::end(RegionIt region, Event& event) {
    // Close regions waiting to merge on the way to the one whose right boundary reaches E.
    while (region->right_target != event.end) {
        const AddResult added = add_to_left_side(region, event.start);
        if (!added.closed) break;
        region = survivor(added);
        if (failed_) return;
    }
    const SweepVertex* x = event.end;
    if (event.is_run()) {
        if (region->right.size() >= 2) {
            fan_from_vertex(event.run, region->right.back());
            x = event.start;
        } else {
            fan_from_vertex(event.run, region->left.back());
        }
    }
    if (add_to_right_side(region, x).closed) return;
    if (!add_to_left_side(region, event.start).closed) active_.erase(region);
}

void FaceSweep::merge(RegionIt region, const Event& event) {
    const RegionIt left = survivor(add_to_right_side(region, event.start));
    if (failed_) return;
    left->right.push_back(event.start);
    left->right_target = nullptr;
    const RegionIt neighbour = std::next(left);
    if (neighbour == active_.end()) return;
    const RegionIt right = survivor(add_to_left_side(neighbour, event.end));
    if (failed_) return;
    right->left.insert(right->left.end(), event.run.rbegin(), event.run.rend());
    right->left_target = nullptr;
}

}  // namespace

bool sweep_events(std::vector<Event>& events, std::vector<Triangle>& triangles) {
    FaceSweep sweep;
    if (!sweep.run(events)) return false;
    triangles = sweep.take_triangles();
    return true;
}

}  // namespace triangulation_detail
