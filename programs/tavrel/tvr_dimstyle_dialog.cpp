// The dimension style dialog: the style popup, the family buttons, Save, Rename and OK.
#include "programs/tavrel/tvr_dimstyle_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "programs/tavrel/tvr_dialog_file.h"
#include "programs/tavrel/tvr_dimstyle_list.h"
#include "programs/tavrel/tvr_dimstyle_modify.h"
#include "programs/tavrel/tvr_dimstyle_subdialog.h"
#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// Lets the user choose, edit, save and rename dimension styles, and serves the command's calls
// with arguments. dstyle_command handles echo and undo around either path; run_dialog keeps the
// state in a DialogRun that `run` points to while the handlers work. They share the session: its
// list of entries, the current entry, the working copy edited by the subdialogs, and
// changed_groups, non-zero while that copy holds unsaved edits. Names carry meaning: a leading '+'
// marks an overrides entry, a "$" suffix a family, a '|' an external style. The list goes to
// dstyle_save_list only when the dialog ends with OK.
constexpr int kOtherCommandActive = 1;
constexpr int kNoStyleDialogFile = 2;
constexpr int kNoStyleDialog = 3;
constexpr int kParentMade = 5;
constexpr int kStyleExists = 8;
constexpr int kNoStyleName = 16;
constexpr int kExternalNotRenamed = 17;
constexpr int kExternalNotChanged = 18;
constexpr int kBadStyleName = 20;

constexpr int kBadCurrentName = 1;
constexpr int kExternalNotCurrent = 2;
constexpr int kDiscarded = 5;
constexpr int kSaved = 6;
constexpr int kKept = 7;
constexpr int kUnnamed = 8;

constexpr int kAlertSave = 1;
constexpr int kAlertDiscard = 2;
constexpr int kAlertCancel = 4;

constexpr int kLongName = 30;

struct FamilyButton {
    const char* key;
    const char* column;
    // The number after the "$" in a child's name: 4 makes the radius child of "A" the entry "A$4".
    int family;
};
constexpr FamilyButton kFamilyButtons[] = {
    {"parent", "family1", kDimParent}, {"linear", "family1", 0},   {"radius", "family1", 4},
    {"angle", "family1", 2},           {"diameter", "family2", 3}, {"ordinate", "family2", 6},
    {"leader", "family2", 7},
};

// The run in progress (one at a time).
struct DialogRun {
    DimStyleSession session;
    std::vector<std::string> popup;  // the parent names, sorted
    // The row last settled on; select_style puts the popup back to it while the user is asked
    // about unsaved changes.
    int popup_row = 0;
};
DialogRun* run = nullptr;

// Such as "PLAN|STANDARD", a style that belongs to an external reference; it can be neither
// renamed nor made current here.
bool external(const std::string& name) {
    return name.find('|') != std::string::npos;
}
std::string without_plus(const std::string& name) {
    return !name.empty() && name[0] == '+' ? name.substr(1) : name;
}

void show(QelDialog dialog, const std::string& text) {
    qel_dlg_set_tile(dialog, "error", text.c_str());
}
template <typename... Args>
void show_formatted(QelDialog dialog, int module, int number, const Args&... args) {
    const char* format = tvr_text(module, number);
    // The first call only measures. The buffer gets one byte more for the terminating zero, which
    // is cut off again at the end; a negative size from a failed call ends as an empty text.
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(text.size() - 1);
    show(dialog, text);
}

void focus(QelDialog dialog, const char* key) {
    qel_dlg_mode_tile(dialog, key, 2);
    qel_dlg_mode_tile(dialog, key, 3);
}

// Loads an entry's values on first need. `record` is the name to read in the drawing, which
// differs from the entry's own name after a rename. The loaded flag, not the presence of the
// values, decides whether to read, so values already set in the list are not overwritten.
DimStyleVars& values_of(DimStyleEntry* entry, const std::string& record) {
    if (!entry->values) entry->values = std::make_unique<DimStyleVars>();
    if ((entry->flags & kDimEntryLoaded) == 0) {
        dstyle_load_style(entry->values.get(), record.c_str());
        entry->flags |= kDimEntryLoaded;
    }
    return *entry->values;
}
DimStyleVars& values_of(DimStyleEntry* entry) {
    return values_of(entry, entry->name);
}

