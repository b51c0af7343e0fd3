// Searching and changing the host's result lists: items by group code, and the (name, value)
// string pairs of the library's record lists.
#include <cstring>

#include "render/frame/rnd.h"

// An empty list is fatal and not a failed search, so a null result means only that no item has the
// code. The first match wins when a code is repeated.
QelItem* gtval(int code, QelItem* list) {
    if (list == nullptr) {
        rnd_fatal("NULL entlist to gtval(); failed.");
    }
    for (QelItem* item = list; item != nullptr; item = item->next) {
        if (item->type == code) {
            return item;
        }
    }
    return nullptr;
}

// Gives the item before the match, so that a caller can relink the chain. The head has no
// predecessor and is not compared: with codes 1, 40 a search for 1 returns null.
QelItem* gtval_prev(int code, QelItem** list) {
    if (list == nullptr || *list == nullptr) {
        rnd_fatal("NULL entlist to gtval(); failed.");
    }
    for (QelItem* item = *list; item->next != nullptr; item = item->next) {
        if (item->next->type == code) {
            return item;
        }
    }
    return nullptr;
}

// Takes the list's address so that it can be cleared; a second release then returns RTEMPTY
// without calling the host.
int rb_release(QelItem** list) {
    if (*list == nullptr) {
        return RTEMPTY;
    }
    qel_freelist(*list);
    *list = nullptr;
    return RTNORM;
}

// The search key is the pair's value, and the name is what gets replaced.
QelItem* rb_replace_named(QelItem* pairs, const char* name, const char* value) {
    for (QelItem* item = pairs; item != nullptr && item->next != nullptr; item = item->next->next) {
        const char* pair_value = item->next->value.string;
        if (pair_value != nullptr && std::strcmp(pair_value, value) == 0) {
            // Copied before the old string is freed, so `name` may be that very string.
            char* copy = qel_strdup(name);
            if (copy == nullptr) {
                rnd_fatalf(rnd_message(93, 1), static_cast<unsigned long>(std::strlen(name) + 1));
            }
            qel_free(item->value.string);
            item->value.string = copy;
            return item;
        }
    }
    rnd_print(rnd_message(12, 1));
    return nullptr;
}

// The list must not be null.
QelItem* rb_last(QelItem* list) {
    while (list->next != nullptr) list = list->next;
    return list;
}
