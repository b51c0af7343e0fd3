// The drawing's entities: group-coded lists with handles and owners, extended data by registered
// application, erase and unerase, the complex entities (POLYLINE ... SEQEND, INSERT with
// attributes ... SEQEND) and block definitions (BLOCK ... ENDBLK, anonymous "*U" blocks) that
// entmake builds up one entity at a time.
//
// An entity's stored data begins with its group 0 and holds no -1, 5 or extended-data groups:
// those are added by get(). Entities are never removed; erased ones are skipped by the walks and
// come back with unerase. Entity names are indices from 1 and are never reused.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/host/model/drawing_reactors.h"
#include "standins/host/model/group.h"
#include "standins/host/model/tables.h"

namespace quillhost::model {

struct Entity {
    EntityRef name;
    std::string handle;  // hexadecimal, upper case
    EntityRef owner;     // the block's BLOCK entity for block members, else none
    bool erased = false;
    GroupList data;
    std::vector<AppData> xdata;

    std::string type() const { return group_text(data, 0); }
};

// VERTEX, ATTRIB and SEQEND: the parts of a complex entity after its head.
bool is_sub_entity(const std::string& type);

// Host error numbers of the handle lookup.
inline constexpr int kErrnoErasedHandle = 13;
inline constexpr int kErrnoUnknownHandle = 14;

// One change of an entity as undo takes it back: made, erased, restored, or modified (with the
// data and extended data it had before).
struct EntityChange {
    enum class Kind { kMade, kErased, kRestored, kModified };
    Kind kind;
    EntityRef entity;
    GroupList data;
    std::vector<AppData> xdata;
};

// Each application's new data replaces its old; one without groups loses its data.
void merge_extended_data(std::vector<AppData>& target, std::vector<AppData> changes);

class Drawing {
  public:
    explicit Drawing(Tables& tables) : tables_(tables) {}

    enum class Made {
        kDone,       // the entity is in the drawing
        kPending,    // a complex entity or block definition is still open
        kBlockDone,  // an anonymous block is complete; `block_name` is its name
        kRejected,   // nothing changed; `error` says why
    };
    struct MakeResult {
        Made outcome;
        std::string block_name;
        std::string error;
    };

    // entmake: checks the list (type, required groups, layer, registered applications, the
    // order of complex entities) and adds the entity. A new layer is added to the LAYER table.
    MakeResult make(const GroupList& list);
    // Drops an open complex entity or block definition (entmake of no list).
    void drop_pending();
    // The next definition of the block `name` (upper case) replaces the one the drawing has;
    // its references then show the new one.
    void allow_redefinition(std::string name) { redefining_ = std::move(name); }
    bool pending() const { return !pending_.empty(); }

    // entmod: the -1 group names the entity; the other groups replace those of the same code
    // (or are appended), extended data after -3 replaces that application's (an application
    // with no groups loses its data). False, with nothing changed, for an unknown or erased
    // entity, a changed type or a bad group.
    bool modify(const GroupList& list);
    // The extended data of an entity or a table record's entity name replaced as modify()
    // replaces it: from a list of 1001 groups each followed by its data. False, with nothing
    // changed, for an unknown or erased name, an unregistered application or a bad group.
    bool set_extended_data(EntityRef name, const GroupList& data);
    // Such a list of 1001 groups and their data as each application's data; false for an
    // unregistered application or a group that is not extended data.
    bool parse_extended_data(const GroupList& data, std::vector<AppData>& xdata) const;

    // The data list: (-1 . name) (0 . type) (5 . handle), the data, then, when `applications`
    // names some (or "*" for every one) that have data, -3 and each one's 1001 group and data.
    // A table record's entity name gives (-1 . name) and the record's data, with its extended
    // data the same way. Nothing for an unknown or erased entity.
    std::optional<GroupList> get(EntityRef name,
                                 const std::vector<std::string>& applications) const;

    // Erases (true) or restores (false); erasing a POLYLINE or INSERT takes its sub-entities
    // along. False when the entity is unknown or already in that state.
    bool set_erased(EntityRef name, bool erased);

    // The walk of the drawing's main list: the first entity after `after` (none: the first one)
    // that is not erased; none at the end. Block members are not in the main list.
    EntityRef next(EntityRef after) const;
    EntityRef last() const;

    struct HandleLookup {
        EntityRef name;
        int error = 0;  // kErrnoErasedHandle, kErrnoUnknownHandle
    };
    HandleLookup by_handle(const std::string& handle) const;

    const Entity* entity(EntityRef name) const;
    const std::vector<EntityRef>& main_list() const { return main_; }
    // Every change so far: entities made, modified, erased or restored (ENTMODS).
    std::uint32_t changes() const { return changes_; }
    // The members of a block definition, BLOCK and ENDBLK included; empty for no such block.
    std::vector<EntityRef> block_members(const std::string& block) const;
    // The names of the block definitions, in name order.
    std::vector<std::string> block_names() const;
    std::size_t entity_count() const { return entities_.size(); }
    // The reactors told of every change made from now on (not of restore()).
    DrawingReactors& reactors() { return reactors_; }

    // The entity changes made so far, oldest first (loading a drawing makes none), and their
    // undoing: the changes after the first `keep` taken back, newest first, each telling the
    // reactors as the change itself would (a make is undone by erasing the entity).
    std::size_t journal_size() const { return journal_.size(); }
    void undo_to(std::size_t keep);

    // The next free handle, as HANDSEED reports it.
    std::string handle_seed() const;
    // Restores a stored entity as it was (loading a drawing); the handle seed moves past it.
    // Block members name their block with `block`.
    EntityRef restore(Entity entity, const std::string& block = {});

  private:
    struct Block {
        EntityRef begin;
        std::vector<EntityRef> members;
    };
    Entity* find(EntityRef name);
    std::string check(const GroupList& data) const;  // the reason a list cannot be made, or empty
    bool split(const GroupList& list, GroupList& data, std::vector<AppData>& xdata,
               std::string& error) const;
    // Adds to the main list, or with `in_block` to a block owned by `owner` (none: the BLOCK
    // entity being added owns itself).
    EntityRef add(Entity entity, EntityRef owner, bool in_block);
    MakeResult commit_pending();
    void register_block_record(const std::string& name, const Entity& begin);

    Tables& tables_;
    std::vector<Entity> entities_;
    std::vector<EntityRef> main_;
    void note_change(EntityChange change);

    std::uint32_t changes_ = 0;
    DrawingReactors reactors_;
    std::vector<EntityChange> journal_;
    std::string redefining_;
    bool undoing_ = false;
    std::map<std::string, Block> blocks_;  // by upper-case name
    std::vector<Entity> pending_;          // an open complex entity or block definition
    // The open POLYLINE or INSERT among the pending entities, kept as they arrive so that each
    // entity costs the same however large the definition grows.
    std::optional<std::size_t> pending_complex_;
    std::uint64_t next_handle_ = 0x20;
    int anonymous_blocks_ = 0;
};

}  // namespace quillhost::model
