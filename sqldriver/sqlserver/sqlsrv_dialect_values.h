// The dialect's simple values: literals, dynamic parameters, the user functions and data types.
#pragma once

#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/syntax/dynamic_param.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/user_value.h"

// Bits as 0x and their hexadecimal digits; approximate and exact numbers with a "." when they
// hold none (nor an exponent); DATE, TIME and TIMESTAMP as 'yyyymmdd hh:mm:ss.mmm'; the WITH
// TIME ZONE forms unsupported and nothing printed; anything else as its SQL literal. A character
// literal holding the parameter marker is unsupported.
class CKuvSqlSrvLiteral : public CKuvLiteral {
  public:
    CKuvSqlSrvLiteral* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// The ten-byte parameter marker, which execution replaces by the parameter's literal.
class CKuvSqlSrvDynamicParam : public CKuvDynamicParam {
  public:
    CKuvSqlSrvDynamicParam* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// SYSTEM_USER as " SUSER_NAME() ", USER, CURRENT_USER and SESSION_USER as " USER_NAME() ".
class CKuvSqlSrvUserValue : public CKuvUserValue {
  public:
    CKuvSqlSrvUserValue* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// char(n), varchar(n), numeric(p,s), decimal(p,s), float, real, int, smallint, datetime for
// TIMESTAMP, binary(n) and varbinary(n) in bytes; any other type unsupported and nothing printed.
class CKuvSqlSrvDataTypeNode : public CKuvDataTypeNode {
  public:
    CKuvSqlSrvDataTypeNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};
