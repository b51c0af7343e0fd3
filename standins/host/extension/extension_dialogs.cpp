/*
 * Carries an extension's dialog calls to the dialog service and turns the service's answers into
 * RT codes and caller's buffers. Calls that hand over a callback or client data go through
 * ExtensionDialogs, which swaps the pointers for tokens; the others go straight to the service.
 * start() drives a dialog to its end, and call() turns the tokens of each event back into pointers
 * on the way. The table entries look up the current ExtensionHost when they are called, so one has
 * to be current by then.
 */
#include "standins/host/extension/extension_dialogs.h"

#include <algorithm>
#include <cstring>

#include "standins/host/extension/extension_host.h"

namespace quillhost {

// The service reports a failed load as id 0; the extension sees -1 and RTFAULT instead.
int ExtensionDialogs::load(const std::string& path, int* id) {
    *id = service_.load(path);
    if (*id == 0) {
        *id = -1;
        return RTFAULT;
    }
    return RTNORM;
}

// A null name is passed on as an empty one and a null callback as token 0. The handle is stored in
// either case, and 0 means that no dialog was made.
int ExtensionDialogs::create(int id, const char* name, QelDlgCallback callback, int x, int y,
                             QelDialog* dialog) {
    *dialog = service_.create(id, name != nullptr ? name : "", callbacks_.token_of(callback), x, y);
    return *dialog != 0 ? RTNORM : RTFAULT;
}

// The service stops at each callback and hands it out as an event. The callback runs here, and
// resume() then goes on to the next event. A callback that starts a nested dialog re-enters this
// function, and the outer loop waits until the inner one has returned.
int ExtensionDialogs::start(QelDialog dialog, int* status) {
    dialogs::RunEvent event = service_.start(dialog);
    while (event.kind == dialogs::RunEvent::Kind::kCallback) {
        call(event.callback);
        event = service_.resume();
    }
    // A dialog ended with status 1 gives *status = 1 and RTNORM; a run that stops in another way
    // gives -2 and RTFAULT.
    const bool ended = event.kind == dialogs::RunEvent::Kind::kEnded;
    *status = ended ? event.status : -2;
    return ended ? RTNORM : RTFAULT;
}

// A null callback becomes token 0, which call() later passes over quietly.
int ExtensionDialogs::action(QelDialog dialog, const char* key, QelDlgCallback callback) {
    return service_.action(dialog, key != nullptr ? key : "", callbacks_.token_of(callback))
               ? RTNORM
               : RTFAULT;
}

// The table compares addresses, so the same pointer set on several tiles shares one token. What it
// points at is not read here and stays the extension's.
int ExtensionDialogs::client_data(QelDialog dialog, const char* key, void* data) {
    return service_.client_data(dialog, key != nullptr ? key : "", client_data_.token_of(data))
               ? RTNORM
               : RTFAULT;
}

void ExtensionDialogs::call(const dialogs::Callback& callback) {
    // Two levels of absence: an empty optional is a token this table never gave, while an optional
    // holding null is token 0, meaning that none was set.
    const auto function = callbacks_.value_of(callback.token);
    const auto data = client_data_.value_of(callback.client_data);
    // With two callbacks registered, token 3 ends here. The fault is recorded and the function
    // returns normally, so start() carries on with the dialog.
    if (!function || !data) {
        faults_.push_back("dialog callback with unknown token " + std::to_string(callback.token) +
                          " or client data " + std::to_string(callback.client_data));
        return;
    }
    if (*function == nullptr) return;
    // The packet borrows the value's characters from the event, which the next resume() replaces.
    // The extension has to copy the text if it needs it after its callback returns.
    const QelDlgCallbackPacket packet{callback.dialog, callback.tile, callback.value.c_str(),
                                      *data,           callback.reason, callback.x,
                                      callback.y};
    (*function)(&packet);
}

namespace {

ExtensionDialogs& dialogs_of_host() {
    return ExtensionHost::current()->dialogs();
}

dialogs::DialogService& service() {
    return dialogs_of_host().service();
}

std::string text(const char* value) {
    return value != nullptr ? value : "";
}

int status(bool done) {
    return done ? RTNORM : RTFAULT;
}

// An answer into the caller's buffer of `size` bytes, cut to fit; RTFAULT without a value.
int answer_text(const std::optional<std::string>& value, char* buffer, int size) {
    // Without room for even the closing zero nothing can be written.
    if (buffer == nullptr || size <= 0) return RTFAULT;
    // A missing value still leaves an empty string in the buffer, so the caller can read it
    // whatever the status.
    const std::string shown = value.value_or("");
    // One byte is kept for the closing zero: "hello" into 4 bytes gives "hel".
    const std::size_t length = std::min(shown.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, shown.data(), length);
    buffer[length] = '\0';
    return status(value.has_value());
}

}  // namespace

// The lambdas capture nothing, which is what lets them become plain function pointers in the
// table.
void add_dialog_entries(HostFunctionTable& table) {
    table.qel_dlg_new_at = [](int id, const char* name, QelDlgCallback callback, int x, int y,
                              QelDialog* dialog) {
        return dialogs_of_host().create(id, name, callback, x, y, dialog);
    };
    table.qel_dlg_new = [](int id, const char* name, QelDlgCallback callback, QelDialog* dialog) {
        return dialogs_of_host().create(id, name, callback, -1, -1, dialog);
    };
    table.qel_dlg_action = [](QelDialog dialog, const char* key, QelDlgCallback callback) {
        return dialogs_of_host().action(dialog, key, callback);
    };
    table.qel_dlg_start = [](QelDialog dialog, int* status) {
        return dialogs_of_host().start(dialog, status);
    };
    // The position goes into locals first, so either pointer may be null, and a failed call leaves
    // both of the caller's values as they were.
    table.qel_dlg_done_at = [](QelDialog dialog, int done, int* x, int* y) {
        int at_x = 0;
        int at_y = 0;
        if (!service().done(dialog, done, at_x, at_y)) return RTFAULT;
        if (x != nullptr) *x = at_x;
        if (y != nullptr) *y = at_y;
        return RTNORM;
    };
    table.qel_dlg_done = [](QelDialog dialog, int done) {
        int x = 0;
        int y = 0;
        return status(service().done(dialog, done, x, y));
    };
    table.qel_dlg_list_start = [](QelDialog dialog, const char* key, int operation, int index) {
        return status(service().list_start(dialog, text(key), operation, index));
    };
    table.qel_dlg_list_add = [](const char* item) { return status(service().list_add(text(item))); };
    table.qel_dlg_list_end = [] {
        service().list_end();
        return RTNORM;
    };
    // The image entries take no result from the service, so they answer RTNORM whatever it did.
    table.qel_dlg_image_start = [](QelDialog dialog, const char* key) {
        service().image_start(dialog, text(key));
        return RTNORM;
    };
    table.qel_dlg_image_end = [] {
        service().image_end();
        return RTNORM;
    };
    table.qel_dlg_image_vector = [](int x1, int y1, int x2, int y2, int colour) {
        service().image_vector(x1, y1, x2, y2, colour);
        return RTNORM;
    };
    table.qel_dlg_image_fill = [](int x, int y, int width, int height, int colour) {
        service().image_fill(x, y, width, height, colour);
        return RTNORM;
    };
    table.qel_dlg_get_tile = [](QelDialog dialog, const char* key, char* buffer, int size) {
        return answer_text(service().get_tile(dialog, text(key)), buffer, size);
    };
    table.qel_dlg_get_attr = [](QelDialog dialog, const char* key, const char* attribute,
                                char* buffer, int size) {
        return answer_text(service().attribute(dialog, text(key), text(attribute)), buffer, size);
    };
    table.qel_dlg_get_attr_tile = [](QelTile tile, const char* attribute, char* buffer, int size) {
        return answer_text(service().tile_attribute(tile, text(attribute)), buffer, size);
    };
    table.qel_dlg_mode_tile = [](QelDialog dialog, const char* key, int mode) {
        return status(service().mode_tile(dialog, text(key), mode));
    };
    table.qel_dlg_set_tile = [](QelDialog dialog, const char* key, const char* value) {
        return status(service().set_tile(dialog, text(key), text(value)));
    };
    table.qel_dlg_client_data = [](QelDialog dialog, const char* key, void* data) {
        return dialogs_of_host().client_data(dialog, key, data);
    };
    // Both sizes are written, as 0 when the tile is not found, before the status is given. Unlike
    // the position in qel_dlg_done_at, neither pointer may be null.
    table.qel_dlg_tile_size = [](QelDialog dialog, const char* key, int* width, int* height) {
        const auto size = service().tile_size(dialog, text(key));
        *width = size ? size->first : 0;
        *height = size ? size->second : 0;
        return status(size.has_value());
    };
}

}  // namespace quillhost
