// CKuvRequestContext, what one request of the database protocol produces besides its result.
//
// This holds the condition list that the raise functions record into: a body shared by
// reference count with an array of capacity + 1 condition records, the one at index count
// being the next condition under construction. When the list is full, committing drops the
// oldest condition and sets the more flag. The request's other fields, its descriptor areas and
// its packet form join it with the service.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/condition.h"
#include "sqldriver/runtime/object.h"

class CKuvUcStr;

class CKuvRequestContext : public CKuvObject {
  public:
    CKuvRequestContext() = default;                 // no body
    CKuvRequestContext(const CKuvRequestContext& other);  // shares the body
    CKuvRequestContext& operator=(const CKuvRequestContext& other);
    ~CKuvRequestContext() override;

    // A new body with room for `capacity` conditions (outside 1..100: 100). Returns 1.
    int Create(int capacity);

    // Fill the next condition; 40979 when there is no body. Texts are kept as shared copies.
    int SetConditionCode(EKuvErrorCode code);
    int SetConditionText(const CKuvUcStr& text);
    // Completes the next condition (SQLSTATE and text from its code when unset) and counts it;
    // a next condition with code 0 counts nothing (0).
    int CommitCondition();
    int AddCondition(EKuvErrorCode code);
    // Deletes every condition; count and more flag 0.
    void ClearConditions();

    int ConditionCount() const;
    int ConditionCapacity() const;
    int MoreConditions() const;
    // Committed condition by age: 0 the oldest; null outside 0..count-1.
    const KuvCondition* ConditionAt(int index) const;
    // The code of condition i counted from the newest; -1 out of range.
    EKuvErrorCode ConditionCode(int i) const;

  private:
    struct Body;
    void ReleaseBody();
    Body* body_ = nullptr;
};
