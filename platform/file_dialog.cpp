// The file dialogs: their template merged with the caller's, the checks of OK, and the run.
#include "platform/file_dialog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_controls.h"
#include "platform/dialog_run.h"
#include "platform/endian.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/os_failure.h"
#include "platform/path.h"
#include "platform/syscalls.h"
#include "platform/ui_script.h"
#include "platform/window_family.h"

namespace platform {
namespace {

constexpr std::uint32_t kTabStop = family_style::kTabStop;

// The ids 1 and 2 are what file_dialog_procedure tests for OK and Cancel, and run_file_steps
// clicks the same two. The edit spans 8 to 172 across, which leaves a margin of 8 in the default
// width of 180.
constexpr DialogItemResource kFileDialogItems[] = {
    {kFileNameEdit, "EDIT", kTabStop, "", {8, 8, 164, 12}},
    {1, "BUTTON", control_style::kDefPushButton | kTabStop, "OK", {8, 26, 50, 14}},
    {2, "BUTTON", control_style::kPushButton | kTabStop, "Cancel", {66, 26, 50, 14}},
};

// Kept per thread, so a dialog on one thread does not disturb the error another thread is about to
// read.
thread_local std::uint32_t extended_error = 0;

// What a run knows of its request, by dialog.
struct FileRun {
    OpenFileName* request = nullptr;
    bool save = false;
    // Set only by accept_name once the path is in the caller's buffer; a dialog that ends with an
    // error leaves it false.
    bool chosen = false;
};

// Guards the map alone, not the FileRun objects it points to.
std::mutex& runs_lock() {
    static std::mutex lock;
    return lock;
}

// The pointers are borrowed from run_file_dialog's stack: kInitDialog adds an entry, and kDestroy
// must remove it before that function returns.
std::map<WindowHandle, FileRun*>& runs() {
    static std::map<WindowHandle, FileRun*> by_dialog;
    return by_dialog;
}

// The lock is released on return, so hooks and message boxes run without it. Null means the dialog
// is not registered.
FileRun* run_of(WindowHandle dialog) {
    const std::lock_guard guard(runs_lock());
    auto found = runs().find(dialog);
    return found != runs().end() ? found->second : nullptr;
}

std::string item_text(WindowHandle dialog, int id) {
    auto text = window_title(dialog_item(dialog, id));
    return text ? *text : "";
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/" rather than an empty string, and "b.txt" gives ".".
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Checks the typed name as OK does; true when the dialog may end (chosen or with an error).
bool accept_name(WindowHandle dialog, FileRun& run) {
    OpenFileName& request = *run.request;
    const std::string typed = item_text(dialog, kFileNameEdit);
    if (typed.find_first_of("*?") != std::string::npos) return false;  // a filter: refiltered
    std::string name = with_forward_slashes(typed);
    // Only a relative name is joined to the initial folder; with a null or empty one it goes to
    // full_path as typed.
    if (!name.starts_with('/') && request.initial_dir != nullptr && *request.initial_dir) {
        name = with_forward_slashes(request.initial_dir) + "/" + name;
    }
    // Without a slash, npos + 1 wraps to 0 and the whole name is searched. Starting at the base
    // keeps a dot in a folder from counting as an extension: for "/a.b/c" the base is 5, no dot
    // follows, and "txt" makes it "/a.b/c.txt".
    const std::size_t base = name.find_last_of('/') + 1;
    if (name.find('.', base) == std::string::npos && request.default_extension != nullptr &&
        *request.default_extension) {
        name += std::string(".") + request.default_extension;
    }
    auto full = full_path(name);
    if (!full) return false;
    const std::string path = *full;
    const char* caption = request.title != nullptr ? request.title : run.save ? "Save As" : "Open";
    // kFileMustExist implies the folder check too, and the folder is tested first, so a missing
    // folder gets the path message and not the file one.
    const bool must_exist = (request.flags & file_dialog_flag::kFileMustExist) != 0;
    if ((must_exist || (request.flags & file_dialog_flag::kPathMustExist) != 0) &&
        !is_directory(folder_of(path))) {
        message_box(dialog, typed + "\nPath does not exist.\nCheck the path and try again.",
                    caption, box_type::kOk | box_type::kIconWarning);
        return false;
    }
    if (must_exist && !file_exists(path)) {
        message_box(dialog, typed + "\nFile not found.\nCheck the file name and try again.",
                    caption, box_type::kOk | box_type::kIconWarning);
        return false;
    }
    // The box comes last in the chain, so it is shown only when saving over an existing name with
    // the flag set. An answer other than yes keeps the dialog open.
    if (run.save && (request.flags & file_dialog_flag::kOverwritePrompt) != 0 &&
        file_exists(path) &&
        message_box(dialog, typed + " already exists.\nDo you want to replace it?", caption,
                    box_type::kYesNo | box_type::kIconWarning) != answer::kYes) {
        return false;
    }
    // The extra byte is the terminating zero. A path of 20 characters needs 21 bytes, so a buffer
    // of 16 receives the number 21 in its first two bytes, low byte first; needs above 0xFFFF are
    // stored as 0xFFFF.
    if (path.size() + 1 > request.file_size) {
        // A buffer of one byte cannot hold the 16-bit size and is left untouched; the error is
        // still set.
        if (request.file_size >= 2) {
            store_le16(reinterpret_cast<std::uint8_t*>(request.file),
                       static_cast<std::uint16_t>(std::min<std::size_t>(path.size() + 1, 0xFFFF)));
        }
        extended_error = kFileNameBufferTooSmall;
        return true;
    }
    std::memcpy(request.file, path.c_str(), path.size() + 1);
    // Both offsets count from the start of the buffer: "/d/a.txt" gives 3 for the name and 5 for
    // the extension, just past the dot.
    request.file_offset = static_cast<std::uint16_t>(path.find_last_of('/') + 1);
    const std::size_t dot = path.find('.', request.file_offset);
    request.file_extension = static_cast<std::uint16_t>(dot == std::string::npos ? 0 : dot + 1);
    // The current directory belongs to the whole process, so relative names on other threads are
    // affected too. A failed change is ignored and the choice stands.
    if ((request.flags & file_dialog_flag::kNoChangeDir) == 0) {
        (void)syscalls().chdir(folder_of(path).c_str());
    }
    run.chosen = true;
    return true;
}

// Answers 0 when the flag or the pointer is missing, which the OK branch reads as leave to go on.
std::uintptr_t call_hook(const OpenFileName& request, WindowHandle dialog, std::uint32_t id,
                         std::uintptr_t wparam, std::intptr_t lparam) {
    if ((request.flags & file_dialog_flag::kEnableHook) == 0 || request.hook == nullptr) return 0;
    return request.hook(dialog, id, wparam, lparam);
}

std::intptr_t file_dialog_procedure(WindowHandle dialog, std::uint32_t id, std::uintptr_t wparam,
                                    std::intptr_t lparam) {
    if (id == message::kInitDialog) {
        auto* run = reinterpret_cast<FileRun*>(lparam);
        // The initial name goes in before the run is known, so the hook sees no EN_CHANGE of it.
        set_dlg_item_text(dialog, kFileNameEdit, run->request->file);
        {
            // The scope ends before the hook is called: the mutex is not recursive, and a hook
            // that causes another message to this dialog would come back through run_of and lock
            // it again.
            const std::lock_guard guard(runs_lock());
            runs()[dialog] = run;
        }
        call_hook(*run->request, dialog, id, 0, reinterpret_cast<std::intptr_t>(run->request));
        return 1;
    }
    FileRun* run = run_of(dialog);
    if (run == nullptr) return 0;
    // The hook runs while the entry is still present and the mutex is free; only then is the entry
    // erased.
    if (id == message::kDestroy) {
        call_hook(*run->request, dialog, id, wparam, lparam);
        const std::lock_guard guard(runs_lock());
        runs().erase(dialog);
        return 0;
    }
    if (id != message::kCommand) return 0;
    // The low 16 bits of wparam carry the item id and the bits above them the notification code.
    const int item = static_cast<int>(wparam & 0xFFFF);
    const std::uint32_t code = static_cast<std::uint32_t>(wparam >> 16);
    if (item == kFileNameEdit && code == notification::kChange) {
        call_hook(*run->request, dialog, id, wparam, lparam);
    } else if (item == 1) {
        if (call_hook(*run->request, dialog, id, wparam, lparam) != 0) return 1;  // kept open
        // A buffer that is too small also ends the dialog, but with 0, since chosen is still
        // false.
        if (accept_name(dialog, *run)) end_dialog(dialog, run->chosen ? 1 : 0);
    } else if (item == 2) {
        // A hook may have run another file dialog on this thread and left its error here; Cancel
        // has to report 0.
        extended_error = 0;
        end_dialog(dialog, 0);
    }
    return 1;
}

// Runs the dialog's steps: `file PATH`, `file cancel` and the dialog steps.
void run_file_steps(WindowHandle dialog, const std::string& who) {
    // An OK that accept_name turns down leaves the dialog open, and the next step is then taken
    // for the same dialog.
    while (!detail::has_ended(dialog)) {
        bool installed = false;
        const std::optional<std::string> step = detail::take_ui_step(installed);
        std::string failure;
        // "file cancel" is compared before the "file " prefix, which it also matches; otherwise
        // "cancel" would be typed as a name. Dropping 5 characters leaves the path.
        if (!step) {
            failure = "the steps ran out while it was open";
        } else if (*step == "file cancel") {
            (void)click_control(dialog_item(dialog, 2));
        } else if (step->starts_with("file ")) {
            (void)set_dlg_item_text(dialog, kFileNameEdit, step->substr(5));
            (void)click_control(dialog_item(dialog, 1));
        } else {
            failure = detail::run_dialog_step(dialog, *step);
        }
        if (!failure.empty()) {
            detail::report_ui_failure(who + ": " + failure);
            detail::cancel_run(dialog);
        }
    }
}

bool run_file_dialog(OpenFileName& request, bool save) {
    extended_error = 0;
    if (request.file == nullptr || request.file_size == 0) {
        extended_error = kInitialization;
        return false;
    }
    DialogResource merged{0,
                          "",
                          request.title != nullptr ? request.title
                          : save                   ? "Save As"
                                                   : "Open",
                          family_style::kPopup,
                          {0, 0, 180, 48},
                          "",
                          8,
                          kFileDialogItems};
    std::vector<DialogItemResource> items(std::begin(kFileDialogItems), std::end(kFileDialogItems));
    if ((request.flags & file_dialog_flag::kEnableTemplate) != 0) {
        const DialogResource* own = find_dialog_resource(request.instance, request.template_name);
        if (own == nullptr) {
            extended_error = kFindResourceFailure;
            return false;
        }
        // The caller's items follow the three built-in ones and its rectangle replaces the
        // default; the caption and style stay those set above.
        items.insert(items.end(), own->items.begin(), own->items.end());
        merged.rect = own->rect;
        merged.items = items;
    }
    // The dialog keeps this object's address, received as lparam of kInitDialog, so it must
    // outlive the dialog.
    FileRun run{&request, save, false};
    auto dialog =
        detail::make_dialog_from(&merged, request.instance, request.owner, &file_dialog_procedure,
                                 reinterpret_cast<std::intptr_t>(&run));
    if (!dialog) {
        extended_error = kInitialization;
        return false;
    }
    const std::string who = "file dialog " + detail::quoted_for_log(merged.caption);
    // Nobody could answer the dialog without a script, so it is cancelled rather than left
    // waiting.
    if (!ui_script_installed()) {
        std::fprintf(stderr, "%.*s: cancelled, no user-interface script\n",
                     static_cast<int>(merged.caption.size()), merged.caption.data());
        detail::cancel_run(*dialog);
    } else {
        run_file_steps(*dialog, who);
    }
    // Both paths come here, so the dialog is gone before `run` leaves scope.
    destroy_window(*dialog);
    // The buffer is logged only after a choice; when it was too small it starts with the size
    // needed, not with a path.
    detail::log_ui("file " + detail::quoted_for_log(merged.caption) + " -> " +
                   (run.chosen ? detail::quoted_for_log(request.file) : std::string("cancel")));
    return run.chosen;
}

}  // namespace

bool get_open_file_name(OpenFileName& request) {
    return run_file_dialog(request, false);
}

// Saving differs from opening only in the default caption and in honouring kOverwritePrompt.
bool get_save_file_name(OpenFileName& request) {
    return run_file_dialog(request, true);
}

// Reading does not clear the value; the next run on this thread resets it as it starts.
std::uint32_t comm_dlg_extended_error() {
    return extended_error;
}

}  // namespace platform
