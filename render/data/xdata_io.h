// The two sides of the codec's records: XdReader reads fields and groups from a position, and
// XdWriter appends them to a new list. Each record is described once, as a template over the
// side (xdata_records.h), so reading and writing cannot drift apart.
#pragma once

#include <cstdint>
#include <vector>

#include "render/data/data_memory.h"
#include "render/data/xdata_codec.h"

bool xd_is_control(const QelItem* item, const char* text);  // a 1002 item of exactly `text`
// -3 and 1001 `application`: a failure is fatal with message (56, `message`).
QelItem* xd_list_head(const char* application, int message);

class XdReader {
  public:
    static constexpr bool kReading = true;
    explicit XdReader(const QelItem* pos) : pos_(pos) {}

    const QelItem* pos() const { return pos_; }
    bool failed() const { return failed_; }

    template <class Int>
    void int16(Int& field) {
        if (const QelItem* item = take(1070, 1070, 3)) field = static_cast<Int>(item->value.int16);
    }
    void int32(std::uint32_t& field) {
        if (const QelItem* item = take(1071, 1071, 8)) {
            field = static_cast<std::uint32_t>(item->value.int32);
        }
    }
    void real(float& field) {
        if (const QelItem* item = take(1040, 1040, 5)) {
            field = static_cast<float>(item->value.real);
        }
    }
    void text(char*& field);
    void point(int code, float (&field)[3]);
    void point(int code, double (&field)[3]);
    void chain(NamedChunk*& chain);

    // A group: its body reads the fields between its braces. A group missing before the
    // enclosing "}" leaves its target as it was; an absent one ("{" "}") is skipped.
    template <class Body>
    void group(Body&& body) {
        if (begin() != Found::kPresent) return;
        body();
        close();
    }
    // A part held by pointer, null when absent: `release` empties the target first (an absent
    // group leaves it null), then a new zeroed record is read.
    template <class Record, class Release, class Body>
    void optional(Record*& target, Release&& release, Body&& body) {
        const Found found = begin();
        if (found == Found::kStop || found == Found::kMissing) return;
        release(&target);
        if (found == Found::kAbsent) return;
        target = data_new<Record>();
        body(*target);
        close();
    }
    // A group of entries until its "}", each appended as a new zeroed record.
    template <class Record, class Body>
    void entries(Record*& list, Body&& body) {
        group([&] {
            Record** tail = &list;
            while (*tail != nullptr) tail = &(*tail)->next;
            while (pos_ != nullptr && !closes(pos_)) {
                const Found found = begin();
                if (found == Found::kStop || found == Found::kMissing) break;
                auto* entry = data_new<Record>();
                *tail = entry;
                tail = &entry->next;
                if (found == Found::kPresent) {
                    body(*entry);
                    close();
                }
            }
        });
    }

    // Where a group is expected: whether it is there and what it holds.
    enum class Found { kStop, kMissing, kAbsent, kPresent };
    Found begin();
    void close() { pos_ = xd_close(pos_); }
    void report(int message, int expected, int found);

  private:
    // The next item when it has one of the codes; null when the field is missing or after an
    // error (reported).
    const QelItem* take(int code, int other_code, int message);
    void bytes(NamedChunk& chunk);
    static bool closes(const QelItem* item) {
        return item->type == 1002 && item->value.string != nullptr && item->value.string[0] == '}';
    }

    const QelItem* pos_;
    bool failed_ = false;
};

class XdWriter {
  public:
    static constexpr bool kReading = false;
    XdWriter() = default;
    ~XdWriter() { qel_freelist(head_); }
    XdWriter(const XdWriter&) = delete;
    XdWriter& operator=(const XdWriter&) = delete;

    QelItem* release() {
        QelItem* list = head_;
        head_ = nullptr;
        tail_ = &head_;
        return list;
    }
    void add(QelItem* items) {
        *tail_ = items;
        while (*tail_ != nullptr) tail_ = &(*tail_)->next;
    }

    template <class Int>
    void int16(const Int& field) {
        add(xd_emit_int(1070, static_cast<std::int32_t>(field), nullptr));
    }
    void int32(const std::uint32_t& field) {
        add(xd_emit_int(1071, static_cast<std::int32_t>(field), nullptr));
    }
    void real(const float& field) { add(xd_emit_real(field, nullptr)); }
    void text(const char* field) { add(xd_emit_text(1000, field, nullptr)); }
    void point(int code, const float (&field)[3]) {
        const double point[3] = {field[0], field[1], field[2]};
        add(xd_emit_point(code, point, nullptr));
    }
    void point(int code, const double (&field)[3]) { add(xd_emit_point(code, field, nullptr)); }
    void chain(NamedChunk* chain);
    void absent() { add(xd_emit_absent(nullptr)); }

    template <class Body>
    void group(Body&& body) {
        add(xd_emit_text(1002, "{", nullptr));
        body();
        add(xd_emit_text(1002, "}", nullptr));
    }
    template <class Record, class Release, class Body>
    void optional(Record* target, Release&&, Body&& body) {
        if (target == nullptr) {
            absent();
        } else {
            group([&] { body(*target); });
        }
    }
    template <class Record, class Body>
    void entries(Record* list, Body&& body) {
        group([&] {
            for (Record* entry = list; entry != nullptr; entry = entry->next) {
                group([&] { body(*entry); });
            }
        });
    }

  private:
    QelItem* head_ = nullptr;
    QelItem** tail_ = &head_;
};
