// Lookups in the drawing's tables and entities (blocks, views, layers, group 1 texts), the
// host's configuration values and the search of a file along a path list.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "platform/path.h"
#include "render/frame/rnd.h"

namespace {
// Fetches data from the drawing's tables and entities, reads the host's settings, and finds files
// on disk. The table and entity lookups take a linked QelItem list from the host, pick values out
// by group code and free the list again, unless the list itself is the answer. The file search
// tries the name as given, then the drawing's folder, then the folders of the path list and last
// those in a path file. Environment values share one static buffer, so a pointer from
// host_getenv_str holds only until its next call.
constexpr std::size_t kEnvValueSize = 1024;
char env_value[kEnvValueSize];

// The first item with the code wins, and its value is read as a 16-bit integer, so pass only codes
// that carry one.
int short_group(int code, QelItem* data, int fallback) {
    for (QelItem* item = data; item != nullptr; item = item->next) {
        if (item->type == code) {
            return item->value.int16;
        }
    }
    return fallback;
}

// `folder` and `name` joined by a backslash unless the folder already ends in a separator.
std::string join_folder(const char* folder, const char* name) {
    std::string joined = folder;
    if (!joined.empty() && joined.back() != '\\' && joined.back() != '/') {
        joined += '\\';
    }
    return joined + name;
}

// A second character ':' counts as a drive, so "C:maps" is absolute too. The test of name[0] keeps
// an empty name from being read past its end.
bool is_absolute(const char* name) {
    return name[0] == '\\' || name[0] == '/' || (name[0] != '\0' && name[1] == ':');
}

// Copies `path` into the caller's `result` of `size` bytes when that file exists.
bool take_if_exists(const std::string& path, char* result, std::size_t size) {
    // The terminator needs a byte as well: a buffer of 128 takes a path of at most 127 characters.
    // On failure `result` is left untouched.
    if (path.size() >= size || !platform::file_exists(path)) {
        return false;
    }
    std::memcpy(result, path.c_str(), path.size() + 1);
    return true;
}

// When getcwd fails the text is empty, and join_folder then gives back the bare name.
std::string current_directory() {
    char directory[4096];
    return getcwd(directory, sizeof directory) != nullptr ? directory : "";
}

// The lines of "lucmaps.pth" on the host's search path, each a folder to try.
bool find_on_path_file(const char* name, char* result, std::size_t size) {
    char listing[kEnvValueSize];
    if (qel_locatefile("lucmaps.pth", listing, sizeof listing) != RTNORM) {
        return false;
    }
    std::FILE* file = std::fopen(platform::native_path(listing).c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    char line[128];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file) != nullptr) {
        // A longer line is cut at 127 characters; the rest of it is skipped.
        if (std::strchr(line, '\n') == nullptr) {
            // A last line without a newline also comes here; the loop meets the end of the file at
            // once and the line is still tried.
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {
            }
        }
        if (line[0] == '#') {
            continue;
        }
        line[std::strcspn(line, "\r\n")] = '\0';
        found = take_if_exists(std::string(line) + '\\' + name, result, size);
    }
    std::fclose(file);
    return found;
}
}  // namespace

// Empty text stands for a failed lookup, a variable of another type and a null string alike. The
// host's string is copied first and then freed here.
std::string sysvar_text(const char* name) {
    QelItem value{};
    std::string text;
    if (qel_getvar(name, &value) == RTNORM && value.type == RV_STRING &&
        value.value.string != nullptr) {
        text = value.value.string;
        qel_free(value.value.string);
    }
    return text;
}

// A block counts as available when the drawing defines it or when a .qdw file of that name is on
// the host's search path.
int blk_available(const char* name) {
    if (tbl_exists("BLOCK", name)) {
        return 1;
    }
    const std::string file = std::string(name) + ".qdw";
    char path[kEnvValueSize];
    return qel_locatefile(file.c_str(), path, sizeof path) == RTNORM ? 1 : 0;
}

// Gives 0 without selecting when none of the comma-separated names is a block. Otherwise only
// RTFAULT gives 0, so 1 does not prove that the set holds an entity.
int blk_select_inserts(const char* names, HostName* set) {
    bool any_block = false;
    std::string list = names;
    // With "A,B" the first pass tests "A" and moves start to 2; the second finds no comma, uses
    // the size 3 as the end, tests "B" and sets start to 4, which ends the loop.
    for (std::size_t start = 0; start <= list.size() && !any_block;) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        any_block = tbl_exists("BLOCK", list.substr(start, comma - start).c_str()) != 0;
        start = comma + 1;
    }
    if (!any_block) {
        return 0;
    }
    // The whole comma list goes in as one group 2 value, not just the name that was found to be a
    // block.
    QelItem* filter = qel_buildlist(-4, "<AND", RV_GROUP0, "INSERT", 2, names, -4, "AND>", RTEMPTY);
    if (filter == nullptr) {
        rnd_fatalf(rnd_message(93, 1), static_cast<unsigned long>(sizeof(QelItem) * 4));
    }
    const int status = qel_ssget("_X", nullptr, nullptr, filter, set);
    qel_freelist(filter);
    return status == RTFAULT ? 0 : 1;
}

