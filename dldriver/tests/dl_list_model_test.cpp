// The drawable list against a plain sequence of vectors: random polylines all over the plane
// (negative coordinates and far-apart clusters, so the tree grows deep), erasures of their
// vectors and compactions keep the list's vectors, in order, those of the sequence, and every
// node's count and region agree with what it holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "dldriver/tests/dl_list_fixture.h"

namespace dl_test {
namespace {

using Vector = std::pair<DL_Point, DL_Point>;

// The vectors a drawable draws, in order (a dot group draws none).
void append_vectors(const DL_Drawable& d, std::vector<Vector>& out) {
    const DL_Point* p = d.points();
    if (d.kind() == DL_KIND_POLYLINE) {
        for (int i = 0; i + 1 < d.count(); ++i) out.emplace_back(p[i], p[i + 1]);
    } else if (d.kind() == DL_KIND_SEGMENT_GROUP) {
        for (int i = 0; i < d.count(); i += 2) out.emplace_back(p[i], p[i + 1]);
    }
}

// Counts what the node holds, checking its count and that its elements lie inside its region.
int check_node(const DL_Region_Node& node, bool is_root) {
    int held = 0;
    for (const DL_List_Element* e = node.first; e != nullptr; e = e->link) {
        if (e->link == nullptr) {
            EXPECT_EQ(e, node.last);
        }
        if (node.is_leaf()) {
            DL_Extent extent;
            if (!is_root) {
                EXPECT_TRUE(DL_Extent_Inside(e->get_extent(extent), node.region));
            }
            ++held;
        } else {
            const auto& child = *static_cast<const DL_Region_Node*>(e);
            EXPECT_TRUE(DL_Extent_Inside(child.region, node.region));
            EXPECT_NE(child.count, 0);
            held += check_node(child, false);
        }
    }
    EXPECT_EQ(node.count, held);
    return held;
}

TEST_F(ListTest, RandomDrawingAndErasingKeepTheVectorsInOrder) {
    const auto list = make_list();
    std::uint32_t seed = 2024;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::int32_t>((seed >> 8) % n);
    };
    const DL_Point centres[] = {{0, 0},          {-1000000, 5},  {1 << 29, 1 << 29},
                                {-(1 << 30), 7}, {123456, -999}, {(1 << 30) + 5, -(1 << 30)}};
    std::vector<std::vector<DL_Point>> expected;  // the polylines' points as the list should hold
    std::set<std::pair<std::int64_t, std::int64_t>> starts;
    int adds = 0;
    for (int step = 0; step < 3000; ++step) {
        const int action = next(10);
        if (action < 6 || expected.empty()) {
            // Bursts of 80 around one centre, as a regeneration draws region by region.
            const DL_Point& c = centres[(adds++ / 80) % 6];
            const DL_Point a{c.x + next(4000) - 2000, c.y + next(4000) - 2000};
            if (!starts.insert({a.x, a.y}).second) continue;  // each vector unique
            const Points p = {
                a, {a.x + 1 + next(50), a.y}, {a.x + 1 + next(50), a.y + 1 + next(50)}};
            add(*list, 1 + next(3), p);
            expected.push_back(p);
        } else if (action < 9) {
            // Erase the first vector of a stored polyline: its rest stays where it was.
            const std::size_t i =
                static_cast<std::size_t>(next(static_cast<std::uint32_t>(expected.size())));
            std::vector<DL_Point>& p = expected[i];
            DL_Drawable* erasing = polyline(0, {p[0], p[1]});
            DL_Match_Record record = DL_Match_Record_For(*erasing);
            ASSERT_EQ(list->erase_matching(record), -1) << step;
            EXPECT_EQ(record.remainder, nullptr);
            delete erasing;
            p.erase(p.begin());
            if (p.size() < 2) expected.erase(expected.begin() + static_cast<long>(i));
        } else {
            list->compact();
        }
        if (step % 100 == 99) {
            std::vector<Vector> want, have;
            for (const auto& p : expected) {
                for (std::size_t k = 0; k + 1 < p.size(); ++k) want.emplace_back(p[k], p[k + 1]);
            }
            for (const DL_Drawable* d : leaves(list->root())) append_vectors(*d, have);
            ASSERT_EQ(have, want) << step;
            check_node(list->root(), true);
        }
    }
}

}  // namespace
}  // namespace dl_test
