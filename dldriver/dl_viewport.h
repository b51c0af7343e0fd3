// A viewport: one rectangle of the graphics screen with its own window onto the drawing, linked
// into its graphics object's list of viewports (newest first), and its eight drawable lists:
// 0 long-term drawing, 1 the screen image, 2 copies made over an image, 3 and 4 temporary dotted
// and solid, 5 and 6 temporary exclusive-or dotted and solid, 7 the overlay. So far it carries
// what the graphics object's bookkeeping reads and marks: its lists, its rectangles and its
// erase and redraw areas.
#pragma once

#include <array>
#include <memory>

#include "dldriver/dl_drawable_list.h"
#include "dldriver/dl_extent.h"
#include "dldriver/dl_list_selector.h"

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

    static constexpr int kLists = 8;
    static constexpr int kPendingPoints = 32;

    // A vector from the host: joined to the pending polyline when it continues it with the same
    // colour and flags (exclusive-or vectors only as overlay vectors), else it starts one; the
    // immediate flag turns the polyline into a drawable at once.
    void add_vector(int colour, int flags, int x1, int y1, int x2, int y2);
    // The pending polyline becomes a drawable on the graphics object's deferred-draw queue.
    void flush_pending_polyline();
    // Stores a queued drawable in the selected list and draws it, unless a pending repair will.
    void enter(const DL_List_Selector& selector, DL_Drawable* drawable);
    bool has_pending_drawing() const { return pending_count > 0; }
    // Forgets the pending polyline without drawing it.
    void drop_pending() { pending_count = 0; }

    void mark_redraw_full() { redraw_area = kDL_Full_Extent; }
    void mark_erase_full() { erase_area = kDL_Full_Extent; }

    // The long-term list draws into `renderer` from now; what it holds must be drawn again.
    void bind_renderer(ZT_Renderer* renderer);
    // True when the long-term list holds at least `budget` drawables inside its window.
    bool exceeds(int budget) const;

    // Screen pixels of a world area of the long-term list (`long_term`) or of the others,
    // within the screen rectangle.
    DL_Extent area_on_screen(const DL_Extent& world, bool long_term) const;
    // Draws list n inside the screen rectangle r; the long-term list not while it is hidden.
    void redraw_list(int n, const DL_Extent& r) const;

    DL_Drawable_List& list(int n) { return *lists_[n]; }
    const DL_Drawable_List& list(int n) const { return *lists_[n]; }

    DL_Graphics* graphics;
    bool repair_requested = false;  // the screen needs a repair pass; cleared by the graphics
    bool long_term_hidden = false;  // list 0 is kept but not shown
    bool immediate = false;         // pending shapes become drawables at once
    DL_Extent erase_area = kDL_Empty_Extent;   // world: long-term drawing to erase and redraw
    DL_Extent redraw_area = kDL_Empty_Extent;  // world: temporary drawing to redraw
    DL_Viewport* next = nullptr;
    DL_Viewport* previous = nullptr;
    DL_Extent screen_rect = kDL_Empty_Extent;     // pixels, y up
    DL_Extent window_rect = kDL_Empty_Extent;     // world
    DL_Extent screen_erase = kDL_Empty_Extent;    // pixels, kept by the repair passes
    DL_Extent pending_screen = kDL_Empty_Extent;  // pixels, kept by the repair passes

  private:
    // Draws the entered drawable of extent x through list n, unless a repair will draw it.
    void draw_new(const DL_Drawable& drawable, const DL_Extent& x, int n);

    std::array<std::unique_ptr<DL_Drawable_List>, kLists> lists_;
    int pending_count = 0;
    DL_Point pending_points[kPendingPoints];
    int pending_colour = 0;
    int pending_flags = 0;
};
