// The dialog engine: files, dialogs and tiles, lists, image tiles and scripted runs.
#include "standins/host/dialogs/dialog_service.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quillhost::dialogs {
namespace {

// Each pixel of an image tile starts with this value, so a script can tell an untouched pixel from
// a drawn one.
constexpr int kBackground = -15;
// Used when create is given -1, for each axis on its own: x = -1, y = 40 opens at 100, 40.
constexpr int kDefaultX = 100;
constexpr int kDefaultY = 80;

// True when strtol consumes the whole text: "-3" passes, "3x", "2.5" and the empty text do not.
// The empty text needs its own test because strtol would stop at once on the terminator and look
// successful.
bool is_integer(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    return *end == 0;
}

bool is_number(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return *end == 0;
}

// A missing attribute and an empty one both come back as "", and callers treat them alike.
std::string attribute_of(const std::map<std::string, std::string>& attributes,
                         const std::string& name) {
    const auto found = attributes.find(name);
    return found != attributes.end() ? found->second : "";
}

}  // namespace

// The live state of one tile. The spec stays in the loaded file and is only pointed to, so the
// file must outlive the tile. Tiles are held by unique_ptr, which keeps their addresses fixed
// while the dialog's vector grows; cluster, focus and the current list rely on that.
struct DialogService::Tile {
    std::int32_t handle = 0;
    const TileSpec* spec = nullptr;
    std::string value;
    bool enabled = true;
    bool text_selected = false;  // mode 3, until the value changes
    bool highlighted = false;    // mode 4 flips it
    std::int32_t action = 0;
    std::int32_t client_data = 0;
    std::vector<std::string> items;
    std::unique_ptr<ImageTile> image;
    Tile* cluster = nullptr;  // a radio button's
};

struct DialogService::Dialog {
    std::int32_t handle = 0;
    const DialogSpec* spec = nullptr;
    std::int32_t default_callback = 0;
    int x = 0;
    int y = 0;
    std::vector<std::unique_ptr<Tile>> tiles;
    // Empty until done is called. The dialog lives on after that, until its run reaches the end of
    // the script.
    std::optional<int> done_status;
    const Tile* focus = nullptr;  // mode 2
    std::string title;            // the label, until set under the dialog's name

    // Linear search; if two tiles share a key, the first in file order is found.
    Tile* tile(const std::string& key) {
        for (auto& tile : tiles) {
            if (tile->spec->key == key) return tile.get();
        }
        return nullptr;
    }
    const Tile* tile(const std::string& key) const { return const_cast<Dialog*>(this)->tile(key); }
};

// One started dialog and its place in the script. Runs form a stack: a dialog started from within
// a callback goes on top, and the one below waits until it has ended or failed. steps points at a
// list owned elsewhere, and next is the index of the step to play.
struct DialogService::Run {
    std::int32_t dialog;
    const std::vector<ScriptStep>* steps;
    std::size_t next = 0;
};

DialogService::DialogService(std::string directory) : directory_(std::move(directory)) {}

// Defined here, where Dialog and Tile are complete, because destroying a unique_ptr needs the full
// type.
DialogService::~DialogService() = default;

// Returns the new file's id, or 0 on failure. Backslashes become slashes, and a path that does not
// start with a slash is taken from directory_: "sub\a" becomes directory_ + "/sub/a". A file that
// cannot be opened just gives 0, while a parse error is also added to failures_.
int DialogService::load(const std::string& file) {
    std::string path = file;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path.front() != '/') path = directory_ + "/" + path;
    std::ifstream in(path);
    if (!in) return 0;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto dialogs = parse_dialog_file(text.str(), error);
    if (!dialogs) {
        failures_.push_back(file + ": " + error);
        return 0;
    }
    files_[next_file_] = std::move(*dialogs);
    return next_file_++;
}

bool DialogService::unload(int id) {
    if (files_.count(id) == 0) return false;
    // Dialogs made from this file go first, since they and their tiles point into its specs. A
    // dialog belongs to the file when its spec's address lies within the file's array. A run whose
    // dialog vanishes this way stays on the stack and fails at its next step.
    for (auto it = dialogs_.begin(); it != dialogs_.end();) {
        const auto& specs = files_[id];
        const bool from_file =
            it->second->spec >= specs.data() && it->second->spec < specs.data() + specs.size();
        it = from_file ? dialogs_.erase(it) : std::next(it);
    }
    files_.erase(id);
    return true;
}

