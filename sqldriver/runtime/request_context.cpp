// The runtime's request context: body, fields, texts, conditions and their packet form.
#include "sqldriver/runtime/request_context.h"

#include <cstring>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// Marks a mask that was never set. CreateEmptyBody stores it and WriteBlock leaves the capability
// item out while the mask equals it, so setting this very value with SetCapabilities counts as
// unset.
constexpr std::uint32_t kUnsetCapabilities = 0xFFFFFFFF;

// Packet tags of the context.
enum : std::uint16_t {
    // These numbers travel in packets, so both ends must agree on them. ReadFrom passes over a tag
    // it does not know.
    kTagStatementCode = 1,
    kTagRowCount = 2,
    kTagStatementKind = 3,
    kTagCursorOpen = 4,
    kTagCursorAttribute = 5,
    kTagDynamicText = 6,
    kTagDriverId = 7,
    kTagCapabilities = 8,
    kTagDescArea = 10,
    kTagValueArea = 11,
    kTagRowArea = 12,
    // Read only inside the conditions block, by ReadConditions, together with the count below.
    kTagMore = 18,
    kTagConditionCount = 19,
    kTagConditions = 100,
};

// Items of one condition in the conditions block.
enum : std::uint16_t { kItemCode = 0, kItemState = 1, kItemMessage = 2, kItemExtra = 3 };

// Out-of-range values become the maximum, not the nearest bound: 0, -5 and 500 all give 100, while
// 10 stays 10.
int clamped_capacity(int capacity) {
    return capacity < 1 || capacity > kKuvMaxConditionCapacity ? kKuvMaxConditionCapacity
                                                               : capacity;
}

// The extra record keeps Next within the array when the list is full. The records must start
// zeroed: a code of 0 means "nothing to commit", and clearing a record looks at its text pointers.
KuvCondition* new_condition_records(int capacity) {
    return static_cast<KuvCondition*>(KuvMemCalloc(capacity + 1, sizeof(KuvCondition)));
}

// `capacity` must be the one the array was made with; the loop runs up to and including it to
// reach the extra record.
void free_records(KuvCondition* records, int capacity) {
    if (!records) return;
    for (int i = 0; i <= capacity; ++i) KuvConditionClear(records[i]);
    KuvMemFree(records);
}

// Replaces an owned text with a shared copy of `text`.
void replace_text(CKuvUcStr*& field, const CKuvUcStr& text) {
    // Copied before the old text is deleted, so `text` may be the field's own text.
    auto* copy = new CKuvUcStr(text);
    delete field;
    field = copy;
}

// A text read from a packet into `field`, whose own buffer is reused: a reply that repeats
// the statement's text takes no new block.
void read_text(CKuvUcStr*& field, const CKuvPacket& packet) {
    if (field) {
        packet.GetUcStr(*field);
    } else {
        field = new CKuvUcStr(packet.GetUcStr());
    }
}

bool text_set(const CKuvUcStr* text) {
    return text && text->Length() > 0;
}

// A zero is sent as no item at all, and ReadFrom leaves a field alone when its item is absent. The
// reader therefore sees 0 only if its body held 0 before.
void put_if_set(CKuvPacket& packet, std::uint16_t tag, std::int32_t value) {
    if (value != 0) packet.PutLong(tag, value);
}

void put_text_if_set(CKuvPacket& packet, std::uint16_t tag, const CKuvUcStr* text) {
    if (text_set(text)) packet.PutUcStr(tag, *text);
}

}  // namespace