// The caller owns the list returned and must free it. In DXF, bit 1 of a view's group 70 marks a
// paper space view; such a view is freed here and reported as not found.
QelItem* view_find(const char* name) {
    QelItem* view = qel_tablefind("VIEW", name, 0);
    if (view != nullptr && (short_group(70, view, 0) & 0x01) != 0) {
        qel_freelist(view);
        return nullptr;
    }
    return view;
}

// Builds an "or" filter over layer names: usable layers A and B give -4 "<or", 8 "A", 8 "B", -4
// "or>". The caller gets the head in `list`, to free later, and the tail as the answer, so that
// more conditions can be appended.
QelItem* layer_filter_usable(QelItem** list) {
    *list = qel_buildlist(-4, "<or", RTEMPTY);
    QelItem* last = *list;
    for (QelItem* layer = qel_tablenext("LAYER", 1); layer != nullptr;
         layer = qel_tablenext("LAYER", 0)) {
        const QelItem* layer_name = gtval(2, layer);
        // Leaves out frozen layers (bit 1 of group 70) and layers switched off (negative colour in
        // group 62). A layer without group 62 counts as colour 7, hence on.
        if ((short_group(70, layer, 0) & 0x01) == 0 && short_group(62, layer, 7) >= 0 &&
            layer_name != nullptr && last != nullptr) {
            // If this allocation fails, `last` becomes null: the loop goes on only to free the
            // remaining layers, and the test after it releases the part already built.
            last->next = qel_buildlist(8, layer_name->value.string, RTEMPTY);
            last = last->next;
        }
        qel_freelist(layer);
    }
    if (last != nullptr) {
        last->next = qel_buildlist(-4, "or>", RTEMPTY);
        last = last->next;
    }
    if (last == nullptr) {
        qel_freelist(*list);
        *list = nullptr;
        rnd_fatalf(rnd_message(93, 1), static_cast<unsigned long>(sizeof(QelItem)));
    }
    return last;
}

// The text lies in the shared buffer, so copy it before anything else uses that buffer. A missing
// entity or group 1 gives empty text, and a long text is cut to fit.
const char* ent_text1(const HostName* entity) {
    char* text = rnd_shared_text_buffer();
    text[0] = '\0';
    QelItem* data = qel_entget(entity);
    if (data != nullptr) {
        const QelItem* item = gtval(1, data);
        if (item != nullptr && item->value.string != nullptr) {
            std::snprintf(text, kRndSharedTextSize, "%s", item->value.string);
        }
        qel_freelist(data);
    }
    return text;
}

int ent_set_text1(const HostName* entity, const char* text) {
    QelItem* data = qel_entget(entity);
    if (data == nullptr) {
        return RTFAULT;
    }
    QelItem* item = gtval(1, data);
    // The copy is made before the old string is freed, so a failed allocation leaves the entity's
    // list whole for qel_freelist.
    char* copy = item != nullptr ? qel_strdup(text) : nullptr;
    if (copy == nullptr) {
        qel_freelist(data);
        return RTFAULT;
    }
    qel_free(item->value.string);
    item->value.string = copy;
    const int status = qel_entmod(data);
    qel_freelist(data);
    return status;
}

// An unset variable and an empty one both give null.
const char* host_getenv_str(const char* name) {
    if (qel_getenv(name, env_value, sizeof env_value) != RTNORM || env_value[0] == '\0') {
        return nullptr;
    }
    return env_value;
}

int map_find_on_paths(const char* name, const char* paths, char* result, std::size_t size) {
    if (platform::file_exists(name)) {
        // A relative name is returned with the current directory in front, so the result stays
        // valid if that directory changes later.
        const std::string found =
            is_absolute(name) ? name : join_folder(current_directory().c_str(), name);
        if (found.size() < size) {
            std::memcpy(result, found.c_str(), found.size() + 1);
            return 1;
        }
        // A file that exists but whose path does not fit ends the search here; the other folders
        // are not tried.
        return 0;
    }
    const std::string drawing_folder = sysvar_text("DWGPREFIX");
    if (!drawing_folder.empty() &&
        take_if_exists(join_folder(drawing_folder.c_str(), name), result, size)) {
        return 1;
    }
    // A null list counts as empty, and of a longer list only the first 1024 characters are
    // searched.
    const std::string list(paths != nullptr ? paths : "", 0,
                           paths != nullptr ? std::min(std::strlen(paths), kEnvValueSize) : 0);
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t semicolon = std::min(list.find(';', start), list.size());
        const std::string folder = list.substr(start, semicolon - start);
        // Empty entries are skipped, so "a;;b" tries just a and b.
        if (!folder.empty() && take_if_exists(join_folder(folder.c_str(), name), result, size)) {
            return 1;
        }
        start = semicolon + 1;
    }
    return find_on_path_file(name, result, size) ? 1 : 0;
}

int file_find_on_env_path(const char* name, char* result, std::size_t size) {
    // May be null when the variable is unset; the search then still covers the name itself, the
    // drawing's folder and the path file.
    const char* paths = host_getenv_str("QMRK");
    return map_find_on_paths(name, paths, result, size) ? RTNORM : RTFAULT;
}
