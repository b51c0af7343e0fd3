// The host model: one drawing with its tables, system variables, selection sets, UCS and views,
// the host commands the programs send, the scripted answers to their prompts, and the output
// they produced. It knows nothing of how it is reached: the link, the script runner and tests
// all call it directly.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standins/host/model/commands.h"
#include "standins/host/model/drawing.h"
#include "standins/host/model/frame.h"
#include "standins/host/model/named_objects.h"
#include "standins/host/model/selection.h"
#include "standins/host/model/system_variables.h"
#include "standins/host/model/tables.h"

namespace quillhost::model {

// A scripted answer to the next prompt.
struct PromptAnswer {
    enum class Kind { kValue, kEmpty, kCancel, kKeyword };
    Kind kind = Kind::kEmpty;
    GroupValue value;     // kValue: a point, real, integer or string; an entity pick's name
    std::string keyword;  // kKeyword
    Point pick{};         // the pick point of an entity pick
    // A nested pick: the block references that hold the entity, innermost first.
    std::vector<EntityRef> containers;
    int event = 0;  // the type of a raw input event (qel_readinput); 0: no event

    static PromptAnswer of(GroupValue value) {
        PromptAnswer answer;
        answer.kind = Kind::kValue;
        answer.value = std::move(value);
        return answer;
    }
    static PromptAnswer empty() { return {}; }
    static PromptAnswer cancel() {
        PromptAnswer answer;
        answer.kind = Kind::kCancel;
        return answer;
    }
    static PromptAnswer keyword_of(std::string word) {
        PromptAnswer answer;
        answer.kind = Kind::kKeyword;
        answer.keyword = std::move(word);
        return answer;
    }
};

// The input bits of qel_askoptions the host honours.
inline constexpr int kNoEmptyInput = 1;
inline constexpr int kNoZeroInput = 2;
inline constexpr int kNoNegativeInput = 4;

// A change of place for entities (MOVE, SCALE, qel_sstransform): positions, the extended-data
// world positions (1011) among them, are carried by `matrix` (p' = M p, the last column moving);
// with `sizes` the sizes (radii and heights 40, an insert's scales 41-43, the extended-data
// distances 1041) are multiplied by `factor`. An insert's insertion point (in the system of its
// extrusion 210), rotation and extrusion follow where the matrix takes its axes.
struct EntityTransform {
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    double factor = 1.0;
    bool sizes = false;

    Point apply(const Point& p) const;
};

// STYLE's words: the name and its eight answers; until the last is given the command is open.
inline constexpr std::size_t kStyleWords = 9;

// A coordinate system of qel_transform.
struct CoordinateSystem {
    enum class Kind { kWorld, kUcs, kDisplay, kEntity, kExtrusion };
    Kind kind = Kind::kWorld;
    EntityRef entity;   // kEntity
    Point extrusion{};  // kExtrusion
};

class HostModel {
  public:
    struct Settings {
        std::size_t max_selection_sets = 128;  // selection sets open at once
    };
    HostModel() : HostModel(Settings{}) {}
    explicit HostModel(Settings settings);

    Tables& tables() { return tables_; }
    const Tables& tables() const { return tables_; }
    Drawing& drawing() { return drawing_; }
    const Drawing& drawing() const { return drawing_; }
    SystemVariables& variables() { return variables_; }
    const SystemVariables& variables() const { return variables_; }
    SelectionSets& selection_sets() { return selection_sets_; }
    NamedObjects& named_objects() { return named_objects_; }

    // ---- Output: printed texts, alerts and application errors, one entry each.
    void print(std::string text) { output_.push_back(std::move(text)); }
    const std::vector<std::string>& output() const { return output_; }

