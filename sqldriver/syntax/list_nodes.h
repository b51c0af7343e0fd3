// The list kinds whose node is a list and little more: their SQL text, and the checks the
// parser runs on name lists. The select, GROUP BY and IN lists and the row and table value
// constructors print here and prepare with the query nodes.
#pragma once

#include "sqldriver/syntax/list_node.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvIdentifier;

// Host variables of a single-row SELECT: " INTO :a, :b".
class CKuvTargetList : public CKuvListKind<CKuvTargetList, kKuvNodeTargetList> {
  public:
    int PrintSql(CKuvUcStr& out) override;

  protected:
    void PrintItem(CKuvUcStr& out, CKuvObject* item, int index) override;
};

// Qualified constraint names joined by ", ".
class CKuvConstraintNameList
    : public CKuvListKind<CKuvConstraintNameList, kKuvNodeConstraintNameList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};

// Column definitions and table constraints of CREATE TABLE: "(a INTEGER, ...)".
class CKuvTableElementList : public CKuvListKind<CKuvTableElementList, kKuvNodeTableElementList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // 1 when no two column definitions have the same name (also without a list), else 0.
    int HasNoDuplicateColumns() const;
};

// Column constraint definitions joined by " ".
class CKuvColumnConstraintList
    : public CKuvListKind<CKuvColumnConstraintList, kKuvNodeColumnConstraintList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};

// Domain constraint definitions joined by " ".
class CKuvDomainConstraintList
    : public CKuvListKind<CKuvDomainConstraintList, kKuvNodeDomainConstraintList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};

// Grantees: identifiers, PUBLIC held as a null item. Every grantee prints in order, joined by
// ","; PUBLIC as "PUBLIC", and as " PUBLIC" when it comes first.
class CKuvGranteeList : public CKuvListKind<CKuvGranteeList, kKuvNodeGranteeList> {
  public:
    int PrintSql(CKuvUcStr& out) override;

  protected:
    void PrintItem(CKuvUcStr& out, CKuvObject* item, int index) override;
};

// Privileges joined by ","; "ALL PRIVILEGES " without a list.
class CKuvPrivilegeList : public CKuvListKind<CKuvPrivilegeList, kKuvNodePrivilegeList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};

// Column names (identifiers) joined by ", ".
class CKuvColumnNameList : public CKuvListKind<CKuvColumnNameList, kKuvNodeColumnNameList> {
  public:
    int PrintSql(CKuvUcStr& out) override;

    // 1 when no two names are equal (also without a list), else 0.
    int HasNoDuplicates() const;
    // The index of the first name equal to `name`; -1 when none or without a list.
    int IndexOf(const CKuvIdentifier& name) const;
    // Name i; the caller keeps i below the count.
    CKuvIdentifier* GetName(int i) const;
    int GetCount() const { return Degree(); }
};

// GROUP BY column references joined by ", ".
class CKuvGroupByList : public CKuvListKind<CKuvGroupByList, kKuvNodeGroupByList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};

// Derived columns and qualified asterisks joined by ", "; "*" without a list.
class CKuvSelectList : public CKuvListKind<CKuvSelectList, kKuvNodeSelectList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};

// The values of IN: "(1, 2)".
class CKuvInValueList : public CKuvListKind<CKuvInValueList, kKuvNodeInValueList> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // One row per value in one column (through the context's planner).
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
};

// A row of values: "(1, 'a')".
class CKuvRowValueConstructor
    : public CKuvListKind<CKuvRowValueConstructor, kKuvNodeRowValueConstructor> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // A CKuvRowValueConstructorPlan (values/row_values.h); DEFAULT only in an INSERT (14233).
    CKuvNode* PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
};

// "VALUES " and the rows joined by ", "; a row given as a single literal, "?", user value or
// column reference is put in parentheses.
class CKuvTableValueConstructor
    : public CKuvListKind<CKuvTableValueConstructor, kKuvNodeTableValueConstructor> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // Its rows (through the context's planner); rows of different degree raise 8448.
    CKuvNode* PrepareTable(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;

  protected:
    void PrintItem(CKuvUcStr& out, CKuvObject* item, int index) override;
};
