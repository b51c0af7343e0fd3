// CKuvUserValue, the user-value functions USER, CURRENT_USER, SESSION_USER and SYSTEM_USER, and
// CKuvDomainValue, the VALUE keyword of a domain constraint.
#pragma once

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

enum EKuvUserValue : int {
    kKuvUser = 1,
    kKuvCurrentUser = 2,
    kKuvSessionUser = 3,
    kKuvSystemUser = 4,
};

class CKuvUserValue : public CKuvNode {
  public:
    CKuvUserValue* Clone() const override;
    int Kind() const override { return kKuvNodeUserValue; }
    // " USER ", " CURRENT_USER ", " SESSION_USER " or " SYSTEM_USER "; nothing for another.
    int PrintSql(CKuvUcStr& out) override;
    // A new user value holding a CHARACTER(32) result; `*desc` is CHARACTER(32) named "User",
    // "Session User" or "System User".
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // The session's authorization (USER, CURRENT_USER), its connect user (SESSION_USER) or the
    // text "SYSTEM_USER", stored into the result value.
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    int TableIndex() const override { return -2; }
    int AccessClass(const CKuvIntVector* tables, CKuvPrepareContext& context) override;

    void SetWhich(int which) { which_ = which; }
    int GetWhich() const { return which_; }

  private:
    int which_ = 0;
};

class CKuvDomainValue : public CKuvNode {
  public:
    CKuvDomainValue* Clone() const override;
    int Kind() const override { return kKuvNodeDomainValue; }
    int PrintSql(CKuvUcStr& out) override;  // " VALUE "
};
