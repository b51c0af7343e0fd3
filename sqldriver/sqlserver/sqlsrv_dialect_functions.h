// The dialect's operators and functions: concatenation, CAST, POSITION, CHAR_LENGTH, EXTRACT,
// SUBSTRING, TRIM and CURRENT_DATE, each as the Transact-SQL function that computes it.
#pragma once

#include "sqldriver/syntax/values/datetime_functions.h"
#include "sqldriver/syntax/values/string_functions.h"
#include "sqldriver/syntax/values/string_nodes.h"

// left " + " right.
class CKuvSqlSrvConcat : public CKuvConcat {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "CONVERT(" type "," operand ")"; a target that is no data type, or an interval, is
// unsupported and nothing is printed.
class CKuvSqlSrvCast : public CKuvCast {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "CHARINDEX(" search "," searched ")".
class CKuvSqlSrvPosition : public CKuvPosition {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "DATALENGTH (" operand ")".
class CKuvSqlSrvCharLength : public CKuvCharLength {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "DATEPART(" field "," operand ")" for YEAR to SECOND; a time-zone field is unsupported and
// prints nothing in the field's place.
class CKuvSqlSrvExtract : public CKuvExtract {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "SUBSTRING (" string "," start "," length ")"; without a length unsupported.
class CKuvSqlSrvSubstring : public CKuvSubstring {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// LEADING: "LTRIM(" source ")"; TRAILING: "RTRIM(" source ")"; BOTH: the source and ")",
// unsupported. A trim character other than the blank is unsupported.
class CKuvSqlSrvTrim : public CKuvTrim {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};

// "GETDATE( )".
class CKuvSqlSrvCurrentDate : public CKuvCurrentDate {
  public:
    CKuvNode* Clone() const override;
    int PrintSql(CKuvUcStr& out) override;
};