// The state behind one or more contexts. It lives in a KuvMemAlloc block, so no constructor or
// destructor runs and ReleaseBody has to free each owned member by hand. With an array present,
// count stays within 0..capacity, records below count are committed and the record at count is
// being filled.
struct CKuvRequestContextBase::Body {
    std::int32_t statement_code;
    std::int32_t command_code;
    std::int32_t row_count;
    std::int32_t statement_kind;
    std::int32_t cursor_open;
    std::int32_t cursor_attribute;
    std::int32_t count;  // committed conditions
    std::int32_t more;
    CKuvUcStr* dynamic_text;
    CKuvUcStr* driver_id;
    std::uint32_t capabilities;
    // Indexed by AreaSlot: descriptor, value, row.
    CKuvObject* areas[3];
    void* backend_data;
    std::int32_t capacity;
    // The number of contexts pointing here; the body is freed when it falls to 0.
    std::int32_t refs;
    KuvCondition* conditions;  // capacity + 1 records, or null
};

CKuvRequestContextBase::CKuvRequestContextBase(const CKuvRequestContextBase& other)
    : CKuvObject(other), body_(other.body_) {
    // Both contexts now see each other's changes, including conditions added later. Clone gives a
    // body of its own.
    if (body_) ++body_->refs;
}

CKuvRequestContextBase& CKuvRequestContextBase::operator=(const CKuvRequestContextBase& other) {
    if (other.body_) ++other.body_->refs;
    ReleaseBody();
    body_ = other.body_;
    return *this;
}

CKuvRequestContextBase::~CKuvRequestContextBase() {
    ReleaseBody();
}

void CKuvRequestContextBase::ReleaseBody() {
    Body* body = body_;
    body_ = nullptr;
    // Other holders keep the body as it is; only the last one goes on to free the array, texts and
    // areas. The back-end data is left alone because the body does not own it.
    if (!body || --body->refs > 0) return;
    free_records(body->conditions, body->capacity);
    delete body->dynamic_text;
    delete body->driver_id;
    for (CKuvObject* area : body->areas) delete area;
    KuvMemFree(body);
}

// ---- Life ----

int CKuvRequestContextBase::CreateEmptyBody() {
    auto* body = static_cast<Body*>(KuvMemAlloc(sizeof(Body)));
    if (!body) return 0;
    // Only the mask and the reference count are set here. The other members, pointers included,
    // must already be zero in the new block, since ReleaseBody deletes through them.
    body->capabilities = kUnsetCapabilities;
    body->refs = 1;
    // The old body goes only once the new one is ready, so a failed allocation leaves the context
    // as it was.
    ReleaseBody();
    body_ = body;
    return 1;
}

int CKuvRequestContextBase::Create(int capacity) {
    capacity = clamped_capacity(capacity);
    KuvCondition* records = new_condition_records(capacity);
    if (!records) return 0;
    // Under a frame of its own (where every failure raises), so that the array is freed when
    // the body cannot be had.
    if (!KuvTry([&] { CreateEmptyBody(); })) {
        KuvMemFree(records);
        // Passes the caught code on to the caller's frame. With no frame open there, KuvRaise
        // returns and its 0 becomes the result.
        return KuvRaise(KuvErrorCode());
    }
    body_->conditions = records;
    body_->capacity = capacity;
    return 1;
}

int CKuvRequestContextBase::SetConditionCapacity(int capacity) {
    // Inside an open frame this throws; the return matters only when no frame is open, and then
    // carries KuvRaise's 0.
    if (!body_) return KuvRaise(kKuvErrInvalidDescriptor);
    capacity = clamped_capacity(capacity);
    KuvCondition* records = new_condition_records(capacity);
    if (!records) return 0;
    // Freed only after the new array exists, so a failure keeps the old list. Pointers that
    // ConditionAt, ConditionMessage or ConditionState gave out end here.
    free_records(body_->conditions, body_->capacity);
    body_->conditions = records;
    body_->capacity = capacity;
    body_->count = 0;
    body_->more = 0;
    return 1;
}

// ---- Fields ----

#define KUV_CONTEXT_FIELD(Setter, Getter, field)             \
    int CKuvRequestContextBase::Setter(std::int32_t value) { \
        if (!body_) return 0;                                \
        body_->field = value;                                \
        return 1;                                            \
    }                                                        \
    std::int32_t CKuvRequestContextBase::Getter() const {    \
        return body_ ? body_->field : 0;                     \
    }

