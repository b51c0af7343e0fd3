// The replay command: its argument list, the request the replay dialog fills, and showing the
// request's image through the reader of its kind.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"
#include "render/output/image_names.h"
#include "render/output/replay_rows.h"

namespace {
// Runs a replay from a single shared request that the dialog, the argument parser or replay_file
// fills and replay_run consumes. replay_command picks the source, dialog or argument list, and
// prints the outcome. replay_run checks the device and window, hands the request to a reader and
// frees the name afterwards, so a name serves for one run.
constexpr int kReplayMessages = 75;

void replay_say(int number) {
    rnd_print(rnd_message(kReplayMessages, number));
}

// The message serves as the format and must take exactly one int; text beyond 299 characters is
// cut.
void replay_say_value(int number, int value) {
    char text[300];
    std::snprintf(text, sizeof text, rnd_message(kReplayMessages, number), value);
    rnd_print(text);
}

void free_replay_name() {
    rnd_free_ptr(reinterpret_cast<void**>(&replay_request().name));
}

bool is_nil(const QelItem* item) {
    return item->type == RV_NIL;
}

// An offset item: nil gives 0; otherwise a short between 0 and `limit`.
bool read_offset(const QelItem* item, int limit, int out_of_range, int wrong_type, int& value) {
    if (is_nil(item)) {
        value = 0;
        return true;
    }
    if (item->type != RV_SHORT) {
        replay_say(wrong_type);
        return false;
    }
    // The limit itself is accepted. An x equal to the device width leaves a room of 0, and
    // replay_run then refuses the empty window.
    if (item->value.int16 < 0 || item->value.int16 > limit) {
        replay_say(out_of_range);
        return false;
    }
    value = item->value.int16;
    return true;
}

// A size item: nil gives the room left; a larger value is cut to it with `cut` printed.
bool read_size(const QelItem* item, int room, int negative, int cut, int wrong_type, int& value) {
    if (is_nil(item)) {
        value = room;
        return true;
    }
    if (item->type != RV_SHORT) {
        replay_say(wrong_type);
        return false;
    }
    if (item->value.int16 < 0) {
        replay_say(negative);
        return false;
    }
    value = item->value.int16;
    // With a width of 800 and x = 300 the room is 500, so a size of 600 becomes 500 and the
    // message names 500. Cutting is no failure.
    if (value > room) {
        value = room;
        replay_say_value(cut, value);
    }
    return true;
}

int run_reader(const ReplayRequest& r) {
    switch (r.kind) {
        case 1:
            return replay_tga(r.name, r.window_x, r.window_y, r.window_width, r.window_height);
        case 2:
            return replay_tiff(r.name, r.window_x, r.window_y, r.window_width, r.window_height);
        // Every kind other than 1 and 2 is read as GIF.
        default:
            return replay_gif(r.name, r.window_x, r.window_y, r.window_width, r.window_height);
    }
}
}  // namespace

ReplayRequest& replay_request() {
    static ReplayRequest request;
    return request;
}

// Expects name and kind, optionally followed by x, y, width and height. The list must hold two or
// six items, as replay_command checks beforehand, because the links between the last four are
// followed untested. Returns 1 when the request is ready and 0 after printing a message; the name
// may already be stored by then, so the caller frees it.
int replay_parse_args(const QelItem* item) {
    ReplayRequest& r = replay_request();
    r.source_x = r.source_y = r.source_width = r.source_height = -1;
    r.window_x = r.window_y = 0;
    const DeviceInfo* info = rdev_current_info();
    const int width = info != nullptr ? info->width : 0;
    const int height = info != nullptr ? info->height : 0;
    // The two-item form keeps this default, the whole device; without a device it is 0 by 0.
    r.window_width = width;
    r.window_height = height;
    if (item->type != RV_STRING || item->value.string == nullptr) {
        replay_say(4);
        return 0;
    }
    const char* name = item->value.string;
    if (image_name_fault(name) != ImageNameFault::none) {
        free_replay_name();
        replay_say(image_name_fault(name) == ImageNameFault::empty ? 25 : 24);
        return 0;
    }
    image_name_take(&r.name, name);
    item = item->next;
    if (item->type != RV_STRING || item->value.string == nullptr) {
        replay_say(6);
        return 0;
    }
    const int kind = image_kind_of(item->value.string);
    if (kind == 0) {
        replay_say(5);
        return 0;
    }
    r.kind = kind;
    item = item->next;
    if (item == nullptr) {
        return 1;
    }
    int x = 0, y = 0;
    if (!read_offset(item, width, 7, 8, x)) return 0;
    item = item->next;
    if (!read_offset(item, height, 9, 10, y)) return 0;
    item = item->next;
    int window_width = 0, window_height = 0;
    // Sizes are read after the offsets because the room depends on them.
    if (!read_size(item, width - x, 11, 20, 19, window_width)) return 0;
    item = item->next;
    if (!read_size(item, height - y, 12, 22, 21, window_height)) return 0;
    // Stored only once all four values have passed, so a bad item leaves the default window in
    // place.
    r.window_x = x;
    r.window_y = y;
    r.window_width = window_width;
    r.window_height = window_height;
    return 1;
}

// Fills the request without showing anything; replay_run does that. A null or unknown kind leaves
// the earlier kind in force, and the window is taken unchecked.
void replay_file(const char* name, const char* kind, int window_x, int window_y, int window_width,
                 int window_height) {
    ReplayRequest& r = replay_request();
    image_name_take(&r.name, name != nullptr ? name : "");
    if (kind != nullptr && image_kind_of(kind) != 0) {
        r.kind = image_kind_of(kind);
    }
    r.window_x = window_x;
    r.window_y = window_y;
    r.window_width = window_width;
    r.window_height = window_height;
}

// Returns 1 on success and 0 on a refusal or failed reader. A request without a name also gives 1,
// with nothing shown and the device not closed.
int replay_run() {
    ReplayRequest& r = replay_request();
    // A device of one bit per pixel has no pixel form the readers write.
    if (replay_pixel_bytes(rdev_current_info()) == 0) {
        rnd_alert(rnd_message(kReplayMessages, 26));
        free_replay_name();
        return 0;
    }
    r.size_query = false;
    if (r.window_width <= 0 || r.window_height <= 0) {
        rnd_alert(rnd_message(kReplayMessages, 27));
        free_replay_name();
        return 0;
    }
    if (r.name == nullptr) {
        return 1;
    }
    rdev_close();
    if (rdev_ask_file_name(nullptr) == 0) {
        free_replay_name();
        return 0;
    }
    const int shown = run_reader(r);
    // Only a reader result of 1 ends the image here.
    if (shown == 1) {
        rdev_end_image(true);
    }
    free_replay_name();
    return shown == 1 ? 1 : 0;
}

int replay_command(QelItem* arguments) {
    const DeviceInfo* info = rdev_current_info();
    // This precedes the parsing, which takes its window limits from rdev_current_info.
    if (info != nullptr && (info->flags & 0x40) != 0) {
        rdev_query_size();
    }
    replay_request().size_query = false;
    if (arguments == nullptr) {
        if (replaydlg_run() != 0 && replay_run() == 1) {
            replay_say(3);
        }
        return RTNORM;
    }
    const int count = image_argument_count(arguments);
    if (count != 2 && count != 6) {
        replay_say(1);
        return RV_NIL;
    }
    if (replay_parse_args(arguments) == 0) {
        free_replay_name();
        return RV_NIL;
    }
    if (replay_run() == 1) {
        replay_say(2);
    }
    // The result says that the arguments were accepted; a failed replay returns it too, just
    // without message 2.
    return RV_TRUE;
}
