// The dimension style list: names and families, building it from the host, saving it.
#include "programs/tavrel/tvr_dimstyle_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Turns the host's DIMSTYLE table into a sorted list of owned entries and later writes the edited
// ones back as dimensioning commands. Building collects the names first and loads values only
// where a missing parent or the current style needs them; it then sets the working copy from the
// host's variables and adds a "+" entry when these differ from the current style. Saving goes by
// the names and flags the entries have by then. It overwrites the host's dimension variables on
// the way, so it ends by restoring the current style when there is one.
constexpr const char* kDefaultStyleName = "<default>";

// The list's order: "<default>" before every other name, the rest byte by byte as unsigned.
bool style_sorts_before(const std::string& a, const std::string& b) {
    // Testing `b` first makes two default names equal, neither before the other, as a consistent
    // order requires.
    if (b == kDefaultStyleName) return false;
    if (a == kDefaultStyleName) return true;
    const int compared = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    // When one name begins the other the shorter sorts first: "ISO" and "ISO$0" agree over three
    // bytes, then 3 < 5 decides.
    return compared != 0 ? compared < 0 : a.size() < b.size();
}

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether `text` at `at` holds `count` hex digits.
bool hex_digits(const std::string& text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!is_hex(text[i])) return false;
    }
    return true;
}

std::string host_text(const char* name) {
    QelItem value{};
    if (qel_getvar(name, &value) != RTNORM || value.type != RV_STRING) return {};
    return value.value.string != nullptr ? value.value.string : "";
}

// The result points into `list`, so it must be copied before the list is freed. A missing group
// gives empty text.
const char* item_text(const QelItem* list, int group) {
    const QelItem* item = tvr_find_item(list, group);
    return item != nullptr && item->value.string != nullptr ? item->value.string : "";
}

int layer_colour() {
    QelItem* layer = qel_tablefind("LAYER", host_text("CLAYER").c_str(), 0);
    const QelItem* colour = tvr_find_item(layer, 62);
    // The colour number of a layer that is off is negative, so -3 gives 3. It must be read before
    // the list is freed.
    const int result = colour != nullptr ? std::abs(colour->value.int16) : 0;
    qel_freelist(layer);
    return result;
}

// The entry's values, loaded from its DIMSTYLE record when not yet loaded.
DimStyleVars& loaded_values(DimStyleEntry* entry) {
    if (!entry->values) entry->values = std::make_unique<DimStyleVars>();
    // The flag decides, not the pointer, so values already loaded and perhaps edited are not
    // overwritten from the record.
    if ((entry->flags & kDimEntryLoaded) == 0) {
        dstyle_load_style(entry->values.get(), entry->name.c_str());
        entry->flags |= kDimEntryLoaded;
    }
    return *entry->values;
}

void send(const char* word) {
    qel_command(RV_STRING, word, 0);
}
void send(const char* word, const std::string& name) {
    qel_command(RV_STRING, word, RV_STRING, name.c_str(), 0);
}
void send_dim_once(int dim_mode) {
    // DIM1 accepts a single subcommand, so outside dimensioning mode it has to be sent again
    // before each one.
    if (!dim_mode) send("._DIM1");
}
void send_save(const std::string& name, bool replace) {
    if (replace) {
        // "_Yes" answers the question whether to redefine the style that already has this name.
        qel_command(RV_STRING, "_.SAVE", RV_STRING, name.c_str(), RV_STRING, "_Yes", 0);
    } else {
        send("_.SAVE", name);
    }
}
// RENAME is no subcommand of DIM: the dimensioning command is left for it and entered again.
void send_rename(const DimStyleEntry& entry, int dim_mode) {
    if (dim_mode) send("_.EXIT");
    qel_command(RV_STRING, "_.RENAME", RV_STRING, "_D", RV_STRING, entry.drawing_name.c_str(),
                RV_STRING, entry.name.c_str(), 0);
    if (dim_mode) send("_.DIM");
}

}  // namespace

DimStyleEntry* dstyle_find(const std::string& name, const DimStyleList& list) {
    for (const auto& entry : list) {
        if (tvr_compare_nocase(entry->name.c_str(), name.c_str()) == 0) return entry.get();
    }
    return nullptr;
}

DimStyleEntry* dstyle_new_entry(const std::string& name, DimStyleList* list) {
    auto at = list->begin();
    while (at != list->end() && !style_sorts_before(name, (*at)->name)) ++at;
    auto entry = std::make_unique<DimStyleEntry>();
    entry->name = name;
    // Only the owning pointers move on insertion, so entry pointers held elsewhere stay valid.
    // Duplicate names are not refused.
    return list->insert(at, std::move(entry))->get();
}

int dstyle_family_of(const std::string& name) {
    // The length test keeps "$0" itself a parent, since stripping it would leave no name.
    if (name.size() <= 2 || name[name.size() - 2] != '$') return kDimParent;
    const char digit = name.back();
    // strchr also matches the terminating zero, hence the separate test for it. "ISO$3" gives 3,
    // while "ISO$5" counts as a parent's name.
    if (std::strchr("023467", digit) == nullptr || digit == 0) return kDimParent;
    return digit - '0';
}

std::string dstyle_strip_family(const std::string& name) {
    return dstyle_family_of(name) == kDimParent ? name : name.substr(0, name.size() - 2);
}

