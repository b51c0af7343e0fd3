// The back end's owner lists (a connection's statements and table accesses, a statement's
// cursors, a table access's scans): intrusive, doubly linked through the members `next` and
// `previous`, newest first. Each object unlinks itself when it is deleted.
#pragma once

template <class Item>
void KuvSqlSrvLinkFirst(Item*& head, Item* item) {
    item->next = head;
    item->previous = nullptr;
    if (head) head->previous = item;
    head = item;
}

template <class Item>
void KuvSqlSrvUnlink(Item*& head, Item* item) {
    if (item->previous) item->previous->next = item->next;
    if (item->next) item->next->previous = item->previous;
    if (head == item) head = item->next;
    item->next = item->previous = nullptr;
}