// The popup: every entry without family suffix, sorted by the class words; the given name
// alone when none qualifies. The row of `name` without suffix is selected.
void refresh_list(QelDialog dialog, const std::string& name) {
    run->popup.clear();
    for (const auto& entry : run->session.list) {
        if (dstyle_family_of(entry->name) == kDimParent) run->popup.push_back(entry->name);
    }
    std::sort(run->popup.begin(), run->popup.end(), [](const std::string& a, const std::string& b) {
        return tvr_class_sorts_before(a.c_str(), b.c_str());
    });
    if (run->popup.empty()) run->popup.push_back(name);
    // The current entry is looked up by the full name, family included; when there is no such
    // entry the current one stays.
    if (DimStyleEntry* entry = dstyle_find(name, run->session.list)) run->session.current = entry;
    const std::string parent = dstyle_strip_family(name);
    run->popup_row = 0;
    qel_dlg_list_start(dialog, "style", 3, 0);
    for (std::size_t i = 0; i < run->popup.size(); ++i) {
        qel_dlg_list_add(run->popup[i].c_str());
        // The popup holds parents only, so "A$4" selects the row of "A". Case does not matter.
        if (tvr_compare_nocase(run->popup[i].c_str(), parent.c_str()) == 0) {
            run->popup_row = static_cast<int>(i);
        }
    }
    qel_dlg_list_end();
    qel_dlg_set_tile(dialog, "style", std::to_string(run->popup_row).c_str());
}

void set_family_buttons(QelDialog dialog, int family) {
    for (const FamilyButton& button : kFamilyButtons) {
        if (button.family == family) qel_dlg_set_tile(dialog, button.key, "1");
    }
    // The buttons sit in two separate radio columns, so setting one does not release the other.
    // For diameter (3), in "family2", the column "family1" is cleared.
    qel_dlg_set_tile(
        dialog,
        family == kDimParent || family == 0 || family == 4 || family == 2 ? "family2" : "family1",
        "");
}

// The six child buttons follow the name's visible length.
void enable_families(QelDialog dialog, const std::string& name) {
    // The search skips a '$' in first place, which belongs to the name and does not start a family
    // suffix.
    const std::size_t dollar = name.find('$', name[0] == '$' ? 1 : 0);
    const bool enabled = dstyle_visible_length(name) < kLongName || dollar != std::string::npos;
    for (const FamilyButton& button : kFamilyButtons) {
        if (button.family != kDimParent) qel_dlg_mode_tile(dialog, button.key, enabled ? 0 : 1);
    }
    // A child family cannot stay selected while its buttons are disabled, so the dialog falls back
    // to the parent. select_style therefore calls this before make_current, which depends on the
    // family.
    if (!enabled && run->session.family != kDimParent) {
        run->session.family = kDimParent;
        set_family_buttons(dialog, kDimParent);
    }
}

void show_edit_name(QelDialog dialog, const std::string& name) {
    qel_dlg_set_tile(dialog, "editstyle", dstyle_strip_family(without_plus(name)).c_str());
}

// The entry named name + "$" + family when it exists, else name, made current and copied into
// the working copy.
void make_current(const std::string& name) {
    DimStyleSession& session = run->session;
    DimStyleEntry* entry = nullptr;
    // For "A" with the radius family, "A$4" is tried first and then "A" itself, so a family
    // without its own entry shows the parent's values.
    if (session.family != kDimParent) {
        entry = dstyle_find(dstyle_with_family(name, session.family), session.list);
    }
    if (entry == nullptr) entry = dstyle_find(name, session.list);
    if (entry == nullptr) return;
    session.current = entry;
    // A renamed entry is still stored in the drawing under its earlier name.
    const std::string record = entry->drawing_name.empty() ? entry->name : entry->drawing_name;
    // A copy: the subdialogs change the working values, and the entry keeps its own until save
    // writes them back.
    session.working = values_of(entry, record);
}

int dstyle_alert() {
    QelDialog alert = 0;
    if (qel_dlg_new("dstylex_alert", tvr_dialog_file(), nullptr, &alert) != RTNORM || alert == 0) {
        // An alert that cannot be shown counts as cancel, so unsaved changes are never dropped
        // without an answer.
        return kAlertCancel;
    }
    for (const char* key : {"dalert_save", "dalert_discard", "dalert_cancel"}) {
        qel_dlg_action(alert, key, [](const QelDlgCallbackPacket* packet) {
            char key[16] = {};
            qel_dlg_get_attr_tile(packet->tile, "key", key, sizeof key);
            const std::string pressed = key;
            qel_dlg_done(packet->dialog, pressed == "dalert_save"      ? kAlertSave
                                         : pressed == "dalert_discard" ? kAlertDiscard
                                                                       : kAlertCancel);
        });
    }
    int status = kAlertCancel;
    if (qel_dlg_start(alert, &status) != RTNORM) return kAlertCancel;
    return status == kAlertSave || status == kAlertDiscard ? status : kAlertCancel;
}

