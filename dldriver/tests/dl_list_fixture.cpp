// The display-list tests' shared fixture.
#include "dldriver/tests/dl_list_fixture.h"

#include "dldriver/dl_polyline.h"

namespace dl_test {

// Gives the tests a recording device with a 1024 by 768 window and a graphics object that draws on
// it; lists from make_list leave their polyline and dot calls in the recording, and drawn reads
// them back as points. The erase rendition is constructed from the background one, so the
// background has to exist first, and drawing mode 7 is then set on the erase rendition alone.
ListTest::ListTest() {
    device.record_drawing();
    zt_test::establish_window(device, 0, 0, 1024, 768);
    graphics.target = &device;
    graphics.background.emplace(&device);
    graphics.erase.emplace(*graphics.background);
    graphics.erase->w_misc_rendition()->drawing_mode = 7;
    // The array starts at kFirstColour, so colour c sits at c - kFirstColour; colour 1 gets
    // palette index 19.
    for (int c = DL_Graphics::kFirstColour; c < 256; ++c) {
        graphics.colour_map[c - DL_Graphics::kFirstColour] = index_of(c);
    }
}

std::unique_ptr<DL_Drawable_List> ListTest::make_list(int index) {
    auto list = std::make_unique<DL_Drawable_List>(index, graphics, true);
    list->set_window_rect(kWindow);
    list->set_screen_rect(kScreen);
    return list;
}

std::vector<Points> ListTest::drawn() const {
    std::vector<Points> calls;
    for (const zt_test::DrawingCall& call : recording.drawings) {
        Points points;
        for (const ZT_Point3D& p : call.points) {
            // The cast drops the fraction, so a recorded x of 38.5 reads as 38.
            points.push_back({static_cast<int>(p.x), static_cast<int>(p.y)});
        }
        calls.push_back(points);
    }
    return calls;
}

DL_Drawable* polyline(int colour, const Points& points) {
    return DL_New_Polyline(colour, static_cast<int>(points.size()), points.data());
}

void add(DL_Drawable_List& list, int colour, const Points& points) {
    DL_Drawable* d = polyline(colour, points);
    // A failed ASSERT leaves only this helper; the calling test runs on, without the drawable in
    // its list.
    ASSERT_NE(d, nullptr);
    DL_Extent extent;
    list.add(d, d->get_extent(extent));
}

Points points_of(const DL_Drawable& drawable) {
    return {drawable.points(), drawable.points() + drawable.count()};
}

std::vector<Points> chain_points(const DL_List_Element* first) {
    std::vector<Points> pieces;
    for (const DL_List_Element* e = first; e != nullptr; e = e->link) {
        // The cast requires a chain made of drawables, such as a leaf's, and not of region nodes.
        pieces.push_back(points_of(*static_cast<const DL_Drawable*>(e)));
    }
    return pieces;
}

std::vector<const DL_Drawable*> leaves(const DL_Region_Node& node) {
    std::vector<const DL_Drawable*> found;
    for (const DL_List_Element* e = node.first; e != nullptr; e = e->link) {
        if (node.is_leaf()) {
            found.push_back(static_cast<const DL_Drawable*>(e));
        } else {
            const auto below = leaves(*static_cast<const DL_Region_Node*>(e));
            found.insert(found.end(), below.begin(), below.end());
        }
    }
    return found;
}

}  // namespace dl_test
