// The save-image command: its argument list (the region letters of viewport output, the
// rectangle, the options), the request the save-image dialog fills, and running the writer of
// the format, whose failed file is deleted.
#include <cstdio>
#include <cstring>
#include <string>

#include "render/frame/rnd.h"
#include "render/output/device_layer.h"
#include "render/output/image_names.h"

namespace {
constexpr int kSaveMessages = 87;

void save_say(int number) {
    rnd_print(rnd_message(kSaveMessages, number));
}

// The message itself is the format string, so its conversions must suit two integers in this
// order.
void save_say_values(int number, int first, int second) {
    char text[300];
    std::snprintf(text, sizeof text, rnd_message(kSaveMessages, number), first, second);
    rnd_print(text);
}

void free_save_name() {
    rnd_free_ptr(reinterpret_cast<void**>(&saveimg_request().name));
}

// The active viewport as the rectangle, in the display's coordinates.
void take_viewport(SaveImageRequest& r) {
    const HostViewport& v = rdev_layer().viewport;
    r.x = v.origin_x;
    // The viewport's origin is counted from below the top offset: an offset of 20 and an origin of
    // 100 give 120.
    r.y = v.top_offset + v.origin_y;
    r.width = v.width;
    r.height = v.height;
}

// The region item of viewport output: "A" the viewport, "D" the screen, "F" the graphics area.
bool read_region(const QelItem* item, SaveImageRequest& r) {
    const HostViewport& v = rdev_layer().viewport;
    if (item->type != RV_NIL && item->type != RV_STRING) {
        save_say(28);
        return false;
    }
    // Nil and a null string both become '\0', which matches no letter and so takes the viewport
    // below.
    const char letter =
        item->type == RV_STRING && item->value.string != nullptr ? item->value.string[0] : '\0';
    if (letter == 'D' || letter == 'd') {
        r.x = 0, r.y = v.top_offset, r.width = v.screen_width, r.height = v.screen_height;
    } else if (letter == 'F' || letter == 'f') {
        r.x = 0, r.y = 0, r.width = v.area_width, r.height = v.area_height;
    } else {
        take_viewport(r);
        // An unknown letter is not refused: message 38 is shown and the command goes on with the
        // viewport.
        if (letter != 'A' && letter != 'a') save_say(38);
    }
    return true;
}

// An offset into the rectangle: nil 0, else a short within 0..limit.
bool read_save_offset(const QelItem* item, int limit, int out_of_range, int wrong_type,
                      const SaveImageRequest& r, int& value) {
    if (item->type == RV_NIL) {
        value = 0;
        return true;
    }
    if (item->type != RV_SHORT) {
        save_say(wrong_type);
        return false;
    }
    if (item->value.int16 < 0 || item->value.int16 > limit) {
        // The messages come in pairs: the one after out_of_range tells the rectangle's size, so 39
        // is followed by 40 and 41 by 42.
        save_say(out_of_range);
        save_say_values(out_of_range + 1, r.width, r.height);
        return false;
    }
    value = item->value.int16;
    return true;
}

// A size: nil the room left, else a positive short, cut to the room with its message.
bool read_save_size(const QelItem* item, int offset, int room, int not_positive, int wrong_type,
                    int& value) {
    if (item->type == RV_NIL) {
        value = room;
        return true;
    }
    if (item->type != RV_SHORT) {
        save_say(wrong_type);
        return false;
    }
    if (item->value.int16 <= 0) {
        save_say(not_positive);
        return false;
    }
    value = item->value.int16;
    // Too large a size is reduced, not refused. With 800 across and an offset of 300 the room is
    // 500, so 600 shows message 44 and becomes 500.
    if (value > room) {
        save_say_values(not_positive + 1, offset, room);
        value = room;
    }
    return true;
}

// Unlike the region, offsets and sizes, this item may not be nil; to give no options it is left
// out.
bool read_options(const QelItem* item, SaveImageRequest& r) {
    if (item->type != RV_STRING || item->value.string == nullptr) {
        save_say(33);
        return false;
    }
    const char* text = item->value.string;
    char lowered[4];
    image_lower3(text, lowered);
    const std::string option = lowered;
    // "rle" outside Targa is (87,48) and "lzw" or "pac" outside TIFF (87,47), as the save-image
    // cases have them.
    if (option == "rle") {
        if (r.format != 1) {
            save_say(48);
            return false;
        }
    } else if (option == "lzw" || option == "pac") {
        if (r.format != 2) {
            save_say(47);
            return false;
        }
    } else if (std::strncmp(text, "none", 4) == 0) {
        // This test reads the text as typed, so "none" must be in lower case. It is stored as
        // three letters like the other options.
        std::strcpy(r.options, "non");
        return true;
    } else {
        save_say(49);
        return false;
    }
    std::strcpy(r.options, option.c_str());
    return true;
}
}  // namespace

// One request serves the whole program. The argument list, saveimg_file or the dialog fills it,
// then saveimg_run reads it, so a new request overwrites the previous one.
SaveImageRequest& saveimg_request() {
    static SaveImageRequest request;
    return request;
}