std::int32_t DialogService::create(int id, const std::string& name, std::int32_t default_callback,
                                   int x, int y) {
    const auto file = files_.find(id);
    if (file == files_.end()) return 0;
    const auto spec = std::find_if(file->second.begin(), file->second.end(),
                                   [&name](const DialogSpec& d) { return d.name == name; });
    if (spec == file->second.end()) return 0;
    auto dialog = std::make_unique<Dialog>();
    dialog->handle = next_handle_++;
    dialog->spec = &*spec;
    dialog->default_callback = default_callback;
    dialog->x = x == -1 ? kDefaultX : x;
    dialog->y = y == -1 ? kDefaultY : y;
    dialog->title = attribute_of(spec->attributes, "label");
    // Iterates by reference because each tile keeps the address of its spec; a copy would be gone
    // after the loop body.
    for (const TileSpec& tile_spec : spec->tiles) {
        auto tile = std::make_unique<Tile>();
        tile->handle = next_tile_++;
        tile->spec = &tile_spec;
        tile->value = attribute_of(tile_spec.attributes, "value");
        if (tile_spec.kind == "image" || tile_spec.kind == "image_button") {
            tile->image = std::make_unique<ImageTile>();
            // A missing size reads as 0, which leaves the raster empty, and the bounds tests then
            // reject every pixel.
            tile->image->width = std::atoi(attribute_of(tile_spec.attributes, "width").c_str());
            tile->image->height = std::atoi(attribute_of(tile_spec.attributes, "height").c_str());
            tile->image->raster.assign(
                static_cast<std::size_t>(std::max(0, tile->image->width * tile->image->height)),
                kBackground);
        }
        dialog->tiles.push_back(std::move(tile));
    }
    // A second pass, because a cluster may come after its buttons in the file and can be looked up
    // only once all tiles exist.
    for (auto& tile : dialog->tiles) {
        const std::string cluster = attribute_of(tile->spec->attributes, "cluster");
        if (tile->spec->kind == "radio_button" && !cluster.empty()) {
            tile->cluster = dialog->tile(cluster);
        }
    }
    // Kept aside because the move on the next line empties the pointer.
    const std::int32_t handle = dialog->handle;
    dialogs_[handle] = std::move(dialog);
    return handle;
}

DialogService::Dialog* DialogService::find(std::int32_t dialog) {
    const auto found = dialogs_.find(dialog);
    return found != dialogs_.end() ? found->second.get() : nullptr;
}

const DialogService::Dialog* DialogService::find(std::int32_t dialog) const {
    return const_cast<DialogService*>(this)->find(dialog);
}

// Picks the script by the dialog's name and how often that name has been started, counting from 1,
// so the second start of a dialog can play other steps than the first. It then plays up to the
// first callback, the end or a failure.
RunEvent DialogService::start(std::int32_t handle) {
    Dialog* dialog = find(handle);
    if (dialog == nullptr) return {RunEvent::Kind::kFailed, {}, 0};
    const int occurrence = ++occurrences_[dialog->spec->name];
    const auto steps = script_.find({dialog->spec->name, occurrence});
    // Static, so the pointer kept in the run stays valid. With no script the run fails as
    // exhausted, unless done was called before the start.
    static const std::vector<ScriptStep> kNoSteps;
    runs_.push_back({handle, steps != script_.end() ? &steps->second : &kNoSteps, 0});
    return step();
}

RunEvent DialogService::resume() {
    // Does not go through fail, which takes the top run and so needs one.
    if (runs_.empty()) return {RunEvent::Kind::kFailed, {}, 0};
    return step();
}

// Ends the top run: records the reason under the dialog's name, then drops both run and dialog.
// The run is copied before the pop, and the name is read before the erase. References to either
// are dead afterwards, so callers return the result at once. The name is "?" when the dialog has
// already gone.
RunEvent DialogService::fail(const std::string& what) {
    Run run = runs_.back();
    runs_.pop_back();
    const Dialog* dialog = find(run.dialog);
    failures_.push_back((dialog != nullptr ? dialog->spec->name : std::string("?")) + ": " + what);
    dialogs_.erase(run.dialog);
    return {RunEvent::Kind::kFailed, {}, 0};
}

