// CKuvTableRefPlan, a prepared table reference of a FROM list: the index of the row source that
// delivers its rows, the name it exposes to qualified column references, and its place in a
// nested-loop walk (AtStart: 1 the next Fetch reads the first row, 0 on a row, -1 after the
// FROM list's rows ran out). A derived or joined table also owns the plan its row source reads;
// a joined table exposes no name of its own but, for each of its columns, the names of the
// operand tables it comes from.
#pragma once

#include <vector>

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
    // A correlation name alone (a derived table's).
    explicit CKuvExposedName(const CKuvIdentifier& correlation);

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

// A column of a joined table as a qualified reference reaches it: by the name of the operand
// table it comes from, at its position in the joined result. A column coalesced from both
// operands (NATURAL, USING) is reached by the names of both.
struct CKuvColumnOrigin {
    CKuvExposedName table;
    int column = -1;
};

class CKuvTableRefPlan : public CKuvNode {
  public:
    CKuvTableRefPlan(int row_source, const CKuvExposedName& exposed)
        : row_source_(row_source), exposed_(exposed) {}
    CKuvTableRefPlan(const CKuvTableRefPlan&) = delete;
    CKuvTableRefPlan& operator=(const CKuvTableRefPlan&) = delete;
    ~CKuvTableRefPlan() override;  // the source plan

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

    // The plan a derived row source reads (taken over).
    void SetSourcePlan(CKuvNode* plan);
    CKuvNode* GetSourcePlan() const { return source_plan_; }
    // A joined table's columns by the operand tables they come from.
    void SetOrigins(std::vector<CKuvColumnOrigin> origins) { origins_ = std::move(origins); }
    const std::vector<CKuvColumnOrigin>& GetOrigins() const { return origins_; }
    int IsJoined() const { return !origins_.empty(); }
    // The columns `qualifier` names, in column order of their tables; empty when it names none.
    std::vector<int> ColumnsNamedBy(const CKuvQualifiedName& qualifier, int width) const;

  private:
    int row_source_;
    CKuvExposedName exposed_;
    int at_start_ = 1;
    CKuvNode* source_plan_ = nullptr;
    std::vector<CKuvColumnOrigin> origins_;
};
