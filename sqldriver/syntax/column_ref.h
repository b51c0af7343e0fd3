// CKuvColumnRef, a column reference as parsed (an optional qualifier, the column name and an
// optional COLLATE clause), and CKuvResolvedColumnRef, its prepared form bound to a column of a
// row source of the statement.
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvQualifiedName;
struct KuvCollation;

class CKuvColumnRef : public CKuvNode {
  public:
    CKuvColumnRef() = default;
    CKuvColumnRef(const CKuvColumnRef& other);  // deep
    CKuvColumnRef& operator=(const CKuvColumnRef&) = delete;
    ~CKuvColumnRef() override;

    CKuvColumnRef* Clone() const override;
    int Kind() const override { return kKuvNodeColumnRef; }
    // The qualifier and "." when there is one, the column name, the COLLATE clause's text.
    int PrintSql(CKuvUcStr& out) override;
    // Name resolution against the FROM lists in scope (through the context's planner).
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

    // The setters take the nodes over; the ones held before are not deleted.
    void SetQualifier(CKuvQualifiedName* qualifier) { qualifier_ = qualifier; }
    void SetColumnName(const CKuvIdentifier& name) { column_ = name; }
    void SetName(CKuvQualifiedName* qualifier, const CKuvIdentifier& name) {
        SetQualifier(qualifier);
        SetColumnName(name);
    }
    // A COLLATE clause node (kind 18).
    void SetCollate(CKuvNode* collate) { collate_ = collate; }
    CKuvQualifiedName* GetQualifier() const { return qualifier_; }
    const CKuvIdentifier& GetColumnName() const { return column_; }
    CKuvNode* GetCollate() const { return collate_; }

  private:
    CKuvQualifiedName* qualifier_ = nullptr;
    CKuvIdentifier column_;
    CKuvNode* collate_ = nullptr;
};

class CKuvResolvedColumnRef : public CKuvColumnRef {
  public:
    CKuvResolvedColumnRef* Clone() const override;
    // "<row source>.<column>".
    int PrintSql(CKuvUcStr& out) override;
    int TableIndex() const override { return row_source_; }
    // A copy of itself, with a copy of its column's descriptor.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

    // The current value of the column in its row source (column_ref_evaluation.cpp).
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    // 4 outside `tables`; else by the indexes of the table behind the row source: 3 when the
    // first that starts with this column is unique, 2 when it is not, 1 when none does.
    int AccessClass(const CKuvIntVector* tables, CKuvPrepareContext& context) override;

    void SetRowSourceIndex(int index) { row_source_ = index; }
    void SetColumnIndex(int index) { column_index_ = index; }
    // The collation the reference compares under, not owned.
    void SetCollation(const KuvCollation* collation) { collation_ = collation; }
    int GetRowSourceIndex() const { return row_source_; }
    int GetColumnIndex() const { return column_index_; }
    const KuvCollation* GetCollation() const { return collation_; }

  private:
    int row_source_ = -1;
    int column_index_ = -1;
    const KuvCollation* collation_ = nullptr;
};