// The name in "editstyle", upper-cased and written back.
std::string read_edit_name(QelDialog dialog) {
    char text[256] = {};
    qel_dlg_get_tile(dialog, "editstyle", text, sizeof text);
    qel_strupper(text, sizeof text);
    qel_dlg_set_tile(dialog, "editstyle", text);
    return text;
}

// The entry of that name marked changed; when there is none, a new one made with `values`:
// then 1.
int mark_changed_or_make(const std::string& name, const DimStyleVars& values) {
    if (DimStyleEntry* entry = dstyle_find(name, run->session.list)) {
        // Loading has to come before the flag is set below; with the flag already on, values_of
        // would not read the drawing.
        values_of(entry);
        entry->flags |= kDimEntryChanged | kDimEntryLoaded;
        return 0;
    }
    DimStyleEntry* made = dstyle_new_entry(name, &run->session.list);
    made->values = std::make_unique<DimStyleVars>(values);
    made->flags |= kDimEntryNew | kDimEntryLoaded;
    return 1;
}

// Stores the working copy under the name in "editstyle". 1 when saved, 0 when the name was
// refused, which settle_changes passes on as staying put.
int save(QelDialog dialog) {
    DimStyleSession& session = run->session;
    std::string name = read_edit_name(dialog);
    if (!dstyle_check_name(dialog, name, session.family)) return 0;
    // A typed suffix outranks the selected family. With radius (4) selected, "A" becomes "A$4",
    // while "A$3" stays as typed and the dialog moves to diameter further down.
    const int meant =
        dstyle_family_of(name) != kDimParent ? dstyle_family_of(name) : session.family;
    if (meant == session.family || meant == kDimParent) {
        name = dstyle_with_family(name, session.family);
    }
    // The stored values, without the pending edits. New entries start from these and only the
    // entry being saved receives the edits: saving "A" as "B$0" when no "B" exists makes both, and
    // "B" gets A's stored values.
    const DimStyleVars current_values =
        session.current != nullptr ? values_of(session.current) : session.working;
    bool parent_made = false;
    if (mark_changed_or_make(name, current_values)) {
        const int family = dstyle_family_of(name);
        // A child needs its parent in the list, so a missing one is made too. For a parent name
        // the test is already true, the new entry being the parent itself.
        parent_made =
            family == kDimParent || mark_changed_or_make(dstyle_strip_family(name), current_values);
        if (parent_made) {
            const std::string from =
                session.current != nullptr ? dstyle_strip_family(session.current->name) : "";
            show_formatted(dialog, kTvrDimStyleModule, kParentMade,
                           name.size() < 32 ? name.c_str() : "", from.c_str());
        }
    }
    const int named_family = dstyle_family_of(name);
    if (named_family != session.family) {
        session.family = named_family;
        set_family_buttons(dialog, named_family);
    }
    name = dstyle_with_family(name, session.family);
    DimStyleEntry* saved = dstyle_find(name, session.list);
    // The values of an overrides entry must be written to the named style even when nothing was
    // edited in this run, so all groups then count as changed.
    const bool overrides = session.current != nullptr && session.current->name[0] == '+';
    if (session.changed_groups == 0) {
        if (!overrides) {
            refresh_list(dialog, name);
            return 1;
        }
        session.changed_groups = kDimAllGroups;
    }
    // The entry has values by now, because mark_changed_or_make either loaded or made them.
    if (saved != nullptr) {
        *saved->values = session.working;
        session.changed_groups = 0;
    }
    // Both messages use the same tile, so the notice about a new parent is not overwritten.
    if (!parent_made) {
        show_formatted(dialog, kTvrDimStyleDialogModule, kSaved,
                       dstyle_tile_text(dialog, "editstyle").c_str());
    }
    // Also makes the saved entry the current one.
    refresh_list(dialog, name);
    return 1;
}

int family_of_button(const char* key) {
    for (const FamilyButton& button : kFamilyButtons) {
        if (std::string(button.key) == key) return button.family;
    }
    return kDimParent;
}