// Chooses who hears of an event: the tile's own action, else that of its radio cluster, else the
// dialog's default callback. With a cluster's action the callback carries the cluster's handle,
// client data and value, which is the key of the chosen button, rather than the button's own "1".
RunEvent DialogService::fire(Dialog& dialog, Tile& tile, int reason, int x, int y) {
    Callback callback;
    callback.dialog = dialog.handle;
    callback.reason = reason;
    callback.x = x;
    callback.y = y;
    const Tile* source = &tile;
    if (tile.action != 0) {
        callback.token = tile.action;
    } else if (tile.cluster != nullptr && tile.cluster->action != 0) {
        source = tile.cluster;
        callback.token = tile.cluster->action;
    } else {
        callback.token = dialog.default_callback;
    }
    // Nobody listens, so there is nothing to wait for and the script moves straight on to its next
    // step.
    if (callback.token == 0) return step();
    callback.tile = source->handle;
    callback.client_data = source->client_data;
    callback.value = source->value;
    return {RunEvent::Kind::kCallback, callback, 0};
}

// Tests one step whose verb starts with "expect" without changing any state. On a mismatch, what
// receives the text that fail records.
bool DialogService::check(const Dialog& dialog, const ScriptStep& step, std::string& what) const {
    const Tile* tile = dialog.tile(step.words[0]);
    // The dialog's own name stands for its title, but only if no tile has that key; set_tile and
    // get_tile follow the same order.
    if (tile == nullptr && step.verb == "expect" && step.words[0] == dialog.spec->name) {
        if (dialog.title == step.words[1]) return true;
        what = "the title is \"" + dialog.title + "\", not \"" + step.words[1] + "\"";
        return false;
    }
    if (tile == nullptr) {
        what = "no tile \"" + step.words[0] + "\"";
        return false;
    }
    if (step.verb == "expect") {
        if (tile->value == step.words[1]) return true;
        what = step.words[0] + " is \"" + tile->value + "\", not \"" + step.words[1] + "\"";
        return false;
    }
    if (step.verb == "expect_item") {
        const auto index = static_cast<std::size_t>(std::atoi(step.words[1].c_str()));
        // An index past the end reads as "(none)", so a script can also expect that an item is
        // absent.
        const std::string item = index < tile->items.size() ? tile->items[index] : "(none)";
        if (item == step.words[2]) return true;
        what = step.words[0] + " item " + step.words[1] + " is \"" + item + "\"";
        return false;
    }
    if (step.verb == "expect_items") {
        if (std::to_string(tile->items.size()) == step.words[1]) return true;
        what = step.words[0] + " has " + std::to_string(tile->items.size()) + " items";
        return false;
    }
    if (step.verb == "expect_mode") {
        // The comparison with true matters: in_mode gives an empty optional for an unknown mode,
        // and that must count as a mismatch.
        if (in_mode(dialog.handle, step.words[0], std::atoi(step.words[1].c_str())) == true) {
            return true;
        }
        what = step.words[0] + " is not in mode " + step.words[1];
        return false;
    }
    const ImageTile* image = tile->image.get();
    if (step.verb == "expect_slide") {
        std::string slide = "(none)";
        // Later entries overwrite earlier ones, so the last slide logged is compared. The six
        // characters of "slide " are cut off, which leaves "0 0 10 10 name" to be matched,
        // position and size included.
        for (std::size_t i = 0; image != nullptr && i < image->log.size(); ++i) {
            if (image->log[i].rfind("slide ", 0) == 0) slide = image->log[i].substr(6);
        }
        if (slide == step.words[1]) return true;
        what = step.words[0] + " slide is \"" + slide + "\"";
        return false;
    }
    // What remains is the pixel test, with x, y and the colour in words 1 to 3.
    const int x = std::atoi(step.words[1].c_str());
    const int y = std::atoi(step.words[2].c_str());
    if (image == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height) {
        what = step.words[0] + " has no pixel " + step.words[1] + " " + step.words[2];
        return false;
    }
    // Rows lie one after another: in an image 10 wide, the pixel x = 3, y = 2 is element 23.
    const int colour = image->raster[static_cast<std::size_t>(y * image->width + x)];
    if (colour == std::atoi(step.words[3].c_str())) return true;
    what = step.words[0] + " pixel is " + std::to_string(colour);
    return false;
}

