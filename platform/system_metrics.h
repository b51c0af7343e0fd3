// GetSystemMetrics: the sizes of the headless screen and of the parts of windows it would draw.
//
//   kScreenWidth, kScreenHeight        the display (display_settings.h)
//   kVerticalScrollWidth               16: the width of a vertical scroll bar
//   kHorizontalScrollHeight            16: the height of a horizontal scroll bar
//   kCaptionHeight                     20: a caption, and the step of cascaded windows
//   kIconWidth, kIconHeight            32
//   kCursorWidth, kCursorHeight        32
//   kMinimizedWidth, kMinimizedHeight  160 x 24: a minimised MDI child
// Other indexes answer 0.
#pragma once

namespace platform {

namespace system_metric {
inline constexpr int kScreenWidth = 0;              // SM_CXSCREEN
inline constexpr int kScreenHeight = 1;             // SM_CYSCREEN
inline constexpr int kVerticalScrollWidth = 2;      // SM_CXVSCROLL
inline constexpr int kHorizontalScrollHeight = 3;   // SM_CYHSCROLL
inline constexpr int kCaptionHeight = 4;            // SM_CYCAPTION
inline constexpr int kIconWidth = 11;               // SM_CXICON
inline constexpr int kIconHeight = 12;              // SM_CYICON
inline constexpr int kCursorWidth = 13;             // SM_CXCURSOR
inline constexpr int kCursorHeight = 14;            // SM_CYCURSOR
inline constexpr int kMinimizedWidth = 57;          // SM_CXMINIMIZED
inline constexpr int kMinimizedHeight = 58;         // SM_CYMINIMIZED
}  // namespace system_metric

int system_metrics(int index);

}  // namespace platform