// The alert before leaving changes: 1 to go on, 0 to stay.
int settle_changes(QelDialog dialog) {
    DimStyleSession& session = run->session;
    // Nothing to ask without edits; the question is also skipped while override_family is set.
    if (session.changed_groups == 0 || session.override_family != 0) return 1;
    switch (dstyle_alert()) {
        case kAlertDiscard:
            dstyle_show_message(dialog, kTvrDimStyleDialogModule, kDiscarded);
            // Only the mark is cleared here. The edits themselves go when the caller reaches
            // make_current, which reloads the working copy.
            session.changed_groups = 0;
            return 1;
        case kAlertSave:
            return save(dialog);
        default:
            dstyle_show_message(dialog, kTvrDimStyleDialogModule, kKept);
            return 0;
    }
}

void select_style(QelDialog dialog, int row) {
    DimStyleSession& session = run->session;
    if (row < 0 || row >= static_cast<int>(run->popup.size())) return;
    if (row != run->popup_row && session.changed_groups != 0 && session.override_family == 0) {
        // Back to the old row while the question is open, so the popup is already right if the
        // user stays.
        qel_dlg_set_tile(dialog, "style", std::to_string(run->popup_row).c_str());
        if (!settle_changes(dialog)) return;
        qel_dlg_set_tile(dialog, "style", std::to_string(row).c_str());
    }
    run->popup_row = row;
    std::string name = run->popup[static_cast<std::size_t>(row)];
    session.changed_groups = 0;
    session.override_family = name[0] == '+' && session.family != kDimParent;
    show_edit_name(dialog, name);
    enable_families(dialog, name);
    make_current(name);
    if (external(name)) dstyle_show_message(dialog, kTvrDimStyleModule, kExternalNotChanged);
}

void choose_family(QelDialog dialog, const char* key) {
    DimStyleSession& session = run->session;
    const int previous = session.family;
    const int chosen = family_of_button(key);
    // Corrects both radio columns at once; the old button is put back below if the user decides to
    // stay.
    set_family_buttons(dialog, chosen);
    if (chosen != previous) {
        if (!settle_changes(dialog)) {
            set_family_buttons(dialog, previous);
            return;
        }
        qel_dlg_set_tile(dialog, "editstyle", "");
        session.family = chosen;
    }
    const std::string name =
        session.current != nullptr ? dstyle_strip_family(session.current->name) : "";
    // The current entry may be a child whose parent is not listed, such as "B$2" without "B". The
    // parent is then made, since the popup shows parents only, and flagged as loaded so that
    // values_of does not read it again.
    if (dstyle_find(name, session.list) == nullptr) {
        DimStyleEntry* made = dstyle_new_entry(name, &session.list);
        made->values = std::make_unique<DimStyleVars>();
        dstyle_load_style(made->values.get(), name.c_str());
        made->flags |= kDimEntryLoaded | kDimEntryNew;
    }
    // This makes the parent current; make_current below then moves on to the child of the chosen
    // family when there is one.
    refresh_list(dialog, name);
    show_edit_name(dialog, name);
    session.override_family = name[0] == '+' && session.family != kDimParent;
    make_current(name);
}