// Each line defines a setter and its getter. A new field that should travel or be cloned also
// needs a tag handled in WriteBlock and ReadFrom, and a line in CopyInto. The command code itself
// is not sent; it only decides which items WriteBlock writes.
KUV_CONTEXT_FIELD(SetStatementCode, StatementCode, statement_code)
KUV_CONTEXT_FIELD(SetCommandCode, CommandCode, command_code)
KUV_CONTEXT_FIELD(SetRowCount, RowCount, row_count)
KUV_CONTEXT_FIELD(SetStatementKind, StatementKind, statement_kind)
KUV_CONTEXT_FIELD(SetCursorOpen, CursorOpen, cursor_open)
KUV_CONTEXT_FIELD(SetCursorAttribute, CursorAttribute, cursor_attribute)

#undef KUV_CONTEXT_FIELD

int CKuvRequestContextBase::SetDynamicText(const CKuvUcStr& text) {
    // Answers 0 without raising, unlike SetDriverId.
    if (!body_) return 0;
    replace_text(body_->dynamic_text, text);
    return 1;
}

int CKuvRequestContextBase::DynamicText(CKuvUcStr* target) const {
    if (!target) return KuvRaise(kKuvErrInvalidArguments);
    // A missing body counts as an unset text here, not as an error: the target is emptied and the
    // result is 1.
    if (body_ && body_->dynamic_text) {
        target->Share(*body_->dynamic_text);
    } else {
        target->Free();
    }
    return 1;
}

int CKuvRequestContextBase::SetDriverId(const CKuvUcStr& text) {
    if (!body_) return KuvRaise(kKuvErrInvalidDescriptor);
    replace_text(body_->driver_id, text);
    return 1;
}

int CKuvRequestContextBase::DriverId(CKuvUcStr* target) const {
    if (!body_) return KuvRaise(kKuvErrInvalidDescriptor);
    if (!target) return KuvRaise(kKuvErrInvalidArguments);
    if (body_->driver_id) {
        target->Share(*body_->driver_id);
    } else {
        target->Free();
    }
    return 1;
}

int CKuvRequestContextBase::SetCapabilities(std::uint32_t mask) {
    if (!body_) return KuvRaise(kKuvErrInvalidDescriptor);
    body_->capabilities = mask;
    return 1;
}

int CKuvRequestContextBase::Capabilities(std::uint32_t* out) const {
    if (!body_) return KuvRaise(kKuvErrInvalidDescriptor);
    if (!out) return KuvRaise(kKuvErrInvalidArguments);
    *out = body_->capabilities;
    return 1;
}

int CKuvRequestContextBase::SetBackendData(void* data) {
    if (!body_) return 0;
    body_->backend_data = data;
    return 1;
}

void* CKuvRequestContextBase::BackendData() const {
    return body_ ? body_->backend_data : nullptr;
}

// ---- Descriptor areas: none on a bare context ----

