// The host model: entities with the host's defaults, selection, prompts, the UCS and transforms.
#include "standins/host/model/host_model.h"

#include <algorithm>
#include <cmath>

#include "platform/case_blind.h"
#include "platform/file.h"
#include "platform/path.h"
#include "standins/host/model/extents.h"
#include "standins/host/model/geometry.h"

namespace quillhost::model {
namespace {

constexpr int kErrnoBadSelection = 98;   // no mode, bad points or too many sets open
constexpr int kErrnoAlreadyLoaded = 74;  // appload of a program that is loaded

bool is_zero(const GroupValue& value) {
    // Goes through as_real, so the integer 0 counts as well as 0.0, while text and points are not
    // zero.
    const auto real = as_real(value);
    return real && *real == 0.0;
}

bool is_negative(const GroupValue& value) {
    const auto real = as_real(value);
    return real && *real < 0.0;
}

}  // namespace

HostModel::HostModel(Settings settings) : selection_sets_(settings.max_selection_sets) {}

void HostModel::set_errno(int code) {
    variables_.update("ERRNO", std::int32_t{code});
}

Drawing::MakeResult HostModel::make_entity(const GroupList& list) {
    GroupList completed = list;
    // A list is completed only if its type comes first. An explicit layer is kept, and BLOCK,
    // ENDBLK and SEQEND are passed on without one.
    const bool has_type = !completed.empty() && completed.front().code == 0;
    if (has_type && !find_group(completed, 8)) {
        const std::string type = completed.front().text();
        if (type != "BLOCK" && type != "ENDBLK" && type != "SEQEND") {
            // The layer goes in right behind the type, so group 0 remains the first item.
            completed.insert(completed.begin() + 1, Group{8, variables_.text("CLAYER")});
        }
    }
    Drawing::MakeResult result = drawing_.make(completed);
    if (result.outcome == Drawing::Made::kRejected) print("entmake: " + result.error);
    // Refreshed after rejected entities too, so the variable follows the drawing's own seed
    // whatever the outcome.
    variables_.update("HANDSEED", drawing_.handle_seed());
    return result;
}

// The extents are worked out when one of them is read, not after each change to the drawing. Both
// are updated together. With no box the minimum is 1e20 and the maximum -1e20, an inverted box
// that callers can recognise.
std::optional<GroupValue> HostModel::variable(const std::string& name) {
    if (platform::equal_case_blind(name, "EXTMIN") || platform::equal_case_blind(name, "EXTMAX")) {
        const auto box = drawing_extents(drawing_);
        variables_.update("EXTMIN", box ? box->minimum : Point{1e20, 1e20, 1e20});
        variables_.update("EXTMAX", box ? box->maximum : Point{-1e20, -1e20, -1e20});
    }
    return variables_.value(name);
}

std::optional<EntityRef> HostModel::entity_of_handle(const std::string& handle) {
    const Drawing::HandleLookup lookup = drawing_.by_handle(handle);
    if (lookup.error != 0) {
        // The lookup's own error code becomes ERRNO, so the caller can learn why no name came
        // back.
        set_errno(lookup.error);
        return std::nullopt;
    }
    return lookup.name;
}

std::optional<GroupList> HostModel::entity_data(
    EntityRef name, const std::vector<std::string>& applications) const {
    // Table records are tried first. Their data has no name group, so it is put in front as -1;
    // the application filter applies just to entities from the drawing.
    if (const TableRecord* record = tables_.find(name)) {
        GroupList list{{-1, record->name}};
        list.insert(list.end(), record->data.begin(), record->data.end());
        return list;
    }
    return drawing_.get(name, applications);
}

bool HostModel::register_application(const std::string& name) {
    if (!valid_table_name(name)) return false;
    // Registering a name again succeeds and leaves the existing record untouched.
    if (!tables_.find("APPID", name)) tables_.put("APPID", {{2, upper_name(name)}});
    return true;
}

bool HostModel::load_application(const std::string& name) {
    if (name.empty()) return false;
    for (const std::string& loaded : applications_) {
        if (platform::equal_case_blind(loaded, name)) {
            set_errno(kErrnoAlreadyLoaded);
            return false;
        }
    }
    // The name is listed only after the loader has agreed, so a failed load can be tried again.
    // Without a loader the name is simply listed.
    if (loader_ && !loader_(name, true)) return false;
    applications_.push_back(name);
    return true;
}

bool HostModel::unload_application(const std::string& name) {
    const auto found = std::find_if(
        applications_.begin(), applications_.end(),
        [&](const std::string& loaded) { return platform::equal_case_blind(loaded, name); });
    if (found == applications_.end()) return false;
    // The loader gets the spelling used at load time, and if it refuses, the application stays
    // listed.
    if (loader_ && !loader_(*found, false)) return false;
    applications_.erase(found);
    return true;
}

std::optional<std::string> HostModel::locate_file(const std::string& name) const {
    const auto found = [](const std::string& path) -> std::optional<std::string> {
        if (!platform::file_exists(path)) return std::nullopt;
        const auto full = platform::full_path(path);
        if (!full.ok()) return std::nullopt;
        return platform::native_path(*full);
    };
    if (name.empty()) return std::nullopt;
    // A name with a folder in it is tried as given, with no search. A bare name is looked for in
    // the drawing's folder first and then along the support path, and the first hit wins.
    if (name.find_first_of("/\\") != std::string::npos) return found(name);
    std::vector<std::string> folders{variables_.text("DWGPREFIX")};
    folders.insert(folders.end(), support_path_.begin(), support_path_.end());
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        if (auto path = found(folder + "/" + name)) return path;
    }
    return std::nullopt;
}

