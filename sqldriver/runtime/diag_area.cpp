// The stand-alone diagnostics area and the diagnostics catch frames.
#include "sqldriver/runtime/diag_area.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"

namespace {
// Capacity grows in fixed steps: a fresh area goes 10, 20, 30 and so on, so it reaches
// kMostConditions exactly.
constexpr int kFirstCapacity = 10;
constexpr int kGrowth = 10;
constexpr int kMostConditions = 1000;
}  // namespace

// Areas joined by Share point to one Body, so a change through one shows in the others. Records 0
// to count - 1 are committed, oldest first; conditions[count] is the one being built.
struct CKuvDiagArea::Body {
    KuvCondition* conditions;  // capacity + 1 records
    std::int32_t count;
    std::int32_t capacity;
    std::int32_t refs;
};

namespace {

// The extra record keeps conditions[count] valid when the array is full: with capacity 10 and 10
// committed, the setters write to index 10. The zero fill matters too, as code 0 means "not set"
// and a null message can be deleted.
KuvCondition* new_records(int capacity) {
    return static_cast<KuvCondition*>(KuvMemCalloc(capacity + 1, sizeof(KuvCondition)));
}

}  // namespace

CKuvDiagArea::CKuvDiagArea() {
    auto* body = static_cast<CKuvDiagArea::Body*>(KuvMemAlloc(sizeof(Body)));
    if (!body) return;
    body->conditions = new_records(kFirstCapacity);
    body->capacity = kFirstCapacity;
    body->refs = 1;
    body_ = body;
}

CKuvDiagArea::CKuvDiagArea(Body* body) : body_(body) {
    ++body_->refs;
}

CKuvDiagArea::~CKuvDiagArea() {
    if (!body_ || --body_->refs > 0) return;
    if (body_->conditions) {
        // The loop includes index capacity because the record being built may hold a text that was
        // never committed.
        for (int i = 0; i <= body_->capacity; ++i) KuvConditionClear(body_->conditions[i]);
        KuvMemFree(body_->conditions);
    }
    KuvMemFree(body_);
}

CKuvDiagArea* CKuvDiagArea::Share() const {
    return body_ ? new CKuvDiagArea(body_) : nullptr;
}

CKuvDiagArea* CKuvDiagArea::Clone() const {
    auto* copy = new CKuvDiagArea();
    // Only committed records are copied; the one being built stays behind, whereas Share exposes
    // it as well.
    if (body_ && body_->conditions) copy->Load(body_->conditions, body_->count, body_->capacity);
    return copy;
}

int CKuvDiagArea::Load(const KuvCondition* conditions, int count, int capacity) {
    if (!body_) return 0;
    // The new array is obtained before the old one is touched, so a failed allocation leaves the
    // area as it was.
    KuvCondition* records = new_records(capacity);
    if (!records) return 0;
    FreeConditions();
    KuvMemFree(body_->conditions);
    body_->conditions = records;
    body_->capacity = capacity;
    // The caller must keep count within capacity: the array has only capacity + 1 records, and
    // Commit grows it only when the two are equal.
    for (int i = 0; i < count; ++i) KuvConditionCopy(records[i], conditions[i]);
    body_->count = count;
    return 1;
}

int CKuvDiagArea::SetCode(EKuvErrorCode code) {
    if (!body_ || !body_->conditions) return 0;
    body_->conditions[body_->count].code = code;
    return 1;
}

int CKuvDiagArea::SetText(const CKuvUcStr& text) {
    if (!body_ || !body_->conditions) return 0;
    KuvCondition& next = body_->conditions[body_->count];
    // The record owns its message, so a second SetText before Commit replaces the first text.
    delete next.message;
    next.message = new CKuvUcStr(text);
    return 1;
}

int CKuvDiagArea::SetState(const char* five) {
    if (!body_ || !body_->conditions || !five) return 0;
    char* state = body_->conditions[body_->count].sqlstate;
    std::strncpy(state, five, 5);
    // strncpy writes no terminator when the source has five or more characters.
    state[5] = '\0';
    return 1;
}

int CKuvDiagArea::SetItem(int item, const CKuvUcStr& text) {
    return KuvTry([&] {
        if (!body_ || !body_->conditions) KuvRaise(kKuvErrInvalidDescriptor);
        KuvConditionSetItem(body_->conditions[body_->count], item, text, true);
    });
}

int CKuvDiagArea::SetItemNumber(int item, long value) {
    if (item < kKuvItemFirstUserDefined) return 1;
    // A 64-bit long needs at most 21 characters: a sign, 19 digits and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    return SetItem(item, CKuvUcStr(text));
}

int CKuvDiagArea::Commit() {
    if (!body_ || !body_->conditions) return 0;
    if (body_->count >= kMostConditions) return 1;
    if (body_->count == body_->capacity) {
        KuvCondition* records = nullptr;
        if (!KuvTry([&] { records = new_records(body_->capacity + kGrowth); }) || !records) {
            return 0;
        }
        // The bytewise copy hands the texts over to the new array, so the old block is freed
        // without KuvConditionClear, which would release texts still in use. The capacity + 1
        // records include the one now being committed.
        std::memcpy(records, body_->conditions, (body_->capacity + 1) * sizeof(KuvCondition));
        KuvMemFree(body_->conditions);
        body_->conditions = records;
        body_->capacity += kGrowth;
    }
    KuvCondition& next = body_->conditions[body_->count];
    // A record without a code is not counted, but what was set in it stays for a later Commit.
    if (next.code == 0) return 0;
    KuvConditionComplete(next);
    ++body_->count;
    return 1;
}