// Renames a style together with its children and its overrides entry. All refusals come before the
// loop that changes names, so a refused rename leaves the list as it was.
void rename(QelDialog dialog) {
    DimStyleSession& session = run->session;
    if (session.current != nullptr && external(session.current->name)) {
        dstyle_show_message(dialog, kTvrDimStyleModule, kExternalNotRenamed);
        return;
    }
    const std::string name = read_edit_name(dialog);
    if (!dstyle_check_name(dialog, name, session.family)) return;
    // A suffix is refused because the new name is given to every family of the style, each keeping
    // its own.
    if (dstyle_family_of(name) != kDimParent) {
        dstyle_show_message(dialog, kTvrDimStyleModule, kBadStyleName);
        focus(dialog, "editstyle");
        return;
    }
    const std::string old = run->popup[static_cast<std::size_t>(run->popup_row)];
    // The counterpart with or without '+': for "A" the entries "A", "+A", "A$0" and "+A$0" all
    // match and are renamed together.
    const std::string other = old[0] == '+' ? old.substr(1) : "+" + old;
    const auto of_old = [&](const DimStyleEntry& entry) {
        const std::string parent = dstyle_strip_family(entry.name);
        return tvr_compare_nocase(parent.c_str(), old.c_str()) == 0 ||
               tvr_compare_nocase(parent.c_str(), other.c_str()) == 0;
    };
    // A name this long is accepted only for a style without children, in line with the limit
    // dstyle_check_name sets for child names.
    if (dstyle_visible_length(name) >= kLongName) {
        for (const auto& entry : session.list) {
            if (dstyle_family_of(entry->name) != kDimParent && of_old(*entry)) {
                dstyle_show_message(dialog, kTvrDimStyleModule, kBadStyleName);
                focus(dialog, "editstyle");
                return;
            }
        }
    }
    if (dstyle_find(name, session.list) != nullptr) {
        dstyle_show_message(dialog, kTvrDimStyleModule, kStyleExists);
        focus(dialog, "editstyle");
        return;
    }
    for (const auto& entry : session.list) {
        if (!of_old(*entry)) continue;
        // Recorded at the first rename only: after "A" to "B" to "C" it is still "A", the name the
        // drawing knows.
        if (entry->drawing_name.empty()) entry->drawing_name = without_plus(entry->name);
        const int family = dstyle_family_of(entry->name);
        const std::string plus = entry->name[0] == '+' ? "+" : "";
        // Loads the values under the drawing's name before the entry takes a name the drawing does
        // not have yet.
        values_of(entry.get(), entry->drawing_name);
        // Keeps the mark and the family: "+A$4" renamed to "B" becomes "+B$4".
        entry->name = dstyle_with_family(plus + name, family);
        entry->flags |= kDimEntryRenamed;
    }
    const std::string shown = (old[0] == '+' ? "+" : "") + name;
    // When the selected family has no child of that name, the current entry stays, and it already
    // bears its new name.
    refresh_list(dialog, dstyle_with_family(shown, session.family));
}

void close_dialog(const QelDlgCallbackPacket* packet) {
    qel_dlg_done(packet->dialog, 0);
}

void accept(QelDialog dialog) {
    DimStyleSession& session = run->session;
    // Unsaved edits of a child family are not carried out by OK: a notice is shown and the dialog
    // stays open. Edits of a parent may pass, and run_dialog reports them to dstyle_save_list.
    if (session.changed_groups != 0 && session.family != kDimParent) {
        QelDialog notice = 0;
        if (qel_dlg_new("dstylex_alert_fam", tvr_dialog_file(), nullptr, &notice) == RTNORM &&
            notice != 0) {
            qel_dlg_action(notice, "accept", close_dialog);
            int status = 0;
            qel_dlg_start(notice, &status);
        }
        return;
    }
    std::string name =
        run->popup.empty() ? "" : run->popup[static_cast<std::size_t>(run->popup_row)];
    if (name.empty()) name = tvr_text(kTvrDimStyleDialogModule, kUnnamed);
    // The '+' is the list's own mark and no part of a style name, so such names skip the host's
    // check.
    if (!name.empty() && name[0] != '+' && qel_namecheck(name.c_str(), 0) != RTNORM) {
        dstyle_show_message(dialog, kTvrDimStyleDialogModule, kBadCurrentName);
        focus(dialog, "style");
        return;
    }
    if (session.current != nullptr && session.current->name[0] != '+' &&
        external(session.current->name)) {
        dstyle_show_message(dialog, kTvrDimStyleDialogModule, kExternalNotCurrent);
        return;
    }
    qel_dlg_done(dialog, 1);
}

void on_button(const QelDlgCallbackPacket* packet) {
    // Clears the previous message first, so whatever the handler reports remains visible.
    // "editstyle" is bound here for this alone and matches no branch below.
    show(packet->dialog, "");
    char key[16] = {};
    qel_dlg_get_attr_tile(packet->tile, "key", key, sizeof key);
    const std::string pressed = key;
    if (pressed == "save") {
        save(packet->dialog);
    } else if (pressed == "rename") {
        rename(packet->dialog);
    } else if (pressed == "style") {
        select_style(packet->dialog, std::atoi(packet->value));
    } else if (run->session.current != nullptr &&
               (pressed == "geometry" || pressed == "txtloc" || pressed == "annotation")) {
        // The subdialogs need the current entry's values loaded before they open.
        values_of(run->session.current);
        if (pressed == "geometry") {
            dstyle_geometry(&run->session);
        } else if (pressed == "txtloc") {
            dstyle_format(&run->session);
        } else {
            dstyle_annotation(&run->session);
        }
    }
}