std::string dstyle_with_family(const std::string& name, int family) {
    // An old suffix is dropped first, so "ISO$0" with family 4 becomes "ISO$4", not "ISO$0$4".
    std::string out = dstyle_strip_family(name);
    if (family != kDimParent) out += "$" + std::to_string(family);
    return out;
}

int dstyle_visible_length(const std::string& name) {
    int length = 0;
    std::size_t i = 0;
    while (i < name.size()) {
        if (name.compare(i, 3, "\\U+") == 0 && hex_digits(name, i + 3, 4)) {
            length += 1;
            i += 7;
        } else if (name.compare(i, 3, "\\M+") == 0 && i + 3 < name.size() && name[i + 3] >= '0' &&
                   name[i + 3] <= '9' && hex_digits(name, i + 4, 4)) {
            length += 2;
            i += 8;
        } else {
            // An incomplete sequence falls through to here and counts character by character.
            // "A\U+00B0" gives 1 for the letter and 1 for the seven characters after it, 2 in all.
            length += 1;
            i += 1;
        }
    }
    return length;
}

void dstyle_build_list(DimStyleSession* session) {
    session->layer_colour = layer_colour();
    const std::string current_name = host_text("DIMSTYLE");
    for (QelItem* record = qel_tablenext("DIMSTYLE", 1); record != nullptr;
         record = qel_tablenext("DIMSTYLE", 0)) {
        DimStyleEntry* entry = dstyle_new_entry(item_text(record, 2), &session->list);
        if (entry->name == current_name) session->current = entry;
        qel_freelist(record);
    }
    // Parents are inserted into the list during the loop below, which would invalidate iterators
    // over it, so the loop runs over a copy of the pointers.
    std::vector<DimStyleEntry*> children;
    for (const auto& entry : session->list) children.push_back(entry.get());
    for (DimStyleEntry* child : children) {
        const std::string parent_name = dstyle_strip_family(child->name);
        // The lookup also sees parents made earlier in this loop: with "ISO$0" and "ISO$2" but no
        // "ISO", the first child creates the parent and the second finds it.
        if (parent_name == child->name || dstyle_find(parent_name, session->list)) continue;
        // The reference survives the insertion below because the values are held by the child
        // entry, not by the vector.
        const DimStyleVars& values = loaded_values(child);
        DimStyleEntry* parent = dstyle_new_entry(parent_name, &session->list);
        parent->values = std::make_unique<DimStyleVars>(values);
        // The parent has no record in the drawing: the loaded flag keeps one from being looked up,
        // and the new flag makes saving create it.
        parent->flags |= kDimEntryLoaded | kDimEntryNew;
    }
    session->family = dstyle_family_of(current_name);
    dstyle_load_vars(&session->working);
    if (session->current != nullptr) {
        const DimStyleVars& style = loaded_values(session->current);
        if (dstyle_vars_differ(session->working, style)) {
            // The drawing carries overrides of its current style.
            DimStyleEntry* overrides = dstyle_new_entry("+" + current_name, &session->list);
            overrides->values = std::make_unique<DimStyleVars>(session->working);
            overrides->flags |= kDimEntryLoaded;
            session->current = overrides;
        } else {
            session->working = style;
        }
    }
    if (session->current != nullptr && session->current->name[0] == '+' &&
        session->family != kDimParent) {
        // Overrides of a child move to its parent: "+ISO$0" becomes "+ISO". Marking all groups
        // changed makes dstyle_shown_values show the working copy, which holds the overrides.
        session->current->name = dstyle_strip_family(session->current->name);
        session->changed_groups = kDimAllGroups;
        session->override_family = 1;
    }
    session->luprec = tvr_get_short("LUPREC");
}

void dstyle_save_list(DimStyleSession* session, int changes_remain) {
    const int dim = session->dim_mode == 1;
    for (const auto& entry : session->list) {
        if (entry->name.find('|') != std::string::npos || entry->name[0] == '+') continue;
        if ((entry->flags & (kDimEntryNew | kDimEntryChanged)) != 0 && entry->values) {
            // SAVE records the variables as they stand, so the entry's values must be stored
            // before it is sent.
            dstyle_store_vars(*entry->values, dim);
        }
        // New is tested first because such an entry has nothing in the drawing to rename or
        // replace.
        if ((entry->flags & kDimEntryNew) != 0) {
            send_dim_once(dim);
            send_save(entry->name, false);
        } else if ((entry->flags & kDimEntryChanged) != 0) {
            // The rename goes first, so that the save finds the style under its new name and
            // "_Yes" has a question to answer.
            if ((entry->flags & kDimEntryRenamed) != 0) send_rename(*entry, dim);
            send_dim_once(dim);
            send_save(entry->name, true);
        } else if ((entry->flags & kDimEntryRenamed) != 0) {
            send_rename(*entry, dim);
        }
    }
    if (session->current == nullptr) return;
    const bool overrides = session->current->name[0] == '+';
    send_dim_once(dim);
    send("_.RESTORE", dstyle_strip_family(session->current->name.substr(overrides ? 1 : 0)));
    // This must follow RESTORE, which would otherwise replace the working values with the style's
    // own. For "+ISO", "ISO" is restored and the overrides are laid over it.
    if (changes_remain || overrides) dstyle_store_vars(session->working, dim);
}
