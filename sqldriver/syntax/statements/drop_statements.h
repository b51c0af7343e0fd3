// The DROP statements and the drop behaviour CASCADE / RESTRICT. All share one base and differ
// in kind, code, keyword text and whether they run: DROP CATALOG, SCHEMA, TABLE and INDEX
// complete their name from the session and hand themselves to the back end; the others are
// printed only and refuse to be prepared (2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvQualifiedName;

// 1 CASCADE, 2 RESTRICT, 0 in a fresh node (prints nothing).
class CKuvDropBehavior : public CKuvKindOf<CKuvDropBehavior, kKuvNodeDropBehavior, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetBehavior(int behavior) { behavior_ = behavior; }
    int GetBehavior() const { return behavior_; }

  private:
    int behavior_ = 0;
};

class CKuvDropStatement : public CKuvSchemaStatement {
  public:
    CKuvDropStatement() = default;
    CKuvDropStatement(const CKuvDropStatement& other);  // clones the name and the behaviour
    CKuvDropStatement& operator=(const CKuvDropStatement&) = delete;
    ~CKuvDropStatement() override;
    // The keyword text, the name, then the behaviour (unless the statement prints none).
    int PrintSql(CKuvUcStr& out) override;

    // Takes both over (the behaviour may be null); those held before are not deleted.
    void SetParts(CKuvQualifiedName* name, CKuvDropBehavior* behavior);
    // A schema name keeps its catalog in the schema part; a catalog name is the name part.
    CKuvQualifiedName* GetName() const { return name_; }
    CKuvDropBehavior* GetBehavior() const { return behavior_; }

  protected:
    virtual const char* Keywords() const = 0;
    virtual bool PrintsBehavior() const { return true; }

  private:
    CKuvQualifiedName* name_ = nullptr;
    CKuvDropBehavior* behavior_ = nullptr;
};

// A DROP statement of kind `KindValue` and code `Code` that prints `Text`.
template <class Self, int KindValue, int Code, const char* Text>
class CKuvDropOf : public CKuvKindOf<Self, KindValue, CKuvDropStatement> {
  public:
    int StatementCode() const override { return Code; }

  protected:
    const char* Keywords() const override { return Text; }
};

inline constexpr char kKuvDropCatalogText[] = "DROP CATALOG ";
inline constexpr char kKuvDropSchemaText[] = "DROP SCHEMA ";
inline constexpr char kKuvDropTableText[] = "DROP TABLE ";
inline constexpr char kKuvDropViewText[] = "DROP VIEW ";
inline constexpr char kKuvDropDomainText[] = "DROP DOMAIN ";
inline constexpr char kKuvDropCharSetText[] = "DROP CHARACTER SET ";
inline constexpr char kKuvDropCollationText[] = "DROP COLLATION ";
inline constexpr char kKuvDropTranslationText[] = "DROP TRANSLATION ";
inline constexpr char kKuvDropAssertionText[] = "DROP ASSERTION ";
inline constexpr char kKuvDropIndexText[] = "DROP INDEX ";

// Never prints its behaviour; prepares unchanged.
class CKuvDropCatalog : public CKuvDropOf<CKuvDropCatalog, kKuvNodeDropCatalog,
                                          kKuvStatementDropCatalog, kKuvDropCatalogText> {
  public:
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int Execute(CKuvPrepareContext& context) override;
    const CKuvIdentifier& GetCatalogName() const;

  protected:
    bool PrintsBehavior() const override { return false; }
};

// The catalog qualifier is completed from the session.
class CKuvDropSchema : public CKuvDropOf<CKuvDropSchema, kKuvNodeDropSchema,
                                         kKuvStatementDropSchema, kKuvDropSchemaText> {
  public:
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int Execute(CKuvPrepareContext& context) override;
    const CKuvIdentifier& GetSchemaName() const;
    const CKuvIdentifier& GetCatalogName() const;
};

// Catalog and schema are completed from the session.
class CKuvDropTable : public CKuvDropOf<CKuvDropTable, kKuvNodeDropTable, kKuvStatementDropTable,
                                        kKuvDropTableText> {
  public:
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int Execute(CKuvPrepareContext& context) override;
};

class CKuvDropIndex : public CKuvDropOf<CKuvDropIndex, kKuvNodeDropIndex, kKuvStatementDropIndex,
                                        kKuvDropIndexText> {
  public:
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int Execute(CKuvPrepareContext& context) override;
};

// Printed only.
class CKuvDropView
    : public CKuvDropOf<CKuvDropView, kKuvNodeDropView, kKuvStatementDropView, kKuvDropViewText> {};
class CKuvDropDomain : public CKuvDropOf<CKuvDropDomain, kKuvNodeDropDomain,
                                         kKuvStatementDropDomain, kKuvDropDomainText> {};
class CKuvDropCharSet : public CKuvDropOf<CKuvDropCharSet, kKuvNodeDropCharSet,
                                          kKuvStatementDropCharSet, kKuvDropCharSetText> {};
class CKuvDropCollation : public CKuvDropOf<CKuvDropCollation, kKuvNodeDropCollation,
                                            kKuvStatementDropCollation, kKuvDropCollationText> {};
class CKuvDropTranslation
    : public CKuvDropOf<CKuvDropTranslation, kKuvNodeDropTranslation, kKuvStatementDropTranslation,
                        kKuvDropTranslationText> {};
class CKuvDropAssertion : public CKuvDropOf<CKuvDropAssertion, kKuvNodeDropAssertion,
                                            kKuvStatementDropAssertion, kKuvDropAssertionText> {};
