// The descriptor, value and row areas: shared bodies of counted item arrays, and their blocks.
#include "sqldriver/driver/descriptor_areas.h"

#include <type_traits>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/counted_array.h"
#include "sqldriver/types/value.h"
#include "sqldriver/types/value_factory.h"

// What the three bodies share: a reference count and `count` items in a counted block. Not in
// the anonymous namespace: the bodies are the areas' own types, which must not derive from a
// type of this file alone.
template <class Item>
struct KuvSharedAreaItems {
    std::uint32_t refs;
    std::int32_t count;
    Item* items;
};

namespace {

enum : std::uint16_t { kAreaCount = 0, kAreaForm = 1, kAreaType = 10 };

// A new body of `count` items (1 reference), or null after a raise: 40968 when the memory
// cannot be had (nothing is left behind).
template <class Body>
Body* new_body(int count) {
    Body* body = nullptr;
    // Under a frame of its own (where every failure raises), so that the body is freed when
    // the items cannot be had.
    if (!KuvTry([&] {
            body = static_cast<Body*>(KuvMemAlloc(sizeof(Body)));
            using Item = std::remove_pointer_t<decltype(body->items)>;
            body->items = KuvNewCountedArray<Item>(count);
        })) {
        KuvMemFree(body);
        KuvRaise(KuvErrorCode());
        return nullptr;
    }
    body->refs = 1;
    body->count = count;
    return body;
}

// Drops one reference; at the last, `release` lets go of what the items refer to, then the
// items and the body are freed. The handle is left empty.
template <class Body, class Release>
void drop(Body*& handle, Release&& release) {
    Body* body = handle;
    handle = nullptr;
    if (!body || --body->refs > 0) return;
    release(*body);
    KuvDeleteCountedArray(body->items);
    KuvMemFree(body);
}

// Item i of a body, raising 40979 without one and 40977 out of range.
template <class Body>
auto item_of(const Body* body, int i) -> decltype(body->items) {
    if (!body) {
        KuvRaise(kKuvErrInvalidDescriptor);
        return nullptr;
    }
    if (i < 0 || i >= body->count) {
        KuvRaise(kKuvErrIndexOutOfRange);
        return nullptr;
    }
    return &body->items[i];
}

// The constructors' count rule: 1..`most`, else 40971 (false).
bool count_allowed(int count, int most) {
    if (count >= 1 && count <= most) return true;
    KuvRaise(kKuvErrInvalidArguments);
    return false;
}

// The next item must have id `id`; its value is read into `value`. 40972 otherwise.
bool read_integer(CKuvPacket& packet, std::uint16_t id, std::int32_t* value) {
    if (packet.Next() == id && packet.GetLong(value)) return true;
    KuvRaise(kKuvErrInternal);
    return false;
}

// A count read from a packet must lie in 1..1000 (40972 otherwise).
bool count_read_allowed(std::int32_t count) {
    if (count >= 1 && count <= kKuvMaxAreaItems) return true;
    KuvRaise(kKuvErrInternal);
    return false;
}

// Deletes the value an item refers to and takes the reference away.
void delete_reference(CKuvAreaItem& item) {
    CKuvValue* value = nullptr;
    item.Reference(&value);
    item.SetReference(nullptr);
    delete value;
}

}  // namespace

// ---- CKuvDDA ----

struct CKuvDDA::Body : KuvSharedAreaItems<CKuvColumnDesc> {};

CKuvDDA::CKuvDDA(int count) {
    if (count_allowed(count, kKuvMaxAreaItems)) body_ = new_body<Body>(count);
}

CKuvDDA::~CKuvDDA() {
    KuvTry([&] { Clear(); });
}

void CKuvDDA::Clear() {
    drop(body_, [](Body&) {});
}

CKuvColumnDesc* CKuvDDA::Item(int i) const {
    return item_of(body_, i);
}

