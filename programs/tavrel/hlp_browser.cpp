// ZAVOZADED_HELPDLG: the request types, the help file and its index, and the main dialog
// "hlp_main" with its links, Back, History, the popup and help on help.
#include "programs/tavrel/hlp_browser.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>

#include "programs/tavrel/hlp_browser_state.h"
#include "programs/tavrel/tvr_strings.h"
#include "programs/tavrel/tvr_support.h"

namespace {

constexpr int kHelpOnHelpTitle = 11;
constexpr int kBuildingIndex = 15;
constexpr char kDialogFile[] = "doshelp.qdl";
constexpr char kHelpOnHelpFile[] = "helphelp.qhp";

// Reads one tile attribute as text. The zero-filled buffer makes the result empty if the call
// writes nothing, and the resize cuts the padding, so a comparison or empty() sees just the
// characters before the first zero.
std::string attribute(QelDialog dialog, const char* key, const char* name, int size) {
    std::string value(static_cast<std::size_t>(size), '\0');
    qel_dlg_get_attr(dialog, key, name, value.data(), size);
    value.resize(std::strlen(value.c_str()));
    return value;
}

// ---- Links of the topic shown

void show_current_link(HlpBrowser& browser) {
    // current_link must index links here. on_line sets it from a match, and on_next first rejects
    // the state in which no link is chosen.
    qel_dlg_set_tile(browser.main, "hlp_main_nextedit",
                     browser.links[static_cast<std::size_t>(browser.current_link)].text.c_str());
}

// Shows a topic in a dialog of its own, laid out with the main view's width and tab stops. It
// bypasses hlp_navigate, so the history, the links and the topic in the main view stay as they
// were.
void open_popup(HlpBrowser& browser, const HlpTopic& topic) {
    const QelDialog popup = hlp_new_dialog(browser, "hlp_popup");
    if (popup == 0) return;
    const std::string* text = hlp_topic_text(*browser.context, topic.offset);
    if (text == nullptr) {
        hlp_report(kHlpNoMemory, browser.help_name);
        return;
    }
    const HlpLayout layout = hlp_layout(hlp_tokenise(*text), browser.width, browser.tab_stops);
    hlp_fill_list(popup, "hlp_popup_text", layout.lines);
    qel_dlg_action(popup, "hlp_popup_close", hlp_close_dialog);
    int status = 0;
    qel_dlg_start(popup, &status);
}

// Follows the current link: kind 1 replaces the topic in the main view and enters the history, any
// other kind opens the popup. After hlp_reset_link_controls current_link is 0 and last_link -1, so
// the first test also covers an empty link table.
void go(HlpBrowser& browser) {
    if (browser.current_link > browser.last_link) return;
    // This reference points into links, which hlp_navigate replaces. Target and kind are therefore
    // read before that call, and the title passed on belongs to the context's topic, not to the
    // link.
    const HlpLink& link = browser.links[static_cast<std::size_t>(browser.current_link)];
    const HlpTopic* topic = hlp_find_topic(*browser.context, link.target);
    if (topic == nullptr) {
        hlp_report(kHlpNoLinkTopic, browser.help_name);
    } else if (link.kind == 1) {
        hlp_navigate(browser, topic->offset, topic->title, true);
    } else {
        open_popup(browser, *topic);
    }
}

void on_go(const QelDlgCallbackPacket* packet) {
    if (HlpBrowser* browser = hlp_browser_of(packet)) go(*browser);
}

void on_line(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    if (browser == nullptr || (packet->reason != 1 && packet->reason != 4)) return;
    const int line = std::atoi(packet->value);
    int first = 0;
    const int count = static_cast<int>(browser->links.size());
    while (first < count && browser->links[static_cast<std::size_t>(first)].line != line) ++first;
    int last = first;
    while (last + 1 < count && browser->links[static_cast<std::size_t>(last + 1)].line == line) {
        ++last;
    }
    if (first == count) {
        hlp_reset_link_controls(*browser);
        return;
    }
    browser->first_link = browser->current_link = first;
    browser->last_link = last;
    // Reason 4 follows a link at once when the line has just one. With several, the first is shown
    // and the user picks with the next and go buttons.
    if (first == last && packet->reason == 4) {
        go(*browser);
        // go may have replaced links and reset the range, so carrying on to show_current_link
        // could index a table that is now empty.
        return;
    }
    show_current_link(*browser);
    for (const char* key : {"hlp_main_nextlbl", "hlp_main_nextedit", "hlp_main_gotobtn"}) {
        qel_dlg_mode_tile(browser->main, key, 0);
    }
    // Mode 0 enables and 1 disables; stepping to the next link makes sense only when the line
    // holds more than one.
    qel_dlg_mode_tile(browser->main, "hlp_main_nextbtn", last > first ? 0 : 1);
}

// Steps through the links of the chosen line and wraps round: with a range of 1 to 2, current_link
// goes 1, 2, 1. A last_link below first_link means no link is chosen.
void on_next(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    if (browser == nullptr || browser->last_link < browser->first_link) return;
    browser->current_link = browser->current_link >= browser->last_link ? browser->first_link
                                                                        : browser->current_link + 1;
    show_current_link(*browser);
}

// ---- The buttons

void on_contents(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    if (browser == nullptr) return;
    const HlpTopic& contents = hlp_contents(*browser->context);
    hlp_navigate(*browser, contents.offset, contents.title, true);
}

// Goes one step back along the back chain. The history is never shortened: the earlier topic is
// appended again as a new node, which then takes over that topic's own back link. From A(0), B(1),
// C(2), Back appends B as node 3 with back 0, and the next Back appends A as node 4 with back -1.
void on_back(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    if (browser == nullptr || browser->current < 0) return;
    const int node = browser->history[static_cast<std::size_t>(browser->current)].back;
    if (node < 0) return;
    // A copy, not a reference, because hlp_navigate appends to history and may move its elements,
    // while back.back is still read afterwards.
    const HlpHistoryNode back = browser->history[static_cast<std::size_t>(node)];
    // The button stays enabled only if the topic returned to has a predecessor itself.
    hlp_navigate(*browser, back.offset, back.title, back.back >= 0);
    // hlp_navigate has linked the new node to the one just left. Without this overwrite the next
    // Back would return there, and the button would swing between two topics.
    browser->history[static_cast<std::size_t>(browser->current)].back = back.back;
}

// Shows the topic of the selected row and closes the history dialog. The visit is appended as a
// new node, so Back afterwards leads to the topic shown before the jump. An empty tile value reads
// as 0, the newest row.
void history_go(HlpBrowser& browser, QelDialog dialog) {
    char row[16] = {};
    qel_dlg_get_tile(dialog, "hlp_historylst", row, sizeof row);
    const int index = std::atoi(row);
    if (index < 0 || index >= static_cast<int>(browser.history_rows.size())) return;
    // The row is translated through history_rows since the list runs newest first: with three
    // nodes, row 0 is node 2. The stored numbers stay valid because the history only grows.
    const HlpHistoryNode node = browser.history[static_cast<std::size_t>(
        browser.history_rows[static_cast<std::size_t>(index)])];
    hlp_navigate(browser, node.offset, node.title, true);
    qel_dlg_done(dialog, 1);
}

void on_history_row(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    if (browser != nullptr && packet->reason == 4) history_go(*browser, packet->dialog);
}

void on_history_goto(const QelDlgCallbackPacket* packet) {
    if (HlpBrowser* browser = hlp_browser_of(packet)) history_go(*browser, packet->dialog);
}

void on_history(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    if (browser == nullptr) return;
    const QelDialog dialog = hlp_new_dialog(*browser, "hlp_history");
    if (dialog == 0) return;
    browser->history_rows.clear();
    std::vector<std::string> titles;
    // Both vectors are filled in the same pass so that row n of the list and history_rows[n] mean
    // the same node.
    for (int i = static_cast<int>(browser->history.size()) - 1; i >= 0; --i) {
        browser->history_rows.push_back(i);
        titles.push_back(browser->history[static_cast<std::size_t>(i)].title);
    }
    hlp_fill_list(dialog, "hlp_historylst", titles);
    hlp_bind(*browser, dialog, "hlp_historylst", on_history_row);
    hlp_bind(*browser, dialog, "hlp_hist_goto", on_history_goto);
    qel_dlg_action(dialog, "hlp_hist_close", hlp_close_dialog);
    int status = 0;
    qel_dlg_start(dialog, &status);
}

// Runs a second browser with its own state and context; this one lends only the file name. The
// final 1 disables the help button there, so the nesting ends at that level.
void on_help_on_help(const QelDlgCallbackPacket* packet) {
    if (HlpBrowser* browser = hlp_browser_of(packet)) {
        hlp_show_file(browser->help_on_help, "", kHlpContents, 1);
    }
}

void on_search(const QelDlgCallbackPacket* packet) {
    if (HlpBrowser* browser = hlp_browser_of(packet)) hlp_open_search(*browser, nullptr);
}

// ---- The main dialog

// The layout's width and tab stops from "hlp_text" and the dialog.
void read_layout(HlpBrowser& browser) {
    // Three columns are taken off the tile's width, so "80" gives 77. A typesetting width on the
    // dialog replaces this figure as it is, with nothing subtracted.
    browser.width = std::atoi(attribute(browser.main, "hlp_text", "width", 16).c_str()) - 3;
    const std::string typesetting =
        attribute(browser.main, "hlp_main", "hlp_typesetting_width", 16);
    if (!typesetting.empty()) browser.width = std::atoi(typesetting.c_str());
    std::istringstream tabs(attribute(browser.main, "hlp_text", "tabs", 80));
    for (int stop = 0; tabs >> stop;) {
        // Stops are kept strictly rising and inside the width, which must be settled before this
        // loop. With width 77, "8 4 16 90" yields 8 and 16; the first word that is not a number
        // ends the reading.
        const int previous = browser.tab_stops.empty() ? 0 : browser.tab_stops.back();
        if (stop != 0 && stop > previous && stop < browser.width) browser.tab_stops.push_back(stop);
    }
}

// Binds the tiles and reads the layout. It must run before first_view, because hlp_navigate breaks
// lines by the width and tab stops set here.
void prepare(HlpBrowser& browser, int help_on_help) {
    hlp_bind(browser, browser.main, "hlp_contents_btn", on_contents);
    hlp_bind(browser, browser.main, "hlp_search_btn", on_search);
    hlp_bind(browser, browser.main, "hlp_back_btn", on_back);
    hlp_bind(browser, browser.main, "hlp_hist_btn", on_history);
    hlp_bind(browser, browser.main, "hlp_help_btn", on_help_on_help);
    hlp_bind(browser, browser.main, "hlp_text", on_line);
    hlp_bind(browser, browser.main, "hlp_main_nextbtn", on_next);
    hlp_bind(browser, browser.main, "hlp_main_gotobtn", on_go);
    qel_dlg_action(browser.main, "accept", hlp_close_dialog);
    read_layout(browser);
    browser.help_on_help =
        hlp_locate(attribute(browser.main, "hlp_help_btn", "help_on_help_filename", 90));
    // The help button is disabled inside help on help itself, and also where the file named by the
    // tile could not be located.
    if (help_on_help == 1 || browser.help_on_help.empty()) {
        qel_dlg_mode_tile(browser.main, "hlp_help_btn", 1);
    }
    if (help_on_help == 1) {
        std::string label = attribute(browser.main, "hlp_help_btn", "help_on_help_label", 99);
        if (label.empty()) label = tvr_text(kTvrHelpModule, kHelpOnHelpTitle);
        qel_dlg_set_tile(browser.main, "hlp_main", label.c_str());
    }
}

// Chooses the opening topic, with Back disabled because nothing precedes it. An empty or unknown
// identifier ends at the contents, the unknown one after a message.
void first_view(HlpBrowser& browser, const std::string& topic, int type) {
    if (type == kHlpSearch) {
        hlp_open_search(browser, &topic);
        if (browser.topic_shown) return;  // else the contents, when the search was closed
    } else if (!topic.empty()) {
        if (const HlpTopic* found = hlp_find_topic(*browser.context, topic)) {
            hlp_navigate(browser, found->offset, found->title, false);
            return;
        }
        hlp_report(kHlpNoSuchTopic, browser.help_name);
    }
    const HlpTopic& contents = hlp_contents(*browser.context);
    hlp_navigate(browser, contents.offset, contents.title, false);
}

// Runs one browser on an open context, which must outlive it since only a pointer is kept. A
// result of 0 also covers a dialog that hlp_new_dialog failed to open, as that error has been
// reported there already.
int hlp_browse(HlpContext& context, const std::string& help_name, const std::string& topic,
               int help_on_help, int type) {
    // The tiles hold this object's address as client data, so it must stay in one place while the
    // dialogs are in use.
    std::unique_ptr<HlpBrowser> browser(new (std::nothrow) HlpBrowser);
    if (browser == nullptr) return kHlpNoMemory;
    browser->context = &context;
    browser->help_name = help_name;
    if (qel_dlg_load(kDialogFile, &browser->dialog_file) != RTNORM) return kHlpNoDialog;
    if (qel_dlg_new("hlp_main", browser->dialog_file, nullptr, &browser->main) != RTNORM ||
        browser->main == 0) {
        qel_dlg_unload(browser->dialog_file);
        return kHlpNoDialog;
    }
    try {
        prepare(*browser, help_on_help);
        first_view(*browser, topic, type);
        int status = 0;
        // hlp_new_dialog unloads the dialog file and sets the handle to 0 when it fails. The tests
        // here keep the main dialog from starting after that and the file from being unloaded
        // twice.
        if (browser->dialog_file != 0) qel_dlg_start(browser->main, &status);
    } catch (const std::bad_alloc&) {
        if (browser->dialog_file != 0) qel_dlg_unload(browser->dialog_file);
        return kHlpNoMemory;
    }
    if (browser->dialog_file != 0) qel_dlg_unload(browser->dialog_file);
    return 0;
}

// Accepts ".hdx" in any case, but only on the last path component: "a.HDX" matches, "a.hdx/b" does
// not because a separator follows the dot.
bool is_index_name(const std::string& file) {
    const std::size_t dot = file.find_last_of('.');
    return dot != std::string::npos && file.find_first_of("/\\", dot) == std::string::npos &&
           tvr_compare_nocase(file.c_str() + dot, ".hdx") == 0;
}

}  // namespace

