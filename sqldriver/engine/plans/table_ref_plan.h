// CKuvTableRefPlan, a prepared table reference of a FROM list: the index of the row source that
// delivers its rows, the name it exposes to qualified column references, and its place in a
// nested-loop walk (AtStart: 1 the next Fetch reads the first row, 0 on a row, -1 after the
// FROM list's rows ran out).
#pragma once

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/table_name.h"

class CKuvSessionSettings;
class CKuvTableRef;

// The name a table reference exposes: its correlation name alone, or its table's catalog,
// schema and name, the missing parts taken from the session.
class CKuvExposedName {
  public:
    CKuvExposedName() = default;
    CKuvExposedName(const CKuvTableRef& reference, CKuvSessionSettings& session);

    // 1 when `qualifier` names it: its name equal, and each part the qualifier gives equal to
    // ours (a correlation name has no catalog or schema to match).
    int IsNamedBy(const CKuvQualifiedName& qualifier) const;
    // 1 when two references of one FROM list expose the same name.
    int Clashes(const CKuvExposedName& other) const;
    // The exposed name as one identifier (a correlation name, or the table's name).
    const CKuvIdentifier& Name() const { return parts_.GetName(); }
    const CKuvQualifiedName& Parts() const { return parts_; }
    int IsCorrelation() const { return correlation_; }

  private:
    CKuvQualifiedName parts_;
    int correlation_ = 0;
};

class CKuvTableRefPlan : public CKuvNode {
  public:
    CKuvTableRefPlan(int row_source, const CKuvExposedName& exposed)
        : row_source_(row_source), exposed_(exposed) {}
    CKuvTableRefPlan(const CKuvTableRefPlan& other) = default;

    CKuvTableRefPlan* Clone() const override { return new CKuvTableRefPlan(*this); }
    int Kind() const override { return kKuvNodeTableRef; }
    int TableIndex() const override { return row_source_; }
    // AtStart = 1.
    int Open(CKuvPrepareContext& context) override;
    // The row source's first row after Open or the end, else its next; with a row given, slot
    // i receives the current value of column i.
    int Fetch(CKuvPrepareContext& context, CKuvRow* row) override;
    int Close(CKuvPrepareContext& context) override;

    int GetRowSourceIndex() const { return row_source_; }
    int GetAtStart() const { return at_start_; }
    void SetAtStart(int at_start) { at_start_ = at_start; }
    const CKuvExposedName& GetExposedName() const { return exposed_; }

  private:
    int row_source_;
    CKuvExposedName exposed_;
    int at_start_ = 1;
};
