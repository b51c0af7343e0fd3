// The words of a modifier string and the user's picks under them.
#include "standins/host/model/interactive_selection.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

#include "platform/case_blind.h"
#include "standins/host/model/host_model.h"

namespace quillhost::model {
namespace {

// Capitals only, because read_selection_words() raises each letter before it looks here. A letter
// in neither of the next two lists, such as G or #, takes nothing by itself but changes how run()
// treats the answers.
constexpr const char* kModeWords = "XLPI.WCBFG#MA";
constexpr const char* kModifierWords = "$KND?";
constexpr const char* kTakenModes = "XLPI";
constexpr const char* kPickModes = "WCBF";

}  // namespace

// Splits at the colon: "+-w:$k" gives modes "W", modifiers "$K" and removing set. Nothing is
// returned for text that is empty or does not start with a sign or a colon.
std::optional<SelectionWords> read_selection_words(const std::string& text) {
    if (text.empty() || std::strchr("+-:", text[0]) == nullptr) return std::nullopt;
    SelectionWords words;
    bool in_modifiers = false;
    bool minus = false;
    for (const char raw : text) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        if (c == ':') {
            in_modifiers = true;
        } else if (c == '+' || c == '-') {
            // Signs belong to the modes, so one after the colon refuses the whole text.
            if (in_modifiers) return std::nullopt;
            minus = minus || c == '-';
        } else if (std::strchr(in_modifiers ? kModifierWords : kModeWords, c) != nullptr) {
            (in_modifiers ? words.modifiers : words.modes) += c;
        } else {
            return std::nullopt;
        }
    }
    // Counts letters, not distinct modes, so "+WW" is refused just like "+WC"; run() can follow
    // one pick method only.
    const auto picks = std::count_if(words.modes.begin(), words.modes.end(),
                                     [](char c) { return std::strchr(kPickModes, c) != nullptr; });
    if (picks > 1) return std::nullopt;
    // A overrides a minus wherever the two stand, so "-A" adds.
    words.removing = minus && !words.mode('A');
    return words;
}

InteractiveSelection::InteractiveSelection(SelectionWords words, std::array<std::string, 2> prompts,
                                           std::string keywords, GroupList filter)
    : words_(std::move(words)),
      prompts_(std::move(prompts)),
      keywords_(std::move(keywords)),
      filter_(std::move(filter)) {}

// A refused selection becomes an empty one here, so take() reports it as "0 found".
std::vector<EntityRef> InteractiveSelection::picked_by(const HostModel& model,
                                                       const std::string& mode,
                                                       std::vector<Point> points,
                                                       const GroupList& filter) {
    return model.selected({mode, std::move(points), filter}).value_or(std::vector<EntityRef>{});
}

// Keeps the order of picking. Without D an entity already taken is skipped silently; with D it is
// listed again, and removing it then drops one copy per pick.
void InteractiveSelection::take(HostModel& model, const std::vector<EntityRef>& picked,
                                bool removing) {
    for (EntityRef name : picked) {
        const auto at = std::find(taken_.begin(), taken_.end(), name);
        if (removing) {
            if (at != taken_.end()) taken_.erase(at);
        } else if (at == taken_.end() || words_.modifier('D')) {
            taken_.push_back(name);
        }
    }
    if (picked.empty()) model.print("0 found");
}

// Matches whole words between blanks: with K and the list "Yes No", "yes" matches but "y" does
// not.
bool InteractiveSelection::is_program_keyword(const std::string& word) const {
    if (!words_.modifier('K')) return false;
    std::istringstream list(keywords_);
    for (std::string keyword; list >> keyword;) {
        if (platform::equal_case_blind(keyword, word)) return true;
    }
    return false;
}

InteractiveSelection::Step InteractiveSelection::run(HostModel& model) {
    // run() can be called again after kKeyword: the automatic modes are not repeated, and the
    // entities and points gathered so far still stand.
    if (!started_) {
        started_ = true;
        for (const char mode : words_.modes) {
            if (std::strchr(kTakenModes, mode) != nullptr) {
                // Adds even under a minus, so "-X:?" first fills the set and the later picks take
                // entities out of it.
                take(model, picked_by(model, std::string(1, mode), {}, filter_), false);
            }
        }
        const bool taken_mode = std::any_of(words_.modes.begin(), words_.modes.end(), [](char c) {
            return std::strchr(kTakenModes, c) != nullptr;
        });
        if (taken_mode && !words_.modifier('?')) return Step::kDone;
    }
    const auto pick_mode = std::find_if(words_.modes.begin(), words_.modes.end(), [](char c) {
        return std::strchr(kPickModes, c) != nullptr;
    });
    const char method = pick_mode == words_.modes.end() ? '.' : *pick_mode;
    const std::string prompt = words_.modifier('$') ? prompts_[words_.removing ? 1 : 0]
                               : words_.removing    ? "Remove objects:"
                                                    : "Select objects:";
    for (;;) {
        const PromptAnswer answer = model.ask(prompt);
        std::optional<std::vector<EntityRef>> picks;  // nothing: no pick yet
        switch (answer.kind) {
            case PromptAnswer::Kind::kCancel:
                return Step::kCancelled;
            case PromptAnswer::Kind::kEmpty:
                // Enter is what closes a fence, since its number of points is open. A single
                // point, or an unfinished window, is dropped.
                if (method == 'F' && points_.size() >= 2) {
                    take(model, picked_by(model, "F", points_, filter_), words_.removing);
                }
                return Step::kDone;
            case PromptAnswer::Kind::kKeyword:
                // Tested before the layer names of G, so a word that is both goes back to the
                // program.
                if (is_program_keyword(answer.keyword)) {
                    keyword_ = answer.keyword;
                    return Step::kKeyword;
                }
                if (words_.mode('G')) {
                    GroupList on_layer = filter_;
                    on_layer.push_back({8, answer.keyword});
                    picks = picked_by(model, "X", {}, on_layer);
                }
                break;
            case PromptAnswer::Kind::kValue:
                if (const auto* name = std::get_if<EntityRef>(&answer.value)) {
                    // Containers run innermost first, so without N the pick counts as the
                    // outermost block reference.
                    const EntityRef entity = answer.containers.empty() || words_.modifier('N')
                                                 ? *name
                                                 : answer.containers.back();
                    const Entity* found = model.drawing().entity(entity);
                    // Set even when the entity fails the test below, so that the answer counts as
                    // "0 found" and not as invalid.
                    picks.emplace();
                    if (found && !found->erased && passes_filter(*found, filter_)) {
                        picks->push_back(entity);
                    }
                } else if (const auto* point = std::get_if<Point>(&answer.value)) {
                    points_.push_back(*point);
                    if (method == '.') {
                        picks = picked_by(model, ".", points_, filter_);
                    } else if (method != 'F' && points_.size() == 2) {
                        // For B the direction decides: x from 0 to 5 is a window, from 5 to 0 a
                        // crossing; equal x is a window.
                        const bool window =
                            method == 'W' || (method == 'B' && points_[1][0] >= points_[0][0]);
                        picks = picked_by(model, window ? "W" : "C", points_, filter_);
                    } else {
                        // Goes straight to the next prompt, past the clearing of the points and
                        // the message for an invalid answer.
                        continue;  // more points to come
                    }
                    points_.clear();
                }
                break;
        }
        // An invalid answer is asked again and does not use up the single pick of #, whereas an
        // empty pick does.
        if (!picks) {
            model.print("*Invalid selection*");
            continue;
        }
        take(model, *picks, words_.removing);
        if (words_.mode('#')) return Step::kDone;
    }
}

}  // namespace quillhost::model
