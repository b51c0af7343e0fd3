// The host's programmable-dialog service: one engine behind every front door (request 81 of
// the extension programs, later the rendering library's function table). It keeps the loaded
// dialog files, the open dialogs with their tiles' values, modes, actions, client data, lists
// and image tiles (a log of the drawing and a raster of colour numbers), and runs dialogs by a
// script.
//
// Values: toggles "0"/"1"; a radio cluster holds the chosen button's key; popups and single
// lists "%d"; multiple-selection lists the chosen positions separated by blanks; sliders
// integer text. A missing tile key makes set and get fail; the dialog's own name sets and gets
// its title. Callbacks and client data are the
// caller's 32-bit tokens, handed back unchanged.
//
// Runs are stepped: start() and resume() (after a callback has run) give the next event, a
// callback to run or the run's end. A callback may start a nested run; resume() always serves
// the innermost. When a callback ends its dialog twice, the first done counts. A run whose
// script is exhausted while its dialog is open fails, and so does a failed expectation; each
// failure is kept in failures().
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/host/dialogs/dialog_text.h"

namespace quillhost::dialogs {

struct Callback {
    std::int32_t token = 0;
    std::int32_t dialog = 0;
    std::int32_t tile = 0;
    std::int32_t client_data = 0;
    int reason = 1;
    int x = 0;
    int y = 0;
    std::string value;
};

struct RunEvent {
    enum class Kind { kCallback, kEnded, kFailed };
    Kind kind = Kind::kFailed;
    Callback callback;  // kCallback
    int status = 0;     // kEnded
};

// What was drawn into an image tile, in order, and the raster it made.
struct ImageTile {
    int width = 0;
    int height = 0;
    std::vector<int> raster;       // width x height colour numbers, row by row (-15 at first)
    std::vector<std::string> log;  // "vector x1 y1 x2 y2 c", "fill ...", "slide ... name"
};

class DialogService {
  public:
    // Dialog files are found by name in `directory` ("/" and "\" accepted).
    explicit DialogService(std::string directory);
    ~DialogService();

    void set_script(Script script) { script_ = std::move(script); }

    int load(const std::string& file);  // the file id, 0 when it cannot be read
    bool unload(int id);

    // The handle of a new dialog, 0 when there is none of that name. Position -1: default.
    std::int32_t create(int id, const std::string& name, std::int32_t default_callback, int x,
                        int y);
    RunEvent start(std::int32_t dialog);
    RunEvent resume();
    bool done(std::int32_t dialog, int status, int& x, int& y);

    // Modes: 0 enable, 1 disable, 2 give the focus, 3 select the tile's text, 4 flip its
    // highlight; other modes fail.
    bool mode_tile(std::int32_t dialog, const std::string& key, int mode);
    // Whether the tile is as `mode` leaves it; nothing for a missing tile or another mode.
    std::optional<bool> in_mode(std::int32_t dialog, const std::string& key, int mode) const;
    bool set_tile(std::int32_t dialog, const std::string& key, const std::string& value);
    std::optional<std::string> get_tile(std::int32_t dialog, const std::string& key) const;
    bool action(std::int32_t dialog, const std::string& key, std::int32_t callback);
    bool client_data(std::int32_t dialog, const std::string& key, std::int32_t data);
    std::string attribute(std::int32_t dialog, const std::string& key,
                          const std::string& name) const;
    std::string tile_attribute(std::int32_t tile, const std::string& name) const;

    bool list_start(std::int32_t dialog, const std::string& key, int operation, int index);
    bool list_add(const std::string& text);
    void list_end();
    std::vector<std::string> list(std::int32_t dialog, const std::string& key) const;

    std::optional<std::pair<int, int>> tile_size(std::int32_t dialog, const std::string& key) const;
    void image_start(std::int32_t dialog, const std::string& key);
    void image_vector(int x1, int y1, int x2, int y2, int colour);
    void image_fill(int x, int y, int width, int height, int colour);
    void image_slide(int x, int y, int width, int height, const std::string& slide);
    void image_end();
    const ImageTile* image(std::int32_t dialog, const std::string& key) const;

    const std::vector<std::string>& failures() const { return failures_; }

  private:
    struct Tile;
    struct Dialog;
    struct Run;

    Dialog* find(std::int32_t dialog);
    const Dialog* find(std::int32_t dialog) const;
    RunEvent step();
    RunEvent fail(const std::string& what);
    RunEvent fire(Dialog& dialog, Tile& tile, int reason, int x, int y);
    bool check(const Dialog& dialog, const ScriptStep& step, std::string& what) const;

    std::string directory_;
    Script script_;
    std::map<int, std::vector<DialogSpec>> files_;
    int next_file_ = 1;
    std::map<std::int32_t, std::unique_ptr<Dialog>> dialogs_;
    std::int32_t next_handle_ = 1;
    std::int32_t next_tile_ = 1;
    std::map<std::string, int> occurrences_;
    std::vector<Run> runs_;  // innermost last
    Tile* list_tile_ = nullptr;
    int list_operation_ = 0;
    std::size_t list_index_ = 0;
    ImageTile* drawing_ = nullptr;
    std::vector<std::string> failures_;
};

}  // namespace quillhost::dialogs