int CKuvDDA::Count() const {
    return body_ ? body_->count : 0;
}

CKuvDDA* CKuvDDA::Clone() const {
    auto* copy = new CKuvDDA();
    copy->body_ = body_;
    if (body_) ++body_->refs;
    return copy;
}

CKuvRowArea* CKuvDDA::BuildRowArea() const {
    if (!body_) {
        KuvRaise(kKuvErrInvalidDescriptor);
        return nullptr;
    }
    auto* row = new CKuvRowArea(body_->count);
    if (!KuvTry([&] {
            for (int i = 0; i < body_->count; ++i) {
                const CKuvColumnDesc& column = body_->items[i];
                if (!column.GetType()) KuvRaise(kKuvErrInternal);
                CKuvRowItem* item = row->Item(i);
                item->SetSource(&column);
                item->SetReference(column.GetType()->Clone());
            }
        })) {
        delete row;
        KuvRaise(KuvErrorCode());
        return nullptr;
    }
    return row;
}

std::uint32_t CKuvDDA::WriteTo(CKuvPacket& packet) {
    if (!body_) return packet.Size();
    packet.PutLong(kAreaCount, body_->count);
    for (int i = 0; i < body_->count; ++i) body_->items[i].WriteTo(packet);
    return packet.Size();
}

int CKuvDDA::ReadFrom(CKuvPacket& packet) {
    Clear();
    std::int32_t count = 0;
    if (!read_integer(packet, kAreaCount, &count) || !count_read_allowed(count)) return 0;
    Body* body = new_body<Body>(count);
    if (!body) return 0;
    body_ = body;
    if (!KuvTry([&] {
            for (int i = 0; i < count; ++i) body->items[i].ReadFrom(packet);
        })) {
        Clear();
        return KuvRaise(KuvErrorCode());
    }
    return 1;
}

// ---- CKuvValueArea ----

struct CKuvValueArea::Body : KuvSharedAreaItems<CKuvParamMessage> {
    std::int32_t form;         // 1 full parameter items, 0 values only
    std::int32_t owns_values;  // 1 once values were read in the value form
};

CKuvValueArea::CKuvValueArea(int count) {
    if (count_allowed(count, kKuvMaxAreaItems)) body_ = new_body<Body>(count);
}

CKuvValueArea::~CKuvValueArea() {
    KuvTry([&] { Clear(); });
}

void CKuvValueArea::Clear() {
    drop(body_, [](Body& body) {
        if (!body.owns_values) return;
        for (int i = 0; i < body.count; ++i) delete_reference(body.items[i]);
    });
}

CKuvParamMessage* CKuvValueArea::Item(int i) const {
    return item_of(body_, i);
}

int CKuvValueArea::Count() const {
    if (!body_) return KuvRaise(kKuvErrInvalidDescriptor);
    return body_->count;
}

void CKuvValueArea::SetMode(int form) {
    if (body_) body_->form = form;
}

CKuvValueArea* CKuvValueArea::Clone() const {
    auto* copy = new CKuvValueArea();
    copy->body_ = body_;
    if (body_) ++body_->refs;
    return copy;
}

std::uint32_t CKuvValueArea::WriteTo(CKuvPacket& packet) {
    if (!body_) return packet.Size();
    packet.PutLong(kAreaCount, body_->count);
    packet.PutLong(kAreaForm, body_->form);
    for (int i = 0; i < body_->count; ++i) {
        CKuvParamMessage& item = body_->items[i];
        if (body_->form == 1) {
            item.WriteTo(packet);
            continue;
        }
        CKuvValue* value = nullptr;
        if (item.Reference(&value)) KuvWriteTypedValue(packet, kAreaType, value);
    }
    return packet.Size();
}

