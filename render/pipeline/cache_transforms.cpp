// The stack of block inserts the cache's records are inside. The render data's material lookup
// reads the same stack through its own view of it (fcache_insert_stack, innermost first), which
// these routines keep in step.
#include <cstring>

#include "render/data/xdata_codec.h"
#include "render/pipeline/geometry_cache.h"

namespace {

// Tracks the open inserts as a linked list with the innermost on top: a 'U' record pushes and an
// 'O' record pops. Each push or pop also changes the front of the shared vector, so its first
// element stands for the same insert as the top here.
CacheTransform*& stack_top() {
    static CacheTransform* top = nullptr;
    return top;
}

}  // namespace

void fcache_push_transform(const CacheRecord& record, FacetObject* object,
                           const double (*matrix)[4]) {
    auto* entry = static_cast<CacheTransform*>(cache_try_alloc(1, sizeof(CacheTransform)));
    if (entry == nullptr) rnd_fatal(rnd_message(72, 1));
    entry->entity[0] = record.entity[0];
    entry->entity[1] = record.entity[1];
    entry->colour = record.colour;
    entry->layer = record.layer;
    entry->flag4 = record.flags & kCacheFlag4;
    // Borrowed from the index; popping frees the stack entry but not this object.
    entry->object = object;
    std::memcpy(entry->matrix, matrix, sizeof entry->matrix);
    entry->below = stack_top();
    stack_top() = entry;

    InsertStackEntry seen{record.entity[0] != 0, {record.entity[0], record.entity[1]}, {}};
    std::memcpy(seen.transform, matrix, sizeof seen.transform);
    auto& shared = fcache_insert_stack();
    shared.insert(shared.begin(), seen);
}

void fcache_pop_transform() {
    CacheTransform* top = stack_top();
    if (top == nullptr) return;
    stack_top() = top->below;
    rnd_free(top);
    auto& shared = fcache_insert_stack();
    if (!shared.empty()) shared.erase(shared.begin());
}

void fcache_end_insert(const CacheRecord& record) {
    const CacheTransform* top = stack_top();
    // An 'O' record that does not name the innermost insert is ignored, so it cannot close an
    // unrelated one.
    if (top != nullptr && top->entity[0] == record.entity[0] && top->entity[1] == record.entity[1]) {
        fcache_pop_transform();
    }
}

void fcache_clear_transforms() {
    while (stack_top() != nullptr) fcache_pop_transform();
}

// Counts outwards from the innermost: with two inserts open, 0 and 1 give them and 2 gives null.
const CacheTransform* fcache_transform_at(int n) {
    const CacheTransform* entry = stack_top();
    for (int i = 0; i < n && entry != nullptr; ++i) entry = entry->below;
    return n < 0 ? nullptr : entry;
}
