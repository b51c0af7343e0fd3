// Entities, complex entities in progress, block definitions and handles.
#include "standins/host/model/drawing.h"

#include <algorithm>
#include <cstdio>

#include "platform/case_blind.h"

namespace quillhost::model {
namespace {

// The groups each entity type must carry to be made.
struct TypeRule {
    // Compared exactly, so a type has to arrive in upper case.
    const char* type;
    // Group codes that must be present; check() tests their values separately. An empty list asks
    // for nothing beyond group 0.
    std::vector<int> required;
};

// The complete set of types that can be made or modified: check() refuses a type without a rule
// here. A SOLID, for instance, passes with groups 10, 11 and 12, while a TRACE also needs 13.
const std::vector<TypeRule>& type_rules() {
    static const std::vector<TypeRule> kRules = {
        {"LINE", {10, 11}},
        {"CIRCLE", {10, 40}},
        {"ARC", {10, 40, 50, 51}},
        {"POINT", {10}},
        {"TEXT", {10, 40, 1}},
        {"3DFACE", {10, 11, 12}},
        {"SOLID", {10, 11, 12}},
        {"TRACE", {10, 11, 12, 13}},
        {"POLYLINE", {}},
        {"VERTEX", {10}},
        {"SEQEND", {}},
        {"INSERT", {2, 10}},
        {"ATTDEF", {10, 40, 1, 2, 3}},
        {"ATTRIB", {10, 40, 1, 2}},
        {"BLOCK", {2, 10}},
        {"ENDBLK", {}},
    };
    return kRules;
}

const TypeRule* rule_for(const std::string& type) {
    for (const TypeRule& rule : type_rules()) {
        if (type == rule.type) return &rule;
    }
    return nullptr;
}

// True for an entity that stays open until its SEQEND. A POLYLINE does so always, an INSERT only
// with a nonzero group 66; with 66 absent or 0 it stands alone.
bool opens_complex(const GroupList& data) {
    const std::string type = group_text(data, 0);
    if (type == "POLYLINE") return true;
    const Group* follows = find_group(data, 66);
    return type == "INSERT" && follows && follows->integer() != 0;
}

bool wants_all(const std::vector<std::string>& applications) {
    return std::find(applications.begin(), applications.end(), "*") != applications.end();
}

bool asked_for(const std::vector<std::string>& applications, const std::string& application) {
    return wants_all(applications) ||
           std::any_of(applications.begin(), applications.end(), [&](const std::string& name) {
               return platform::equal_case_blind(name, application);
           });
}

}  // namespace

// Names are compared exactly, which works because split() stores them in upper case. With data for
// A in `target`, changes of A without groups and B with one group leave only B. An application
// that has no groups and is not in `target` changes nothing.
void merge_extended_data(std::vector<AppData>& target, std::vector<AppData> changes) {
    for (AppData& app : changes) {
        auto existing = std::find_if(target.begin(), target.end(), [&](const AppData& a) {
            return a.application == app.application;
        });
        if (app.groups.empty()) {
            if (existing != target.end()) target.erase(existing);
        } else if (existing != target.end()) {
            *existing = std::move(app);
        } else {
            target.push_back(std::move(app));
        }
    }
}

namespace {

// The -3 group and the asked applications' data, when one has some.
void append_xdata(GroupList& list, const std::vector<AppData>& xdata,
                  const std::vector<std::string>& applications) {
    // Delays the -3 group until the first application that matches, so a list without matching
    // data carries no empty marker.
    bool marked = false;
    for (const AppData& app : xdata) {
        if (!asked_for(applications, app.application)) continue;
        if (!marked) list.push_back({-3, std::monostate{}});
        marked = true;
        list.push_back({1001, app.application});
        list.insert(list.end(), app.groups.begin(), app.groups.end());
    }
}

}  // namespace

bool is_sub_entity(const std::string& type) {
    return type == "VERTEX" || type == "ATTRIB" || type == "SEQEND";
}

// Names count from 1 and 0 means none, hence the shift by one. Erased entities are found too, so
// callers test `erased` themselves. The pointer lasts only until add() appends to entities_, which
// may move the storage.
Entity* Drawing::find(EntityRef name) {
    if (name.id == 0 || name.id > entities_.size()) return nullptr;
    return &entities_[name.id - 1];
}

const Entity* Drawing::entity(EntityRef name) const {
    if (name.id == 0 || name.id > entities_.size()) return nullptr;
    return &entities_[name.id - 1];
}

// Reads the list in two phases: plain groups up to -3, extended data after it. On failure the
// outputs may be partly filled, so make(), modify() and set_extended_data() pass locals and copy
// nothing from them unless the split succeeded.
bool Drawing::split(const GroupList& list, GroupList& data, std::vector<AppData>& xdata,
                    std::string& error) const {
    bool extended = false;
    for (const Group& group : list) {
        if (group.code == -3) {
            extended = true;
        } else if (!extended) {
            // The name and handle are kept in the Entity itself and get() adds them again; stored
            // here as well, they would appear twice.
            if (group.code != -1 && group.code != 5) data.push_back(group);
        } else if (group.code == 1001) {
            const std::string& application = group.text();
            if (!tables_.find("APPID", application)) {
                error = "application not registered: " + application;
                return false;
            }
            // Opens an application with no groups yet. If none follow, it stays empty, which
            // merge_extended_data takes as a request to remove that application's data.
            xdata.push_back({upper_name(application), {}});
        } else if (group.code < 1000 || xdata.empty()) {
            error = "bad extended data group " + std::to_string(group.code);
            return false;
        } else {
            xdata.back().groups.push_back(group);
        }
    }
    return true;
}

// Tests a complete data list, so modify() calls it on the merged result and not on the changes
// alone. The type must be the very first group, which get() relies on when it puts the handle
// behind it.
std::string Drawing::check(const GroupList& data) const {
    if (data.empty() || data.front().code != 0) return "the list has no entity type";
    const TypeRule* rule = rule_for(data.front().text());
    if (!rule) return "unknown entity type " + data.front().text();
    for (int code : rule->required) {
        if (!find_group(data, code)) return "missing group " + std::to_string(code);
    }
    for (const Group& group : data) {
        Group checked;
        // A value passes only if make_group accepts it and gives back an equal group; one it would
        // have to convert is refused, not silently changed.
        if (!make_group(group.code, group.value, checked) || checked != group) {
            return "bad value in group " + std::to_string(group.code);
        }
    }
    if (data.front().text() == "INSERT") {
        const std::string block = group_text(data, 2);
        // A block enters blocks_ only when its ENDBLK arrives, so an INSERT inside a new
        // definition cannot refer to that same block.
        if (!blocks_.count(upper_name(block))) return "no block " + block;
    }
    return {};
}

// The one place where entities enter the drawing, shared by make(), commit_pending() and
// restore(). It neither writes the journal nor tells reactors; the callers that need this do it
// afterwards.
EntityRef Drawing::add(Entity entity, EntityRef owner, bool in_block) {
    ++changes_;
    // An entity from restore() may bring its handle along; one without gets the next free number
    // in hexadecimal, starting at "20" in a new drawing.
    if (entity.handle.empty()) {
        char text[24];
        std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(next_handle_++));
        entity.handle = text;
    }
    // The name is the position the entity is about to take, plus one, so it must be worked out
    // before the push_back.
    const EntityRef made{static_cast<std::uint32_t>(entities_.size() + 1)};
    entity.name = made;
    // A block's BLOCK entity owns itself and every member of the block.
    entity.owner = in_block && owner.id == 0 ? made : owner;
    const std::string layer = group_text(entity.data, 8);
    // Makes sure the layer has a record, so an entity may name a layer that does not exist yet.
    if (!layer.empty() && !tables_.find("LAYER", layer)) {
        tables_.put("LAYER", {{2, layer}, {62, std::int32_t{7}}, {6, std::string("CONTINUOUS")}});
    }
    entities_.push_back(std::move(entity));
    // Members of a block stay out of main_, which hides them from next() and last().
    if (!in_block) main_.push_back(made);
    return made;
}