int CKuvValueArea::ReadFrom(CKuvPacket& packet) {
    std::int32_t count = 0;
    std::int32_t form = 0;
    if (!read_integer(packet, kAreaCount, &count) || !read_integer(packet, kAreaForm, &form)) {
        return 0;
    }
    if (form == 0) {
        ReadValues(packet, count);
        return 1;
    }
    Clear();
    if (count == 0) return 1;
    if (!count_read_allowed(count)) return 0;
    Body* body = new_body<Body>(count);
    if (!body) return 0;
    body_ = body;
    body->form = 1;
    if (!KuvTry([&] {
            for (int i = 0; i < count; ++i) body->items[i].ReadFrom(packet);
        })) {
        Clear();
        return KuvRaise(KuvErrorCode());
    }
    return 1;
}

// The value form into the body PREPARE built: each item's old value is deleted and a new one
// read; the area owns them from now on.
void CKuvValueArea::ReadValues(CKuvPacket& packet, int count) {
    if (!body_) {
        KuvRaise(kKuvErrInvalidDescriptor);
        return;
    }
    if (count != body_->count) {
        KuvRaise(kKuvErrInternal);
        return;
    }
    body_->owns_values = 1;
    for (int i = 0; i < count; ++i) {
        CKuvParamMessage& item = body_->items[i];
        delete_reference(item);
        if (packet.Next() != kAreaType) {
            KuvRaise(kKuvErrInternal);
            return;
        }
        CKuvValue* value = KuvReadValue(packet, kAreaType);
        if (!value) return;
        if (!item.SetReference(value)) delete value;
    }
}

// ---- CKuvRowArea ----

struct CKuvRowArea::Body : KuvSharedAreaItems<CKuvRowItem> {};

CKuvRowArea::CKuvRowArea(int count) {
    if (count < 1) {
        KuvRaise(kKuvErrInvalidArguments);
        return;
    }
    body_ = new_body<Body>(count);
}

CKuvRowArea::~CKuvRowArea() {
    KuvTry([&] { Clear(); });
}

void CKuvRowArea::Clear() {
    drop(body_, [](Body& body) {
        for (int i = 0; i < body.count; ++i) delete_reference(body.items[i]);
    });
}

CKuvRowItem* CKuvRowArea::Item(int i) const {
    return item_of(body_, i);
}

int CKuvRowArea::Count() const {
    return body_ ? body_->count : 0;
}

CKuvRowArea* CKuvRowArea::Clone() const {
    auto* copy = new CKuvRowArea();
    copy->body_ = body_;
    if (body_) ++body_->refs;
    return copy;
}

std::uint32_t CKuvRowArea::WriteTo(CKuvPacket& packet) {
    return Write(packet, false);
}
std::uint32_t CKuvRowArea::WriteTo2(CKuvPacket& packet) {
    return Write(packet, true);
}
int CKuvRowArea::ReadFrom(CKuvPacket& packet) {
    return Read(packet, false);
}
int CKuvRowArea::ReadFrom2(CKuvPacket& packet) {
    return Read(packet, true);
}

std::uint32_t CKuvRowArea::Write(CKuvPacket& packet, bool data_only) {
    if (!body_ || body_->count <= 0) return packet.Size();
    packet.PutLong(kAreaCount, body_->count);
    for (int i = 0; i < body_->count; ++i) {
        CKuvRowItem& item = body_->items[i];
        if (data_only) {
            item.WriteTo2(packet);
        } else {
            item.WriteTo(packet);
        }
    }
    return packet.Size();
}

int CKuvRowArea::Read(CKuvPacket& packet, bool data_only) {
    if (!body_) return 1;
    std::int32_t count = 0;
    if (!read_integer(packet, kAreaCount, &count)) return 0;
    if (count != body_->count) return KuvRaise(kKuvErrInternal);
    for (int i = 0; i < count; ++i) {
        CKuvRowItem& item = body_->items[i];
        if (!(data_only ? item.ReadFrom2(packet) : item.ReadFrom(packet))) return 0;
    }
    return 1;
}
