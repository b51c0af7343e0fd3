// CREATE TABLE and the column definition its element list holds (also the action of ALTER
// TABLE ... ADD COLUMN). Preparing completes the table name from the session; executing hands
// the plan to the back-end connection, which reads the definition through the accessors.
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvCollateClause;
class CKuvColumnConstraintList;
class CKuvConstraintDef;
class CKuvQualifiedName;
class CKuvTableElementList;

class CKuvColumnDef : public CKuvKindOf<CKuvColumnDef, kKuvNodeColumnDef, CKuvNode> {
  public:
    CKuvColumnDef() = default;
    CKuvColumnDef(const CKuvColumnDef& other);  // clones every child
    CKuvColumnDef& operator=(const CKuvColumnDef&) = delete;
    ~CKuvColumnDef() override;
    // The name, " ", the type, " DEFAULT " and the default, the constraints, the collate clause.
    int PrintSql(CKuvUcStr& out) override;

    // Takes the nodes over (all but the type may be null); those held before are not deleted.
    void SetParts(const CKuvIdentifier& name, CKuvNode* type, CKuvNode* default_value,
                  CKuvColumnConstraintList* constraints, CKuvCollateClause* collate);
    const CKuvIdentifier& GetColumnName() const { return name_; }
    // A data type node (kind 137) or a domain reference (kind 138).
    CKuvNode* GetType() const { return type_; }
    CKuvNode* GetDefault() const { return default_; }
    int ConstraintCount() const;
    // Constraint i (a column constraint definition); null without a list or past its end.
    CKuvConstraintDef* GetConstraint(int i) const;
    // The collation's name; null without a COLLATE clause.
    CKuvQualifiedName* GetCollationName() const;

  private:
    CKuvIdentifier name_;
    CKuvNode* type_ = nullptr;
    CKuvNode* default_ = nullptr;
    CKuvColumnConstraintList* constraints_ = nullptr;
    CKuvCollateClause* collate_ = nullptr;
};

// Scope: 1 plain, 2 LOCAL TEMPORARY, 3 GLOBAL TEMPORARY; on commit: 0 none, 1 DELETE ROWS,
// 2 PRESERVE ROWS.
class CKuvCreateTable : public CKuvKindOf<CKuvCreateTable, kKuvNodeCreateTable, CKuvSchemaStatement> {
  public:
    CKuvCreateTable() = default;
    CKuvCreateTable(const CKuvCreateTable& other);  // clones the name and the elements
    CKuvCreateTable& operator=(const CKuvCreateTable&) = delete;
    ~CKuvCreateTable() override;
    int StatementCode() const override { return kKuvStatementCreateTable; }
    // "CREATE [LOCAL | GLOBAL TEMPORARY ]TABLE ", the name, the elements, the ON COMMIT action.
    int PrintSql(CKuvUcStr& out) override;
    // Completes the name from the session; the plan is a clone of the completed node.
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int Execute(CKuvPrepareContext& context) override;  // the session creates the table

    // Takes the name and the elements over; those held before are not deleted.
    void SetParts(int scope, CKuvQualifiedName* name, CKuvTableElementList* elements,
                  int on_commit);
    int GetScope() const { return scope_; }
    CKuvQualifiedName* GetName() const { return name_; }
    CKuvTableElementList* GetElements() const { return elements_; }
    int GetOnCommit() const { return on_commit_; }
    // The elements that are column definitions, and the i-th of them (null past the end).
    int ColumnCount() const;
    CKuvColumnDef* GetColumn(int i) const;
    // The elements that are table constraint definitions, and the i-th of them.
    int ConstraintCount() const;
    CKuvConstraintDef* GetConstraint(int i) const;

  private:
    int scope_ = 1;
    CKuvQualifiedName* name_ = nullptr;
    CKuvTableElementList* elements_ = nullptr;
    int on_commit_ = 0;
};
