// The sizes of the headless screen and of the window parts it would draw.
#include "platform/system_metrics.h"

#include "platform/draw/display_settings.h"

namespace platform {

int system_metrics(int index) {
    switch (index) {
        case system_metric::kScreenWidth: return display_settings().width;
        case system_metric::kScreenHeight: return display_settings().height;
        case system_metric::kVerticalScrollWidth:
        case system_metric::kHorizontalScrollHeight: return 16;
        case system_metric::kCaptionHeight: return 20;
        case system_metric::kIconWidth:
        case system_metric::kIconHeight:
        case system_metric::kCursorWidth:
        case system_metric::kCursorHeight: return 32;
        case system_metric::kMinimizedWidth: return 160;
        case system_metric::kMinimizedHeight: return 24;
        default: return 0;
    }
}

}  // namespace platform