// Gives the block a table record that leads to its BLOCK entity through group -2. `begin` must
// already have been added, since its name is stored; flags and base point are copied only when
// present.
void Drawing::register_block_record(const std::string& name, const Entity& begin) {
    GroupList record{{2, name}};
    if (const Group* flags = find_group(begin.data, 70)) record.push_back(*flags);
    if (const Group* base = find_group(begin.data, 10)) record.push_back(*base);
    record.push_back({-2, begin.name});
    tables_.put("BLOCK", std::move(record));
}

// Moves a finished sequence into the drawing. pending_ must not be empty. Its entities were
// checked as they arrived, so nothing is refused here.
Drawing::MakeResult Drawing::commit_pending() {
    // Emptied before anything is added, so reactors called at the end find no definition in
    // progress.
    std::vector<Entity> sequence = std::move(pending_);
    pending_.clear();
    pending_complex_.reset();
    const bool block = sequence.front().type() == "BLOCK";
    std::string block_name;
    bool anonymous = false;
    if (block) {
        Group* name = find_group(sequence.front().data, 2);
        // A name that begins with "*" asks for a generated one, whatever follows the star.
        anonymous = name->text().rfind('*', 0) == 0;
        while (anonymous) {  // the next "*U<n>" that no loaded block has taken
            // Writes through the pointer into the BLOCK entity, so that entity carries the final
            // name too. With the counter at 0 and *U1 already loaded, the loop tries *U1, then
            // settles on *U2.
            name->value = "*U" + std::to_string(++anonymous_blocks_);
            if (!blocks_.count(name->text())) break;
        }
        block_name = name->text();
    }
    EntityRef owner;
    EntityRef head;  // the open POLYLINE or INSERT, for its SEQEND's -2
    Block definition;
    std::vector<EntityRef> appended;
    for (Entity& entity : sequence) {
        const std::string type = entity.type();
        // The head's name exists only once the head has been added, so this group cannot be set
        // when the SEQEND arrives.
        if (type == "SEQEND") entity.data.push_back({-2, head});
        const EntityRef made = add(std::move(entity), owner, block);
        appended.push_back(made);
        if (opens_complex(entities_.back().data)) head = made;
        if (block) {
            // The first pass takes the owner that add() gave the BLOCK entity, which is itself,
            // and later members get the same one. If BLOCK becomes entity 11, then 11, 12 and 13
            // are all owned by 11. Outside a block, owner stays none.
            owner = entities_.back().owner;
            definition.members.push_back(made);
        }
    }
    if (block) {
        // Permission to redefine is used up by one completed block.
        redefining_.clear();
        definition.begin = definition.members.front();
        // Replaces an earlier definition of that name; its old entities remain in entities_ but
        // are no longer members.
        blocks_[upper_name(block_name)] = definition;
        register_block_record(block_name, *entity(definition.begin));
    }
    // Told once the whole sequence is in place.
    for (EntityRef made : appended) {
        note_change({EntityChange::Kind::kMade, made, {}, {}});
        reactors_.fire([made](DrawingReactor& reactor) { reactor.appended(made); });
    }
    if (!block) return {Made::kDone, {}, {}};
    // Only a generated name is returned, because the caller could not know it.
    if (anonymous) return {Made::kBlockDone, block_name, {}};
    return {Made::kDone, {}, {}};
}

