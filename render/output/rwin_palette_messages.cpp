// The frame's answers to the palette messages.
#include "render/output/rwin_palette_messages.h"

#include "platform/cursors.h"
#include "platform/draw/device_context.h"
#include "platform/draw/palettes.h"
#include "platform/window_paint.h"
#include "render/output/rwin_frame.h"

namespace {

platform::WindowHandle drawing_window(const RenderChild& child) {
    return child.kind == kRwinBitmapChild ? child.windows.view : child.windows.window;
}

// Realises the child's palette in `dc`; true when system entries changed.
bool realise(const RenderChild& child, platform::DeviceContext dc, bool background) {
    (void)platform::select_palette(dc, child.palette_object, background);
    // A failed call is treated like no change, so it never asks for a repaint by itself.
    const auto set = platform::realize_palette(dc);
    return set.ok() && set.value() != 0;
}

void show_cursor(std::uint32_t which) {
    if (auto cursor = platform::load_cursor(platform::ModuleHandle{}, which)) {
        platform::set_cursor(*cursor);
    }
}

}  // namespace

std::intptr_t rwin_query_new_palette() {
    const RwinFrame& f = rwin_frame();
    for (RenderChild* child : f.children) {
        const platform::WindowHandle window = drawing_window(*child);
        // A child left out here, or for want of a context below, keeps its count of palette
        // changes for the next query.
        if (child->palette_object == platform::GdiObject{} || window == 0) continue;
        auto dc = platform::get_dc(window);
        if (!dc.ok()) continue;
        const bool changed = realise(*child, dc.value(), child != f.active);
        (void)platform::release_dc(window, dc.value());
        // After a palette change the window was only corrected by update_colors, which matches
        // existing pixels to near colours. A count of 2 therefore repaints even when realising
        // changed nothing now.
        if (changed || child->windows.palette_changes != 0) {
            platform::invalidate_rect(window, nullptr, false);
        }
        child->windows.palette_changes = 0;
    }
    return 1;
}

void rwin_palette_changed(platform::WindowHandle changer) {
    const RwinFrame& f = rwin_frame();
    show_cursor(platform::system_cursor::kWait);
    for (RenderChild* child : f.children) {
        const platform::WindowHandle window = drawing_window(*child);
        // The window that caused the change must be left out: realising there again would announce
        // another change and the messages could go round without end.
        if (child->palette_object == platform::GdiObject{} || window == 0 || window == changer) {
            continue;
        }
        // A replay straight into the window realises in its own context; one into the
        // backing bitmap is left alone.
        const bool in_replay = child->replay_dc != platform::DeviceContext{};
        if (child->replaying && !in_replay) continue;
        platform::DeviceContext dc = child->replay_dc;
        if (!in_replay) {
            auto own = platform::get_dc(window);
            if (!own.ok()) continue;
            dc = own.value();
        }
        (void)realise(*child, dc, true);
        (void)platform::update_colors(dc);
        // A replay's context belongs to the replay, so only a context fetched here is given back.
        if (!in_replay) (void)platform::release_dc(window, dc);
        // Counted after the quick colour update, so that rwin_query_new_palette knows a proper
        // repaint is still owed.
        ++child->windows.palette_changes;
    }
    show_cursor(platform::system_cursor::kArrow);
}
