// The CREATE statements other than CREATE TABLE, ALTER DOMAIN, and the sources of character
// sets, collations and translations. CREATE CATALOG, SCHEMA and INDEX complete their names from
// the session and hand themselves to the back end; the others are printed only and refuse to
// be prepared (2560).
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/statements/owned_parts.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvCollateClause;
class CKuvColumnNameList;
class CKuvDataTypeNode;
class CKuvDomainConstraintDef;
class CKuvDomainConstraintList;
class CKuvQualifiedName;
class CKuvValue;

// A schema statement of kind `KindValue` and code `Code` with `Count` owned parts.
template <class Self, int KindValue, int Code, int Count>
class CKuvSchemaStatementOf
    : public CKuvKindOf<Self, KindValue, CKuvOwnedParts<Count, CKuvSchemaStatement>> {
  public:
    int StatementCode() const override { return Code; }
};

class CKuvCreateCatalog : public CKuvSchemaStatementOf<CKuvCreateCatalog, kKuvNodeCreateCatalog,
                                                       kKuvStatementCreateCatalog, 1> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "CREATE CATALOG " name
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;  // a clone
    int Execute(CKuvPrepareContext& context) override;
    // Takes `name` over (the catalog is its name part).
    void SetName(CKuvQualifiedName* name);
    CKuvQualifiedName* GetName() const;
};

// The schema name keeps its catalog qualifier in the schema part; absent when only
// AUTHORIZATION is written.
class CKuvCreateSchema : public CKuvSchemaStatementOf<CKuvCreateSchema, kKuvNodeCreateSchema,
                                                      kKuvStatementCreateSchema, 2> {
  public:
    // "CREATE SCHEMA ", the name, " AUTHORIZATION  " and the identifier, " DEFAULT CHARACTER
    // SET " and the set, each when given.
    int PrintSql(CKuvUcStr& out) override;
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int Execute(CKuvPrepareContext& context) override;
    // Takes the name and the set's name over (either may be null).
    void SetParts(CKuvQualifiedName* name, const CKuvIdentifier& authorization,
                  CKuvQualifiedName* char_set);
    CKuvQualifiedName* GetName() const;
    const CKuvIdentifier& GetAuthorization() const { return authorization_; }
    CKuvQualifiedName* GetCharSet() const;

  private:
    CKuvIdentifier authorization_;
};

class CKuvCreateIndex : public CKuvSchemaStatementOf<CKuvCreateIndex, kKuvNodeCreateIndex,
                                                     kKuvStatementCreateIndex, 3> {
  public:
    // "CREATE ", "UNIQUE " when unique, "INDEX ", the name, " ON ", the table, " (", the
    // columns, ") ".
    int PrintSql(CKuvUcStr& out) override;
    // Completes the table name and then the index name from the session.
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int Execute(CKuvPrepareContext& context) override;
    void SetParts(CKuvQualifiedName* name, CKuvQualifiedName* table, CKuvColumnNameList* columns,
                  int unique);
    CKuvQualifiedName* GetName() const;
    CKuvQualifiedName* GetTableName() const;
    CKuvColumnNameList* GetColumns() const;
    int GetUnique() const { return unique_; }

  private:
    int unique_ = 0;
};

// Check option: 1 CASCADED, 2 LOCAL, 0 none.
class CKuvCreateView : public CKuvSchemaStatementOf<CKuvCreateView, kKuvNodeCreateView,
                                                    kKuvStatementCreateView, 3> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvQualifiedName* name, CKuvColumnNameList* columns, CKuvNode* query,
                  int check_option);
    CKuvQualifiedName* GetName() const;
    CKuvColumnNameList* GetColumns() const;
    CKuvNode* GetQuery() const { return Part(2); }
    int GetCheckOption() const { return check_option_; }

  private:
    int check_option_ = 0;
};

class CKuvCreateDomain : public CKuvSchemaStatementOf<CKuvCreateDomain, kKuvNodeCreateDomain,
                                                      kKuvStatementCreateDomain, 4> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(const CKuvIdentifier& name, CKuvNode* type, CKuvNode* default_value,
                  CKuvCollateClause* collate, CKuvDomainConstraintList* constraints);
    const CKuvIdentifier& GetName() const { return name_; }
    CKuvNode* GetType() const { return Part(0); }
    CKuvNode* GetDefault() const { return Part(1); }
    CKuvNode* GetCollate() const { return Part(2); }
    CKuvNode* GetConstraints() const { return Part(3); }

  private:
    CKuvIdentifier name_;
};

// Action: 1 ADD, 2 SET DEFAULT, 3 DROP CONSTRAINT, 4 DROP DEFAULT, 0 in a fresh node.
class CKuvAlterDomain : public CKuvSchemaStatementOf<CKuvAlterDomain, kKuvNodeAlterDomain,
                                                     kKuvStatementAlterDomain, 2> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvQualifiedName* name, int action, CKuvNode* operand);
    CKuvQualifiedName* GetName() const;
    int GetAction() const { return action_; }
    CKuvNode* GetOperand() const { return Part(1); }

  private:
    int action_ = 0;
};

