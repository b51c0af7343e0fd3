// A viewport: one rectangle of the graphics screen with its own window onto the drawing, linked
// into its graphics object's list of viewports (newest first). So far it carries what the
// graphics object's repair bookkeeping reads and marks: its rectangles and its erase and redraw
// areas.
#pragma once

#include "dldriver/dl_extent.h"

class DL_Graphics;

// An area that covers every world coordinate the host can send.
inline constexpr DL_Extent kDL_Full_Extent{0, 0, 2147483647, 2147483647};

class DL_Viewport {
  public:
    // Links the viewport at the head of the graphics object's list.
    explicit DL_Viewport(DL_Graphics& graphics);
    // Unlinks it.
    virtual ~DL_Viewport();
    DL_Viewport(const DL_Viewport&) = delete;
    DL_Viewport& operator=(const DL_Viewport&) = delete;

    void mark_redraw_full() { redraw_area = kDL_Full_Extent; }
    void mark_erase_full() { erase_area = kDL_Full_Extent; }

    DL_Graphics* graphics;
    DL_Extent erase_area = kDL_Empty_Extent;   // world: long-term drawing to erase and redraw
    DL_Extent redraw_area = kDL_Empty_Extent;  // world: temporary drawing to redraw
    DL_Viewport* next = nullptr;
    DL_Viewport* previous = nullptr;
    DL_Extent screen_rect = kDL_Empty_Extent;     // pixels, y up
    DL_Extent window_rect = kDL_Empty_Extent;     // world
    DL_Extent screen_erase = kDL_Empty_Extent;    // pixels, kept by the repair passes
    DL_Extent pending_screen = kDL_Empty_Extent;  // pixels, kept by the repair passes
};