// Every test comes before the first change, so a rejected entity leaves the drawing and an open
// sequence as they were. A simple entity is added at once; anything belonging to a sequence waits
// in pending_ until the sequence closes.
Drawing::MakeResult Drawing::make(const GroupList& list) {
    Entity entity;
    std::string error;
    if (!split(list, entity.data, entity.xdata, error)) return {Made::kRejected, {}, error};
    error = check(entity.data);
    if (!error.empty()) return {Made::kRejected, {}, error};
    const std::string type = entity.type();
    // Looking at the first pending entity is enough, because a BLOCK is refused while anything is
    // pending.
    const bool block_open = !pending_.empty() && pending_.front().type() == "BLOCK";
    // Points into pending_, so it may be used only until the push_back below.
    const Entity* complex = pending_complex_ ? &pending_[*pending_complex_] : nullptr;
    const auto reject = [](std::string why) { return MakeResult{Made::kRejected, {}, why}; };
    if (type == "BLOCK") {
        if (!pending_.empty()) return reject("a definition is in progress");
        const std::string block = upper_name(group_text(entity.data, 2));
        // allow_redefinition() lifts this refusal for the one name it was given.
        if (blocks_.count(block) && block != redefining_) return reject("block exists");
    } else if (type == "ENDBLK") {
        // A POLYLINE or INSERT still open inside the block must get its SEQEND before the ENDBLK.
        if (!block_open || complex) return reject("no block definition in progress");
    } else if (type == "VERTEX" || type == "ATTRIB" || type == "SEQEND") {
        // SEQEND has no required head, since it closes a POLYLINE and an INSERT alike.
        const char* head = type == "VERTEX" ? "POLYLINE" : type == "ATTRIB" ? "INSERT" : nullptr;
        if (!complex || (head && complex->type() != head)) return reject("no complex entity");
    } else if (complex) {
        return reject("a complex entity is in progress");
    }
    const bool opens = opens_complex(entity.data) || type == "BLOCK";
    if (!opens && pending_.empty()) {
        const EntityRef made = add(std::move(entity), {}, false);
        note_change({EntityChange::Kind::kMade, made, {}, {}});
        reactors_.fire([made](DrawingReactor& reactor) { reactor.appended(made); });
        return {Made::kDone, {}, {}};
    }
    // The size before the push is the index the entity will have: after BLOCK and LINE, a POLYLINE
    // gets 2.
    if (opens_complex(entity.data)) pending_complex_ = pending_.size();
    if (type == "SEQEND") pending_complex_.reset();
    pending_.push_back(std::move(entity));
    // Inside a block a SEQEND ends only its complex entity, and the block waits for ENDBLK.
    // Elsewhere the SEQEND completes the sequence.
    const bool closes = type == "ENDBLK" || (type == "SEQEND" && !block_open);
    return closes ? commit_pending() : MakeResult{Made::kPending, {}, {}};
}

