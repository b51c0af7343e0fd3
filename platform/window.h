// Window classes and windows with procedures (RegisterClass, CreateWindow, DestroyWindow,
// DefWindowProc), and delivering messages to windows (DispatchMessage, SendMessage,
// PostMessage). Windows here have no pixels: drawing and showing belong to other services.
//
// A window belongs to the thread that created it; its procedure runs on that thread only: for
// messages the thread dispatches, and for messages other threads send, which the thread
// handles inside its get, peek and sends (messages.h). A WindowHandle is valid in every
// process (it carries its process), so other processes can post to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/process.h"

namespace platform {

using WindowProcedure = std::intptr_t (*)(WindowHandle window, std::uint32_t id,
                                          std::uintptr_t wparam, std::intptr_t lparam);

// Styles with the original's values; kept with the window, not acted on.
namespace window_style {
inline constexpr std::uint32_t kVerticalRedraw = 0x0001;        // CS_VREDRAW (class style)
inline constexpr std::uint32_t kHorizontalRedraw = 0x0002;      // CS_HREDRAW (class style)
inline constexpr std::uint32_t kOverlappedWindow = 0x00CF0000;  // WS_OVERLAPPEDWINDOW
inline constexpr std::uint32_t kDisabled = 0x08000000;          // WS_DISABLED
}  // namespace window_style

struct WindowClass {
    std::string name;  // compared case-blind
    WindowProcedure procedure = nullptr;
    std::uint32_t style = 0;
};

// Registers a class for this process. kClassAlreadyExists when the name is taken;
// kInvalidParameter for an empty name or no procedure.
Win32Error register_window_class(const WindowClass& window_class);

// Removes a class. kClassDoesNotExist when there is none; kClassHasWindows while windows of it
// exist.
Win32Error unregister_window_class(std::string_view name);

// Creates a window of the class for the calling thread and sends it kCreate; a procedure that
// answers kCreate with -1 makes the creation fail (kGenFailure, after kDestroy).
// kClassDoesNotExist for an unknown class; kNotEnoughMemory when the process holds 1,023
// windows.
Result<WindowHandle> create_window(std::string_view class_name, std::string_view title,
                                   std::uint32_t style);

// The same, running `before_create` with the new handle before kCreate is sent, so that what
// the layers above keep of a window (its parent, id, rectangle) is there when its procedure
// first runs.
Result<WindowHandle> create_window(std::string_view class_name, std::string_view title,
                                   std::uint32_t style,
                                   const std::function<void(WindowHandle)>& before_create);

// Called by create_window with each new window, after `before_create` and before kCreate (the
// layers above take note of windows made without them).
using WindowCreateHook = void (*)(WindowHandle window);
void add_window_create_hook(WindowCreateHook hook);

// Called by destroy_window after the window's kDestroy has been handled and before its handle
// becomes invalid (the layers above destroy its children and drop what they keep of it).
using WindowDestroyHook = void (*)(WindowHandle window);
void add_window_destroy_hook(WindowDestroyHook hook);

// Sends kDestroy to the window, stops its timers and removes it; its handle is then invalid.
// Only the thread that owns the window may destroy it (kAccessDenied otherwise);
// kInvalidWindowHandle for a handle that names no window of this process.
Win32Error destroy_window(WindowHandle window);

// True when `window` names a window of this process.
bool is_window(WindowHandle window);

// The title given at creation or by set_window_title (GetWindowText, SetWindowText);
// kInvalidWindowHandle as for destroy_window.
Result<std::string> window_title(WindowHandle window);
Win32Error set_window_title(WindowHandle window, std::string_view title);

// The class name the window was created with (GetClassName); kInvalidWindowHandle as above.
Result<std::string> window_class_name(WindowHandle window);

// Replaces the window's procedure (SetWindowLong(GWL_WNDPROC)) and returns the one replaced,
// which the new procedure calls for what it leaves alone (CallWindowProc: call it directly).
// kInvalidWindowHandle as above; kInvalidParameter for a null procedure.
Result<WindowProcedure> set_window_procedure(WindowHandle window, WindowProcedure procedure);

// A window of the class `class_name` (case-blind) belonging to process `owner` (0: to any
// process), in this process or another of the user and QUILL_NAMESPACE, once its kCreate has
// been answered; kFileNotFound when there is none. So a process that started a program finds
// the program's (hidden) window.
Result<WindowHandle> find_window(std::string_view class_name, ProcessId owner);

// What a procedure does with messages it leaves alone: kClose destroys the window; every other
// message answers 0.
std::intptr_t default_window_procedure(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                                       std::intptr_t lparam);

// Runs the procedure of the message's window (of this process) on the calling thread and
// returns its answer; 0 for a thread message or a window that is gone.
std::intptr_t dispatch_message(const Message& message);

// Runs the window's procedure and returns its answer: directly on the owning thread, else by
// queueing the message to the owner and blocking until it has been handled (messages sent to
// the waiting thread's own windows meanwhile are handled). Windows of this process only
// (kNotSupported for another's); kInvalidWindowHandle when there is no such window or its
// thread ends before handling the message.
Result<std::intptr_t> send_message(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                                   std::intptr_t lparam);

// Posts to the window's owning thread, of this or another process. kInvalidWindowHandle when
// there is no such window (in this process; another process drops a post to a window it no
// longer has); as post_thread_message otherwise.
Win32Error post_message(WindowHandle window, std::uint32_t id, std::uintptr_t wparam,
                        std::intptr_t lparam);

}  // namespace platform
