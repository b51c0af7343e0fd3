// The render configuration at load: read render.cfg or set it up on the host's text screen,
// open the configured devices and choose the current output side.
#include <cstdio>
#include <cstring>

#include "render/data/pref_items.h"
#include "render/data/render_config.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
constexpr std::size_t kDisplayTextAt = 120, kHardcopyTextAt = 794;
// Buffers filled through copy_text need 60 bytes: these 59 and the terminator.
constexpr std::size_t kDeviceTextLength = 59;

// The record made by rcfg_load is owned through this pointer; `current_record` is the one in use
// and normally points to the same block.
RenderConfigRecord* loaded_record = nullptr;
RenderConfigRecord* current_record = nullptr;

DeviceEntry display_entry() {
    return kDisplayDevices[rcfg_state().display_index].entry;
}
DeviceEntry hardcopy_entry() {
    return kHardcopyDevices[rcfg_state().hardcopy_index].entry;
}

// The flag is derived from the configured display's entry point, and the configuration and the
// device layer are given the same value. Call it again whenever the display index changes.
void set_host_path_flags() {
    RenderConfig& config = rcfg_state();
    config.host_path = display_entry() == hostdrv_request;
    rdev_set_host_path(config.host_path);
}

// Message (62, number) serves as the format, so it must take exactly one string, the device's
// localised name.
void print_named(int number, const DeviceRow& row) {
    char text[300];
    std::snprintf(text, sizeof text, rnd_message(62, number), rnd_message(0, row.message));
    rnd_print(text);
}

// A side counts as usable only when its slot holds something other than the null device, which
// rcfg_open_hardcopy puts there after a failed open.
bool usable(DeviceEntry entry) {
    return entry != nullptr && entry != nulldev_request;
}

void copy_text(char* out, const unsigned char* from) {
    std::memcpy(out, from, kDeviceTextLength);
    out[kDeviceTextLength] = '\0';
}

// Proves the file can be written without emptying one that is there.
void check_writable() {
    const RenderConfig& config = rcfg_state();
    std::string path = config.file_name;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // Existence has to be checked first, because the append open below creates a missing file.
    std::FILE* existing = std::fopen(path.c_str(), "rb");
    const bool existed = existing != nullptr;
    if (existing != nullptr) std::fclose(existing);
    // Append mode tests for write access without truncating a configuration that is already there.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        char text[600];
        std::snprintf(text, sizeof text, rnd_message(62, 3), config.file_name.c_str());
        rnd_print(text);
        if (config.name_from_setting) rnd_print(rnd_message(62, 79));
        // The code after this block relies on control not coming back from here, since `file` is
        // null.
        rnd_unwind();
    }
    std::fclose(file);
    // Removes the empty file that the test itself created, so that a set-up broken off later
    // leaves none behind.
    if (!existed) std::remove(path.c_str());
}
}  // namespace

void rcfg_wait_return() {
    char answer[8];
    qel_askstring(1, rnd_message(62, 40), answer, sizeof answer);
}

void rcfg_banner() {
    char years[60], release[60];
    rnd_product_text(years, release);
    qel_printf("%s %s %s\n", "Talvo_RENDER", years, release);
    rnd_print(rnd_message(62, 36));
}

// The display is always row 0 of its table. The open device is shut down only in an interactive
// change; the host path flags follow the index in both cases.
int rcfg_choose_display(int* index) {
    RenderConfig& config = rcfg_state();
    *index = 0;
    config.display_index = 0;
    print_named(72, kDisplayDevices[0]);
    if (config.interactive) {
        rnd_print(rnd_message(62, 71));
        rcfg_wait_return();
        rdev_shutdown_side(DeviceSide::display);
    }
    set_host_path_flags();
    return RTNORM;
}

int rcfg_choose_hardcopy(int* index) {
    RenderConfig& config = rcfg_state();
    *index = 1;
    config.hardcopy_index = 1;
    print_named(76, kHardcopyDevices[1]);
    if (config.interactive) {
        rnd_print(rnd_message(62, 73));
        rcfg_wait_return();
        // The hard-copy side is made current before it is shut down, so the caller must restore
        // the earlier side itself, as cmd_rconfig does.
        rdev_select_hardcopy();
        rdev_shutdown_side(DeviceSide::hardcopy);
    }
    return RTNORM;
}