// Takes the items in order: name, format, the region if viewport output is on, two offsets, two
// sizes and the options. Most steps to the next item are made without a null test, so the caller
// must have checked the count first, as saveimg_command does. On a 0 result the request may be
// partly filled.
int saveimg_parse_args(const QelItem* item) {
    SaveImageRequest& r = saveimg_request();
    if (item->type != RV_STRING || item->value.string == nullptr) {
        save_say(25);
        return 0;
    }
    if (const ImageNameFault fault = image_name_fault(item->value.string);
        fault != ImageNameFault::none) {
        free_save_name();
        save_say(fault == ImageNameFault::empty ? 69 : 68);
        return 0;
    }
    image_name_take(&r.name, item->value.string);
    item = item->next;
    if (item->type != RV_STRING || item->value.string == nullptr) {
        save_say(27);
        return 0;
    }
    r.format = image_kind_of(item->value.string);
    if (r.format == 0) {
        save_say(26);
        return 0;
    }
    // The request outlives the command, so options left from an earlier one must be cleared.
    r.options[0] = '\0';
    const DeviceInfo* info = rdev_current_info();
    r.x = r.y = 0;
    r.width = info != nullptr ? info->width : 0;
    r.height = info != nullptr ? info->height : 0;
    item = item->next;
    if (rdev_viewport_output()) {
        if (item == nullptr) {
            take_viewport(r);
            return 1;
        }
        if (!read_region(item, r)) return 0;
        item = item->next;
    }
    if (item == nullptr) {
        return 1;
    }
    int x = 0, y = 0, width = 0, height = 0;
    // The offsets and sizes go into locals because r must keep the full rectangle until the end:
    // it supplies the limits and the numbers in the messages.
    if (!read_save_offset(item, r.width, 39, 29, r, x)) return 0;
    item = item->next;
    if (!read_save_offset(item, r.height, 41, 30, r, y)) return 0;
    item = item->next;
    if (!read_save_size(item, x, r.width - x, 43, 31, width)) return 0;
    item = item->next;
    if (!read_save_size(item, y, r.height - y, 45, 32, height)) return 0;
    // The offsets count from the region's corner. A region at 100, 50 of 800 x 600 with offsets
    // 200 and 100, width 300 and a nil height becomes 300, 150 of 300 x 500.
    r.x += x, r.y += y, r.width = width, r.height = height;
    item = item->next;
    return item == nullptr || read_options(item, r) ? 1 : 0;
}

void saveimg_file(const char* name, const char* format, int x, int y, int width, int height,
                  const char* options) {
    SaveImageRequest& r = saveimg_request();
    image_name_take(&r.name, name != nullptr ? name : "");
    r.format = format != nullptr ? image_kind_of(format) : 0;
    r.x = x, r.y = y, r.width = width, r.height = height;
    std::memset(r.options, 0, sizeof r.options);
    if (options != nullptr) {
        // At most one byte less than the field is copied over the zeroed options, so they always
        // end in a null character.
        std::memcpy(r.options, options, strnlen(options, sizeof r.options - 1));
    }
}

// Returns 1 when the image was written and 2 when the device cannot supply one or the writer
// failed.
int saveimg_run() {
    SaveImageRequest& r = saveimg_request();
    const DeviceInfo* info = rdev_current_info();
    if (info == nullptr || rdev_pixel_bytes(info->flags) == 0 ||
        (info->flags & kViewportOutput) == 0) {
        rnd_alert(rnd_message(kSaveMessages, 1));
        return 2;
    }
    // The writers' results come back through this flag, so it must be cleared before each run.
    r.failed = false;
    // These cases must match the switch below, since the extension names the file to delete after
    // a failure; any format other than 1 or 2 is treated as GIF.
    const char* extension = r.format == 1 ? ".tga" : r.format == 2 ? ".tif" : ".gif";
    switch (r.format) {
        case 1:
            saveimg_tga(r.name, r.x, r.y, r.width, r.height);
            break;
        case 2:
            saveimg_tiff(r.name, r.x, r.y, r.width, r.height);
            break;
        default:
            saveimg_gif(r.name, r.x, r.y, r.width, r.height);
            break;
    }
    // The file is closed before the removal below, because Windows does not delete a file that is
    // still open this way.
    if (r.output != nullptr) {
        std::fclose(r.output);
        r.output = nullptr;
    }
    if (r.failed) {
        std::remove((std::string(r.name != nullptr ? r.name : "") + extension).c_str());
        return 2;
    }
    return 1;
}

int saveimg_command(QelItem* arguments) {
    const DeviceInfo* info = rdev_current_info();
    if (rdev_current_side() != DeviceSide::hardcopy && info != nullptr &&
        (info->flags & 0x40) != 0) {
        rdev_query_size();
    }
    int result = RTNORM;
    if (arguments == nullptr) {
        if (saveimgdlg_run() != 0 && saveimg_run() == 1) {
            save_say(24);
        }
    } else {
        const int count = image_argument_count(arguments);
        const bool viewport = rdev_viewport_output();
        // Name and format make 2, the four rectangle items 6 and the options 7; viewport output
        // puts the region after the format, giving 3, 7 and 8. Only these counts let
        // saveimg_parse_args walk the list without meeting its end too early.
        const bool counted = viewport ? count == 2 || count == 3 || count == 7 || count == 8
                                      : count == 2 || count == 6 || count == 7;
        if (!counted) {
            save_say(viewport ? 20 : 22);
            result = RV_NIL;
        } else if (saveimg_parse_args(arguments) == 0) {
            result = RV_NIL;
        } else {
            if (saveimg_run() == 1) save_say(viewport ? 21 : 23);
            // Tells that the arguments were accepted; whether the image was written only decides
            // if the closing message appears.
            result = RV_TRUE;
        }
    }
    // Reached on every path, refused arguments and a cancelled dialog included, so the name does
    // not outlive the command.
    free_save_name();
    return result;
}