int CKuvRequestContextBase::CreateDescArea(int) {
    return KuvRaise(kKuvErrInvalidDescriptor);
}
CKuvColumnDesc* CKuvRequestContextBase::DescAreaItem(int) {
    // Outside any frame the raise returns, so the pointer operations still need a null answer of
    // their own.
    KuvRaise(kKuvErrInvalidDescriptor);
    return nullptr;
}
int CKuvRequestContextBase::DescAreaCount() const {
    return KuvRaise(kKuvErrInvalidDescriptor);
}
int CKuvRequestContextBase::CreateValueArea(int) {
    return KuvRaise(kKuvErrInvalidDescriptor);
}
CKuvParamMessage* CKuvRequestContextBase::ValueAreaItem(int) {
    KuvRaise(kKuvErrInvalidDescriptor);
    return nullptr;
}
int CKuvRequestContextBase::ValueAreaCount() const {
    return KuvRaise(kKuvErrInvalidDescriptor);
}
int CKuvRequestContextBase::SetValueAreaName(int, const CKuvIdentifier&) {
    return KuvRaise(kKuvErrInvalidDescriptor);
}
const CKuvIdentifier* CKuvRequestContextBase::ValueAreaName(int) {
    KuvRaise(kKuvErrInvalidDescriptor);
    return nullptr;
}
CKuvValue* CKuvRequestContextBase::ValueAreaType(int) {
    KuvRaise(kKuvErrInvalidDescriptor);
    return nullptr;
}
int CKuvRequestContextBase::ValueAreaMode(int) {
    return KuvRaise(kKuvErrInvalidDescriptor);
}
CKuvValue* CKuvRequestContextBase::ValueAreaData(int) {
    KuvRaise(kKuvErrInvalidDescriptor);
    return nullptr;
}
int CKuvRequestContextBase::DescribeValueAreaItem(int, const CKuvValue*, int) {
    return KuvRaise(kKuvErrInvalidDescriptor);
}
int CKuvRequestContextBase::BuildRowArea() {
    return KuvRaise(kKuvErrInvalidDescriptor);
}
CKuvRowItem* CKuvRequestContextBase::RowArea(int) {
    KuvRaise(kKuvErrInvalidDescriptor);
    return nullptr;
}
int CKuvRequestContextBase::RowAreaCount() const {
    return KuvRaise(kKuvErrInvalidDescriptor);
}

CKuvObject* CKuvRequestContextBase::Area(AreaSlot slot) const {
    return body_ ? body_->areas[slot] : nullptr;
}

void CKuvRequestContextBase::SetArea(AreaSlot slot, CKuvObject* area) {
    if (!body_) {
        // Ownership passes to this call even when it fails. The delete must come before the raise,
        // which does not return inside a frame.
        delete area;
        KuvRaise(kKuvErrInvalidDescriptor);
        return;
    }
    CKuvObject* old = body_->areas[slot];
    body_->areas[slot] = area;
    // Storing the object already held must not delete it. A null `area` empties the slot.
    if (old != area) delete old;
}

// ---- Conditions ----

KuvCondition* CKuvRequestContextBase::Next() const {
    if (!body_ || !body_->conditions) {
        KuvRaise(kKuvErrInvalidDescriptor);
        return nullptr;
    }
    // Never past the array: with capacity 10 and a full list, count is 10 and this is the eleventh
    // record. After a commit the pointer no longer means the next condition.
    return &body_->conditions[body_->count];
}

int CKuvRequestContextBase::SetConditionCode(EKuvErrorCode code) {
    KuvCondition* next = Next();
    if (!next) return 0;
    // Texts and state already set on the record stay, so the code may be given before or after
    // them, as long as it comes before CommitCondition.
    next->code = code;
    return 1;
}

int CKuvRequestContextBase::SetConditionText(const CKuvUcStr& text) {
    KuvCondition* next = Next();
    if (!next) return 0;
    replace_text(next->message, text);
    return 1;
}

int CKuvRequestContextBase::SetConditionText(const char16_t* text) {
    return SetConditionText(CKuvUcStr(text));
}

int CKuvRequestContextBase::SetConditionExtra(const CKuvUcStr& text) {
    KuvCondition* next = Next();
    if (!next) return 0;
    replace_text(next->extra, text);
    return 1;
}

int CKuvRequestContextBase::SetConditionExtra(const char16_t* text) {
    return SetConditionExtra(CKuvUcStr(text));
}

int CKuvRequestContextBase::SetConditionState(const char* five) {
    if (!five) return KuvRaise(kKuvErrInvalidArguments);
    KuvCondition* next = Next();
    if (!next) return 0;
    // At most five characters are taken and a shorter state is padded with zeros. "HY0001" becomes
    // "HY000".
    std::strncpy(next->sqlstate, five, 5);
    // strncpy writes no terminator when the source has five or more characters.
    next->sqlstate[5] = '\0';
    return 1;
}

