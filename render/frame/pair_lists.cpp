// The library's sorted lists of its records: consecutive string items, a record's name (group
// 1000 of its extended data) followed by its entity handle (group 5), in ascending byte order of
// the names.
#include <cstdio>
#include <cstring>

#include "render/frame/rnd.h"

namespace {
// Keeps linked lists in which two neighbouring string items form one entry, so every walk steps by
// two. Insertion looks up the place by name, which keeps the order without a separate sort. The
// text buffer here is shared with other code and overwritten by each use, so its content must be
// read before the next message is formatted.
char shared_text[kRndSharedTextSize];

QelItem* string_item(const char* text) {
    QelItem* item = qel_newitem(RV_STRING);
    char* copy = qel_strdup(text);
    // Both allocations are tried before the test, so one failure path gives back whichever
    // succeeded.
    if (item == nullptr || copy == nullptr) {
        qel_free(copy);
        qel_freelist(item);
        rnd_fatalf(rnd_message(93, 1), static_cast<unsigned long>(std::strlen(text) + 1));
    }
    item->value.string = copy;
    return item;
}

// The link that points at the first pair whose name is not below `name`.
QelItem** position_of(QelItem** pairs, const char* name) {
    QelItem** at = pairs;
    // Stops at an equal name, so a duplicate goes before the older one: a new B in A, B, C lands
    // right after A, and a removal by name finds it first.
    while (*at != nullptr && (*at)->next != nullptr && std::strcmp((*at)->value.string, name) < 0) {
        at = &(*at)->next->next;
    }
    return at;
}

void insert_pair(QelItem** pairs, const char* name, const char* value) {
    QelItem* name_item = string_item(name);
    QelItem* value_item = nullptr;
    try {
        value_item = string_item(value);
    } catch (const RndUnwind&) {
        // The name item is not linked in yet, so nothing else would free it. The list itself
        // changes only once both items exist.
        qel_freelist(name_item);
        throw;
    }
    QelItem** at = position_of(pairs, name);
    value_item->next = *at;
    name_item->next = value_item;
    *at = name_item;
}

const char* group_text(int code, QelItem* data) {
    QelItem* item = gtval(code, data);
    return item != nullptr && item->value.string != nullptr ? item->value.string : "";
}
}  // namespace

const char* rnd_shared_text() {
    return shared_text;
}

char* rnd_shared_text_buffer() {
    return shared_text;
}

void pairlist_insert_sorted(QelItem** pairs, QelItem* data) {
    insert_pair(pairs, group_text(1000, data), group_text(5, data));
}

void pairlist_insert_name(QelItem** pairs, const char* name) {
    // The empty value keeps the two-item step intact.
    insert_pair(pairs, name, "");
}

int pairlist_remove_quiet(QelItem** pairs, const char* name) {
    // Holding the link rather than the item lets the first pair be removed like any other.
    for (QelItem** at = pairs; *at != nullptr && (*at)->next != nullptr; at = &(*at)->next->next) {
        if (std::strcmp((*at)->value.string, name) == 0) {
            QelItem* pair = *at;
            *at = pair->next->next;
            // Cuts the pair off from the rest, which qel_freelist would otherwise free along with
            // it.
            pair->next->next = nullptr;
            qel_freelist(pair);
            return 1;
        }
    }
    // Leaves the message in the shared text for the caller; pairlist_remove passes it to
    // rnd_fatal.
    std::snprintf(shared_text, sizeof shared_text, rnd_message(12, 2), name);
    return 0;
}

void pairlist_remove(QelItem** pairs, const char* name) {
    if (!pairlist_remove_quiet(pairs, name)) {
        rnd_fatal(shared_text);
    }
}

int pairlist_return_names(const QelItem* pairs) {
    if (pairs == nullptr) {
        qel_retnil();
        return RTEMPTY;
    }
    QelItem* names = nullptr;
    QelItem** tail = &names;
    try {
        for (const QelItem* pair = pairs; pair != nullptr && pair->next != nullptr;
             pair = pair->next->next) {
            *tail = string_item(pair->value.string);
            tail = &(*tail)->next;
        }
    } catch (const RndUnwind&) {
        // Frees the names copied so far before the failure travels on.
        qel_freelist(names);
        throw;
    }
    const int status = qel_retlist(names);
    qel_freelist(names);
    return status == RTNORM ? RTEMPTY : RTFAULT;
}

int pairlist_from_selection(const HostName* set, QelItem** pairs, bool scene_records) {
    std::int32_t count = 0;
    if (qel_sscount(set, &count) != RTNORM) {
        return RTNORM;
    }
    // Runs from last to first; as an equal name is inserted before the older one, duplicates end
    // up in selection order.
    for (std::int32_t index = count - 1; index >= 0; --index) {
        HostName entity[2] = {0, 0};
        if (qel_ssentity(set, index, entity) != RTNORM) {
            continue;
        }
        QelItem* data = qel_entgetx(entity, rnd_app_names());
        if (data == nullptr) {
            continue;
        }
        // Points into `data`, which therefore must live until the name has been compared and
        // copied.
        const char* name = group_text(1000, data);
        // Scene records of these names are the preferences the host kept as scenes: dropped.
        if (scene_records &&
            (std::strncmp(name, "Pref", 4) == 0 || std::strncmp(name, "Full Opt", 8) == 0 ||
             std::strncmp(name, "Quick Opt", 9) == 0)) {
            qel_entdel(entity);
        } else {
            try {
                pairlist_insert_sorted(pairs, data);
            } catch (const RndUnwind&) {
                qel_freelist(data);
                throw;
            }
        }
        qel_freelist(data);
    }
    return RTNORM;
}
