// The common file dialogs (GetOpenFileName, GetSaveFileName, CommDlgExtendedError), headless.
//
// Each runs as a dialog (dialog.h) with the file name edit 1152, OK (1) and Cancel (2), to which
// the caller's template adds its items under kEnableTemplate. The hook, under kEnableHook, gets
// kInitDialog (lparam the OpenFileName), kCommand (EN_CHANGE of 1152; IDOK, where a non-zero
// answer keeps the dialog open) and kDestroy. OK checks the name as the original does:
//
//   a name with * or ?                 becomes the filter: the dialog stays open
//   a name without extension           gets the default extension, when one is given
//   kFileMustExist, kPathMustExist     a missing file or folder: a box says so (MB_OK, warning
//                                      icon); the dialog stays open
//   kOverwritePrompt (save)            an existing file: a yes/no box asks; no keeps it open
//   a buffer too small for the name    FALSE with FNERR_BUFFERTOOSMALL, the size needed (with
//                                      its zero) in the buffer's first 2 bytes
// then copies the full path into the buffer, sets the name's offsets and, without
// kNoChangeDir, makes the file's folder the current directory. Cancel gives FALSE with error 0.
//
// The script answers a file dialog with `file PATH` (the name typed into 1152, then OK) or
// `file cancel`; the dialog steps of dialog.h act on its items too (no `run` step opens it).
// Steps running out or a step that fails end it as Cancel, reported. Without a script it is
// cancelled and says so on standard error. The UI log records each:
//
//     file "TITLE" -> "PATH"          or   file "TITLE" -> cancel
#pragma once

#include <cstdint>

#include "platform/dialog_resources.h"
#include "platform/messages.h"

namespace platform {

namespace file_dialog_flag {
inline constexpr std::uint32_t kOverwritePrompt = 0x00000002;  // OFN_OVERWRITEPROMPT
inline constexpr std::uint32_t kHideReadOnly = 0x00000004;     // OFN_HIDEREADONLY (no effect)
inline constexpr std::uint32_t kNoChangeDir = 0x00000008;      // OFN_NOCHANGEDIR
inline constexpr std::uint32_t kEnableHook = 0x00000020;       // OFN_ENABLEHOOK
inline constexpr std::uint32_t kEnableTemplate = 0x00000040;   // OFN_ENABLETEMPLATE
inline constexpr std::uint32_t kPathMustExist = 0x00000800;    // OFN_PATHMUSTEXIST
inline constexpr std::uint32_t kFileMustExist = 0x00001000;    // OFN_FILEMUSTEXIST
}  // namespace file_dialog_flag

// CommDlgExtendedError values.
inline constexpr std::uint32_t kFileNameBufferTooSmall = 0x3003;  // FNERR_BUFFERTOOSMALL
inline constexpr std::uint32_t kFindResourceFailure = 0x0006;     // CDERR_FINDRESFAILURE
inline constexpr std::uint32_t kInitialization = 0x0002;          // CDERR_INITIALIZATION

inline constexpr int kFileNameEdit = 1152;  // edt1

using FileDialogHook = std::uintptr_t (*)(WindowHandle dialog, std::uint32_t id,
                                          std::uintptr_t wparam, std::intptr_t lparam);

// OPENFILENAME: the fields the callers fill, in and out.
struct OpenFileName {
    WindowHandle owner = 0;
    ModuleHandle instance{};            // the module of the template
    const char* filter = nullptr;       // pairs "Text\0*.txt\0" ended by a second zero
    std::uint32_t filter_index = 1;     // 1-based; the pair in use, kept
    char* file = nullptr;               // in: the initial name; out: the full path
    std::uint32_t file_size = 0;        // bytes of `file`
    const char* initial_dir = nullptr;  // where a name without a folder is looked for
    const char* title = nullptr;        // the dialog's caption; "Open" or "Save As" if null
    std::uint32_t flags = 0;
    const char* default_extension = nullptr;  // without its dot
    DialogName template_name;                 // with kEnableTemplate
    FileDialogHook hook = nullptr;            // with kEnableHook
    std::intptr_t custom_data = 0;            // lCustData, for the hook
    std::uint16_t file_offset = 0;            // out: where the name starts in `file`
    std::uint16_t file_extension = 0;         // out: where its extension starts (0: none)
};

// TRUE (true) when a file was chosen. A missing template gives false with
// kFindResourceFailure, a null buffer or a size of 0 false with kInitialization.
bool get_open_file_name(OpenFileName& request);
bool get_save_file_name(OpenFileName& request);
// The error of the last file dialog of the thread; 0 after one that was chosen or cancelled.
std::uint32_t comm_dlg_extended_error();

}  // namespace platform