std::optional<std::vector<EntityRef>> HostModel::selected(const Selection& selection) const {
    // PICKBOX is in pixels and is turned into drawing units here: with a view height of 9 on a
    // screen 600 pixels high a pixel is 0.015, so a box of 4 gives 0.06.
    const double tolerance = variables_.integer("PICKBOX") * pixel_size();
    return select_entities(drawing_, selection, tolerance, selection_sets_.previous(), implied_);
}

std::optional<std::int32_t> HostModel::select(const Selection& selection) {
    auto entities = selected(selection);
    // A request that cannot be carried out sets ERRNO. One that merely finds nothing goes on to
    // open_set, which returns no set and leaves ERRNO alone.
    if (!entities) {
        set_errno(kErrnoBadSelection);
        return std::nullopt;
    }
    return open_set(std::move(*entities));
}

std::optional<std::int32_t> HostModel::open_set(std::vector<EntityRef> entities) {
    // An empty result does not use up one of the limited number of sets.
    if (entities.empty()) return std::nullopt;
    const auto set = selection_sets_.open(std::move(entities));
    if (!set) {
        print("too many selection sets open");
        set_errno(kErrnoBadSelection);
    }
    return set;
}

// The containers run from the innermost insert outwards. Each must be an INSERT whose block holds
// the entity or insert before it, or there is no placement. With no containers the result is the
// world frame.
std::optional<Frame> HostModel::nested_placement(EntityRef entity,
                                                 const std::vector<EntityRef>& containers) const {
    Frame placement = Frame::world();
    EntityRef inner = entity;
    for (EntityRef container : containers) {
        const Entity* insert = drawing_.entity(container);
        if (!insert || insert->type() != "INSERT") return std::nullopt;
        const std::string block = group_text(insert->data, 2);
        const std::vector<EntityRef> members = drawing_.block_members(block);
        if (std::find(members.begin(), members.end(), inner) == members.end()) return std::nullopt;
        const Frame reference = insert_frame(drawing_, *insert);
        // The origin is carried over as a position and the axes as displacements. The right side
        // is built in full from the old placement before it is assigned, so the four conversions
        // do not affect one another.
        placement = {reference.to_world(placement.origin, false),
                     reference.to_world(placement.x, true), reference.to_world(placement.y, true),
                     reference.to_world(placement.z, true)};
        inner = container;
    }
    return placement;
}