int CKuvRequestContextBase::AddConditionItem(int item, const CKuvUcStr& text) {
    // The frame turns a raise from Next or KuvConditionSetItem into 0, even for a caller with no
    // frame of its own. The code stays pending for KuvErrorCode.
    return KuvTry([&] {
        if (KuvCondition* next = Next()) KuvConditionSetItem(*next, item, text, false);
    });
}

int CKuvRequestContextBase::AddConditionItem(int item, const char16_t* text) {
    return AddConditionItem(item, CKuvUcStr(text));
}

// Makes the record at count a committed one. With capacity 10 and count 9, record 9 is completed
// and count becomes 10. The next commit completes record 10, drops record 0 and shifts records
// 1..10 down to 0..9, so count stays 10.
int CKuvRequestContextBase::CommitCondition() {
    if (!body_ || !body_->conditions) return 0;
    KuvCondition* conditions = body_->conditions;
    KuvCondition& next = conditions[body_->count];
    // Without a code nothing is committed, and whatever else was set waits in the record.
    if (next.code == 0) return 0;
    KuvConditionComplete(next);
    if (body_->count < body_->capacity) {
        ++body_->count;
        return 1;
    }
    // Releases the oldest condition's texts before the move overwrites the pointers to them.
    KuvConditionClear(conditions[0]);
    // The move is bytewise and carries ownership of the texts along, so no text is copied or
    // deleted.
    std::memmove(conditions, conditions + 1, body_->capacity * sizeof(KuvCondition));
    // Blanked rather than cleared: the record below now owns the same text pointers, and clearing
    // here would free them under it.
    conditions[body_->capacity] = KuvCondition{};
    body_->more = 1;
    return 1;
}

int CKuvRequestContextBase::AddCondition(EKuvErrorCode code) {
    // A text, state or extra set beforehand on the next condition is committed along with this
    // code.
    return SetConditionCode(code) ? CommitCondition() : 0;
}

// Copies the other list, then commits the copies one by one. With capacity 10, 8 conditions held
// and 5 appended, two fill the list and the other three each push out the oldest and set the more
// flag.
int CKuvRequestContextBase::AppendConditions(const CKuvRequestContextBase& other) {
    const int count = other.ConditionCount();
    if (count == 0) return 1;
    // The loop below uses the array directly, so it must be known to exist.
    if (!Next()) return 0;
    // Copies first: the other context may share this one's body.
    auto* copies = static_cast<KuvCondition*>(KuvMemCalloc(count, sizeof(KuvCondition)));
    if (!copies) return 0;
    for (int i = 0; i < count; ++i) KuvConditionCopy(copies[i], *other.ConditionAt(i));
    for (int i = 0; i < count; ++i) {
        KuvCondition& next = body_->conditions[body_->count];
        // A condition half filled in this context is discarded, as its record is needed for the
        // copy.
        KuvConditionClear(next);
        // The record takes over the copy's text pointers, which is why only the block of copies is
        // freed at the end, without clearing its records.
        next = copies[i];
        CommitCondition();
    }
    KuvMemFree(copies);
    return 1;
}

// Keeps the array and its capacity for reuse, unlike SetConditionCapacity.
void CKuvRequestContextBase::ClearConditions() {
    if (!body_ || !body_->conditions) return;
    // Only the committed records and the one being filled hold anything.
    for (int i = 0; i <= body_->count; ++i) KuvConditionClear(body_->conditions[i]);
    body_->count = 0;
    body_->more = 0;
}

int CKuvRequestContextBase::ConditionCount() const {
    return body_ ? body_->count : 0;
}
int CKuvRequestContextBase::ConditionCapacity() const {
    return body_ ? body_->capacity : 0;
}
int CKuvRequestContextBase::MoreConditions() const {
    return body_ ? body_->more : 0;
}

