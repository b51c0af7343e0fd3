// One image on the current device: beginning and ending it, the viewport's release, the output
// file name of a hard copy and the device option.
#include <cstring>

#include "render/data/pref_items.h"
#include "render/frame/rnd.h"
#include "render/output/device_layer.h"

namespace {
// Byte offsets in the request block shared with the device. The dialog text takes up to 70
// characters and a zero from +154, and the error text has the 80 bytes before it.
constexpr std::size_t kFileNameAt = 4;
constexpr std::size_t kFileNameSize = kDeviceFileNameSize;  // +4 up to the error text at +74
constexpr std::size_t kErrorTextAt = 74;
constexpr std::size_t kDialogTextAt = 154;
constexpr std::size_t kDialogTextLimit = 70;

bool keep_image() {
    return pref_short(8) != 0;
}

// Flag A with the display current outside LISP: the host's screen is handed over around images.
bool interactive_display() {
    const DeviceLayer& layer = rdev_layer();
    return layer.flag_a && layer.current == DeviceSide::display && !rnd_flags().lisp_mode;
}

void begin_image(bool keep_forced) {
    DeviceLayer& layer = rdev_layer();
    if (interactive_display() && !layer.host_path) {
        qel_screenrefresh();
    }
    // Arguments go into the shared request block before the send that uses them; later steps reuse
    // the same bytes at +2.
    drq_set_word(layer.request, 2, keep_forced || keep_image() ? 1 : 0);
    // Viewport output gets no begin request; rdev_end_image likewise releases the viewport instead
    // of sending an end.
    if (!rdev_viewport_output()) {
        rdev_send(DRQ_BEGIN_IMAGE);
    }
    DeviceSlot& slot = rdev_slot(layer.current);
    if (keep_image() && slot.opened &&
        (layer.hardcopy_flag || (layer.current == DeviceSide::display && layer.flag_a))) {
        rdev_send(DRQ_END_VIEWPORT);
        // Cleared so that the end of the viewport is not sent again for a slot already ended.
        slot.opened = false;
    }
    // Any one of capability bits 0, 1, 2 and 8 is enough.
    if (layer.hardcopy_flag && slot.info != nullptr && (slot.info->capability & 0x107) != 0) {
        drq_set_long(layer.request, 2, 0);
        rdev_send(DRQ_HARDCOPY_FINISH);
    }
}

// Clears the whole field and copies at most size - 1 bytes, so the text is always terminated. The
// text must not lie in the field itself, which is wiped first, and size must be at least 1.
void put_text(unsigned char* request, std::size_t at, std::size_t size, const char* text) {
    std::memset(request + at, 0, size);
    std::memcpy(request + at, text, strnlen(text, size - 1));
}

// The drawing's name up to the first dot of its last path component, or the default name.
void default_file_name(char* name) {
    QelItem value{};
    if (qel_getvar("DWGNAME", &value) == RTNORM && value.type == RV_STRING &&
        value.value.string != nullptr) {
        std::strncpy(name, value.value.string, kFileNameSize - 1);
        name[kFileNameSize - 1] = '\0';
        qel_free(value.value.string);
        char* last = name;
        // Finds the last path component so that dots in directory names are left alone. The
        // directories stay in the result: /a.b/plan.v2.dwg becomes /a.b/plan.
        for (char* c = name; *c != '\0'; ++c) {
            if (*c == '/' || *c == '\\') last = c + 1;
        }
        if (char* dot = std::strchr(last, '.')) *dot = '\0';
        return;
    }
    std::strncpy(name, rnd_message(74, 14), 6);
    // strncpy adds no terminator when the message has six characters or more.
    name[6] = '\0';
}

// The host's file dialog for the output file; false when the user declined.
bool ask_user(const char* prompt, char* name) {
    QelItem chosen{};
    if (qel_filedialog(prompt, name, "", 1, &chosen) != RTNORM || chosen.type != RV_STRING ||
        chosen.value.string == nullptr) {
        return false;
    }
    std::strncpy(name, chosen.value.string, kFileNameSize - 1);
    name[kFileNameSize - 1] = '\0';
    qel_free(chosen.value.string);
    rnd_drop_extension(name);
    return true;
}
}  // namespace

void rdev_close() {
    // Only runs the beginning steps, with the keep flag left to the preference; no end-of-image
    // request is sent from here.
    begin_image(false);
}

void rdev_end_image(bool wait) {
    DeviceLayer& layer = rdev_layer();
    // The key is awaited before the image is ended, and the host's screen comes back last, so the
    // picture stays up until the user has seen it.
    if (interactive_display() && wait) {
        short key = 0;
        ui_ask_char(&key);
    }
    if (rdev_viewport_output()) {
        pal_viewport_release();
    } else {
        rdev_send(DRQ_END_IMAGE);
    }
    if (interactive_display() && !layer.host_path) {
        qel_screenrestore();
    }
}

