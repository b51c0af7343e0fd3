// The condition list of a request context.
#include "sqldriver/runtime/request_context.h"

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

namespace {
constexpr int kLargestCapacity = 100;
}

struct CKuvRequestContext::Body {
    KuvCondition* conditions;  // capacity + 1 records
    std::int32_t count;
    std::int32_t capacity;
    std::int32_t more;
    std::int32_t refs;
};

CKuvRequestContext::CKuvRequestContext(const CKuvRequestContext& other)
    : CKuvObject(other), body_(other.body_) {
    if (body_) ++body_->refs;
}

CKuvRequestContext& CKuvRequestContext::operator=(const CKuvRequestContext& other) {
    if (other.body_) ++other.body_->refs;
    ReleaseBody();
    body_ = other.body_;
    return *this;
}

CKuvRequestContext::~CKuvRequestContext() { ReleaseBody(); }

void CKuvRequestContext::ReleaseBody() {
    Body* body = body_;
    body_ = nullptr;
    if (!body || --body->refs > 0) return;
    for (int i = 0; i <= body->capacity; ++i) KuvConditionClear(body->conditions[i]);
    KuvMemFree(body->conditions);
    KuvMemFree(body);
}

int CKuvRequestContext::Create(int capacity) {
    if (capacity < 1 || capacity > kLargestCapacity) capacity = kLargestCapacity;
    ReleaseBody();
    auto* body = static_cast<Body*>(KuvMemAlloc(sizeof(Body)));
    if (!body) return 0;
    body->conditions = static_cast<KuvCondition*>(KuvMemCalloc(capacity + 1, sizeof(KuvCondition)));
    if (!body->conditions) {
        KuvMemFree(body);
        return 0;
    }
    body->capacity = capacity;
    body->refs = 1;
    body_ = body;
    return 1;
}

int CKuvRequestContext::SetConditionCode(EKuvErrorCode code) {
    if (!body_) return KuvRaise(kKuvErrInvalidDescriptor);
    body_->conditions[body_->count].code = code;
    return 1;
}

int CKuvRequestContext::SetConditionText(const CKuvUcStr& text) {
    if (!body_) return KuvRaise(kKuvErrInvalidDescriptor);
    KuvCondition& next = body_->conditions[body_->count];
    delete next.message;
    next.message = new CKuvUcStr(text);
    return 1;
}

int CKuvRequestContext::CommitCondition() {
    if (!body_) return 0;
    KuvCondition* conditions = body_->conditions;
    KuvCondition& next = conditions[body_->count];
    if (next.code == 0) return 0;
    KuvConditionComplete(next);
    if (body_->count < body_->capacity) {
        ++body_->count;
        return 1;
    }
    KuvConditionClear(conditions[0]);
    for (int i = 0; i < body_->capacity; ++i) conditions[i] = conditions[i + 1];
    conditions[body_->capacity] = KuvCondition{};
    body_->more = 1;
    return 1;
}

int CKuvRequestContext::AddCondition(EKuvErrorCode code) {
    return SetConditionCode(code) ? CommitCondition() : 0;
}

void CKuvRequestContext::ClearConditions() {
    if (!body_) return;
    for (int i = 0; i <= body_->capacity; ++i) KuvConditionClear(body_->conditions[i]);
    body_->count = 0;
    body_->more = 0;
}

int CKuvRequestContext::ConditionCount() const { return body_ ? body_->count : 0; }
int CKuvRequestContext::ConditionCapacity() const { return body_ ? body_->capacity : 0; }
int CKuvRequestContext::MoreConditions() const { return body_ ? body_->more : 0; }

const KuvCondition* CKuvRequestContext::ConditionAt(int index) const {
    if (!body_ || index < 0 || index >= body_->count) return nullptr;
    return &body_->conditions[index];
}

EKuvErrorCode CKuvRequestContext::ConditionCode(int i) const {
    const KuvCondition* condition = ConditionAt(ConditionCount() - i - 1);
    return condition ? condition->code : -1;
}
