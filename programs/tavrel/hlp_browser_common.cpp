// The moves the browser's dialogs share: client data, error reports, dialogs and lists, and
// showing a topic in the main view.
#include <cstdio>

#include "programs/tavrel/hlp_browser_state.h"
#include "programs/tavrel/tvr_support.h"

namespace {

// The fallback for a code without a row in the table below; its text is formatted with the code
// number.
constexpr int kOtherError = 10;

// The message of each error code, and whether it names the help file.
struct ErrorMessage {
    int code;
    int message;
    bool named;
};

constexpr ErrorMessage kErrorMessages[] = {
    {kHlpNoIndex, 2, true},      {kHlpNoTopics, 3, true},   {kHlpNoHelpFile, 4, true},
    {kHlpNoMemory, 5, false},    {kHlpNoEndLine, 14, true}, {kHlpNoDialog, 8, false},
    {kHlpNoLinkTopic, 9, false}, {kHlpBadType, 12, false},  {kHlpNoSuchTopic, 13, false},
};

// Lays the text out and replaces the list rows and the link table together, since a link refers to
// its line by number.
void show_topic(HlpBrowser& browser, const std::string& text, bool back_enabled) {
    const HlpLayout layout = hlp_layout(hlp_tokenise(text), browser.width, browser.tab_stops);
    qel_dlg_mode_tile(browser.main, "hlp_back_btn", back_enabled ? 0 : 1);
    hlp_fill_list(browser.main, "hlp_text", layout.lines);
    browser.links = hlp_link_table(layout);
    // Has to follow the new table: the old range indexed the previous topic's links and could run
    // past the end of these.
    hlp_reset_link_controls(browser);
}

}  // namespace

// The range 0 to -1 is the mark for no link chosen; go and on_next test for it before they index
// links.
void hlp_reset_link_controls(HlpBrowser& browser) {
    browser.first_link = browser.current_link = 0;
    browser.last_link = -1;
    qel_dlg_set_tile(browser.main, "hlp_main_nextedit", "");
    for (const char* key :
         {"hlp_main_nextlbl", "hlp_main_nextedit", "hlp_main_nextbtn", "hlp_main_gotobtn"}) {
        qel_dlg_mode_tile(browser.main, key, 1);
    }
}

void hlp_close_dialog(const QelDlgCallbackPacket* packet) {
    qel_dlg_done(packet->dialog, 0);
}

// The mark is compared before the pointer is used as a browser, so callbacks can simply return on
// null.
HlpBrowser* hlp_browser_of(const QelDlgCallbackPacket* packet) {
    auto* browser = static_cast<HlpBrowser*>(packet->client_data);
    return browser != nullptr && browser->mark == HlpBrowser::kMark ? browser : nullptr;
}

void hlp_bind(HlpBrowser& browser, QelDialog dialog, const char* key, QelDlgCallback action) {
    qel_dlg_action(dialog, key, action);
    qel_dlg_client_data(dialog, key, &browser);
}

void hlp_report(int code, const std::string& help_name) {
    char text[600];
    // The general message goes in first and is overwritten when the table has the code. Longer
    // texts are cut to the buffer.
    std::snprintf(text, sizeof text, tvr_text(kTvrHelpModule, kOtherError), code);
    for (const ErrorMessage& error : kErrorMessages) {
        if (error.code != code) continue;
        const char* format = tvr_text(kTvrHelpModule, error.message);
        if (error.named) {
            std::snprintf(text, sizeof text, format, help_name.c_str());
        } else {
            // Printed through "%s" so that a percent sign in the message is not taken as a format.
            std::snprintf(text, sizeof text, "%s", format);
        }
    }
    qel_alertbox(text);
}

// A failure is final for this browser: with dialog_file at 0, later calls go straight to the
// report, and hlp_browse neither starts the main dialog nor unloads again.
QelDialog hlp_new_dialog(HlpBrowser& browser, const char* name) {
    QelDialog dialog = 0;
    if (browser.dialog_file != 0 &&
        qel_dlg_new(name, browser.dialog_file, nullptr, &dialog) == RTNORM && dialog != 0) {
        return dialog;
    }
    hlp_report(kHlpNoDialog, browser.help_name);
    if (browser.dialog_file != 0) qel_dlg_unload(browser.dialog_file);
    browser.dialog_file = 0;
    return 0;
}

void hlp_fill_list(QelDialog dialog, const char* key, const std::vector<std::string>& rows) {
    qel_dlg_list_start(dialog, key, 3, 0);
    for (const std::string& row : rows) qel_dlg_list_add(row.c_str());
    qel_dlg_list_end();
    qel_dlg_set_tile(dialog, key, "0");
}

// Reads the text first, so a failed read leaves the history and the view untouched. The new node's
// back is the node that was current, which makes the chain on_back follows.
void hlp_navigate(HlpBrowser& browser, long offset, const std::string& title, bool back_enabled) {
    const std::string* text = hlp_topic_text(*browser.context, offset);
    if (text == nullptr) {
        hlp_report(kHlpNoMemory, browser.help_name);
        return;
    }
    if (!title.empty()) {
        browser.history.push_back({title, offset, browser.current});
        browser.current = static_cast<int>(browser.history.size()) - 1;
    }
    show_topic(browser, *text, back_enabled);
    browser.topic_shown = true;
}