void rdev_show_last_image() {
    if (rdev_layer().flag_a && rdev_layer().current == DeviceSide::display) {
        // Nothing is drawn between begin and end; the forced keep flag is what distinguishes this
        // begin from an ordinary one.
        begin_image(true);
        rdev_end_image(true);
    }
}

void rdev_release_viewport() {
    DeviceLayer& layer = rdev_layer();
    const DeviceInfo* info = rdev_current_info();
    // Without device info the depth counts as 0, so the exit for kept 24-bit and 32-bit images
    // does not apply.
    const std::uint16_t depth = info != nullptr ? (info->flags & kDepthMask) : 0;
    if (keep_image() && (depth == kDepth24 || depth == kDepth32)) {
        return;
    }
    if (keep_image() && layer.host_path && pref_short(12) == 10) {
        return;
    }
    if (rdev_viewport_output()) {
        drq_set_word(layer.request, 2, 0);
        drq_set_word(layer.request, 4, layer.viewport.number);
        rdev_send(DRQ_RELEASE_VIEWPORT);
    } else {
        rdev_send(DRQ_END_VIEWPORT);
    }
}

void rdev_preset_file_name(const char* name) {
    rnd_free_ptr(reinterpret_cast<void**>(&rdev_layer().preset_name));
    rdev_layer().preset_name = name != nullptr ? rnd_strdup(name) : nullptr;
}

// Returns 1 when a name was settled or none is needed, in which case result is untouched, and 0
// after a refusal or a device error. A non-null result needs room for kFileNameSize bytes.
int rdev_ask_file_name(char* result) {
    DeviceLayer& layer = rdev_layer();
    if (!layer.hardcopy_flag ||
        (!layer.file_flag && rdev_slot(DeviceSide::hardcopy).entry == mdidev_request)) {
        return 1;
    }
    unsigned char* request = layer.request;
    char name[kFileNameSize];
    default_file_name(name);
    drq_set_word(request, 2, 1);
    put_text(request, kFileNameAt, kFileNameSize, name);
    put_text(request, kDialogTextAt, kDialogTextLimit + 1, "");
    rdev_send(DRQ_FILE_NAME);
    bool declined = false;
    // Bit 8 of the reply asks for another round, bit 1 says that a dialog text came along, and bit
    // 0x10 reports an error.
    while ((drq_word(request, 2) & 8) != 0) {
        // A text over the limit is dropped, not cut: 70 characters are shown, 71 leave the prompt
        // empty.
        const bool has_text = (drq_word(request, 2) & 1) != 0 &&
                              std::strlen(reinterpret_cast<const char*>(request + kDialogTextAt)) <=
                                  kDialogTextLimit;
        char prompt[kDialogTextLimit + 1] = "";
        if (has_text) {
            std::strncpy(prompt, reinterpret_cast<const char*>(request + kDialogTextAt),
                         kDialogTextLimit);
        }
        drq_set_word(request, 2, 0);
        // A preset name serves one round only. If the device asks again, the user gets the dialog
        // instead of the same name being offered once more.
        if (layer.preset_name != nullptr) {
            std::strncpy(name, layer.preset_name, kFileNameSize - 1);
            name[kFileNameSize - 1] = '\0';
            rdev_preset_file_name(nullptr);
        } else if (!ask_user(prompt, name)) {
            // The refusal is still sent to the device, which decides whether the loop ends.
            // declined stays set, so the result is 0 even if a later round yields a name.
            drq_set_word(request, 2, 2);
            declined = true;
        }
        put_text(request, kFileNameAt, kFileNameSize, name);
        put_text(request, kDialogTextAt, kDialogTextLimit + 1, prompt);
        rdev_send(DRQ_FILE_NAME);
        if ((drq_word(request, 2) & 0x10) != 0) {
            request[kDialogTextAt - 1] = 0;  // the error text ends before the dialog text
            qel_alertbox(reinterpret_cast<const char*>(request + kErrorTextAt));
        }
    }
    if (result != nullptr) {
        std::strcpy(result, name);
    }
    return (drq_word(request, 2) & 0x10) != 0 || declined ? 0 : 1;
}

void rdev_toggle_option() {
    DeviceLayer& layer = rdev_layer();
    const DeviceInfo* hardcopy = rdev_slot(DeviceSide::hardcopy).info;
    const DeviceInfo* display =
        layer.host_path ? layer.host_info : rdev_slot(DeviceSide::display).info;
    // On the host path the display is judged by bit 2 of the host's info, otherwise by bit 1 of
    // its own. The hard copy device always uses bit 1, and either device is enough to allow the
    // switch.
    const std::uint32_t bit = layer.host_path ? 2u : 1u;
    const bool hardcopy_has = hardcopy != nullptr && (hardcopy->capability & 1u) != 0;
    const bool display_has = display != nullptr && (display->capability & bit) != 0;
    if (!hardcopy_has && !display_has) {
        rnd_print(rnd_message(74, 13));
        return;
    }
    layer.option = !layer.option;
    // The option has already been flipped, so the message tells the new state.
    rnd_print(rnd_message(74, layer.option ? 11 : 12));
}
