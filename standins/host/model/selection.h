// Selection sets: the host's open sets (at most `max_open`, 128 by default), and the selection
// of entities by mode, points and a filter list.
//
// Modes, as the programs send them (upper case):
//   "X" every entity           "W"  inside a window      "C"  inside or crossing a window
//   "L" the last entity        "WP" inside a polygon     "CP" inside or crossing a polygon
//   "P" the previous set       "F"  crossing a fence     "."  the entity at a point
//   "I" the implied set (the one picked before the command)
// Filters: groups compared with the entity's group of the same code; strings (0 type, 2 name,
// 8 layer, ...) as wildcard patterns; -3 with 1001 groups: the entity has extended data of each
// application named.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "standins/host/model/drawing.h"

namespace quillhost::model {

// Case-blind wildcard matching: '*' any run, '?' one character, '#' a digit, '@' a letter,
// '.' a character that is neither, ',' separates alternatives, a leading '~' negates.
//   matches_wildcard("LINE", "L*")      true      matches_wildcard("ARC", "LINE,ARC")  true
//   matches_wildcard("L1", "L#")        true      matches_wildcard("LINE", "~L*")      false
bool matches_wildcard(const std::string& text, const std::string& pattern);

bool passes_filter(const Entity& entity, const GroupList& filter);

struct Selection {
    std::string mode;
    std::vector<Point> points;
    GroupList filter;
};

// The entities the selection takes, in drawing order. `tolerance` is the pick distance of
// mode "."; `previous` and `implied` are the sets of modes "P" and "I". Nothing for an unknown
// mode or missing points.
std::optional<std::vector<EntityRef>> select_entities(const Drawing& drawing,
                                                      const Selection& selection, double tolerance,
                                                      const std::vector<EntityRef>& previous,
                                                      const std::vector<EntityRef>& implied);

class SelectionSets {
  public:
    explicit SelectionSets(std::size_t max_open = 128) : max_open_(max_open) {}

    // Opens a set; its name (from 1), or nothing when `max_open` sets are open. The set
    // becomes the previous set.
    std::optional<std::int32_t> open(std::vector<EntityRef> entities);
    bool release(std::int32_t set);
    const std::vector<EntityRef>* find(std::int32_t set) const;
    // Adds an entity (once); false for an unknown set.
    bool add(std::int32_t set, EntityRef entity);
    // Removes a member; false for an unknown set or an entity that is not in it.
    bool remove(std::int32_t set, EntityRef entity);
    std::size_t open_count() const { return sets_.size(); }

    const std::vector<EntityRef>& previous() const { return previous_; }
    void set_previous(std::vector<EntityRef> entities) { previous_ = std::move(entities); }

  private:
    std::size_t max_open_;
    std::int32_t next_name_ = 1;
    std::map<std::int32_t, std::vector<EntityRef>> sets_;
    std::vector<EntityRef> previous_;
};

}  // namespace quillhost::model