double HostModel::pixel_size() const {
    // View height over screen height, so SCREENSIZE must be set to a nonzero height before this is
    // used.
    return variables_.real("VIEWSIZE") / variables_.point("SCREENSIZE")[1];
}

void HostModel::set_input_options(int bits, std::string keywords) {
    input_bits_ = bits;
    input_keywords_ = std::move(keywords);
}

PromptAnswer HostModel::ask(const std::string& prompt) {
    if (!prompt.empty()) print(prompt);
    // Copied because the member is reset before the loop, while each answer still has to be
    // checked against these bits.
    const int bits = input_bits_;
    input_bits_ = 0;  // the options hold for one prompt
    input_keywords_.clear();
    // A refused answer is used up and the next one in the script is tried under the same rules.
    // When the script runs out, the prompt counts as cancelled, so it cannot wait forever.
    while (!answers_.empty()) {
        PromptAnswer answer = std::move(answers_.front());
        answers_.pop_front();
        const bool value = answer.kind == PromptAnswer::Kind::kValue;
        if (answer.kind == PromptAnswer::Kind::kEmpty && (bits & kNoEmptyInput)) {
            print("Requires an answer.");
        } else if (value && (bits & kNoZeroInput) && is_zero(answer.value)) {
            print("Value must be nonzero.");
        } else if (value && (bits & kNoNegativeInput) && is_negative(answer.value)) {
            print("Value must be positive.");
        } else {
            if (answer.kind == PromptAnswer::Kind::kKeyword) last_keyword_ = answer.keyword;
            return answer;
        }
    }
    return PromptAnswer::cancel();
}

void HostModel::set_ucs(const Frame& frame, const std::string& name, bool remember) {
    // The old frame must be saved before the next line overwrites it.
    if (remember) previous_ucs_.push_back(ucs_);
    ucs_ = frame;
    variables_.update("UCSORG", frame.origin);
    variables_.update("UCSXDIR", frame.x);
    variables_.update("UCSYDIR", frame.y);
    variables_.update("UCSNAME", name);
    variables_.update("WORLDUCS", std::int32_t{frame == Frame::world() ? 1 : 0});
}

Frame HostModel::frame_of(const CoordinateSystem& system) const {
    switch (system.kind) {
        case CoordinateSystem::Kind::kWorld:
            return Frame::world();
        case CoordinateSystem::Kind::kUcs:
            return ucs_;
        case CoordinateSystem::Kind::kDisplay: {
            // The view direction becomes the normal and the target the origin; VIEWTWIST is not
            // taken into account.
            Frame display = Frame::from_normal(variables_.point("VIEWDIR"));
            display.origin = variables_.point("TARGET");
            return display;
        }
        case CoordinateSystem::Kind::kExtrusion:
            return Frame::from_normal(system.extrusion);
        case CoordinateSystem::Kind::kEntity: {
            const Entity* entity = drawing_.entity(system.entity);
            const Group* normal = entity ? find_group(entity->data, 210) : nullptr;
            // An entity without group 210 lies in the plane whose normal is the world z axis.
            return Frame::from_normal(normal ? normal->point() : Point{0, 0, 1});
        }
    }
    return Frame::world();
}

std::optional<Point> HostModel::transform(const Point& point, const CoordinateSystem& from,
                                          const CoordinateSystem& to, bool displacement) const {
    for (const CoordinateSystem* system : {&from, &to}) {
        // Checked up front because frame_of falls back to the z normal for an entity it cannot
        // find, which would give a point instead of a failure.
        if (system->kind == CoordinateSystem::Kind::kEntity && !drawing_.entity(system->entity)) {
            return std::nullopt;
        }
    }
    // World coordinates are the common step, so each system needs just its own frame. The
    // displacement flag must be the same in both conversions.
    const Point world = frame_of(from).to_world(point, displacement);
    return frame_of(to).from_world(world, displacement);
}

}  // namespace quillhost::model
