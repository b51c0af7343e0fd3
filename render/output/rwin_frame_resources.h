// The render window frame's resources: its menu, commands, toolbar faces, icon and cursor.
#pragma once

inline constexpr int kRwinFrameMenu = 401;
inline constexpr int kRwinIconAndCursor = 405;  // the frame's icon; the print dialog's move cursor

namespace rwin_command {
inline constexpr int kOpen = 100, kSave = 101, kPrint = 102, kCopy = 103, kOptions = 104;
inline constexpr int kReuse = 105;
inline constexpr int kTile = 110, kCascade = 111, kArrangeIcons = 112;
inline constexpr int kFirstChild = 200;  // the window list
}  // namespace rwin_command

// The toolbar's buttons are the commands 100 to 104; each face is the bitmap of its id.
inline constexpr int kRwinToolbarButtons = 5;
inline constexpr int kRwinToolbarSize = 24;
