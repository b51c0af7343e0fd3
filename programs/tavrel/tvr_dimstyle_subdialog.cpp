// The shared parts of the dimension style sub-dialogs.
#include "programs/tavrel/tvr_dimstyle_subdialog.h"

#include <cstdint>
#include <string>

#include "programs/tavrel/tvr_support.h"

namespace {

constexpr int kReferenceStyle = 18;
constexpr int kPictureFrame = -18;

}  // namespace

DimStyleVars dstyle_shown_values(const DimStyleSession& session, int group) {
    if ((session.changed_groups & group) != 0 || session.current == nullptr ||
        !session.current->values) {
        return session.working;
    }
    return *session.current->values;
}

void dstyle_draw_picture(QelDialog dialog, const char* key, const char* slide, int grow, int x,
                         int y) {
    std::int16_t width = 0;
    std::int16_t height = 0;
    qel_dlg_tile_size(dialog, key, &width, &height);
    const int w = width - 1 + grow;
    const int h = height - 1 + grow;
    qel_dlg_image_start(dialog, key);
    qel_dlg_image_fill(0, 0, w, h, 0);
    qel_dlg_image_slide(x, y, w, h, slide);
    qel_dlg_image_vector(0, 0, w, 0, kPictureFrame);
    qel_dlg_image_vector(w, 0, w, h, kPictureFrame);
    qel_dlg_image_vector(w, h, 0, h, kPictureFrame);
    qel_dlg_image_vector(0, h, 0, 0, kPictureFrame);
    qel_dlg_image_end();
}

int dstyle_style_changeable(QelDialog dialog, const DimStyleSession& session) {
    if (session.current == nullptr || session.current->name.find('|') == std::string::npos) {
        return 1;
    }
    qel_dlg_set_tile(dialog, "error", tvr_text(kTvrDimStyleModule, kReferenceStyle));
    return 0;
}

void dstyle_accept_group(DimStyleSession* session, int group) {
    session->changed_groups |= group;
    session->override_family = 0;
}