// Also withdraws a permission given by allow_redefinition(), so it cannot carry over to a later
// block.
void Drawing::drop_pending() {
    redefining_.clear();
    pending_.clear();
    pending_complex_.reset();
}

bool Drawing::modify(const GroupList& list) {
    const Group* name_group = find_group(list, -1);
    if (!name_group) return false;
    Entity* target = find(name_group->name());
    if (!target || target->erased) return false;
    Entity changes;
    std::string error;
    if (!split(list, changes.data, changes.xdata, error)) return false;
    // Changes are merged into a copy, so any return of false further down leaves the entity
    // untouched.
    GroupList data = target->data;
    for (const Group& group : changes.data) {
        if (group.code == 0) {
            // Repeating the present type is accepted, which lets a list obtained from get() be
            // edited and passed back.
            if (group.text() != target->type()) return false;
            continue;
        }
        if (Group* existing = find_group(data, group.code)) {
            *existing = group;
        } else {
            data.push_back(group);
        }
    }
    if (!check(data).empty()) return false;
    // Must come before the assignment below, because undo needs the old data and extended data.
    note_change({EntityChange::Kind::kModified, target->name, target->data, target->xdata});
    target->data = std::move(data);
    merge_extended_data(target->xdata, std::move(changes.xdata));
    const std::string layer = group_text(target->data, 8);
    if (!layer.empty() && !tables_.find("LAYER", layer)) {
        tables_.put("LAYER", {{2, layer}, {62, std::int32_t{7}}, {6, std::string("CONTINUOUS")}});
    }
    ++changes_;
    // Copied out of `target` because a reactor that adds entities could move entities_ and leave
    // the pointer dangling.
    const EntityRef changed = target->name;
    reactors_.fire([changed](DrawingReactor& reactor) { reactor.modified(changed); });
    return true;
}

