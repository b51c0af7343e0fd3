// The bitmap file dialogs as plain common file dialogs: a file chosen in them (by the user
// interface script's `file PATH`) is opened or saved; their own template with the preview, the
// hook and the remembered folders are not here.
#include <string>

#include "platform/file_dialog.h"
#include "render/output/rwin.h"
#include "render/output/rwin_dialogs.h"
#include "render/output/rwin_frame.h"

namespace {

constexpr char kBmpFilter[] = "BMPs\0*.bmp;*.dib;*.rle\0";
constexpr char kSaveFilter[] = "BMPs (*.bmp)\0*.bmp\0";

// The request of either dialog for the name buffer `path` of `size` bytes.
platform::OpenFileName bmp_request(platform::WindowHandle owner, char* path, int size,
                                   const char* filter) {
    platform::OpenFileName request;
    request.owner = owner;
    request.instance = rwin_module();
    request.filter = filter;
    request.file = path;
    request.file_size = static_cast<std::uint32_t>(size);
    return request;
}

}  // namespace

int filedlg_open_bmp(platform::WindowHandle owner, char* path, int size) {
    platform::OpenFileName request = bmp_request(owner, path, size, kBmpFilter);
    request.flags = platform::file_dialog_flag::kFileMustExist;
    return platform::get_open_file_name(request) ? 1 : 0;
}

int filedlg_save_bmp(platform::WindowHandle owner, char* path, int size) {
    const std::string title(rwin_string(rwin_string_id::kSaveTitle));
    platform::OpenFileName request = bmp_request(owner, path, size, kSaveFilter);
    request.title = title.c_str();
    request.default_extension = "BMP";
    request.flags =
        platform::file_dialog_flag::kOverwritePrompt | platform::file_dialog_flag::kHideReadOnly;
    return platform::get_save_file_name(request) ? 1 : 0;
}
