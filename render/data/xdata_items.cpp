// The codec's primitives: walking a list at one nesting level, and making single items.
#include <algorithm>

#include "render/data/data_memory.h"
#include "render/data/xdata_codec.h"
#include "render/data/xdata_io.h"

// A null item, another group code or a 1002 item without a string gives false, so a position past
// the end of the list can be tested directly.
bool xd_is_control(const QelItem* item, const char* text) {
    return item != nullptr && item->type == 1002 && item->value.string != nullptr &&
           std::strcmp(item->value.string, text) == 0;
}

// Returns the item after the match, so null means either no match or a match on the last item.
// Only the level of `pos` is searched: from x "{" y "}" z "}" w, a search for "}" counts the depth
// 0, 1, 0, matches the second "}" and returns w.
const QelItem* xd_find(int code, const char* text, const QelItem* pos) {
    int depth = 0;
    for (const QelItem* item = pos; item != nullptr; item = item->next) {
        const bool matches = item->type == code && text != nullptr &&
                             item->value.string != nullptr &&
                             std::strcmp(item->value.string, text) == 0;
        // Tested before the depth changes, so that a brace being searched for at the starting
        // level is matched and not counted.
        if (depth == 0 && matches) return item->next;
        if (xd_is_control(item, "{")) {
            ++depth;
        } else if (xd_is_control(item, "}") && depth > 0) {
            --depth;
        }
    }
    return nullptr;
}

// The search runs on past a "}" of the starting level; XdReader::begin checks for that brace
// itself before it enters a group.
const QelItem* xd_open(const QelItem* pos) {
    return xd_find(1002, "{", pos);
}

// `pos` must lie inside the group. Fields and nested groups still unread are passed over, which is
// how the reader drops items it did not expect.
const QelItem* xd_close(const QelItem* pos) {
    return xd_find(1002, "}", pos);
}

const QelItem* xd_skip_group(const QelItem* pos) {
    return xd_close(xd_open(pos));
}

// A list that ends at or right after this item counts as absent too, so a lone "{" at the end is
// not taken for a present group.
bool xd_is_absent(const QelItem* pos) {
    return pos == nullptr || pos->next == nullptr ||
           (xd_is_control(pos, "{") && xd_is_control(pos->next, "}"));
}

namespace {

QelItem* make_item(int code, QelItem* tail, int message) {
    QelItem* item = qel_newitem(code);
    if (item == nullptr) {
        rnd_report_errno();
        rnd_fatal(rnd_message(56, message));
    }
    item->next = tail;
    return item;
}

// A text item, or null when the host refuses the text or the item.
QelItem* text_item(int code, const char* text) {
    const bool quiet = rnd_flags().quiet_alloc;
    // Set for this one copy and put back before the result is tested, so success and failure both
    // leave the flag as it was; reporting is left to the caller.
    rnd_flags().quiet_alloc = true;
    char* copy = rnd_strdup(text != nullptr ? text : "");
    rnd_flags().quiet_alloc = quiet;
    QelItem* item = copy != nullptr ? qel_newitem(code) : nullptr;
    if (item == nullptr) {
        rnd_free(copy);
        return nullptr;
    }
    item->value.string = copy;
    return item;
}

}  // namespace

QelItem* xd_list_head(const char* application, int message) {
    QelItem* name = text_item(1001, application);
    QelItem* head = name != nullptr ? qel_newitem(-3) : nullptr;
    if (head == nullptr) {
        qel_freelist(name);
        rnd_report_errno();
        rnd_fatal(rnd_message(56, message));
    }
    head->next = name;
    return head;
}

QelItem* xd_emit_int(int code, std::int32_t value, QelItem* tail) {
    QelItem* item = make_item(code, tail, 1);
    if (code == 1071) {
        item->value.int32 = value;
    } else {
        // Only the low 16 bits are kept: 40000 is stored as -25536, and 70000 as 4464.
        item->value.int16 = static_cast<std::int16_t>(value & 0xFFFF);
    }
    return item;
}

QelItem* xd_emit_text(int code, const char* text, QelItem* tail) {
    QelItem* item = text_item(code, text);
    if (item == nullptr) {
        rnd_report_errno();
        rnd_fatal(rnd_message(56, 2));
    }
    item->next = tail;
    return item;
}

QelItem* xd_emit_real(float value, QelItem* tail) {
    QelItem* item = make_item(1040, tail, 3);
    item->value.real = value;
    return item;
}

QelItem* xd_emit_point(int code, const double* point, QelItem* tail) {
    QelItem* item = make_item(code, tail, 4);
    std::copy(point, point + 3, item->value.point);
    return item;
}

// Items are prepended from the end of the data back, so the list comes out in data order. For 300
// bytes `start` runs 254, 127, 0 and the items hold 127, 127 and 46 bytes. For 254 bytes a final
// empty item follows two full ones; the reader has its length by then and leaves that item to
// close().
QelItem* xd_emit_bytes(int length, const unsigned char* data, QelItem* tail) {
    length = std::max(length, 0);
    // Full items, then one with the rest, also when that is empty; made from the last one back.
    int start = length - length % kXdMaxChunkItem;
    QelItem* head = tail;
    for (int end = length; start >= 0; end = start, start -= kXdMaxChunkItem) {
        const int size = end - start;
        // The extra byte keeps the request above zero for an empty item, so null can only mean
        // failure.
        auto* bytes = static_cast<char*>(qel_malloc(static_cast<std::size_t>(size) + 1));
        QelItem* item = bytes != nullptr ? qel_newitem(1004) : nullptr;
        if (item == nullptr) {
            qel_free(bytes);
            if (head != tail) {
                // Only the items made here: the caller still owns the tail.
                QelItem* last = head;
                while (last->next != tail) last = last->next;
                last->next = nullptr;
                qel_freelist(head);
            }
            rnd_report_errno();
            rnd_fatal(rnd_message(56, 9));
        }
        if (size > 0) std::memcpy(bytes, data + start, static_cast<std::size_t>(size));
        item->value.binary.length = static_cast<std::int16_t>(size);
        item->value.binary.bytes = bytes;
        item->next = head;
        head = item;
    }
    return head;
}

QelItem* xd_emit_absent(QelItem* tail) {
    QelItem* close = text_item(1002, "}");
    QelItem* open = close != nullptr ? text_item(1002, "{") : nullptr;
    if (open == nullptr) {
        qel_freelist(close);
        rnd_report_errno();
        rnd_fatal(rnd_message(56, 2));
    }
    open->next = close;
    close->next = tail;
    return open;
}
