// The render window's frame state: its children in creation order, the active child, the
// child being replayed and the rendering, printing and closing flags.
#pragma once

#include <string>
#include <vector>

#include "render/output/rwin_child.h"

struct RwinFrame {
    std::vector<RenderChild*> children;  // creation order; the records are the frame's
    RenderChild* active = nullptr;
    RenderChild* replaying = nullptr;
    bool rendering = false, printing = false, closing = false;
};
RwinFrame& rwin_frame();

// Makes a child of `kind` named after `file` (the text after its last "\" or "/") or, for a
// rendering, after the drawing (DWGNAME), numbered among the children of that name; with
// "ReUse" on the active child is reused unless it is being replayed (then it is closed and a
// new one made). The new child becomes the active one. Null when no record can be had.
RenderChild* rwin_new_child(int kind, const char* file);
// Releases a child's content (pixels) and its record.
void rwin_destroy_child(RenderChild* child);
// Closes every child, in list order, and marks the frame closing.
void rwin_close_all();
// The caption of a child (rwin_caption of its name, number and replay progress).
std::string rwin_child_title(const RenderChild& child);
