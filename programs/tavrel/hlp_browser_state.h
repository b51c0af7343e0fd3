// What the browser's dialogs share: the state of one open browser and the moves every dialog
// makes (showing a topic, reporting an error, opening a dialog of "doshelp.qdl").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "programs/tavrel/hlp_file.h"
#include "programs/tavrel/hlp_layout.h"

// Errors of the browser, beside those of the help files.
inline constexpr int kHlpNoDialog = -8;
inline constexpr int kHlpNoLinkTopic = -9;
inline constexpr int kHlpBadType = -10;
inline constexpr int kHlpNoSuchTopic = -11;

struct HlpHistoryNode {
    std::string title;
    long offset = 0;
    int back = -1;  // the node shown before this one, -1 none
};

// One browser, attached as client data to the tiles that have actions.
struct HlpBrowser {
    static constexpr std::int32_t kMark = 54321;
    std::int32_t mark = kMark;
    int dialog_file = 0;
    HlpContext* context = nullptr;
    QelDialog main = 0;
    std::string help_name;  // as reported in messages
    int width = 0;
    std::vector<int> tab_stops;
    std::string help_on_help;  // the located file, "" none

    int selected_keyword = 0;
    std::vector<const HlpTopic*> keyword_topics;  // of the keyword listed, by title

    std::vector<HlpLink> links;  // of the topic shown
    int first_link = 0;
    int last_link = -1;
    int current_link = 0;

    bool topic_shown = false;
    std::vector<HlpHistoryNode> history;
    int current = -1;
    std::vector<int> history_rows;  // nodes listed by "hlp_history", newest first
};

// The browser of a callback, or null when its client data is not one.
HlpBrowser* hlp_browser_of(const QelDlgCallbackPacket* packet);

// Binds `key` of `dialog` to `action` with the browser as its client data.
void hlp_bind(HlpBrowser& browser, QelDialog dialog, const char* key, QelDlgCallback action);

// No link chosen: the link controls emptied and disabled.
void hlp_reset_link_controls(HlpBrowser& browser);

// The action of the close buttons: ends the dialog with 0.
void hlp_close_dialog(const QelDlgCallbackPacket* packet);

// Shows the error `code` in the alert box (messages of module 7, with the help file's name).
void hlp_report(int code, const std::string& help_name);

// A new dialog of "doshelp.qdl", or 0 with -8 reported and the file unloaded.
QelDialog hlp_new_dialog(HlpBrowser& browser, const char* name);

// Fills list `key` of `dialog` with `rows` and selects the first.
void hlp_fill_list(QelDialog dialog, const char* key, const std::vector<std::string>& rows);

// Shows the topic at `offset` in the main view, adding {title, offset} to the history when the
// title is not empty; "hlp_back_btn" enabled by `back_enabled`.
void hlp_navigate(HlpBrowser& browser, long offset, const std::string& title, bool back_enabled);

// Opens "hlp_search": with `text`, the first keyword not less than it is selected; without,
// the keyword selected before.
void hlp_open_search(HlpBrowser& browser, const std::string* text);