// Plays the top run until something must go back to the program. Checks are handled within the
// loop; a step that acts on a tile leaves through fire, which either returns a callback or calls
// step again. The stack must not be empty.
RunEvent DialogService::step() {
    Run& run = runs_.back();
    Dialog* dialog = find(run.dialog);
    if (dialog == nullptr) return fail("the dialog has gone");
    for (;;) {
        // The end of the script is a proper end only if the program has called done; otherwise the
        // dialog would wait for a user who does nothing more.
        if (run.next == run.steps->size()) {
            if (!dialog->done_status) return fail("the script is exhausted");
            const int status = *dialog->done_status;
            // Before the pop, since run refers to the element that the pop removes.
            dialogs_.erase(run.dialog);
            runs_.pop_back();
            return {RunEvent::Kind::kEnded, {}, status};
        }
        // The index moves on before the step acts, so that resume, or the call from fire,
        // continues with the following step instead of repeating this one.
        const ScriptStep& next = (*run.steps)[run.next++];
        std::string what;
        if (next.verb.rfind("expect", 0) == 0) {
            if (!check(*dialog, next, what)) return fail(what);
            continue;
        }
        if (next.verb == "done") {
            const int wanted = std::atoi(next.words[0].c_str());
            if (!dialog->done_status) return fail("the dialog has not ended");
            if (*dialog->done_status != wanted) {
                return fail("ended with " + std::to_string(*dialog->done_status));
            }
            // Skips whatever follows "done", so the next turn of the loop takes the ending branch
            // above.
            run.next = run.steps->size();
            continue;
        }
        // Once done has been called, only checks and "done" may follow; a user could no longer
        // touch the tiles.
        if (dialog->done_status) return fail("the dialog ended before " + next.verb);
        Tile* tile = dialog->tile(next.words[0]);
        if (tile == nullptr || !tile->enabled) {
            return fail(next.verb + " " + next.words[0] + ": no such tile, or disabled");
        }
        if (next.verb == "set") {
            // The script's input passes the same checks as a value set by the program. The reason
            // sent with the callback is 1 unless a third word gives another.
            if (!set_tile(run.dialog, next.words[0], next.words[1])) {
                return fail("set " + next.words[0] + " refused");
            }
            const int reason = next.words.size() > 2 ? std::atoi(next.words[2].c_str()) : 1;
            return fire(*dialog, *tile, reason, 0, 0);
        }
        if (next.verb == "press") return fire(*dialog, *tile, 1, 0, 0);
        if (next.verb == "pick") {
            return fire(*dialog, *tile, 1, std::atoi(next.words[1].c_str()),
                        std::atoi(next.words[2].c_str()));
        }
        tile->value = next.words[1];  // dclick: the item
        return fire(*dialog, *tile, 4, 0, 0);
    }
}

bool DialogService::done(std::int32_t handle, int status, int& x, int& y) {
    Dialog* dialog = find(handle);
    if (dialog == nullptr) return false;
    // The first status stays; later calls only fetch the position. The dialog itself is removed by
    // step, so its tiles can still be checked after this.
    if (!dialog->done_status) dialog->done_status = status;
    x = dialog->x;
    y = dialog->y;
    return true;
}

bool DialogService::mode_tile(std::int32_t handle, const std::string& key, int mode) {
    Dialog* dialog = find(handle);
    Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    if (tile == nullptr) return false;
    switch (mode) {
        case 0:
        case 1:
            // Mode 0 enables the tile and mode 1 disables it; step refuses to act on a disabled
            // one.
            tile->enabled = mode == 0;
            return true;
        case 2:
            dialog->focus = tile;
            return true;
        case 3:
            tile->text_selected = true;
            return true;
        case 4:
            tile->highlighted = !tile->highlighted;
            return true;
        default:
            return false;
    }
}

// An empty result means that the tile or the mode is unknown, as opposed to false for a tile that
// is not in the mode.
std::optional<bool> DialogService::in_mode(std::int32_t handle, const std::string& key,
                                           int mode) const {
    const Dialog* dialog = find(handle);
    const Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    if (tile == nullptr) return std::nullopt;
    switch (mode) {
        case 0:
        case 1:
            // For a disabled tile, mode 1 compares false with false and gives true, while mode 0
            // gives false.
            return tile->enabled == (mode == 0);
        case 2:
            return dialog->focus == tile;
        case 3:
            return tile->text_selected;
        case 4:
            return tile->highlighted;
        default:
            return std::nullopt;
    }
}

