// Metafile children of the render window: recording a rendered image as a metafile (driven by
// the render window device), replaying it into the child's backing bitmap or window with the
// progress in the caption, and painting the child from that copy.
#pragma once

#include <span>
#include <string>

#include "platform/draw/gdi_types.h"
#include "platform/messages.h"
#include "render/output/rwin_child.h"

// ---- Recording ----------------------------------------------------------------------------

// The start of an image of `width` x `height` logical units: a memory metafile context whose
// window origin is (0, height) and extent (width, -height), so the y axis points up, the null
// pen selected, the brush cache empty, the polygon count 0 and the polygon box 32767 / -32767.
// False when no context can be made.
bool rwin_metafile_begin(RenderChild& child, int width, int height);
// The end of the palette: with `use_palette` ("UsePal") a palette object of the child's
// logical palette (version 0x300), selected and realised in the metafile.
void rwin_metafile_palette(RenderChild& child, bool use_palette);
// One filled polygon in the colour of palette entry `colour_index` (entry 0 for an index outside
// the palette), through the brush cache: a brush of that entry, palette-relative with
// `use_palette`, else of its red, green and blue, is made on a miss and put in the first empty
// of the 20 slots; when all are full slot 0's brush is deleted, the others move down and the new
// one takes slot 19. The brush is selected when it differs from the last one, the polygon drawn
// with the null pen, the box widened by its vertices and the polygon counted.
void rwin_metafile_polygon(RenderChild& child, int colour_index,
                           std::span<const platform::Point> points, bool use_palette);
// The end of the image: the comment "LUC Rendered Metafile <n>\n" with the polygon count, the
// metafile closed, the cached brushes deleted, every window origin record set to the box's left
// and top (its largest y) and every window extent record to its width and its height downwards
// (negative), as the child's frame; the records counted for the replay. Without polygons the
// window stays the image's. False when no metafile could be made.
bool rwin_metafile_end(RenderChild& child);
// The comment a rendered metafile carries.
std::string rwin_metafile_comment(long polygons);

// Releases a metafile child's content: an open recording, the metafile, the palette object and
// the backing bitmap.
void rwin_release_metafile(RenderChild& child);

// ---- Replay ---------------------------------------------------------------------------------

// The backing bitmap made anew: the old one deleted (no longer complete) and, with
// "BitRestore" on, a bitmap compatible with the screen of the window's client size;
// backing-to-be-made cleared. Nothing for a child without metafile.
void rwin_renew_backing(RenderChild& child, platform::WindowHandle window);

// Replays the metafile into the backing bitmap (or, without one, the window) of the child shown
// in `window`: the target filled with the window colour, mapped isotropically with
// "KeepAspect" (else anisotropically) from the child's frame onto the client area, the
// child's palette selected (in the background unless `active`) and realised; the records
// played but those that select or realise a palette or set the map mode, the window origin or
// its extent. Every 201 records the waiting messages are dispatched (a message that clears the
// replaying flag cancels the replay) and the caption is renewed with "(%d%%)" when more than
// 500 ms passed. Afterwards the backing bitmap is complete unless cancelled, the window is
// repainted, and the caption shows the plain name again.
void rwin_replay(RenderChild& child, platform::WindowHandle window, bool active);

// ---- The frame's replay of its metafile children (rwin_replay_timer.cpp) ----------------------

// The replay step of the frame's timer 1: unless a replay runs, the frame is rendering or the
// print dialog is open, the waiting metafile child of the lowest rank (never ranked counts as
// 0, the later one between equals) is replayed, the cursor moved onto itself before and after
// so that the wait cursor shows and goes; the timer stops once no child waits.
void rwin_replay_step();
// A metafile child's paint: from its complete backing bitmap, else, with a metafile, the
// replay timer started and the child waiting for replay with "(%d%%)" in its caption. The whole
// child is painted while its palette-changed count is not 0.
void rwin_paint_metafile_child(RenderChild& child);
// A metafile child's size changed (its replay already cleared): erased, repainted, and its
// backing bitmap renewed, or, while another replay runs, marked to be made at its own replay.
void rwin_metafile_child_resized(RenderChild& child);
// A metafile child erased to be replayed anew (after "KeepAspect" changed).
void rwin_replay_anew(RenderChild& child);

// Paints the damaged area of the child's window from its complete backing bitmap (the palette
// selected and realised in both contexts, in the background unless `active`); false when there
// is no complete copy or a replay is pending, so that a replay must draw it.
bool rwin_paint_from_backing(RenderChild& child, platform::DeviceContext dc,
                             platform::Rect damaged, bool active);
