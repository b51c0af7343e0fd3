// The reader's fields, groups and byte blocks, and the chunk chains of both sides.
#include "render/data/xdata_io.h"

#include <limits>

namespace {

// A chain element's name, upper-cased as the chains keep them (single-byte code pages only).
void upper_chunk_name(char* name) {
    if (name != nullptr) text_upper_sbcs(name);
}

}  // namespace

void XdReader::report(int message, int expected, int found) {
    if (!failed_) {
        qel_printf(rnd_message(55, message), expected, found);
        failed_ = true;
    }
    pos_ = nullptr;
}

const QelItem* XdReader::take(int code, int other_code, int message) {
    if (pos_ == nullptr) return nullptr;
    const QelItem* item = pos_;
    if (item->type == code || item->type == other_code) {
        pos_ = item->next;
        return item;
    }
    if (!xd_is_control(item, "}")) report(message, code, item->type);
    return nullptr;
}

void XdReader::text(char*& field) {
    const QelItem* item = take(1000, 1000, 4);
    if (item == nullptr) return;
    const char* text = item->value.string;
    data_set_text(&field, text != nullptr && text[0] != '\0' ? text : nullptr);
}

void XdReader::point(int code, float (&field)[3]) {
    if (const QelItem* item = take(code, code == 1010 ? 1011 : 1010, 6)) {
        for (int i = 0; i < 3; ++i) field[i] = static_cast<float>(item->value.point[i]);
    }
}

void XdReader::point(int code, double (&field)[3]) {
    if (const QelItem* item = take(code, code == 1010 ? 1011 : 1010, 6)) {
        for (int i = 0; i < 3; ++i) field[i] = item->value.point[i];
    }
}

XdReader::Found XdReader::begin() {
    for (const QelItem* item = pos_; item != nullptr; item = item->next) {
        if (xd_is_control(item, "}")) return Found::kMissing;
        if (!xd_is_control(item, "{")) continue;
        if (xd_is_absent(item)) {
            pos_ = xd_skip_group(item);
            return pos_ != nullptr || item->next != nullptr ? Found::kAbsent : Found::kStop;
        }
        pos_ = item->next;
        return Found::kPresent;
    }
    pos_ = nullptr;
    return Found::kStop;
}

// The chunk's bytes: 1004 items until `length` bytes are filled. Every item must fit the bytes
// still missing and the data must reach the length; anything else is an error, and nothing is
// written outside the block.
void XdReader::bytes(NamedChunk& chunk) {
    if (pos_ == nullptr) return;
    if (chunk.length < 0) {
        report(7, 1004, 1070);
        chunk.length = 0;
        return;
    }
    const auto length = static_cast<std::size_t>(chunk.length);
    data_free(&chunk.data);
    if (length == 0) return;
    chunk.data = static_cast<unsigned char*>(rnd_alloc(length));
    std::memset(chunk.data, 0, length);
    std::size_t filled = 0;
    while (filled < length) {
        if (pos_ == nullptr) {
            report(7, 1004, 0);
            return;
        }
        const QelItem* item = pos_;
        const int size = item->type == 1004 ? item->value.binary.length : -1;
        if (size < 0 || static_cast<std::size_t>(size) > length - filled ||
            (size > 0 && item->value.binary.bytes == nullptr)) {
            report(7, 1004, item->type);
            return;
        }
        if (size > 0) std::memcpy(chunk.data + filled, item->value.binary.bytes, size);
        filled += static_cast<std::size_t>(size);
        pos_ = item->next;
    }
}

// The chain's first element holds the rest of the chain in its group, before its own fields:
// the elements are opened from the outermost in, and their fields read from the innermost out.
void XdReader::chain(NamedChunk*& chain) {
    const Found found = begin();
    if (found == Found::kStop || found == Found::kMissing) return;
    chunk_chain_free(&chain);
    if (found == Found::kAbsent) return;
    NamedChunk* opened = nullptr;  // innermost first, linked through `next`
    do {
        auto* element = data_new<NamedChunk>();
        element->next = opened;
        opened = element;
    } while (begin() == Found::kPresent);
    NamedChunk* built = nullptr;
    while (opened != nullptr) {
        NamedChunk* element = opened;
        opened = element->next;
        text(element->name);
        upper_chunk_name(element->name);
        int16(element->length);
        bytes(*element);
        close();
        element->next = built;
        built = element;
    }
    chain = built;
}

void XdWriter::chain(NamedChunk* chain) {
    std::vector<const NamedChunk*> elements;
    for (const NamedChunk* element = chain; element != nullptr; element = element->next) {
        elements.push_back(element);
    }
    for (std::size_t i = 0; i < elements.size(); ++i) add(xd_emit_text(1002, "{", nullptr));
    absent();
    for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
        QelItem* name = xd_emit_text(1000, (*element)->name, nullptr);
        upper_chunk_name(name->value.string);
        add(name);
        int16((*element)->length);
        add(xd_emit_bytes((*element)->length, (*element)->data, nullptr));
        add(xd_emit_text(1002, "}", nullptr));
    }
}
