// Texture coordinates of triangles, and the doubly linked ring with a head node.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/pipeline/shared_math.h"

// atan2 gives −180 to 180 degrees; the negative half is moved up by 360, so −90 becomes 270. A
// point practically at the origin has no direction and gets 0.
double uv_angle(double y, double x) {
    if (std::fabs(y) <= 1e-15 && std::fabs(x) <= 1e-15) return 0.0;
    const double degrees = std::atan2(y, x) * 180.0 / std::numbers::pi;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

void uv_for_triangle(int kind, const double (*points)[3], double (*uv)[2]) {
    const bool wrapped = kind == 2 || kind == 3;
    for (int i = 0; i < 3; ++i) {
        const double* p = points[i];
        if (!wrapped) {
            uv[i][0] = p[0];
            uv[i][1] = p[1];
            continue;
        }
        // The angle is counted from the +Y axis as a fraction of a turn: (0, 1) gives 0 and (1, 0)
        // gives 270 / 360 = 0.75.
        uv[i][0] = uv_angle(-p[0], p[1]) / 360.0;
        if (kind == 2) {
            uv[i][1] = p[2];
        } else {
            double unit[3];
            uv[i][1] = vec_normalize(p, unit) ? std::acos(-unit[2]) / std::numbers::pi : 0.0;
        }
    }
    if (!wrapped) return;
    // The seam: a point across it from the others is taken round once more.
    const double largest = std::max({uv[0][0], uv[1][0], uv[2][0]});
    for (int i = 0; i < 3; ++i) {
        // For 0.95, 0.05 and 0.10 the last two become 1.05 and 1.10, so coordinates may exceed 1.
        if (uv[i][0] < largest - 0.5) uv[i][0] += 1.0;
    }
}

void ring_init(RingNode* head) {
    head->next = head->previous = head;
}

// Appends at the tail. In an empty ring head->previous is the head itself, so no special case is
// needed.
void ring_insert(RingNode* head, RingNode* node) {
    node->next = head;
    node->previous = head->previous;
    head->previous->next = node;
    head->previous = node;
}

RingNode* ring_pop(RingNode* head) {
    RingNode* first = head->next;
    if (first == head) return nullptr;
    head->next = first->next;
    first->next->previous = head;
    first->next = first->previous = first;
    return first;
}

RingNode* ring_next(const RingNode* head, const RingNode* node) {
    return node->next == head ? nullptr : node->next;
}
