// The remembered render records: the preference record and the option records of renderer kinds
// 30 to 60, read (restoring an erased one) and read or written item by item.
#include <cstdio>

#include "render/data/pref_records_state.h"
#include "render/data/render_records.h"

namespace {

// Gives access to render records by item number, using the entity names remembered in rrec_state.
// pref_find and pref_find_opt fetch a record's data, xd_item_rw reads or changes one item in that
// data, and pref_get and pref_set combine these steps for a single preference. Changes made by
// xd_item_rw stay in memory until the caller passes the list to qel_entmod. A fetched list belongs
// to the caller, who has to free it.
bool holds_text(int code) {
    return (code >= 1000 && code <= 1003) || code == 1005;
}

// The record's data list; an erased record is restored and read again.
int read_remembered(const HostName* entity, QelItem** list) {
    *list = qel_entgetx(entity, rnd_app_names());
    if (*list != nullptr) return RTNORM;
    // No data can mean that the record was erased. Calling qel_entdel on an erased entity brings
    // it back, so the data is then fetched a second time.
    if (tbl_exists("BLOCK", "LUC_RENDER") && qel_entdel(entity) == RTNORM) {
        *list = qel_entgetx(entity, rnd_app_names());
        if (*list != nullptr) return RTNORM;
    }
    rrec_print_error(4);
    // Nothing is returned after this call, so rnd_fatal must not come back.
    rnd_fatal(rnd_message(61, 26));
}

}  // namespace

void rrec_print_error(int number) {
    QelItem value{};
    // The error number is read before anything is printed, and 0 stands in when the variable
    // cannot be read. The message text itself is the format that receives it.
    const int error = qel_getvar("ERRNO", &value) == RTNORM ? value.value.int16 : 0;
    char text[kRndSharedTextSize];
    std::snprintf(text, sizeof text, rnd_message(61, number), error);
    rnd_print(text);
}

RecordState& rrec_state() {
    static RecordState state;
    return state;
}

QelItem* rrec_item(QelItem* list, int item) {
    while (list != nullptr && list->type != -3) list = list->next;
    // Item 0 is the -3 item itself and item 1 the one after it. A number past the end gives null.
    for (int step = 0; step < item && list != nullptr; ++step) list = list->next;
    return list;
}

bool rrec_preferences_known() {
    return rrec_state().preferences[0] != 0;
}

int pref_find(QelItem** list) {
    *list = nullptr;
    RecordState& state = rrec_state();
    // The drawing is searched when no preference record is remembered yet; later calls go straight
    // to the remembered entity.
    if (state.preferences[0] == 0) {
        HostName set[2] = {};
        const int status = rrec_select(kRecordPreferences, state.preferences, set);
        if (set[0] != 0) qel_ssrelease(set);
        if (status != RTNORM) {
            // Clearing both halves makes the next call search again and keeps
            // rrec_preferences_known false.
            state.preferences[0] = state.preferences[1] = 0;
            rnd_print(rnd_message(61, 3));
            return RTFAULT;
        }
    }
    return read_remembered(state.preferences, list);
}

int pref_find_opt(int renderer, QelItem** list) {
    *list = nullptr;
    // Renderers 30, 40, 50 and 60 map to slots 0 to 3. A number such as 45 would also land in slot
    // 1, which is why the remainder is tested too.
    const int slot = renderer / 10 - 3;
    if (renderer % 10 != 0 || slot < 0 || slot >= kRememberedOptions) return RTFAULT;
    const HostName* entity = rrec_state().options[slot];
    if (entity[0] == 0) return RTFAULT;
    return read_remembered(entity, list);
}

int xd_item_rw(QelItem* list, int item, PrefValue* value, bool write) {
    // Numbers below 1 are refused, so the -3 item itself cannot be read or overwritten as a value.
    list = item >= 1 ? rrec_item(list, item) : nullptr;
    if (list == nullptr) return RTFAULT;
    const int code = list->type;
    if (holds_text(code)) {
        if (write) {
            // The new text is copied before the old string is freed, and the item owns the copy.
            char* copy = rnd_strdup(value->text.c_str());
            rnd_free(list->value.string);
            list->value.string = copy;
        } else {
            value->text = list->value.string != nullptr ? list->value.string : "";
        }
    } else if (code == 1010) {
        for (int axis = 0; axis < 3; ++axis) {
            if (write) {
                list->value.point[axis] = value->point[axis];
            } else {
                value->point[axis] = list->value.point[axis];
            }
        }
    } else if (code == 1040) {
        if (write) {
            list->value.real = value->real;
        } else {
            value->real = list->value.real;
        }
    } else if (code == 1070) {
        if (write) {
            list->value.int16 = value->int16;
        } else {
            value->int16 = list->value.int16;
            // The limit applies to reading: a stored 45 is returned as 30, while the record keeps
            // its 45.
            if (item == kRecordValueItem && value->int16 > 30) value->int16 = 30;
        }
    } else {
        return RTFAULT;
    }
    // Readers such as option_short test this code to learn which member of value was filled.
    if (!write) value->code = code;
    return RTNORM;
}

int pref_get(int item, PrefValue* value) {
    QelItem* list = nullptr;
    if (pref_find(&list) != RTNORM) return RTFAULT;
    const int status = xd_item_rw(list, item, value, false);
    qel_freelist(list);
    return status;
}

int pref_set(int item, const PrefValue& value) {
    QelItem* list = nullptr;
    if (pref_find(&list) != RTNORM) return RTFAULT;
    // xd_item_rw needs a value it may change, so the caller's constant one is copied.
    PrefValue copy = value;
    const int status = xd_item_rw(list, item, &copy, true);
    if (status == RTNORM && qel_entmod(list) != RTNORM) {
        rrec_print_error(16);
    }
    qel_freelist(list);
    return status;
}

// Finds the position of word in a list of keywords, with count meaning not found. Looking for
// "OFF" in "ON OFF" with count 2 passes "ON" as index 0 and returns 1. The keywords are put in
// upper case here but word is not, so callers have to do that first.
int kw_index(const char* keywords, const char* word, int count) {
    if (keywords == nullptr || word == nullptr) return count;
    std::string list = keywords;
    const std::size_t split = list.find('_');
    // The first underscore in the list separates two sets of keywords. A word with a leading
    // underscore is sought in the second set, and matches nothing when the list has no underscore.
    if (word[0] == '_') {
        ++word;
        list = split != std::string::npos ? list.substr(split + 1) : std::string();
    } else if (split != std::string::npos) {
        list = list.substr(0, split);
    }
    int index = 0;
    std::size_t start = 0;
    while (index < count && start < list.size()) {
        // After the last keyword find gives npos, and the minimum turns that into the end of the
        // list.
        const std::size_t end = std::min(list.find(' ', start), list.size());
        // Repeated spaces give empty pieces, which are skipped without using up an index.
        if (end > start) {
            std::string keyword = list.substr(start, end - start);
            for (char& c : keyword) c = static_cast<char>(qel_toupper(static_cast<unsigned char>(c)));
            if (keyword == word) return index;
            ++index;
        }
        start = end + 1;
    }
    return count;
}
