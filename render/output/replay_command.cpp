// The replay command: its argument list, the request the replay dialog fills, and showing the
// request's image through the reader of its kind.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"
#include "render/output/replay_rows.h"

namespace {
constexpr int kReplayMessages = 75;
constexpr std::size_t kNameBufferSize = kImageNameLimit + 5;  // name, ".tga", terminator

void say(int number) {
    rnd_print(rnd_message(kReplayMessages, number));
}

void say_value(int number, int value) {
    char text[300];
    std::snprintf(text, sizeof text, rnd_message(kReplayMessages, number), value);
    rnd_print(text);
}

void free_name() {
    rnd_free_ptr(reinterpret_cast<void**>(&replay_request().name));
}

// A fresh name buffer holding at most kImageNameLimit characters of `name`.
void take_name(const char* name) {
    free_name();
    char* buffer = static_cast<char*>(rnd_alloc(kNameBufferSize));
    std::memset(buffer, 0, kNameBufferSize);
    std::memcpy(buffer, name, strnlen(name, kImageNameLimit));
    replay_request().name = buffer;
}

// 1 Targa, 2 TIFF, 3 GIF by the first three letters lowered; 0 for anything else.
int kind_of(const char* text) {
    char lowered[4] = {};
    for (int i = 0; i < 3 && text[i] != '\0'; ++i) {
        lowered[i] = static_cast<char>(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
    }
    if (std::strcmp(lowered, "tga") == 0) return 1;
    if (std::strcmp(lowered, "tif") == 0) return 2;
    if (std::strcmp(lowered, "gif") == 0) return 3;
    return 0;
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
        say(wrong_type);
        return false;
    }
    if (item->value.int16 < 0 || item->value.int16 > limit) {
        say(out_of_range);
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
        say(wrong_type);
        return false;
    }
    if (item->value.int16 < 0) {
        say(negative);
        return false;
    }
    value = item->value.int16;
    if (value > room) {
        value = room;
        say_value(cut, value);
    }
    return true;
}

int count_items(const QelItem* item) {
    int count = 0;
    for (; item != nullptr; item = item->next) ++count;
    return count;
}

int run_reader(const ReplayRequest& r) {
    switch (r.kind) {
        case 1:
            return replay_tga(r.name, r.window_x, r.window_y, r.window_width, r.window_height);
        case 2:
            return replay_tiff(r.name, r.window_x, r.window_y, r.window_width, r.window_height);
        default:
            return replay_gif(r.name, r.window_x, r.window_y, r.window_width, r.window_height);
    }
}
}  // namespace

ReplayRequest& replay_request() {
    static ReplayRequest request;
    return request;
}

int replay_parse_args(const QelItem* item) {
    ReplayRequest& r = replay_request();
    r.source_x = r.source_y = r.source_width = r.source_height = -1;
    r.window_x = r.window_y = 0;
    const DeviceInfo* info = rdev_current_info();
    const int width = info != nullptr ? info->width : 0;
    const int height = info != nullptr ? info->height : 0;
    r.window_width = width;
    r.window_height = height;
    if (item->type != RV_STRING || item->value.string == nullptr) {
        say(4);
        return 0;
    }
    const char* name = item->value.string;
    const char* last_dot = std::strrchr(name, '.');
    if (last_dot == name) {
        free_name();
        say(24);
        return 0;
    }
    if (name[0] == '\0') {
        free_name();
        say(25);
        return 0;
    }
    take_name(name);
    item = item->next;
    if (item->type != RV_STRING || item->value.string == nullptr) {
        say(6);
        return 0;
    }
    const int kind = kind_of(item->value.string);
    if (kind == 0) {
        say(5);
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
    if (!read_size(item, width - x, 11, 20, 19, window_width)) return 0;
    item = item->next;
    if (!read_size(item, height - y, 12, 22, 21, window_height)) return 0;
    r.window_x = x;
    r.window_y = y;
    r.window_width = window_width;
    r.window_height = window_height;
    return 1;
}

void replay_file(const char* name, const char* kind, int window_x, int window_y, int window_width,
                 int window_height) {
    ReplayRequest& r = replay_request();
    take_name(name != nullptr ? name : "");
    if (kind != nullptr && kind_of(kind) != 0) {
        r.kind = kind_of(kind);
    }
    r.window_x = window_x;
    r.window_y = window_y;
    r.window_width = window_width;
    r.window_height = window_height;
}

int replay_run() {
    ReplayRequest& r = replay_request();
    // A device of one bit per pixel has no pixel form the readers write.
    if (replay_pixel_bytes(rdev_current_info()) == 0) {
        rnd_alert(rnd_message(kReplayMessages, 26));
        free_name();
        return 0;
    }
    r.size_query = false;
    if (r.window_width <= 0 || r.window_height <= 0) {
        rnd_alert(rnd_message(kReplayMessages, 27));
        free_name();
        return 0;
    }
    if (r.name == nullptr) {
        return 1;
    }
    rdev_close();
    if (rdev_ask_file_name(nullptr) == 0) {
        free_name();
        return 0;
    }
    const int shown = run_reader(r);
    if (shown == 1) {
        rdev_end_image(true);
    }
    free_name();
    return shown == 1 ? 1 : 0;
}

int replay_command(QelItem* arguments) {
    const DeviceInfo* info = rdev_current_info();
    if (info != nullptr && (info->flags & 0x40) != 0) {
        rdev_query_size();
    }
    replay_request().size_query = false;
    if (arguments == nullptr) {
        if (replaydlg_run() != 0 && replay_run() == 1) {
            say(3);
        }
        return RTNORM;
    }
    const int count = count_items(arguments);
    if (count != 2 && count != 6) {
        say(1);
        return RV_NIL;
    }
    if (replay_parse_args(arguments) == 0) {
        free_name();
        return RV_NIL;
    }
    if (replay_run() == 1) {
        say(2);
    }
    return RV_TRUE;
}
