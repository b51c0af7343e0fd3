// The render window's frame: a multiple-document frame over the host's platform, made when the
// library loads and destroyed when it unloads, minimised and never shown on a screen. Its
// children show one rendered image or opened .bmp file each (RenderChild, rwin_child.h).
#pragma once

#include <string>
#include <vector>

#include "platform/draw/gdi_types.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "render/output/rwin_child.h"
#include "render/output/rwin_frame_resources.h"

// The status line is the strip right of the toolbar, from x = 121.
inline constexpr int kRwinStatusLeft = 121;

struct RwinFrame {
    platform::WindowHandle frame = 0, client = 0;
    platform::WindowHandle buttons[kRwinToolbarButtons] = {};
    std::vector<RenderChild*> children;  // creation order
    RenderChild* active = nullptr;
    RenderChild* replaying = nullptr;    // the child being replayed
    RenderChild* creating = nullptr;     // the record a child window takes at its creation
    std::uint32_t replay_timer = 0;      // 0: stopped
    bool rendering = false;              // set by the render window device during an image
    bool printing = false;               // while the print dialog is open
    bool closing = false;                // set by rwin_close_all
};
RwinFrame& rwin_frame();

// The window classes of this loaded copy: "QmrkRenderMDI%x" and "QmrkRenderBitmap%x" of the
// module's instance handle.
std::string rwin_child_class();
std::string rwin_view_class();

// The frame's menu 401, made from the module's table; 0 when it cannot be.
platform::MenuHandle rwin_load_frame_menu();

// Makes (or, with "ReUse", reuses) a child of `kind` (kRwinMetafileChild, kRwinBitmapChild)
// for a rendering (no file: named after the drawing) or for the file `file`; its record, or
// null when no window can be made.
RenderChild* rwin_new_child(int kind, const char* file);
// The child whose child or view window is `window`; null for none.
RenderChild* rwin_child_of(platform::WindowHandle window);
// Sets the child's caption ("%s - %d" with an instance number, with replay progress).
void rwin_child_title(RenderChild& child);
// Places a bitmap child's view and scroll bars and sets their ranges.
void rwin_layout_bitmap(RenderChild& child);
// Draws the status line: into `dc` at `area` moved one pixel right, or without a context into
// the strip right of the toolbar; `child` may be null.
void rwin_status_text(platform::DeviceContext dc, const RenderChild* child, platform::Rect area);
// Redraws the status line of the active child.
void rwin_redraw_status();
// Registers and unregisters the child and view classes.
void rwin_register_child_classes();
void rwin_unregister_child_classes();

// Opens a .bmp file into a new bitmap child (with "ReUse" into the active one): its window, or
// 0 when the file is refused (a file that is no .bmp shows string 501).
platform::WindowHandle rwin_open_file(const char* path);
// The render window device forgets a child that goes.
void mdidev_forget_child(const RenderChild* child);
// Stops the replay of the child being replayed, if any.
void rwin_stop_replay();

// The bitmap file dialogs: non-zero when the user chose a file, its path then in `path`
// (`size` bytes, at least 128); the save dialog is offered the name in `path`.
int filedlg_open_bmp(platform::WindowHandle owner, char* path, int size);
int filedlg_save_bmp(platform::WindowHandle owner, char* path, int size);