// The refusals come before the first change, so a refused value leaves the tile and its cluster as
// they were.
bool DialogService::set_tile(std::int32_t handle, const std::string& key,
                             const std::string& value) {
    Dialog* dialog = find(handle);
    Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    if (tile == nullptr && dialog != nullptr && key == dialog->spec->name) {
        dialog->title = value;
        return true;
    }
    if (tile == nullptr) return false;
    const std::string& kind = tile->spec->kind;
    if ((kind == "toggle" || kind == "radio_button") && value != "0" && value != "1") {
        return false;
    }
    // A slider takes the number the library writes with its decimals; a list an item number.
    if (kind == "slider" && !is_number(value)) return false;
    if (kind == "popup_list" && !is_integer(value)) return false;
    // A cluster's value is the key of one of its own buttons. That button becomes "1" and its
    // siblings "0"; the cluster itself takes the key in the common assignment below.
    if (kind == "radio_cluster") {
        Tile* button = dialog->tile(value);
        if (button == nullptr || button->cluster != tile) return false;
        for (auto& other : dialog->tiles) {
            if (other->cluster == tile) other->value = other.get() == button ? "1" : "0";
        }
    }
    // Clears the whole cluster, this button included, and the assignment below then sets it to
    // "1". With a on and b being set: a and b become "0", the cluster's value becomes "b", then b
    // becomes "1".
    if (kind == "radio_button" && tile->cluster != nullptr && value == "1") {
        for (auto& other : dialog->tiles) {
            if (other->cluster == tile->cluster) other->value = "0";
        }
        tile->cluster->value = key;
    }
    tile->value = value;
    tile->text_selected = false;
    return true;
}

std::optional<std::string> DialogService::get_tile(std::int32_t handle,
                                                   const std::string& key) const {
    const Dialog* dialog = find(handle);
    const Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    if (tile == nullptr && dialog != nullptr && key == dialog->spec->name) return dialog->title;
    if (tile == nullptr) return std::nullopt;
    return tile->value;
}

bool DialogService::action(std::int32_t handle, const std::string& key, std::int32_t callback) {
    Dialog* dialog = find(handle);
    Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    if (tile == nullptr) return false;
    // Zero takes the tile's own callback away, and fire falls back to the cluster's or the
    // dialog's.
    tile->action = callback;
    return true;
}

bool DialogService::client_data(std::int32_t handle, const std::string& key, std::int32_t data) {
    Dialog* dialog = find(handle);
    Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    if (tile == nullptr) return false;
    tile->client_data = data;
    return true;
}

// Reads what the file declares, not the live state: after set_tile, "value" still gives the
// initial one. An empty key or the dialog's name selects the dialog's own attributes.
std::string DialogService::attribute(std::int32_t handle, const std::string& key,
                                     const std::string& name) const {
    const Dialog* dialog = find(handle);
    if (dialog == nullptr) return "";
    if (key.empty() || key == dialog->spec->name)
        return attribute_of(dialog->spec->attributes, name);
    const Tile* tile = dialog->tile(key);
    if (tile == nullptr) return "";
    return name == "key" ? key : attribute_of(tile->spec->attributes, name);
}

// Tile handles are numbered across dialogs, so the handle alone finds the tile, at the cost of a
// search through all open dialogs.
std::string DialogService::tile_attribute(std::int32_t handle, const std::string& name) const {
    for (const auto& [id, dialog] : dialogs_) {
        for (const auto& tile : dialog->tiles) {
            if (tile->handle == handle) return attribute(id, tile->spec->key, name);
        }
    }
    return "";
}

// Selects the list that list_add fills until list_end. Operation 1 replaces items from index on, 2
// appends and 3 empties the list first; index matters to operation 1 alone.
bool DialogService::list_start(std::int32_t handle, const std::string& key, int operation,
                               int index) {
    Dialog* dialog = find(handle);
    Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    if (tile == nullptr || operation < 1 || operation > 3 || index < 0) return false;
    if (operation == 3) tile->items.clear();
    list_tile_ = tile;
    list_operation_ = operation;
    list_index_ = static_cast<std::size_t>(index);
    return true;
}