// The collation part is a COLLATE clause (kind 18) or a collation source (kinds 36 to 40).
class CKuvCreateCharSet : public CKuvSchemaStatementOf<CKuvCreateCharSet, kKuvNodeCreateCharSet,
                                                       kKuvStatementCreateCharSet, 3> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvQualifiedName* name, CKuvQualifiedName* source, CKuvNode* collation);
    CKuvQualifiedName* GetName() const;
    CKuvQualifiedName* GetSource() const;
    CKuvNode* GetCollation() const { return Part(2); }
};

// Pad attribute: 1 NO PAD, 2 PAD SPACE, 0 none.
class CKuvCreateCollation
    : public CKuvSchemaStatementOf<CKuvCreateCollation, kKuvNodeCreateCollation,
                                   kKuvStatementCreateCollation, 3> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvQualifiedName* name, CKuvQualifiedName* char_set, CKuvNode* source, int pad);
    CKuvQualifiedName* GetName() const;
    CKuvQualifiedName* GetCharSet() const;
    CKuvNode* GetSource() const { return Part(2); }
    int GetPad() const { return pad_; }

  private:
    int pad_ = 0;
};

class CKuvCreateTranslation
    : public CKuvSchemaStatementOf<CKuvCreateTranslation, kKuvNodeCreateTranslation,
                                   kKuvStatementCreateTranslation, 4> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvQualifiedName* name, CKuvQualifiedName* source_set,
                  CKuvQualifiedName* target_set, CKuvNode* source);
    CKuvQualifiedName* GetName() const;
    CKuvQualifiedName* GetSourceSet() const;
    CKuvQualifiedName* GetTargetSet() const;
    CKuvNode* GetSource() const { return Part(3); }
};

class CKuvCreateAssertion
    : public CKuvSchemaStatementOf<CKuvCreateAssertion, kKuvNodeCreateAssertion,
                                   kKuvStatementCreateAssertion, 2> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "CREATE ASSERTION ", the name, the condition
    void SetParts(CKuvQualifiedName* name, CKuvDomainConstraintDef* condition);
    CKuvQualifiedName* GetName() const;
    CKuvNode* GetCondition() const { return Part(1); }
};

// TRANSLATION name [THEN COLLATION name].
class CKuvTranslationCollation
    : public CKuvKindOf<CKuvTranslationCollation, kKuvNodeTranslationCollation,
                        CKuvOwnedParts<2, CKuvNode>> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvQualifiedName* translation, CKuvQualifiedName* collation);
    CKuvQualifiedName* GetTranslation() const;
    CKuvQualifiedName* GetCollation() const;
};

// EXTERNAL ('name'): the external name is a character-string value, printed as a literal.
class CKuvExternalSource : public CKuvNode {
  public:
    CKuvExternalSource() = default;
    CKuvExternalSource(const CKuvExternalSource& other);
    CKuvExternalSource& operator=(const CKuvExternalSource&) = delete;
    ~CKuvExternalSource() override;
    // " EXTERNAL (", the name as a literal (its quotes doubled), ")".
    int PrintSql(CKuvUcStr& out) override;
    // Takes `value` over; the one held before is not deleted.
    void SetSource(CKuvValue* value) { value_ = value; }
    CKuvValue* GetSource() const { return value_; }

  private:
    CKuvValue* value_ = nullptr;
};

class CKuvCharSetSource
    : public CKuvKindOf<CKuvCharSetSource, kKuvNodeCharSetSource, CKuvExternalSource> {};
class CKuvExternalTranslationSource
    : public CKuvKindOf<CKuvExternalTranslationSource, kKuvNodeExternalTranslationSource,
                        CKuvExternalSource> {};

// A source made of one name and fixed texts around it.
class CKuvNamedSource : public CKuvOwnedParts<1, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // Takes `name` over; the one held before is not deleted.
    void SetSource(CKuvQualifiedName* name);
    CKuvQualifiedName* GetSource() const;

  protected:
    virtual const char* Before() const = 0;
    virtual const char* After() const { return ""; }
};

// DESC (name).
class CKuvCollationSource
    : public CKuvKindOf<CKuvCollationSource, kKuvNodeCollationSource, CKuvNamedSource> {
  protected:
    const char* Before() const override { return " DESC ("; }
    const char* After() const override { return ")"; }
};
class CKuvNamedCollationSource
    : public CKuvKindOf<CKuvNamedCollationSource, kKuvNodeNamedCollationSource, CKuvNamedSource> {
  protected:
    const char* Before() const override { return " "; }
};
class CKuvNamedTranslationSource : public CKuvKindOf<CKuvNamedTranslationSource,
                                                     kKuvNodeNamedTranslationSource,
                                                     CKuvNamedSource> {
  protected:
    const char* Before() const override { return " "; }
};

class CKuvDefaultCollationSource
    : public CKuvKindOf<CKuvDefaultCollationSource, kKuvNodeDefaultCollationSource, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " DEFAULT "
};
class CKuvIdentityTranslationSource
    : public CKuvKindOf<CKuvIdentityTranslationSource, kKuvNodeIdentityTranslationSource,
                        CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " IDENTITY "
};
