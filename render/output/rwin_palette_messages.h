// The frame's answers to the palette messages: its children's palettes realised in the
// foreground for the active child and in the background for the others.
#pragma once

#include <cstdint>

#include "platform/messages.h"

// Query new palette: every child with a palette selects it into the window it draws in (the
// child for a metafile child, the view for a bitmap child), in the foreground for the active
// child, and realises it; a window whose entries changed or that missed palette changes is
// repainted, and its palette-changed count reset. The answer is 1.
std::intptr_t rwin_query_new_palette();
// Palette changed by `changer`: with the wait cursor showing, every child with a palette that
// is not being replayed, but the one drawing in `changer`, realises it in the background,
// updates its window's colours and counts one more change; a child being replayed straight into
// its window does so in the replay's context.
void rwin_palette_changed(platform::WindowHandle changer);
