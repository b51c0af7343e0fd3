// Selections the user makes at the host's "Select objects:" prompt under a modifier string: the
// mode the programs send as text (a '+' or '-', mode words, then ':' and modifier words, as in
// "+W:$K" or ":N"), answered from the scripted answers.
//
// Mode words (at most one of W, C, B, F picks; without one a point picks as "."):
//   X L P I   every entity, the last one, the previous set, the implied set: taken at once
//   .         a point answer picks the entity at it
//   W C       two point answers make a window, a crossing window
//   B         two point answers make a box: a window when the second lies right of the first,
//             else a crossing window
//   F         point answers up to an empty one make a fence (the empty answer also ends the
//             selection)
//   G         a keyword answer names a layer: its entities are picked
//   #         one pick ends the selection
//   M         several picks, up to an empty answer (as without it)
//   -         picks take entities out of those already taken; A takes them in again
// Modifiers:
//   $         the two prompts the program gave replace "Select objects:" and "Remove objects:"
//   K         a keyword answer from the program's keyword list goes to the program (the host
//             asks it during the selection) and the selection goes on
//   N         an entity pick inside block references takes the nested entity, not the outermost
//             reference
//   D         an entity picked again is taken again (the set holds it twice)
//   ?         with taken modes (X L P I) the user is still asked for picks
// Every pick, keyword or point passes the filter list. A cancel cancels the selection; a
// keyword that means nothing here prints "*Invalid selection*" and the next answer is asked.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "standins/host/model/drawing.h"

namespace quillhost::model {

class HostModel;

struct SelectionWords {
    bool removing = false;  // a leading '-' without 'A'
    std::string modes;      // the mode words, one character each
    std::string modifiers;  // the modifier words without their ':'

    bool mode(char word) const { return modes.find(word) != std::string::npos; }
    bool modifier(char word) const { return modifiers.find(word) != std::string::npos; }
};

// The words of a modifier string ("+W:$K"); nothing when it is none or holds an unknown word.
std::optional<SelectionWords> read_selection_words(const std::string& text);

class InteractiveSelection {
  public:
    InteractiveSelection(SelectionWords words, std::array<std::string, 2> prompts,
                         std::string keywords, GroupList filter);

    enum class Step { kDone, kCancelled, kKeyword };
    // Takes answers from the model until the selection ends (kDone: entities()), is cancelled,
    // or a keyword of the program's list is answered (kKeyword: keyword(); run() again goes on).
    Step run(HostModel& model);

    const std::vector<EntityRef>& entities() const { return taken_; }
    const std::string& keyword() const { return keyword_; }

  private:
    // Takes the picked entities in or, when `removing`, out.
    void take(HostModel& model, const std::vector<EntityRef>& picked, bool removing);
    static std::vector<EntityRef> picked_by(const HostModel& model, const std::string& mode,
                                            std::vector<Point> points, const GroupList& filter);
    bool is_program_keyword(const std::string& word) const;

    SelectionWords words_;
    std::array<std::string, 2> prompts_;
    std::string keywords_;
    GroupList filter_;
    bool started_ = false;
    std::vector<Point> points_;  // of a window, box or fence being answered
    std::vector<EntityRef> taken_;
    std::string keyword_;
};

}  // namespace quillhost::model
