// Host commands as the programs send them, one word at a time: every command is recorded word
// by word, and those whose effect the programs rely on are carried out on the model when the
// command is complete:
//   UNDO      _BEGIN, _END (groups), _MARK, _BACK (back to the last mark, or to the start:
//             the entity changes since are taken back, newest first); U takes back the last
//             step, a command outside a group or a whole group
//   LAYER     _SET, _MAKE, _NEW name (a name not valid for a table is refused); _COLOR colour
//             layer; _LTYPE type layer; _LOCK, _UNLOCK layers
//   LINETYPE  _LOAD name (file)
//   UCS       _W, _PREV, _SAVE/_RESTORE/_DELETE name, _3 or _3P three points, _Z angle, _S
//   VIEW      _SAVE, _RESTORE, _DELETE name
//   ZOOM      _C centre [height], _W corner corner, or "nX" (n times as large); the view
//             changes through VIEWCTR and VIEWSIZE
//   PAN       two points: the drawing moves from the first to the second
//   SELECT    selection sets and entities (a pause "\" answered with a pick adds one) up to an
//             empty word: they become the previous set
//   MOVE, SCALE  a set or an entity, "", base point, displacement or factor, or SCALE's _R with
//             the reference length and the new length (a pause "\" takes the scripted pause
//             answer)
//   LINE      points, "": LASTPOINT becomes the last point
//   DIM, DIM1 the dimensioning command (DIM until EXIT, DIM1 for one subcommand, with the
//             subcommand in the same command or the next): SAVE name (an existing style only
//             when "_Yes" follows), RESTORE name, or a dimension variable and its value ("."
//             empties a text); CMDNAMES is "DIM" or "DIM1" meanwhile
//   RENAME    _D old new: a dimension style
// Words may carry a leading "_" (English) or "." and are compared case-blind.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "standins/host/model/group.h"

namespace quillhost::model {

// One word of a command: a string, real, integer, point or entity name (GroupValue), or a
// selection set.
struct CommandWord {
    GroupValue value;
    bool selection_set = false;  // value is the set's name as an integer
    Point pick{};                // the pick point of an entity word

    static CommandWord text(std::string word) { return {std::move(word), false, {}}; }
    static CommandWord set(std::int32_t name) { return {name, true, {}}; }
    // The word as the transcript shows it.
    std::string shown() const;
};

// A word's text without its "_" or "." prefix, upper-cased; empty for other values.
std::string keyword(const CommandWord& word);
// A word's text; empty for other values.
std::string text_of(const CommandWord& word);

struct RecordedCommand {
    std::vector<std::string> words;
    bool carried_out = false;  // the model acted on it
};

}  // namespace quillhost::model
