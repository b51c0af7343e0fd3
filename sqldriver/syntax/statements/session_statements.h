// The SET statements of the session: SET CATALOG, SCHEMA, NAMES, SESSION AUTHORIZATION and
// TIME ZONE. Each holds one value expression and prints itself. Preparing checks the value's
// type and gives a node of the same class over the prepared value (an untyped parameter takes
// the type the statement wants); running evaluates it into the session's setting. A failed
// statement leaves the setting as it was.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvValue;

// A SET statement that prints its keyword text and its value (`absent` without a value).
class CKuvSessionSetting : public CKuvSetStatement {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // The value prepared and checked by CheckValue; none without a value.
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;

  protected:
    virtual const char* Keywords() const = 0;
    virtual const char* Absent() const { return ""; }
    // A new node of the same class without a value.
    virtual CKuvSessionSetting* MakeEmpty() const = 0;
    // The character-valued settings: a typed value must be a character string (14087) and a
    // literal (14228); an untyped parameter becomes a CHARACTER(128), not nullable.
    virtual void CheckValue(CKuvNode& prepared, const CKuvValue* type) const;
};

template <class Self, int KindValue, int Code, const char* Text>
class CKuvSessionSettingOf : public CKuvKindOf<Self, KindValue, CKuvSessionSetting> {
  public:
    int StatementCode() const override { return Code; }

  protected:
    const char* Keywords() const override { return Text; }
    CKuvSessionSetting* MakeEmpty() const override { return new Self; }
};

inline constexpr char kKuvSetCatalogText[] = "SET CATALOG ";
inline constexpr char kKuvSetSchemaText[] = "SET SCHEMA ";
inline constexpr char kKuvSetNamesText[] = "SET NAMES ";
inline constexpr char kKuvSetSessionAuthorizationText[] = "SET SESSION AUTHORIZATION ";
inline constexpr char kKuvSetTimeZoneText[] = "SET TIME ZONE ";

// Each of the three stores the value's text as an identifier: a regular identifier upper-cased,
// any other text delimited as written (a NULL gives the empty text).
class CKuvSetCatalog : public CKuvSessionSettingOf<CKuvSetCatalog, kKuvNodeSetCatalog,
                                                   kKuvStatementSetCatalog, kKuvSetCatalogText> {
  public:
    int Execute(CKuvPrepareContext& context) override;
};
class CKuvSetSchema : public CKuvSessionSettingOf<CKuvSetSchema, kKuvNodeSetSchema,
                                                  kKuvStatementSetSchema, kKuvSetSchemaText> {
  public:
    int Execute(CKuvPrepareContext& context) override;
};
class CKuvSetNames : public CKuvSessionSettingOf<CKuvSetNames, kKuvNodeSetNames,
                                                 kKuvStatementSetNames, kKuvSetNamesText> {
  public:
    int Execute(CKuvPrepareContext& context) override;
};
// Accepts only the user given at connect (compared as identifiers), whose text as given becomes
// the authorization: 9478 inside a transaction, 10240 for any other name. The session cannot
// take on a user it did not log in as.
class CKuvSetSessionAuthorization
    : public CKuvSessionSettingOf<CKuvSetSessionAuthorization, kKuvNodeSetSessionAuthorization,
                                  kKuvStatementSetSessionAuthorization,
                                  kKuvSetSessionAuthorizationText> {
  public:
    int Execute(CKuvPrepareContext& context) override;
};
// Without a value: SET TIME ZONE LOCAL, the machine's displacement. A value must be an INTERVAL
// HOUR TO MINUTE (14089 at prepare, 8713 at execute) from -12:59 to +13:00 (8713), and not NULL
// (8713: the session's displacement is never NULL).
class CKuvSetTimeZone
    : public CKuvSessionSettingOf<CKuvSetTimeZone, kKuvNodeSetTimeZone, kKuvStatementSetTimeZone,
                                  kKuvSetTimeZoneText> {
  public:
    int Execute(CKuvPrepareContext& context) override;

  protected:
    const char* Absent() const override { return "LOCAL"; }
    // Any expression of the interval type; an untyped parameter becomes INTERVAL HOUR(4) TO
    // MINUTE, not nullable.
    void CheckValue(CKuvNode& prepared, const CKuvValue* type) const override;
};