bool Drawing::parse_extended_data(const GroupList& data, std::vector<AppData>& xdata) const {
    // Putting -3 in front makes split() start in its extended phase, so the same rules apply as
    // for a full entity list.
    GroupList list{{-3, std::monostate{}}};
    list.insert(list.end(), data.begin(), data.end());
    GroupList plain;
    std::string error;
    return split(list, plain, xdata, error);
}

bool Drawing::set_extended_data(EntityRef name, const GroupList& data) {
    Entity* target = find(name);
    // A table record is looked for only when no entity has the name.
    TableRecord* record = target ? nullptr : tables_.find(name);
    if ((!target || target->erased) && !record) return false;
    std::vector<AppData> xdata;
    if (!parse_extended_data(data, xdata)) return false;
    if (target != nullptr) {
        // Only an entity's change goes into the journal and to the reactors; for a table record
        // just the change count moves.
        note_change({EntityChange::Kind::kModified, name, target->data, target->xdata});
    }
    merge_extended_data(target ? target->xdata : record->xdata, std::move(xdata));
    ++changes_;
    if (target != nullptr) {
        reactors_.fire([name](DrawingReactor& reactor) { reactor.modified(name); });
    }
    return true;
}

std::optional<GroupList> Drawing::get(EntityRef name,
                                      const std::vector<std::string>& applications) const {
    const Entity* found = entity(name);
    if (const TableRecord* record = found ? nullptr : tables_.find(name)) {
        GroupList list{{-1, name}};  // a symbol table record's data
        list.insert(list.end(), record->data.begin(), record->data.end());
        append_xdata(list, record->xdata, applications);
        return list;
    }
    if (!found || found->erased) return std::nullopt;
    // The handle is placed right after the type, so the stored data is continued from its second
    // group. This needs data that begins with group 0.
    GroupList list{{-1, found->name}, found->data.front(), {5, found->handle}};
    list.insert(list.end(), found->data.begin() + 1, found->data.end());
    append_xdata(list, found->xdata, applications);
    return list;
}

bool Drawing::set_erased(EntityRef name, bool erased) {
    Entity* target = find(name);
    if (!target || target->erased == erased) return false;
    const bool complex = opens_complex(target->data);
    // Only the head is journalled and reported: undo calls this method for the head again, and the
    // sub-entities follow.
    note_change({erased ? EntityChange::Kind::kErased : EntityChange::Kind::kRestored, name, {}, {}});
    target->erased = erased;
    ++changes_;
    // Relies on commit_pending() adding a sequence without gaps. With a POLYLINE at 5 and its
    // SEQEND at 8, the loop sets 6, 7 and 8, then stops. For a simple entity `complex` is false
    // and the loop does not run.
    for (std::uint32_t id = name.id + 1; complex && id <= entities_.size(); ++id) {
        Entity& sub = entities_[id - 1];
        sub.erased = erased;
        if (sub.type() == "SEQEND") break;
    }
    reactors_.fire([name, erased](DrawingReactor& reactor) { reactor.erased(name, erased); });
    return true;
}

// `after` may itself be erased, so a walk can go on after erasing the entity it stands on. A name
// outside the main list, such as a block member's, gives none.
EntityRef Drawing::next(EntityRef after) const {
    auto at = main_.begin();
    if (after.id != 0) {
        at = std::find(main_.begin(), main_.end(), after);
        if (at == main_.end()) return {};
        ++at;
    }
    for (; at != main_.end(); ++at) {
        if (!entity(*at)->erased) return *at;
    }
    return {};
}