void on_family(const QelDlgCallbackPacket* packet) {
    show(packet->dialog, "");
    // For a radio column the value is the key of the button pressed, which choose_family looks up
    // in kFamilyButtons.
    choose_family(packet->dialog, packet->value);
}

void on_accept(const QelDlgCallbackPacket* packet) {
    show(packet->dialog, "");
    accept(packet->dialog);
}

void prepare(QelDialog dialog) {
    DimStyleSession& session = run->session;
    // Comes first: the family, the current entry and the popup set up below are all taken from the
    // session it fills.
    dstyle_build_list(&session);
    for (const char* key : {"family1", "family2"}) qel_dlg_action(dialog, key, on_family);
    for (const char* key :
         {"save", "rename", "style", "editstyle", "geometry", "txtloc", "annotation"}) {
        qel_dlg_action(dialog, key, on_button);
    }
    qel_dlg_action(dialog, "help", dstyle_help);
    qel_dlg_action(dialog, "accept", on_accept);
    qel_dlg_action(dialog, "cancel", close_dialog);
    set_family_buttons(dialog, session.family);
    const std::string name = session.current != nullptr ? session.current->name : "";
    refresh_list(dialog, name);
    show_edit_name(dialog, name);
    if (!name.empty()) enable_families(dialog, name);
}

// One run of the dialog; the styles are saved when it ends with OK.
void run_dialog(int file, int dim_mode) {
    QelDialog dialog = 0;
    if (qel_dlg_new("dstyle", file, nullptr, &dialog) != RTNORM || dialog == 0) {
        tvr_dialog_file_unload();
        qel_apperror(tvr_text(kTvrDimStyleModule, kNoStyleDialog));
        return;
    }
    // Lives on the stack for this one run; `run` must be set before prepare and is cleared before
    // the object goes away.
    DialogRun this_run;
    this_run.session.dim_mode = dim_mode;
    run = &this_run;
    prepare(dialog);
    int status = 0;
    if (qel_dlg_start(dialog, &status) == RTNORM && status == 1) {
        // The second argument tells whether the working copy still holds unsaved edits; after
        // accept these can only be a parent's.
        dstyle_save_list(&this_run.session, this_run.session.changed_groups != 0);
    }
    run = nullptr;
}

}  // namespace

int dstyle_check_name(QelDialog dialog, const std::string& name, int family) {
    int refusal = 0;
    if (name.empty()) {
        refusal = kNoStyleName;
    } else if (name[0] == '+' || qel_namecheck(name.c_str(), 0) != RTNORM ||
               (family != kDimParent && dstyle_visible_length(name) >= kLongName)) {
        refusal = kBadStyleName;
    }
    if (refusal == 0) return 1;
    dstyle_show_message(dialog, kTvrDimStyleModule, refusal);
    focus(dialog, "editstyle");
    return 0;
}

int dstyle_command() {
    int echo = 0;
    tvr_echo_off(&echo);
    // -1 means another command is active. The echo was already switched off, so it is restored on
    // this way out too.
    const int dim_mode = dstyle_dim_mode();
    if (dim_mode == -1) {
        qel_printf("%s", tvr_text(kTvrDimStyleModule, kOtherCommandActive));
        tvr_echo_restore(echo);
        qel_retquiet();
        return 1;
    }
    int undo = 0;
    // Within the dimension mode no undo group is opened; `undo` then stays 0, and that is what
    // tvr_undo_end receives.
    if (dim_mode == 0) tvr_undo_begin(&undo);
    int result = 1;
    QelItem* modified = nullptr;
    const int file = tvr_dialog_file();
    if (file == 0) {
        qel_apperror(tvr_text(kTvrDimStyleModule, kNoStyleDialogFile));
    } else if (qel_callargs() == nullptr) {
        run_dialog(file, dim_mode);
    } else if (dstyle_is_modify_call(qel_callargs())) {
        modified = dstyle_modify_service(qel_callargs());
    } else {
        // Tells the arguments of another shape apart from a service call that returned no list:
        // the first answers nil, the second answers quietly.
        result = 3;
    }
    tvr_undo_end(undo);
    tvr_echo_restore(echo);
    // The service answers with the style's data list; arguments of another shape with nil.
    if (modified != nullptr) {
        // The list is still this function's own after the answer has been given, so it is freed
        // here.
        qel_retlist(modified);
        qel_freelist(modified);
    } else if (result == 3) {
        qel_retnil();
    } else {
        qel_retquiet();
    }
    return result;
}
