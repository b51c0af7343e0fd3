// A viewport: one rectangle of the graphics screen with its own window onto the drawing, linked
// into its graphics object's list of viewports (newest first), and its eight drawable lists:
// 0 long-term drawing, 1 the screen image, 2 copies made over an image, 3 and 4 temporary dotted
// and solid, 5 and 6 temporary exclusive-or dotted and solid, 7 the overlay. A primitive in the
// background colour (0), or an exclusive-or primitive drawn again, cancels the stored drawing
// it matches instead of being stored; the erase and redraw areas say what a repair must draw
// again.
#pragma once

#include <array>
#include <memory>

#include "dldriver/dl_drawable_list.h"
#include "dldriver/dl_extent.h"
#include "dldriver/dl_list_selector.h"

class DL_Graphics;
class DL_Image_Drawable;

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
    // A filled triangle strip of n (3..32) points: joined to the pending polygon when it has
    // the same colour and flags and starts on the pending polygon's last two points (32 points
    // at most), else it starts one.
    void add_polygon(int colour, int flags, int n, const DL_Point* points);
    // The pending polygon (after a pending polyline) becomes a drawable on the queue.
    void flush_pending_polygon();
    // Both pending shapes become drawables, the polyline first.
    void flush_pending_shapes() {
        flush_pending_polyline();
        flush_pending_polygon();
    }
    // A row of `count` dots from (x, y), (dx, dy) apart, for the exclusive-or list 6 (request
    // 73; the flags are not used).
    void add_grid(int count, int x, int y, int dx, int dy, int flags);
    // A graphics text at (x, y), y up, for the temporary list 4 (request 31): `length`
    // characters, `length` x cell width wide and a cell high. The flags and the background
    // colour are not used.
    void add_text(int flags, int text_colour, int background_colour, int x, int y,
                  int cell_width, int cell_height, const char* characters, int length);
    // A scan line of `count` bytes at column x of row `row` of the viewport's image (request
    // 2014), made at the first line; the area it covers on the screen is damaged.
    void add_scanline(int x, int row, int count, const std::uint8_t* bytes);
    const DL_Image_Drawable* image() const { return image_; }
    // A queued drawable: cuts what it cancels, or is stored in the selected list and drawn,
    // unless a pending repair will draw it.
    void enter(const DL_List_Selector& selector, DL_Drawable* drawable);
    bool has_pending_drawing() const { return pending_count > 0 || pending_polygon_count > 0; }
    // Forgets the pending shapes without drawing them.
    void drop_pending() { pending_count = pending_polygon_count = 0; }

    void mark_redraw_full() { redraw_area = kDL_Full_Extent; }
    void mark_erase_full() { erase_area = kDL_Full_Extent; }

    // The screen rectangle (pixels, y up) and the window (world) it shows; what the old ones
    // showed is damaged.
    void set_screen_rect(const DL_Extent& r);
    void set_window_rect(const DL_Extent& w);

    // The long-term list draws into `renderer` from now; what it holds must be drawn again.
    void bind_renderer(ZT_Renderer* renderer);
    // Lists 1 to 7 draw into `renderer` from now.
    void bind_temporary(ZT_Renderer* renderer);
    // Every list makes its colour renditions again (after a palette change).
    void refresh_renditions();
    // True when the long-term list holds at least `budget` drawables inside its window.
    bool exceeds(int budget) const;
    // The drawables of list n inside its window; 0 for an empty list or n outside 0..7.
    int count_in_list(int n) const;
    // Draws `source`'s long-term list through this viewport's list 4 within the world
    // rectangle `r` (the aerial view), between this graphics object's begin and end drawing;
    // `source`'s graphics object first draws what it has pending.
    void replay_into(DL_Viewport& source, const DL_Extent& r);

    // Request 3: the graphics object clears what lies in the screen rectangle.
    void clear_screen_area();
    // Every temporary drawable goes (its area to be redrawn); the long-term list is hidden.
    void clear_temporary();
    // The temporary drawables inside the screen rectangle r go.
    void clear_in_rect(const DL_Extent& r);
    // The long-term list is emptied (the host sends it again).
    void discard_long_term();
    // The long-term list is shown again.
    void reset_current_list() { long_term_hidden = false; }
    // Before the repair passes: the long-term list is hidden while an image is shown, shown
    // once it is empty; a change asks for its repair.
    void settle();
    // Request 23: the current mark (bit 0 of `a`); leaving while dragging is remembered.
    void set_current(int a);
    bool is_current() const { return (marks & kMarkCurrent) != 0; }

    // The overlay (list 7, request 100).
    void overlay_add_vector(int x1, int y1, int x2, int y2) {
        add_vector(-1, kOverlayFlags, x1, y1, x2, y2);
    }
    void overlay_suspend() { graphics->drag_mark = true; }
    void overlay_begin() { begin_overlay(screen_rect); }
    void overlay_begin_at_window() { begin_overlay(window_rect); }
    void overlay_show();
    void overlay_show_shifted(int dx, int dy);
    bool overlay_visible() const { return overlay_visible_; }

    static constexpr int kOverlayFlags = 0x8002;

    // Screen pixels of a world area of the long-term list (`long_term`) or of the others,
    // within the screen rectangle.
    DL_Extent area_on_screen(const DL_Extent& world, bool long_term) const;
    // Draws list n inside the screen rectangle r; the long-term list not while it is hidden.
    void redraw_list(int n, const DL_Extent& r) const;

    DL_Drawable_List& list(int n) { return *lists_[n]; }
    const DL_Drawable_List& list(int n) const { return *lists_[n]; }

    DL_Graphics* graphics;
    bool pixel_window = false;      // the window maps one to one onto the screen rectangle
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
    static constexpr int kMarkLeftWhileDragging = 1, kMarkCurrent = 2;

    // Draws the entered drawable of extent x through list n, unless a repair will draw it.
    void draw_new(const DL_Drawable& drawable, const DL_Extent& x, int n);
    // Step 1 of enter: follows a horizontal segment drawn and undrawn by the host's tracker.
    void track_line(const DL_List_Selector& selector, const DL_Drawable& drawable);
    // Cuts from list k what the drawable matches; true when something matched. What is left of
    // the erasing points is stored in list k.
    bool erase_in_list(int k, const DL_Drawable& drawable, const DL_Extent& x);
    // The screen after a cut in list k: areas to repair grow, or the cut is drawn over now.
    void mark_erased(int k, const DL_Drawable& drawable, const DL_Extent& x);
    // Step 2 of enter: a background-colour drawable erases; false when it matched nothing.
    bool erase_by_background(const DL_List_Selector& selector, DL_Drawable* drawable,
                             const DL_Extent& x);
    // Step 3 of enter: true when the drawable cancels (and the caller deletes it).
    bool cancels(const DL_List_Selector& selector, const DL_Drawable& drawable,
                 const DL_Extent& x);
    // Before a geometry change: pending drawing becomes drawables, overlay state goes, and
    // what the lists showed is damaged.
    void leave_screen();
    // Each non-empty list's screen is damaged: the long-term list's for a redraw.
    void damage_lists();
    void clear_overlay_state();
    void begin_overlay(const DL_Extent& window);
    void draw_overlay();
    bool repair_on() const;

    // Queues a new drawable of the selector's list; a long-term one is copied into list 2 while
    // the viewport shows an image.
    void queue_shape(const DL_List_Selector& selector,
                     DL_Drawable* (*make)(int colour, int count, const DL_Point* points), int count);

    std::array<std::unique_ptr<DL_Drawable_List>, kLists> lists_;
    int pending_count = 0;          // points of the pending polyline
    int pending_polygon_count = 0;  // points of the pending polygon (at most one is non-zero)
    DL_Image_Drawable* image_ = nullptr;  // the drawable of list 1, null when none
    DL_Point pending_points[kPendingPoints];
    int pending_colour = 0;
    int pending_flags = 0;
    bool overlay_visible_ = false;
    bool settled_hidden_ = false;  // the long-term hidden flag at the last settling
    int marks = 0;
    // The line tracker: state 0 idle, 1 a segment seen, 2 the same segment seen again.
    struct Line_Tracker {
        int state = 0, x1 = 0, x2 = 0, colour = 0, count = 0;
    } tracker_;
};