EntityRef Drawing::last() const {
    for (auto at = main_.rbegin(); at != main_.rend(); ++at) {
        const Entity* found = entity(*at);
        // The last entity is the head of a complex entity, not its sub-entities.
        if (!found->erased && !is_sub_entity(found->type())) return *at;
    }
    return {};
}

// Compares without regard to case, and tells an erased entity from an unknown handle by the error
// number.
Drawing::HandleLookup Drawing::by_handle(const std::string& handle) const {
    for (const Entity& found : entities_) {
        if (platform::equal_case_blind(found.handle, handle)) {
            if (found.erased) return {{}, kErrnoErasedHandle};
            return {found.name, 0};
        }
    }
    return {{}, kErrnoUnknownHandle};
}

std::vector<EntityRef> Drawing::block_members(const std::string& block) const {
    const auto found = blocks_.find(upper_name(block));
    return found == blocks_.end() ? std::vector<EntityRef>{} : found->second.members;
}

std::vector<std::string> Drawing::block_names() const {
    std::vector<std::string> names;
    // The order comes from the upper-case keys, while each name is returned as its BLOCK entity
    // spells it.
    for (const auto& [key, block] : blocks_)
        names.push_back(group_text(entity(block.begin)->data, 2));
    return names;
}

// Changes made while undoing are not recorded. Otherwise set_erased() would add an entry for each
// one undo_to() removes, and its loop would not end.
void Drawing::note_change(EntityChange change) {
    if (!undoing_) journal_.push_back(std::move(change));
}

// `keep` is a journal_size() taken earlier: with 7 entries and a keep of 4, entries 7, 6 and 5 are
// taken back in that order. A keep at or above the present size does nothing.
void Drawing::undo_to(std::size_t keep) {
    undoing_ = true;
    while (journal_.size() > keep) {
        EntityChange change = std::move(journal_.back());
        journal_.pop_back();
        switch (change.kind) {
            case EntityChange::Kind::kMade:
            case EntityChange::Kind::kRestored:
                set_erased(change.entity, true);
                break;
            case EntityChange::Kind::kErased:
                set_erased(change.entity, false);
                break;
            // Old data goes straight back without check() or modify(), since the entity held
            // exactly this before.
            case EntityChange::Kind::kModified: {
                Entity* target = find(change.entity);
                target->data = std::move(change.data);
                target->xdata = std::move(change.xdata);
                ++changes_;
                const EntityRef changed = change.entity;
                reactors_.fire([changed](DrawingReactor& reactor) { reactor.modified(changed); });
                break;
            }
        }
    }
    undoing_ = false;
}

std::string Drawing::handle_seed() const {
    char text[24];
    // Formats the number add() would use next, without using it up.
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(next_handle_));
    return text;
}

EntityRef Drawing::restore(Entity entity, const std::string& block) {
    const unsigned long long value = std::strtoull(entity.handle.c_str(), nullptr, 16);
    // Keeps new handles clear of loaded ones: after handle "2F" the seed is at least 30
    // hexadecimal, and a lower handle does not move it back. An empty handle reads as 0, and add()
    // then assigns one.
    next_handle_ = std::max<std::uint64_t>(next_handle_, value + 1);
    EntityRef owner;
    Block* definition = nullptr;
    if (!block.empty()) {
        // The first member creates an empty definition whose begin is none, so add() makes that
        // entity its own owner. A block's BLOCK entity must therefore be restored before its other
        // members.
        definition = &blocks_[upper_name(block)];
        owner = definition->begin;
    }
    const bool erased = entity.erased;
    const EntityRef made = add(std::move(entity), owner, definition != nullptr);
    entities_.back().erased = erased;
    if (definition) {
        if (definition->members.empty()) {
            // Later members find their owner through this, so it is set as soon as the first one
            // has its name.
            definition->begin = made;
            register_block_record(block, entities_.back());
        }
        definition->members.push_back(made);
    }
    return made;
}

}  // namespace quillhost::model