void CKuvDiagArea::FreeConditions() {
    if (!body_ || !body_->conditions) return;
    for (int i = 0; i <= body_->capacity; ++i) KuvConditionClear(body_->conditions[i]);
    body_->count = 0;
}

int CKuvDiagArea::Count() const {
    return body_ ? body_->count : 0;
}
int CKuvDiagArea::Capacity() const {
    return body_ ? body_->capacity : 0;
}

// Turns the reader's newest-first index into a storage index: with 3 conditions, i = 0 gives
// record 2 and i = 2 gives record 0. Callers still test for null, in case KuvRaise returns.
const KuvCondition* CKuvDiagArea::Committed(int i) const {
    if (!body_ || !body_->conditions)
        KuvRaise(kKuvErrInvalidDescriptor);
    else if (i < 0 || i >= body_->count)
        KuvRaise(kKuvErrIndexOutOfRange);
    else
        return &body_->conditions[body_->count - i - 1];
    return nullptr;
}

EKuvErrorCode CKuvDiagArea::Code(int i) const {
    EKuvErrorCode code = -1;
    KuvTry([&] {
        if (const KuvCondition* condition = Committed(i)) code = condition->code;
    });
    return code;
}

const CKuvUcStr* CKuvDiagArea::Message(int i) const {
    const CKuvUcStr* message = nullptr;
    KuvTry([&] {
        if (const KuvCondition* condition = Committed(i)) message = condition->message;
    });
    return message;
}

// The pointer leads into the record itself, so it must not be kept across a Commit that grows the
// array, a Load or the release of the last sharing area.
const char* CKuvDiagArea::State(int i) const {
    const char* state = "";
    KuvTry([&] {
        if (const KuvCondition* condition = Committed(i)) state = condition->sqlstate;
    });
    return state;
}

int CKuvDiagArea::GetNumericItem(int i, int item, long* out) const {
    return KuvTry([&] {
        if (!out) KuvRaise(kKuvErrInvalidArguments);
        if (const KuvCondition* condition = Committed(i)) {
            *out = KuvConditionNumber(*condition, body_->count - i - 1, item);
        }
    });
}

int CKuvDiagArea::GetConditionItem(int i, int item, CKuvUcStr* target) const {
    int result = 0;
    const int ran = KuvTry([&] {
        if (!target) KuvRaise(kKuvErrInvalidArguments);
        if (const KuvCondition* condition = Committed(i)) {
            result = KuvConditionItem(*condition, body_->count - i - 1, item, *target);
        }
    });
    return ran ? result : 0;
}

// ---- Catch frames ----------------------------------------------------------------------------

CKuvDiagCatchFrame::~CKuvDiagCatchFrame() {
    Uninstall();
    delete area_;
}

void CKuvDiagCatchFrame::Install() {
    enclosing_ = static_cast<CKuvDiagCatchFrame*>(KuvGetThreadSlot(kKuvSlotDiagCatch));
    KuvSetThreadSlot(kKuvSlotDiagCatch, this);
    installed_ = true;
}

// Runs twice for a frame that was unwound to, once in KuvDiagUnwind and once in the destructor.
// The flag stops the second run from writing an outdated enclosing_ into the thread slot.
void CKuvDiagCatchFrame::Uninstall() {
    if (!installed_) return;
    KuvSetThreadSlot(kKuvSlotDiagCatch, enclosing_);
    installed_ = false;
}

void CKuvDiagCatchFrame::Keep(CKuvDiagArea* area) {
    if (area_ != area) delete area_;
    area_ = area;
}

int KuvDiagCatchInstalled() {
    return KuvGetThreadSlot(kKuvSlotDiagCatch) != nullptr;
}

void KuvDiagUnwind(CKuvDiagArea* area) {
    auto* frame = static_cast<CKuvDiagCatchFrame*>(KuvGetThreadSlot(kKuvSlotDiagCatch));
    if (!frame) {
        delete area;
        return;
    }
    frame->Uninstall();
    // Each frame deletes the area it keeps, so the enclosing frame gets its own object through
    // Share; the common body goes with the last of them.
    if (frame->enclosing_ && area) frame->enclosing_->Keep(area->Share());
    frame->Keep(area);
    throw KuvDiagUnwinding{frame};
}

void KuvDiagRecord(EKuvErrorCode code) {
    if (!KuvDiagCatchInstalled()) return;
    CKuvDiagArea* area = nullptr;
    // Building the area inside KuvTry keeps a raise there from ending the function: the unwind
    // below still happens, with a null or incomplete area if need be.
    KuvTry([&] {
        area = new CKuvDiagArea();
        area->SetCode(code);
        area->Commit();
    });
    KuvDiagUnwind(area);
}

int KuvDiagFromContext() {
    if (!KuvDiagCatchInstalled()) return 0;
    CKuvDiagArea* area = nullptr;
    KuvTry([&] {
        area = new CKuvDiagArea();
        const CKuvRequestContextBase* context = KuvCurrentContext();
        if (context && context->ConditionCount() > 0) {
            // Load reads the conditions as one array starting at ConditionAt(0), so the context
            // must store them contiguously, oldest first.
            area->Load(context->ConditionAt(0), context->ConditionCount(),
                       context->ConditionCapacity());
        } else {
            area->SetCode(KuvErrorCode());
            area->Commit();
        }
    });
    KuvDiagUnwind(area);
    return 1;
}

int KuvDiagRethrowFromContext() {
    // An open handler frame takes precedence over a catch frame, so the code goes to the handler
    // as an ordinary raise.
    if (KuvInTry()) return KuvRaise(KuvErrorCode());
    return KuvDiagFromContext();
}
