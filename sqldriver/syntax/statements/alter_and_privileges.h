// ALTER TABLE with its column and constraint actions, GRANT and REVOKE with their object names
// and privileges. They are printed only: preparing one raises 2560, and a back end reaches the
// server with their text in its dialect.
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/statements/owned_parts.h"
#include "sqldriver/syntax/statements/schema_definitions.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvColumnNameList;
class CKuvDropBehavior;
class CKuvGranteeList;
class CKuvPrivilegeList;
class CKuvQualifiedName;

// The action is a column definition (ADD COLUMN), a table constraint definition (ADD), or an
// ALTER COLUMN, DROP COLUMN or DROP CONSTRAINT node.
class CKuvAlterTable : public CKuvSchemaStatementOf<CKuvAlterTable, kKuvNodeAlterTable,
                                                    kKuvStatementAlterTable, 2> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvQualifiedName* name, CKuvNode* action);
    CKuvQualifiedName* GetName() const;
    CKuvNode* GetAction() const { return Part(1); }
};

// ALTER COLUMN name SET DEFAULT value, or DROP DEFAULT without a default.
class CKuvAlterColumn
    : public CKuvKindOf<CKuvAlterColumn, kKuvNodeAlterColumn, CKuvOwnedParts<1, CKuvNode>> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(const CKuvIdentifier& column, CKuvNode* default_value);
    const CKuvIdentifier& GetColumnName() const { return column_; }
    CKuvNode* GetDefault() const { return Part(0); }

  private:
    CKuvIdentifier column_;
};

class CKuvDropColumn
    : public CKuvKindOf<CKuvDropColumn, kKuvNodeDropColumn, CKuvOwnedParts<1, CKuvNode>> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " DROP COLUMN " name and the behaviour
    void SetParts(const CKuvIdentifier& column, CKuvDropBehavior* behavior);
    const CKuvIdentifier& GetColumnName() const { return column_; }
    CKuvDropBehavior* GetBehavior() const;

  private:
    CKuvIdentifier column_;
};

class CKuvDropConstraint
    : public CKuvKindOf<CKuvDropConstraint, kKuvNodeDropConstraint, CKuvOwnedParts<2, CKuvNode>> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " DROP CONSTRAINT " name and the behaviour
    void SetParts(CKuvQualifiedName* name, CKuvDropBehavior* behavior);
    CKuvQualifiedName* GetName() const;
    CKuvDropBehavior* GetBehavior() const;
};

// Object kind: 1 TABLE, 2 DOMAIN, 3 COLLATION, 4 CHARACTER SET, 5 TRANSLATION.
class CKuvObjectName
    : public CKuvKindOf<CKuvObjectName, kKuvNodeObjectName, CKuvOwnedParts<1, CKuvNode>> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(int object_kind, CKuvQualifiedName* name);
    int GetObjectKind() const { return object_kind_; }
    CKuvQualifiedName* GetName() const;

  private:
    int object_kind_ = 0;
};

// Action: 1 SELECT, 2 DELETE, 3 INSERT, 4 UPDATE, 5 REFERENCES, 6 USAGE; an optional column list.
class CKuvPrivilege
    : public CKuvKindOf<CKuvPrivilege, kKuvNodePrivilege, CKuvOwnedParts<1, CKuvNode>> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(int action, CKuvColumnNameList* columns);
    int GetAction() const { return action_; }
    CKuvColumnNameList* GetColumns() const;

  private:
    int action_ = 0;
};

// Grant option: 1 WITH GRANT OPTION, -1 in a fresh node.
class CKuvGrant
    : public CKuvSchemaStatementOf<CKuvGrant, kKuvNodeGrant, kKuvStatementGrant, 3> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvPrivilegeList* privileges, CKuvObjectName* object, CKuvGranteeList* grantees,
                  int grant_option);
    CKuvPrivilegeList* GetPrivileges() const;
    CKuvObjectName* GetObject() const;
    CKuvGranteeList* GetGrantees() const;
    int GetGrantOption() const { return grant_option_; }

  private:
    int grant_option_ = -1;
};

// Grant option for: 1 GRANT OPTION FOR, -1 in a fresh node.
class CKuvRevoke
    : public CKuvSchemaStatementOf<CKuvRevoke, kKuvNodeRevoke, kKuvStatementRevoke, 4> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(int grant_option_for, CKuvPrivilegeList* privileges, CKuvObjectName* object,
                  CKuvGranteeList* grantees, CKuvDropBehavior* behavior);
    int GetGrantOptionFor() const { return grant_option_for_; }
    CKuvPrivilegeList* GetPrivileges() const;
    CKuvObjectName* GetObject() const;
    CKuvGranteeList* GetGrantees() const;
    CKuvDropBehavior* GetBehavior() const;

  private:
    int grant_option_for_ = -1;
};