bool DialogService::list_add(const std::string& text) {
    if (list_tile_ == nullptr) return false;
    if (list_operation_ == 1 && list_index_ < list_tile_->items.size()) {
        // With items a, b, c and index 1, adding x gives a, x, c and moves the index to 2.
        list_tile_->items[list_index_++] = text;
    } else {
        list_tile_->items.push_back(text);
    }
    return true;
}

void DialogService::list_end() {
    list_tile_ = nullptr;
}

std::vector<std::string> DialogService::list(std::int32_t handle, const std::string& key) const {
    const Dialog* dialog = find(handle);
    const Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    return tile != nullptr ? tile->items : std::vector<std::string>{};
}

std::optional<std::pair<int, int>> DialogService::tile_size(std::int32_t handle,
                                                            const std::string& key) const {
    const Dialog* dialog = find(handle);
    const Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    if (tile == nullptr) return std::nullopt;
    return std::pair{std::atoi(attribute_of(tile->spec->attributes, "width").c_str()),
                     std::atoi(attribute_of(tile->spec->attributes, "height").c_str())};
}

// A missing tile, or one that is no image, leaves no target, and the drawing calls that follow
// then do nothing.
void DialogService::image_start(std::int32_t handle, const std::string& key) {
    Dialog* dialog = find(handle);
    Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    drawing_ = tile != nullptr ? tile->image.get() : nullptr;
}

void DialogService::image_vector(int x1, int y1, int x2, int y2, int colour) {
    if (drawing_ == nullptr) return;
    // The log keeps the call as given, even when parts of it fall outside the image.
    drawing_->log.push_back("vector " + std::to_string(x1) + " " + std::to_string(y1) + " " +
                            std::to_string(x2) + " " + std::to_string(y2) + " " +
                            std::to_string(colour));
    // Every pixel of the line, both ends included, stepped along the longer axis.
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    // From 0,0 to 4,2 there are 4 steps; integer division gives the rows 0, 0, 1, 1, 2. A line of
    // zero length has 0 steps and draws its single point without dividing by it.
    for (int i = 0; i <= steps; ++i) {
        const int x = steps == 0 ? x1 : x1 + (x2 - x1) * i / steps;
        const int y = steps == 0 ? y1 : y1 + (y2 - y1) * i / steps;
        if (x >= 0 && y >= 0 && x < drawing_->width && y < drawing_->height) {
            drawing_->raster[static_cast<std::size_t>(y * drawing_->width + x)] = colour;
        }
    }
}

void DialogService::image_fill(int x, int y, int width, int height, int colour) {
    if (drawing_ == nullptr) return;
    drawing_->log.push_back("fill " + std::to_string(x) + " " + std::to_string(y) + " " +
                            std::to_string(width) + " " + std::to_string(height) + " " +
                            std::to_string(colour));
    // Clipped to the image before the loop: x = -2 with width 5 fills columns 0 to 2, and a width
    // or height of zero or less fills nothing.
    for (int row = std::max(0, y); row < std::min(drawing_->height, y + height); ++row) {
        for (int column = std::max(0, x); column < std::min(drawing_->width, x + width); ++column) {
            drawing_->raster[static_cast<std::size_t>(row * drawing_->width + column)] = colour;
        }
    }
}

// The slide is only logged, for expect_slide to compare; the raster does not change.
void DialogService::image_slide(int x, int y, int width, int height, const std::string& slide) {
    if (drawing_ == nullptr) return;
    drawing_->log.push_back("slide " + std::to_string(x) + " " + std::to_string(y) + " " +
                            std::to_string(width) + " " + std::to_string(height) + " " + slide);
}

void DialogService::image_end() {
    drawing_ = nullptr;
}

// The tile keeps ownership, so the pointer is good only while the dialog exists; it is null for a
// missing tile or one without an image.
const ImageTile* DialogService::image(std::int32_t handle, const std::string& key) const {
    const Dialog* dialog = find(handle);
    const Tile* tile = dialog != nullptr ? dialog->tile(key) : nullptr;
    return tile != nullptr ? tile->image.get() : nullptr;
}

}  // namespace quillhost::dialogs
