// The integrity constraints of CREATE TABLE, column definitions, ALTER TABLE ADD, domains and
// assertions: the constraint definition with its optional name and attributes, and the bodies
// NOT NULL, UNIQUE / PRIMARY KEY, CHECK, FOREIGN KEY and REFERENCES. They are printed into the
// SQL text a back end sends and read by a back end through their parts; they are never
// prepared.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvColumnNameList;
class CKuvQualifiedName;

// INITIALLY IMMEDIATE (1) / DEFERRED (2) or 0, and DEFERRABLE (1) / NOT DEFERRABLE (0) or -1.
class CKuvConstraintAttrs
    : public CKuvKindOf<CKuvConstraintAttrs, kKuvNodeConstraintAttrs, CKuvNode> {
  public:
    // The INITIALLY words, then the DEFERRABLE words, whatever order they were written in.
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(int initially, int deferrable) {
        initially_ = initially;
        deferrable_ = deferrable;
    }
    int GetInitially() const { return initially_; }
    int GetDeferrable() const { return deferrable_; }

  private:
    int initially_ = 0;
    int deferrable_ = -1;
};

// A named or unnamed constraint: name (may be null), body, attributes (may be null).
class CKuvConstraintDef : public CKuvNode {
  public:
    CKuvConstraintDef() = default;
    CKuvConstraintDef(const CKuvConstraintDef& other);  // clones the three parts
    CKuvConstraintDef& operator=(const CKuvConstraintDef&) = delete;
    ~CKuvConstraintDef() override;
    // " CONSTRAINT " name, then the body, then the attributes, each when present.
    int PrintSql(CKuvUcStr& out) override;

    // Takes the parts over; those held before are not deleted.
    void SetParts(CKuvQualifiedName* name, CKuvNode* body, CKuvConstraintAttrs* attrs);
    CKuvQualifiedName* GetName() const { return name_; }
    CKuvNode* GetBody() const { return body_; }
    CKuvConstraintAttrs* GetAttrs() const { return attrs_; }

  private:
    CKuvQualifiedName* name_ = nullptr;
    CKuvNode* body_ = nullptr;
    CKuvConstraintAttrs* attrs_ = nullptr;
};

class CKuvColumnConstraintDef
    : public CKuvKindOf<CKuvColumnConstraintDef, kKuvNodeColumnConstraintDef, CKuvConstraintDef> {};
class CKuvTableConstraintDef
    : public CKuvKindOf<CKuvTableConstraintDef, kKuvNodeTableConstraintDef, CKuvConstraintDef> {};
class CKuvDomainConstraintDef
    : public CKuvKindOf<CKuvDomainConstraintDef, kKuvNodeDomainConstraintDef, CKuvConstraintDef> {};

// REFERENCES table [(columns)] [MATCH ...] [ON DELETE ...] [ON UPDATE ...]. Match: 1 PARTIAL,
// 2 FULL; actions: 1 CASCADE, 2 SET NULL, 3 SET DEFAULT, 4 NO ACTION; 0 not written.
class CKuvReferencesSpec
    : public CKuvKindOf<CKuvReferencesSpec, kKuvNodeReferencesSpec, CKuvNode> {
  public:
    CKuvReferencesSpec() = default;
    CKuvReferencesSpec(const CKuvReferencesSpec& other);  // clones the table and the columns
    CKuvReferencesSpec& operator=(const CKuvReferencesSpec&) = delete;
    ~CKuvReferencesSpec() override;
    int PrintSql(CKuvUcStr& out) override;

    // Takes the table and the columns over; those held before are not deleted.
    void SetParts(CKuvNode* table, CKuvColumnNameList* columns, int match, int delete_action,
                  int update_action);
    CKuvNode* GetTable() const { return table_; }
    CKuvColumnNameList* GetColumns() const { return columns_; }
    int GetMatch() const { return match_; }
    int GetDeleteAction() const { return delete_action_; }
    int GetUpdateAction() const { return update_action_; }

  private:
    CKuvNode* table_ = nullptr;
    CKuvColumnNameList* columns_ = nullptr;
    int match_ = 0;
    int delete_action_ = 0;
    int update_action_ = 0;
};

class CKuvNotNullSpec : public CKuvKindOf<CKuvNotNullSpec, kKuvNodeNotNullSpec, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " NOT NULL "
};

// UNIQUE (1) or PRIMARY KEY (2).
class CKuvUniqueSpec : public CKuvKindOf<CKuvUniqueSpec, kKuvNodeUniqueSpec, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetPrimaryKey(int kind) { kind_ = kind; }
    int GetPrimaryKey() const { return kind_; }

  private:
    int kind_ = 0;
};

class CKuvCheckConstraint
    : public CKuvKindOf<CKuvCheckConstraint, kKuvNodeCheckConstraint, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " CHECK (" condition ")"
    // Takes `condition` over; the one held before is not deleted.
    void SetCondition(CKuvNode* condition) { SetOperand(condition); }
    CKuvNode* GetCondition() const { return GetOperand(); }
};

// UNIQUE or PRIMARY KEY over a column list.
class CKuvUniqueConstraintDef
    : public CKuvKindOf<CKuvUniqueConstraintDef, kKuvNodeUniqueConstraintDef, CKuvNode> {
  public:
    CKuvUniqueConstraintDef() = default;
    CKuvUniqueConstraintDef(const CKuvUniqueConstraintDef& other);
    CKuvUniqueConstraintDef& operator=(const CKuvUniqueConstraintDef&) = delete;
    ~CKuvUniqueConstraintDef() override;
    int PrintSql(CKuvUcStr& out) override;  // UNIQUE or PRIMARY KEY, " (", the columns, ")"

    // Takes both over; those held before are not deleted.
    void SetParts(CKuvUniqueSpec* uniqueness, CKuvColumnNameList* columns);
    CKuvUniqueSpec* GetUniqueness() const { return uniqueness_; }
    CKuvColumnNameList* GetColumns() const { return columns_; }

  private:
    CKuvUniqueSpec* uniqueness_ = nullptr;
    CKuvColumnNameList* columns_ = nullptr;
};

// FOREIGN KEY (columns) and its REFERENCES clause.
class CKuvForeignKeyDef : public CKuvKindOf<CKuvForeignKeyDef, kKuvNodeForeignKeyDef, CKuvNode> {
  public:
    CKuvForeignKeyDef() = default;
    CKuvForeignKeyDef(const CKuvForeignKeyDef& other);
    CKuvForeignKeyDef& operator=(const CKuvForeignKeyDef&) = delete;
    ~CKuvForeignKeyDef() override;
    int PrintSql(CKuvUcStr& out) override;  // " FOREIGN KEY (", the columns, ")", the references

    // Takes both over; those held before are not deleted.
    void SetParts(CKuvColumnNameList* columns, CKuvReferencesSpec* references);
    CKuvColumnNameList* GetColumns() const { return columns_; }
    CKuvReferencesSpec* GetReferences() const { return references_; }

  private:
    CKuvColumnNameList* columns_ = nullptr;
    CKuvReferencesSpec* references_ = nullptr;
};