// Raises nothing, unlike Committed, and counts from the other end: with 3 conditions, index 2 here
// is number 0 there. The pointer holds only until the list changes.
const KuvCondition* CKuvRequestContextBase::ConditionAt(int index) const {
    if (!body_ || !body_->conditions || index < 0 || index >= body_->count) return nullptr;
    return &body_->conditions[index];
}

const KuvCondition* CKuvRequestContextBase::Committed(int i) const {
    if (!body_ || !body_->conditions) {
        KuvRaise(kKuvErrInvalidDescriptor);
    } else if (i < 0 || i >= body_->count) {
        KuvRaise(kKuvErrIndexOutOfRange);
    } else {
        // Turns the number from the newest into an array index: with 3 conditions, i = 0 gives
        // record 2 and i = 2 gives record 0.
        return &body_->conditions[body_->count - i - 1];
    }
    return nullptr;
}

EKuvErrorCode CKuvRequestContextBase::ConditionCode(int i) const {
    // The failure answer, set beforehand: a raise leaves the body before the assignment, so this
    // value survives.
    EKuvErrorCode code = -1;
    KuvTry([&] {
        if (const KuvCondition* condition = Committed(i)) code = condition->code;
    });
    return code;
}

const CKuvUcStr* CKuvRequestContextBase::ConditionMessage(int i) const {
    const CKuvUcStr* message = nullptr;
    KuvTry([&] {
        // Lent, not copied: the text belongs to the condition and goes when that is dropped or
        // cleared.
        if (const KuvCondition* condition = Committed(i)) message = condition->message;
    });
    return message;
}

const char* CKuvRequestContextBase::ConditionState(int i) const {
    const char* state = "";
    KuvTry([&] {
        // Points into the record itself. A commit to a full list shifts the records, so the same
        // pointer then shows another condition's state.
        if (const KuvCondition* condition = Committed(i)) state = condition->sqlstate;
    });
    return state;
}

int CKuvRequestContextBase::GetConditionNumber(int i, int item, long* out) const {
    return KuvTry([&] {
        // The frame just opened makes this raise throw, so the write through `out` below is never
        // reached with null.
        if (!out || item >= kKuvItemFirstUserDefined) KuvRaise(kKuvErrInvalidArguments);
        if (const KuvCondition* condition = Committed(i)) {
            *out = KuvConditionNumber(*condition, body_->count - i - 1, item);
        }
    });
}

int CKuvRequestContextBase::GetConditionItem(int i, int item, CKuvUcStr* target) const {
    int result = 0;
    const int ran = KuvTry([&] {
        if (!target || item >= kKuvItemFirstUserDefined) KuvRaise(kKuvErrInvalidArguments);
        const KuvCondition* condition = Committed(i);
        if (!condition) return;
        result = KuvConditionItem(*condition, body_->count - i - 1, item, *target);
        // The driver identification stands in only when the condition itself has no server name.
        if (!result && item == kKuvItemServerName && text_set(body_->driver_id)) {
            target->Share(*body_->driver_id);
            result = 1;
        }
    });
    // 0 covers both a raise and an item the condition does not have.
    return ran ? result : 0;
}

// ---- Root operations ----

void CKuvRequestContextBase::CopyInto(CKuvRequestContextBase& copy) const {
    if (!body_) return;
    // Create starts an empty list, so no conditions are carried over. A source body without an
    // array has capacity 0, which Create takes as 100.
    if (!copy.Create(body_->capacity)) return;
    Body& to = *copy.body_;
    to.statement_code = body_->statement_code;
    to.command_code = body_->command_code;
    to.row_count = body_->row_count;
    to.cursor_open = body_->cursor_open;
    to.cursor_attribute = body_->cursor_attribute;
    to.capabilities = body_->capabilities;
    // Only the pointer is copied, so both contexts refer to the same back-end data.
    to.backend_data = body_->backend_data;
    if (body_->dynamic_text) to.dynamic_text = new CKuvUcStr(*body_->dynamic_text);
    if (body_->driver_id) to.driver_id = new CKuvUcStr(*body_->driver_id);
    for (int slot = 0; slot < 3; ++slot) {
        // Each body deletes its own areas, so the objects cannot be shared the way the texts are.
        if (body_->areas[slot]) to.areas[slot] = body_->areas[slot]->Clone();
    }
}

