// The point-array families (polylines, segment groups, dot groups): one final class per point
// count, the count a constant of the class, each exactly one pool block of its size. A family
// supplies its kind and how it draws and cuts a run of its points:
//
//   struct Family {
//       static constexpr DL_Drawable_Kind kKind = ...;
//       static constexpr int kPointsPerItem = ...;  // 2 for segments, else 1
//       static void draw(const DL_Drawable_List&, int colour, int n, const DL_Point*,
//                        DL_Draw_Space);
//       static int matches(int colour, int n, const DL_Point*, DL_Match_Record&);  // -1 or 0
//   };
#pragma once

#include <utility>

#include "dldriver/dl_drawable.h"
#include "dldriver/dl_line_rule.h"

// Every operation of an N-point drawable but matches.
template <class Family, int N>
class DL_Point_Array : public DL_Drawable {
  public:
    void draw_dc(const DL_Drawable_List& list) const override {
        Family::draw(list, colour, N, points_, DL_Draw_Space::device);
    }
    void draw_2d(const DL_Drawable_List& list) const override {
        Family::draw(list, colour, N, points_, DL_Draw_Space::clipped_2d);
    }
    DL_Extent& get_extent(DL_Extent& out) const override {
        return DL_Extent_Of_Points(out, N, points_);
    }
    void add_to_extent(DL_Extent& extent) const override {
        DL_Extent_Add_Points(N, points_, extent);
    }
    const DL_Point* points() const override { return points_; }
    DL_Point* points() override { return points_; }
    int count() const override { return N; }
    DL_Drawable_Kind kind() const override { return Family::kKind; }

  protected:
    DL_Point_Array(std::int16_t block_offset_, int colour_) : DL_Drawable(block_offset_, colour_) {}

    DL_Point points_[N];  // written by the factory's caller
};

template <class Family, int N>
class DL_Point_Drawable final : public DL_Point_Array<Family, N> {
  public:
    DL_Point_Drawable(std::int16_t block_offset_, int colour_)
        : DL_Point_Array<Family, N>(block_offset_, colour_) {}

    int matches(DL_Match_Record& record) override {
        return Family::matches(this->colour, N, this->points_, record) != 0 ? 1 : 0;
    }
};

// The cut of a connected run (polylines: k = 2, the erasing vectors; polygons: k = 3, the
// erasing triangles): -1 when the k erasing points at the record's cursor are k consecutive
// points of the n, in order. The run then goes on while the erasing points follow the
// drawable's; the record's replacement holds the trailing piece linked to the leading one
// (each of `make`, when there is one) and the cursor stands on the last k - 1 matched points
// unless it reached the end. 0 when there is no such run or a piece cannot be made: nothing
// changed.
int DL_Split_Run(int k, DL_Drawable* (*make)(int colour, int count, const DL_Point* points),
                 int colour, int n, const DL_Point* points, DL_Match_Record& record);

// A new drawable of the family holding `items` items (First + one of Offsets; points for
// polylines and dots, segments for segment groups), from the pool; null when the pool has no
// block. Its points are not written.
template <class Family, int First, int... Offsets>
DL_Drawable* DL_New_Point_Drawable(int colour, int items, std::integer_sequence<int, Offsets...>) {
    using Make = DL_Drawable* (*)(int);
    static constexpr Make makers[] = {+[](int c) -> DL_Drawable* {
        return DL_Pool_New<DL_Point_Drawable<Family, (First + Offsets) * Family::kPointsPerItem>>(
            c);
    }...};
    return makers[items - First](colour);
}
