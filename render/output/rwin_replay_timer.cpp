// The frame's replay of its metafile children: timer 1 replays the waiting child of the lowest
// rank, and a child's paint either copies its complete backing bitmap or waits for replay.
#include <vector>

#include "platform/cursors.h"
#include "platform/messages.h"
#include "platform/window_paint.h"
#include "render/output/rwin_frame.h"
#include "render/output/rwin_maths.h"
#include "render/output/rwin_metafile.h"

namespace {

// RwinFrame's replay_timer holds this id while the timer runs and 0 while it does not, so the id
// must never be 0.
constexpr std::uint32_t kReplayTimer = 1;
constexpr std::uint32_t kReplayPeriod = 100;  // milliseconds

// Moving the cursor onto itself asks the window under it for its cursor again.
void renew_cursor() {
    platform::set_cursor_pos(platform::cursor_pos());
}

// Calling this again while the timer runs does nothing. If set_timer fails, replay_timer stays 0
// and the next call tries again.
void start_timer() {
    RwinFrame& f = rwin_frame();
    if (f.replay_timer != 0) return;
    if (platform::set_timer(f.frame, kReplayTimer, kReplayPeriod) == platform::Win32Error::kSuccess) {
        f.replay_timer = kReplayTimer;
    }
}

// The child a step replays; null when none waits.
RenderChild* next_waiting() {
    // Every child gets an entry, even one that is not waiting, because the index
    // rwin_replay_choice returns is used directly on f.children.
    const RwinFrame& f = rwin_frame();
    std::vector<RwinReplayCandidate> candidates;
    for (const RenderChild* child : f.children) {
        candidates.push_back({child->replay_pending && child->kind == kRwinMetafileChild,
                              child->windows.rank});
    }
    const int chosen = rwin_replay_choice(candidates, static_cast<int>(f.children.size()));
    return chosen < 0 ? nullptr : f.children[static_cast<std::size_t>(chosen)];
}

void wait_for_replay(RenderChild& child) {
    child.replay_pending = true;
    child.replaying = false;
    start_timer();
    rwin_child_title(child);
}

}  // namespace

// Replays at most one child per call. A non-null f.replaying keeps a nested call from starting a
// second replay; a refused call leaves the timer alone, so a later tick tries again.
void rwin_replay_step() {
    RwinFrame& f = rwin_frame();
    if (f.replaying != nullptr || f.rendering || f.printing) return;
    if (RenderChild* child = next_waiting()) {
        f.replaying = child;
        // The cursor is renewed once after f.replaying is set and once after it is cleared, so
        // each request is made with the new state in place.
        renew_cursor();
        rwin_replay(*child, child->windows.window, child == f.active);
        f.replaying = nullptr;
        renew_cursor();
    }
    // The children are asked again because others may still wait or may have been marked during
    // the replay; the timer ends only when none is left.
    if (next_waiting() == nullptr && f.replay_timer != 0) {
        (void)platform::kill_timer(f.frame, f.replay_timer);
        f.replay_timer = 0;
    }
}

void rwin_paint_metafile_child(RenderChild& child) {
    const platform::WindowHandle window = child.windows.window;
    // This must precede begin_paint, which fixes the area to paint: the null rectangle widens it
    // to the whole client area.
    if (child.windows.palette_changes != 0) platform::invalidate_rect(window, nullptr, false);
    auto paint = platform::begin_paint(window);
    if (!paint) return;
    const bool copied =
        rwin_paint_from_backing(child, paint->dc, paint->area, &child == rwin_frame().active);
    platform::end_paint(window, *paint);
    if (!copied && child.metafile != platform::Metafile{}) wait_for_replay(child);
}

void rwin_metafile_child_resized(RenderChild& child) {
    platform::invalidate_rect(child.windows.window, nullptr, true);
    // While any child is being replayed, a resized one is only marked; the search at the end of
    // rwin_replay_step can then find it.
    if (rwin_frame().replaying != nullptr && child.metafile != platform::Metafile{}) {
        child.backing_to_make = true;
        child.replay_pending = true;
        return;
    }
    rwin_renew_backing(child, child.windows.window);
}

void rwin_replay_anew(RenderChild& child) {
    if (child.metafile == platform::Metafile{}) return;
    platform::invalidate_rect(child.windows.window, nullptr, true);
    wait_for_replay(child);
}