    // ---- Entities
    // entmake with the host's defaults (layer CLAYER); HANDSEED follows. A rejection prints
    // its reason.
    Drawing::MakeResult make_entity(const GroupList& list);
    // The entity of a handle; ERRNO 13 (erased) or 14 (unknown) when there is none.
    std::optional<EntityRef> entity_of_handle(const std::string& handle);
    // The data list of an entity or of a table record's entity name.
    std::optional<GroupList> entity_data(EntityRef name,
                                         const std::vector<std::string>& applications) const;
    // Adds the application to the APPID table; false for an invalid name.
    bool register_application(const std::string& name);

    // Moves, turns or scales the entities with their sub-entities (a POLYLINE's vertices, an
    // INSERT's attributes).
    void transform_entities(const std::vector<EntityRef>& entities, const EntityTransform& change);

    // ---- Applications: the programs loaded by name, in load order. Loading a loaded one (ERRNO
    // 74) or unloading one not loaded is refused, as is one the loader refuses.
    bool load_application(const std::string& name);
    bool unload_application(const std::string& name);
    const std::vector<std::string>& applications() const { return applications_; }
    // Starts (`load`) or ends a program when its name is loaded or unloaded; false refuses. Without
    // one the names are only listed.
    using ApplicationLoader = std::function<bool(const std::string& name, bool load)>;
    void set_application_loader(ApplicationLoader loader) { loader_ = std::move(loader); }

    // ---- Files: the folders support files are looked for in, after the drawing's folder
    // (DWGPREFIX).
    void set_support_path(std::vector<std::string> folders) { support_path_ = std::move(folders); }
    // The full path of the file `name` ("/" or "\", found case-blind): a name with a folder as
    // given; a plain name in the drawing's folder, then in each support folder. Nothing when it
    // is not there.
    std::optional<std::string> locate_file(const std::string& name) const;

    // ---- Selection sets: selects and opens a set. Nothing (ERRNO set) when the mode or
    // points are refused or too many sets are open.
    std::optional<std::int32_t> select(const Selection& selection);
    // The entities a selection takes (at the pick distance of PICKBOX); nothing for a refused
    // mode or missing points.
    std::optional<std::vector<EntityRef>> selected(const Selection& selection) const;
    // Opens a set of the entities; nothing for none, and nothing with "too many selection sets
    // open" printed (ERRNO 98) at the limit.
    std::optional<std::int32_t> open_set(std::vector<EntityRef> entities);
    // The set the user picked before the command (mode "I").
    void set_implied(std::vector<EntityRef> entities) { implied_ = std::move(entities); }

    // ---- Commands: words arrive one at a time; end_command() completes the command and
    // carries it out. A word of a new command while one is open continues that command.
    // -BHATCH and -BOUNDARY go on over several ends, as the host asks their questions, until
    // the words since the last end are an internal point and an Enter; started with their
    // name alone, they are complete at once (their questions are the user's). Both are only
    // recorded: nothing is hatched and no boundary is made. A pause answered with a cancel
    // cancels the command; a MOVE or SCALE that could not be carried out is refused.
    enum class CommandEnd { kDone, kCancelled, kRefused };
    void command_word(const CommandWord& word);
    CommandEnd end_command();
    const std::vector<RecordedCommand>& commands() const { return commands_; }
    // The value of a system variable as a program reads it: EXTMIN and EXTMAX follow the
    // drawing's entities first (EXTMIN above EXTMAX in an empty drawing).
    std::optional<GroupValue> variable(const std::string& name);
    int undo_depth() const { return undo_depth_; }
    const std::vector<std::size_t>& undo_marks() const { return undo_marks_; }

    // ---- Prompts: scripted answers are used in order. ask() gives the next answer that the
    // input bits accept (refused ones print a message and the next is asked); no answers
    // left is a cancel.
    void add_answer(PromptAnswer answer) { answers_.push_back(std::move(answer)); }
    void set_input_options(int bits, std::string keywords);
    PromptAnswer ask(const std::string& prompt);
    std::size_t answers_left() const { return answers_.size(); }
    const std::string& last_keyword() const { return last_keyword_; }

