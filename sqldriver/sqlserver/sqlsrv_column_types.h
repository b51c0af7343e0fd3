// What a described server column stands for in the driver: its value type and its name.
//   server type (sp_columns column 13)       ODBC type (column 5)    value type
//   37 varbinary                             -3                      BIT VARYING(8 x precision)
//   37 varbinary                             other                   BIT(8 x precision)
//   45 binary                                                        BIT(8 x precision)
//   38 intn, 56 int                          4                       INTEGER
//   38 intn, 56 int                          other                   SMALLINT
//   48 tinyint, 52 smallint                                          SMALLINT
//   39 varchar                               12                      CHARACTER VARYING(precision)
//   39 varchar                               other                   CHARACTER(precision)
//   47 char                                                          CHARACTER(precision)
//   50 bit                                                           BIT(1)
//   58, 61, 111 (smalldatetime, datetime, datetimn)                  TIMESTAMP
//   59, 62, 109 (real, float, floatn)                                DOUBLE PRECISION
//   60, 110 (money, moneyn)                                          NUMERIC(18,4)
//   122 smallmoney                                                   NUMERIC(10,4)
//   142 decimal, 143 numeric                                         DECIMAL, NUMERIC(precision,
//                                                                    scale of column 9)
//   any other (text, image, ...)                                     CHARACTER(1)
#pragma once

#include <vector>

class CKuvColumnList;
class CKuvIdentifier;
class CKuvValue;
struct KuvSqlSrvColumnEntry;

// A new value object (NULL) of the column's type, owned by the caller.
CKuvValue* KuvSqlSrvNewColumnType(const KuvSqlSrvColumnEntry& column);

// The column's name: a regular identifier when the name is regular (KuvSqlSrvIsRegularName),
// else a delimited one that keeps its case.
CKuvIdentifier KuvSqlSrvColumnName(const KuvSqlSrvColumnEntry& column);

// The columns as a new column list, owned by the caller: each one's name, its ordinal from 0
// and its type (nullable).
CKuvColumnList* KuvSqlSrvNewColumnList(const std::vector<KuvSqlSrvColumnEntry>& columns);
