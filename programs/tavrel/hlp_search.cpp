// The keyword search "hlp_search": the keywords, the walk that follows the typed text, and the
// topics of a keyword sorted by title.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/tavrel/hlp_browser_state.h"
#include "programs/tavrel/tvr_strings.h"

namespace {

// Runs the keyword search dialog. hlp_open_search fills the keyword list, sets a first selection,
// binds the callbacks and then starts the dialog. Typing moves the selection through follow_text,
// list_topics shows the topics of the selected keyword, and go_to_topic opens the chosen one and
// ends the dialog. The callbacks share the browser's selected_keyword and keyword_topics. List
// rows travel as decimal text and are positions in the keyword table or in keyword_topics, so each
// list must keep the order of its table.
int keyword_count(const HlpBrowser& browser) {
    return static_cast<int>(browser.context->keywords.size());
}

const char* keyword_at(const HlpBrowser& browser, int i) {
    return browser.context->keywords[static_cast<std::size_t>(i)].keyword.c_str();
}

void select_keyword(HlpBrowser& browser, QelDialog dialog, int i) {
    browser.selected_keyword = i;
    char row[16];
    std::snprintf(row, sizeof row, "%d", i);
    qel_dlg_set_tile(dialog, "hlp_srch_keyword_list", row);
}

// From the selected keyword towards `text`, comparing over its length: forward while the
// keyword is less, backward while it is greater, until one begins with it; without one, the
// keyword where the walk stopped (none past the first).
void follow_text(HlpBrowser& browser, QelDialog dialog, const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    const int count = keyword_count(browser);
    // The clamp needs at least one keyword, which on_typed checks before the call.
    int i = std::clamp(browser.selected_keyword, 0, count - 1);
    if (tvr_compare_nocase_n(keyword_at(browser, i), text, length) < 0) {
        // With ARC, COPY, LINE, MOVE and the text "d", a walk from ARC passes COPY and stops at
        // LINE. The last keyword ends the walk even when it is less.
        while (i < count - 1 && tvr_compare_nocase_n(keyword_at(browser, i), text, length) < 0) {
            ++i;
        }
    } else {
        while (i >= 0 && tvr_compare_nocase_n(keyword_at(browser, i), text, length) > 0) --i;
        if (i < 0) return;
        // The walk back stopped on a keyword that is less, so the one after it is the nearest
        // greater: from MOVE with "d" it stops at COPY, and LINE is selected.
        if (tvr_compare_nocase_n(keyword_at(browser, i), text, length) != 0) ++i;
    }
    select_keyword(browser, dialog, i);
}

void list_topics(HlpBrowser& browser, QelDialog dialog) {
    const HlpKeyword& keyword =
        browser.context->keywords[static_cast<std::size_t>(browser.selected_keyword)];
    browser.keyword_topics.clear();
    for (int topic : keyword.topics) {
        // Pointers are sorted below instead of the topics themselves, because the keywords refer
        // to topics by their position in the table.
        browser.keyword_topics.push_back(&browser.context->topics[static_cast<std::size_t>(topic)]);
    }
    // Titles compare by character code, so case matters here, unlike in the keyword order; equal
    // titles stay in index order.
    std::stable_sort(browser.keyword_topics.begin(), browser.keyword_topics.end(),
                     [](const HlpTopic* a, const HlpTopic* b) { return a->title < b->title; });
    std::vector<std::string> titles;
    for (const HlpTopic* topic : browser.keyword_topics) titles.push_back(topic->title);
    hlp_fill_list(dialog, "hlp_srch_goto_list", titles);
    qel_dlg_mode_tile(dialog, "hlp_srch_goto", 0);
    qel_dlg_mode_tile(dialog, "hlp_srch_goto", 2);
}

void go_to_topic(HlpBrowser& browser, QelDialog dialog) {
    char row[16] = {};
    qel_dlg_get_tile(dialog, "hlp_srch_goto_list", row, sizeof row);
    // An empty value reads as 0, the first title; the check below also covers an empty list.
    const int i = std::atoi(row);
    if (i < 0 || i >= static_cast<int>(browser.keyword_topics.size())) return;
    const HlpTopic& topic = *browser.keyword_topics[static_cast<std::size_t>(i)];
    hlp_navigate(browser, topic.offset, topic.title, !browser.history.empty());
    qel_dlg_done(dialog, 1);
}

void on_typed(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    if (browser == nullptr) return;
    const bool empty = packet->value[0] == 0;
    if (!empty && keyword_count(*browser) > 0) follow_text(*browser, packet->dialog, packet->value);
    qel_dlg_mode_tile(packet->dialog, "hlp_srch_show", empty ? 1 : 0);
}

void on_keyword(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    // Reasons 1 and 4 both select the keyword; 4 goes on to list its topics, as on_show does.
    if (browser == nullptr || (packet->reason != 1 && packet->reason != 4)) return;
    const int i = std::atoi(packet->value);
    if (i < 0 || i >= keyword_count(*browser)) return;
    browser->selected_keyword = i;
    qel_dlg_set_tile(packet->dialog, "hlp_srch_keyword", keyword_at(*browser, i));
    qel_dlg_mode_tile(packet->dialog, "hlp_srch_show", 0);
    if (packet->reason == 4) list_topics(*browser, packet->dialog);
}

void on_show(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    // The selection needs no range check here: hlp_open_search clamps it before the dialog starts,
    // and the callbacks set it only to existing rows.
    if (browser != nullptr && keyword_count(*browser) > 0) list_topics(*browser, packet->dialog);
}

void on_topic(const QelDlgCallbackPacket* packet) {
    HlpBrowser* browser = hlp_browser_of(packet);
    if (browser != nullptr && packet->reason == 4) go_to_topic(*browser, packet->dialog);
}

void on_goto(const QelDlgCallbackPacket* packet) {
    if (HlpBrowser* browser = hlp_browser_of(packet)) go_to_topic(*browser, packet->dialog);
}

}  // namespace

void hlp_open_search(HlpBrowser& browser, const std::string* text) {
    const QelDialog dialog = hlp_new_dialog(browser, "hlp_search");
    if (dialog == 0) return;
    std::vector<std::string> keywords;
    for (const HlpKeyword& keyword : browser.context->keywords) keywords.push_back(keyword.keyword);
    hlp_fill_list(dialog, "hlp_srch_keyword_list", keywords);
    const int count = keyword_count(browser);
    if (text != nullptr) {
        int i = 0;
        while (i < count - 1 && tvr_compare_nocase(keyword_at(browser, i), text->c_str()) < 0) ++i;
        browser.selected_keyword = i;
        qel_dlg_set_tile(dialog, "hlp_srch_keyword", text->c_str());
    }
    // With a null text the selection is the one already in the browser, which is brought into
    // range here.
    if (count > 0)
        select_keyword(browser, dialog, std::clamp(browser.selected_keyword, 0, count - 1));
    qel_dlg_mode_tile(dialog, "hlp_srch_show", text != nullptr && !text->empty() ? 0 : 1);
    qel_dlg_mode_tile(dialog, "hlp_srch_goto", 1);
    hlp_bind(browser, dialog, "hlp_srch_keyword", on_typed);
    hlp_bind(browser, dialog, "hlp_srch_keyword_list", on_keyword);
    hlp_bind(browser, dialog, "hlp_srch_show", on_show);
    hlp_bind(browser, dialog, "hlp_srch_goto_list", on_topic);
    hlp_bind(browser, dialog, "hlp_srch_goto", on_goto);
    qel_dlg_action(dialog, "hlp_srch_close", hlp_close_dialog);
    int status = 0;
    qel_dlg_start(dialog, &status);
}