// Checks the type, opens the file with its index and runs the browser. Each failing step sets code
// and the later ones are skipped, so one hlp_report at the end serves them all.
int hlp_show_file(const std::string& file, const std::string& topic, int type, int help_on_help) {
    std::string name = file;
    std::string shown = topic;
    if (type == kHlpNothing || type == kHlpNothingToo) return 0;
    if (type == kHlpContents || type == kHlpHelpOnHelp) shown.clear();
    if (type == kHlpHelpOnHelp) {
        name = kHelpOnHelpFile;
        help_on_help = 1;
    }
    int code = 0;
    if (type != kHlpShowTopic && type != kHlpSearch && type != kHlpContents &&
        type != kHlpHelpOnHelp) {
        code = kHlpBadType;
    } else if (is_index_name(name)) {
        code = kHlpNoHelpFile;
    } else {
        const std::string path = hlp_locate(name);
        if (path.empty()) return 0;
        std::string index;
        // Declared outside the open step so that it lives through hlp_browse; its destructor
        // closes both files on leaving this block.
        std::unique_ptr<HlpContext> context;
        code = hlp_place_index(path, &index);
        if (code == 0) {
            code = hlp_open(path, index, tvr_text(kTvrHelpModule, kBuildingIndex), &context);
        }
        if (code == 0) code = hlp_browse(*context, name, shown, help_on_help, type);
    }
    if (code != 0) hlp_report(code, name);
    return code;
}

// Walks the linked argument list, tolerating one that ends early. Nothing is shown unless the
// third argument is a short; a file or topic that is not a string counts as empty.
int hlp_helpdlg() {
    const QelItem* file = qel_callargs();
    const QelItem* topic = file != nullptr ? file->next : nullptr;
    const QelItem* type = topic != nullptr ? topic->next : nullptr;
    const auto text_of = [](const QelItem* item) -> std::string {
        return item != nullptr && item->type == RV_STRING && item->value.string != nullptr
                   ? item->value.string
                   : "";
    };
    if (type != nullptr && type->type == RV_SHORT) {
        hlp_show_file(text_of(file), text_of(topic), type->value.int16, 0);
    }
    qel_retquiet();
    return 1;
}