CKuvObject* CKuvRequestContextBase::Clone() const {
    // Makes a base object. A derived class must override Clone to create its own type and can fill
    // it with CopyInto.
    auto* copy = new CKuvRequestContextBase();
    CopyInto(*copy);
    return copy;
}

void CKuvRequestContextBase::WriteAreas(CKuvPacket&) {}

void CKuvRequestContextBase::ReadArea(std::uint16_t, CKuvPacket&) {}

std::uint32_t CKuvRequestContextBase::WriteTo(CKuvPacket& packet) {
    if (!body_) return packet.Size();
    // Into a buffer, the oldest conditions are left out (and the more flag set) as far as the
    // whole block would not fit otherwise.
    int skipped = 0;
    // A packet with capacity 0 has no limit to respect and gets every condition.
    if (packet.Capacity() > 0) {
        const std::size_t used = packet.Size() ? packet.Size() : kKuvPacketHeaderSize;
        // Drops one more old condition per turn until the block fits. If it still does not fit
        // with one left, skipped ends equal to count and the block goes out without conditions.
        for (; skipped < body_->count; ++skipped) {
            CKuvPacket sizing;
            // A trial run of the whole block, areas included. WriteAreas may thus run several
            // times for one WriteTo and must not change what it writes.
            WriteBlock(sizing, skipped);
            // The sizing packet counts a header of its own, which `used` already covers, so one
            // header is taken off.
            if (used + sizing.Size() - kKuvPacketHeaderSize <= packet.Capacity()) break;
        }
    }
    WriteBlock(packet, skipped);
    return packet.Size();
}

void CKuvRequestContextBase::WriteBlock(CKuvPacket& packet, int skipped) {
    const Body& body = *body_;
    // Must come first: ReadFrom returns 0 when the packet does not go on with this item.
    packet.PutPackedFormat();
    put_if_set(packet, kTagStatementCode, body.statement_code);
    put_if_set(packet, kTagRowCount, body.row_count);
    put_if_set(packet, kTagStatementKind, body.statement_kind);
    put_if_set(packet, kTagCursorOpen, body.cursor_open);
    put_if_set(packet, kTagCursorAttribute, body.cursor_attribute);
    put_text_if_set(packet, kTagDynamicText, body.dynamic_text);
    const std::int32_t command = body.command_code;
    if (command == kKuvCommandAllocateCursor || command == kKuvCommandConnect ||
        command == kKuvCommandPrepare) {
        put_text_if_set(packet, kTagDriverId, body.driver_id);
        if (body.capabilities != kUnsetCapabilities) {
            packet.PutPointer(kTagCapabilities, body.capabilities);
        }
    }
    if (body.count > skipped) {
        packet.PutLong(kTagConditions, 0);
        // Must directly follow the opening item, because ReadConditions takes the very next item
        // as the count. With 5 conditions and 2 skipped it is 3, and records 2..4 follow.
        packet.PutLong(kTagConditionCount, body.count - skipped);
        // Has to come after the count: on reading, the count makes a new array and resets the more
        // flag to 0.
        if (body.more || skipped > 0) packet.PutLong(kTagMore, 1);
        for (int i = skipped; i < body.count; ++i) {
            const KuvCondition& condition = body.conditions[i];
            packet.PutLong(kItemCode, condition.code);
            if (condition.sqlstate[0]) packet.PutString(kItemState, condition.sqlstate);
            put_text_if_set(packet, kItemMessage, condition.message);
            put_text_if_set(packet, kItemExtra, condition.extra);
            packet.PutLong(kKuvPacketEnd, 0);
        }
        packet.PutLong(kKuvPacketEnd, 0);
    }
    WriteAreas(packet);
    packet.PutLong(kKuvPacketEnd, 0);
}

