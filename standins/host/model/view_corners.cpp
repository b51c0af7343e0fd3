// The view's corners VSMIN and VSMAX, kept with the view: the rectangle about VIEWCTR that is
// VIEWSIZE high and as wide as the screen's aspect makes it.
#include "platform/case_blind.h"
#include "standins/host/model/system_variables.h"

namespace quillhost::model {

void SystemVariables::derive_view_corners() {
    const Point centre = point("VIEWCTR");
    const Point screen = point("SCREENSIZE");
    const double half_height = real("VIEWSIZE") / 2.0;
    const double half_width = screen[1] > 0 ? half_height * screen[0] / screen[1] : half_height;
    find("VSMIN")->value = Point{centre[0] - half_width, centre[1] - half_height, centre[2]};
    find("VSMAX")->value = Point{centre[0] + half_width, centre[1] + half_height, centre[2]};
}

bool SystemVariables::shapes_view_corners(const std::string& name) {
    for (const char* shaping : {"VIEWCTR", "VIEWSIZE", "SCREENSIZE"}) {
        if (platform::equal_case_blind(name, shaping)) return true;
    }
    return false;
}

}  // namespace quillhost::model