    // The placement of a nested pick's entity in the world: the block references' transforms
    // (insertion point, scales 41-43, rotation 50, the block's base point) composed from the
    // innermost out. Nothing when a container is no INSERT or the entity is not in the block
    // the innermost one inserts (nor each reference in the block of the next).
    std::optional<Frame> nested_placement(EntityRef entity,
                                          const std::vector<EntityRef>& containers) const;

    // ---- The UCS and the view
    // The drawing units one screen pixel spans in the current view (VIEWSIZE over the screen's
    // height); PICKBOX and APERTURE are in pixels.
    double pixel_size() const;
    const Frame& ucs() const { return ucs_; }
    // Makes `frame` the UCS; with `remember` the one it replaces is kept for UCS _PREV.
    void set_ucs(const Frame& frame, const std::string& name, bool remember = true);
    Frame frame_of(const CoordinateSystem& system) const;
    // Nothing when an entity system names no entity.
    std::optional<Point> transform(const Point& point, const CoordinateSystem& from,
                                   const CoordinateSystem& to, bool displacement) const;

  private:
    void carry_out(RecordedCommand& command, const std::vector<CommandWord>& words);
    bool ucs_command(const std::vector<CommandWord>& words);
    bool view_command(const std::vector<CommandWord>& words);
    // DVIEW and STYLE as the rendering library's set-up sends them (render_setup_commands.cpp).
    bool dview_command(const std::vector<CommandWord>& words);
    bool style_command(const std::vector<CommandWord>& words);
    // ZOOM and PAN: the view changed through VIEWCTR and VIEWSIZE (VSMIN and VSMAX follow).
    bool zoom_command(const std::string& name, const std::vector<CommandWord>& words);
    bool layer_command(const std::vector<CommandWord>& words);
    // LAYER _LOCK or _UNLOCK of the layers `names` (comma-separated): bit 4 of their group 70.
    // False when none of them exists.
    bool lock_layers(const std::string& names, bool lock);
    bool undo_command(const std::vector<CommandWord>& words);
    void undo_back_to(std::size_t keep);  // the journal's first `keep` changes kept
    // INSERT name point [x scale [y scale [rotation [attribute values...]]]] (insert_command.cpp):
    // a block the drawing lacks is defined from "<name>.qdw" on the support path; "name=file"
    // defines it anew from the drawing file.
    bool insert_command(const std::vector<CommandWord>& words);
    bool define_block_from_file(const std::string& name, const std::string& file);
    bool edit_command(const std::string& name, const std::vector<CommandWord>& words);
    // The dimensioning command: DIM runs until EXIT, DIM1 takes one subcommand.
    enum class Dimensioning { kOff, kOne, kOn };
    bool dimension_command(const std::vector<CommandWord>& words);
    bool dimension_subcommand(const std::vector<CommandWord>& words, std::size_t first);
    bool rename_command(const std::vector<CommandWord>& words);
    void set_dimensioning(Dimensioning mode);
    void set_errno(int code);

    Tables tables_;
    Drawing drawing_{tables_};
    SystemVariables variables_;
    SelectionSets selection_sets_;
    NamedObjects named_objects_;
    std::vector<std::string> output_;
    std::vector<EntityRef> implied_;
    std::vector<std::string> applications_;
    ApplicationLoader loader_;
    std::vector<std::string> support_path_;

    std::vector<CommandWord> open_command_;
    std::size_t answered_words_ = 0;  // of open_command_, before the last end_command()
    std::vector<RecordedCommand> commands_;
    int undo_depth_ = 0;
    std::vector<std::size_t> undo_marks_;  // the drawing's journal size at each mark
    std::vector<std::size_t> undo_steps_;  // the journal size where each step began
    Dimensioning dimensioning_ = Dimensioning::kOff;

    std::deque<PromptAnswer> answers_;
    int input_bits_ = 0;
    std::string input_keywords_;
    std::string last_keyword_;

    Frame ucs_;
    std::vector<Frame> previous_ucs_;
};

}  // namespace quillhost::model