// The display is required: a failed open ends in rnd_fatal, unlike the hard copy, which may be
// missing. The host path flags are set before the device opens.
void rcfg_open_display() {
    rdev_select_display();
    rdev_force_capability(0x60);
    set_host_path_flags();
    if (rdev_open(display_entry()) == 0) {
        rnd_fatal(rnd_message(62, 41));
    }
}

void rcfg_open_hardcopy() {
    rdev_select_hardcopy();
    if (rdev_open(hardcopy_entry()) == 0) {
        rnd_print(rnd_message(62, 42));
        // A hard-copy device that does not open is replaced by the null device. The library goes
        // on without it, rcfg_pick_side no longer counts it and pref_set_dest refuses it.
        rdev_set_slot_entry(DeviceSide::hardcopy, nulldev_request);
    }
}

void rcfg_open_file_side() {
    fout_setup();
}

// Selects a side only when exactly one of display and hard copy is usable; otherwise the current
// side stays. It reads the slots, so it has to run after the devices were opened.
void rcfg_pick_side() {
    const DeviceEntry d = rdev_slot_entry(DeviceSide::display);
    const DeviceEntry h = rdev_slot_entry(DeviceSide::hardcopy);
    const DeviceEntry f = rdev_slot_entry(DeviceSide::file);
    if (usable(d) && !usable(h)) {
        rdev_select_display();
    } else if (!usable(d) && usable(h)) {
        rdev_select_hardcopy();
    }
    // Each usable side adds 1: display and file without a hard copy give 1 + 0 + 1 = 2, enough for
    // a choice.
    rcfg_state().destination_choice = usable(d) + usable(h) + usable(f) >= 2;
}

void rcfg_restore_side(DeviceSide side) {
    if (side == DeviceSide::hardcopy) {
        rdev_select_hardcopy();
    } else if (side == DeviceSide::file) {
        rdev_select_file();
    } else {
        rdev_select_display();
    }
}

bool rcfg_destination_choice() {
    return rcfg_state().destination_choice;
}

// Without a device, or with one that has no depth bits, preference item 7 is forced to 0. It looks
// at the current side, so select that side first.
void rcfg_smooth_check() {
    const DeviceInfo* info = rdev_current_info();
    if (info == nullptr || (info->flags & kDepthMask) == 0) {
        pref_set_short(7, 0);
    }
}

// Each of the four buffers must hold 60 characters. They are emptied first, so a false return
// still leaves valid strings.
bool rcfg_describe(char* display_name, char* display_text, char* hardcopy_name,
                   char* hardcopy_text) {
    RenderConfig& config = rcfg_state();
    display_name[0] = display_text[0] = hardcopy_name[0] = hardcopy_text[0] = '\0';
    // Outside an interactive change the file is read again, so the answer shows what is stored.
    // During one, the record and indexes in memory are used, because reading would overwrite the
    // unsaved choice.
    if (!config.interactive) {
        std::string path = config.file_name;
        for (char& c : path) {
            if (c == '\\') c = '/';
        }
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            rnd_print(rnd_message(62, 55));
            return false;
        }
        std::fclose(file);
        // A missing file is only reported above, but one that exists and is not valid is fatal.
        if (rcfg_read() == 0) {
            rnd_fatal(rnd_message(62, 54));
        }
    }
    std::snprintf(display_name, 60, "%s",
                  rnd_message(0, kDisplayDevices[config.display_index].message));
    std::snprintf(hardcopy_name, 60, "%s",
                  rnd_message(0, kHardcopyDevices[config.hardcopy_index].message));
    copy_text(display_text, config.record + kDisplayTextAt);
    copy_text(hardcopy_text, config.record + kHardcopyTextAt);
    return true;
}