// Reads what WriteBlock wrote. A body already present is reused, so fields without an item keep
// their values, and contexts sharing the body see the new ones.
int CKuvRequestContextBase::ReadFrom(CKuvPacket& packet) {
    if (!packet.NextPackedFormat()) return 0;
    if (!body_ && !CreateEmptyBody()) return 0;
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        std::int32_t number = 0;
        switch (id) {
            case kTagStatementCode:
                packet.GetLong(&number);
                body_->statement_code = number;
                break;
            case kTagRowCount:
                packet.GetLong(&number);
                body_->row_count = number;
                break;
            case kTagStatementKind:
                packet.GetLong(&number);
                body_->statement_kind = number;
                break;
            case kTagCursorOpen:
                packet.GetLong(&number);
                body_->cursor_open = number;
                break;
            case kTagCursorAttribute:
                packet.GetLong(&number);
                body_->cursor_attribute = number;
                break;
            case kTagDynamicText:
                read_text(body_->dynamic_text, packet);
                break;
            case kTagDriverId:
                read_text(body_->driver_id, packet);
                break;
            case kTagCapabilities:
                // Stored only when it could be read, so the mask otherwise keeps its earlier
                // value.
                if (packet.GetLong(&number))
                    body_->capabilities = static_cast<std::uint32_t>(number);
                break;
            case kTagDescArea:
            case kTagValueArea:
            case kTagRowArea:
                ReadArea(id, packet);
                break;
            case kTagConditions:
                // Consumes the block up to its closing end item, so the loop goes on with the
                // items behind it, such as the areas.
                ReadConditions(packet);
                break;
            default:
                break;
        }
    }
    return 1;
}

// The conditions block: 19 the count first (1..100, else 40972), then per condition its items
// up to an end item, and a second end item in a row closing the block.
void CKuvRequestContextBase::ReadConditions(CKuvPacket& packet) {
    std::int32_t count = 0;
    if (packet.Next() != kTagConditionCount || !packet.GetLong(&count) || count < 1 ||
        count > kKuvMaxConditionCapacity) {
        KuvRaise(kKuvErrInternal);
        return;
    }
    // Discards the conditions held so far and makes the capacity equal to the count read. After
    // reading 3 conditions the list is full, and adding a fourth drops the oldest.
    if (!SetConditionCapacity(count)) return;
    bool ended = false;
    for (;;) {
        const std::uint16_t id = packet.Next();
        if (id == kKuvPacketEnd) {
            if (ended || !packet.Value()) return;  // a second end item, or the packet's end
            // Counts the condition just read; one whose code is still 0 is not counted.
            CommitCondition();
            // Two conditions arrive as items, end, items, end, end. The first two ends commit and
            // set this flag, the items between them reset it, and the third end finds it set and
            // returns.
            ended = true;
            continue;
        }
        ended = false;
        std::int32_t number = 0;
        // Looked up again for each item, since a commit moves count to another record.
        KuvCondition& next = body_->conditions[body_->count];
        switch (id) {
            case kItemCode:
                if (packet.GetLong(&number)) next.code = number;
                break;
            case kItemState: {
                std::size_t n = packet.ValueLength();
                if (n > 5) n = 5;
                // Clears the whole field first, so a state shorter than five characters leaves
                // nothing of an earlier one and the text stays terminated.
                std::memset(next.sqlstate, 0, sizeof next.sqlstate);
                if (n > 0) std::memcpy(next.sqlstate, packet.Value(), n);
                break;
            }
            case kItemMessage:
                replace_text(next.message, packet.GetUcStr());
                break;
            case kItemExtra:
                replace_text(next.extra, packet.GetUcStr());
                break;
            case kTagMore:
                if (packet.GetLong(&number)) body_->more = number ? 1 : 0;
                break;
            default:
                break;
        }
    }
}
