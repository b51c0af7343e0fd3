// The SET statements of the session: SET CATALOG, SCHEMA, NAMES, SESSION AUTHORIZATION and
// TIME ZONE. Each holds one value expression and prints itself; their preparing and running
// come with the session statements (until then the node defaults answer 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/values/kind_of.h"

// A SET statement that prints its keyword text and its value (`absent` without a value).
class CKuvSessionSetting : public CKuvSetStatement {
  public:
    int PrintSql(CKuvUcStr& out) override;

  protected:
    virtual const char* Keywords() const = 0;
    virtual const char* Absent() const { return ""; }
};

template <class Self, int KindValue, int Code, const char* Text>
class CKuvSessionSettingOf : public CKuvKindOf<Self, KindValue, CKuvSessionSetting> {
  public:
    int StatementCode() const override { return Code; }

  protected:
    const char* Keywords() const override { return Text; }
};

inline constexpr char kKuvSetCatalogText[] = "SET CATALOG ";
inline constexpr char kKuvSetSchemaText[] = "SET SCHEMA ";
inline constexpr char kKuvSetNamesText[] = "SET NAMES ";
inline constexpr char kKuvSetSessionAuthorizationText[] = "SET SESSION AUTHORIZATION ";
inline constexpr char kKuvSetTimeZoneText[] = "SET TIME ZONE ";

class CKuvSetCatalog : public CKuvSessionSettingOf<CKuvSetCatalog, kKuvNodeSetCatalog,
                                                   kKuvStatementSetCatalog, kKuvSetCatalogText> {};
class CKuvSetSchema : public CKuvSessionSettingOf<CKuvSetSchema, kKuvNodeSetSchema,
                                                  kKuvStatementSetSchema, kKuvSetSchemaText> {};
class CKuvSetNames : public CKuvSessionSettingOf<CKuvSetNames, kKuvNodeSetNames,
                                                 kKuvStatementSetNames, kKuvSetNamesText> {};
class CKuvSetSessionAuthorization
    : public CKuvSessionSettingOf<CKuvSetSessionAuthorization, kKuvNodeSetSessionAuthorization,
                                  kKuvStatementSetSessionAuthorization,
                                  kKuvSetSessionAuthorizationText> {};
// Without a value: SET TIME ZONE LOCAL.
class CKuvSetTimeZone
    : public CKuvSessionSettingOf<CKuvSetTimeZone, kKuvNodeSetTimeZone, kKuvStatementSetTimeZone,
                                  kKuvSetTimeZoneText> {
  protected:
    const char* Absent() const override { return "LOCAL"; }
};