void rcfg_show() {
    char names[4][60];
    // The result can be ignored: when there is no file the four texts are empty and the lines
    // print without names.
    rcfg_describe(names[0], names[1], names[2], names[3]);
    qel_textscreen();
    rcfg_banner();
    rnd_print(rnd_message(62, 37));
    qel_printf(rnd_message(62, 38), names[0]);
    qel_printf(rnd_message(62, 53), names[1]);
    qel_printf(rnd_message(62, 39), names[2]);
    qel_printf(rnd_message(62, 53), names[3]);
    rcfg_wait_return();
}

// Only the first letter counts, in either case. After "_" the letters are the fixed Y and N,
// whatever the language: "_No" gives 0 and "_x" gives 2. Without it, the letter is compared with
// the first letters of messages 43 (yes) and 44 (no).
int rcfg_yes_no(const char* answer) {
    if (answer == nullptr || answer[0] == '\0') {
        return 3;
    }
    if (answer[0] == '_') {
        const int letter = qel_toupper(static_cast<unsigned char>(answer[1]));
        return letter == 'N' ? 0 : letter == 'Y' ? 1 : 2;
    }
    const int letter = qel_toupper(static_cast<unsigned char>(answer[0]));
    if (letter == qel_toupper(static_cast<unsigned char>(rnd_message(62, 43)[0]))) return 1;
    if (letter == qel_toupper(static_cast<unsigned char>(rnd_message(62, 44)[0]))) return 0;
    return 2;
}

// Reads the configuration or sets up a new one, then opens all sides and creates the record that
// lives until rcfg_unload.
void rcfg_load() {
    RenderConfig& config = rcfg_state();
    config.host_path = false;
    rdev_set_host_path(false);
    rdev_on_unconfigured(rcfg_delete);
    config.file_name = rcfg_file_name();
    if (rcfg_read() == 1) {
        rdev_force_capability(0x60);
        set_host_path_flags();
    } else {
        // Comes before any set-up output, so that a file that cannot be written is found before
        // rcfg_save needs it.
        check_writable();
        qel_textscreen();
        rcfg_banner();
        int index = 0;
        rcfg_choose_display(&index);
        rcfg_choose_hardcopy(&index);
        rcfg_save();
    }
    rdev_set_config_flags(config.flag_a, config.flag_b);
    // Opening the devices below changes the current side, so it is remembered here and put back
    // afterwards. rcfg_pick_side comes last because it may replace that side when only one device
    // is usable.
    const DeviceSide side = rdev_current_side();
    rcfg_open_display();
    rcfg_open_hardcopy();
    rcfg_open_file_side();
    rcfg_restore_side(side);
    rcfg_pick_side();
    auto* record = static_cast<RenderConfigRecord*>(rnd_alloc(sizeof(RenderConfigRecord)));
    *record = RenderConfigRecord{nullptr, 0, 0};
    loaded_record = current_record = record;
}

// Only the pointer moves back; the loaded record's contents are not reset.
void rcfg_reset_to_loaded() {
    current_record = loaded_record;
}

void rcfg_unload() {
    if (loaded_record != nullptr) {
        // The drawing name is reached through the record, so it must be released before the record
        // is.
        rnd_free_ptr(reinterpret_cast<void**>(&loaded_record->drawing_name));
        rnd_free_ptr(reinterpret_cast<void**>(&loaded_record));
    }
    // Cleared as well, since it may still point to the block just freed; the other routines take
    // null as no record.
    current_record = nullptr;
}

// Returns a reference to the pointer itself, so a caller can put another record in place;
// rcfg_reset_to_loaded goes back to the first one.
RenderConfigRecord*& rcfg_record() {
    return current_record;
}

void rcfg_store_drawing_name(const char* name) {
    // A name already held is kept, so the first drawing name stays until it is forgotten.
    if (current_record != nullptr && current_record->drawing_name == nullptr) {
        current_record->drawing_name = rnd_strdup(name);
    }
}

void rcfg_forget_drawing() {
    if (current_record != nullptr) {
        rnd_free_ptr(reinterpret_cast<void**>(&current_record->drawing_name));
    }
}

void rcfg_clear_loaded() {
    if (current_record != nullptr) current_record->loaded = 0;
}

bool rcfg_progress_quiet() {
    return current_record != nullptr && current_record->quiet_display != 0 &&
           rdev_current_side() == DeviceSide::display;
}
