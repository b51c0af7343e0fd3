// What a query's plan writes into the request it serves: the description of its result columns
// and the values of a fetched row in the request's row area. The cursor plan and the single-row
// SELECT share them.
#pragma once

class CKuvColumnList;
class CKuvRequestContextBase;
class CKuvRowArea;
class CKuvValue;

// The current request context; 40979 when no request is being served.
CKuvRequestContextBase& KuvCurrentRequest();
// Describes the result columns in the current request when it is a request of statement
// `statement_code` whose descriptor area has no items yet.
void KuvDescribeResult(const CKuvColumnList& columns, int statement_code);
// Stores `value` (null: NULL) into the value of row-area item `i`, unless it is that value
// itself. A failing conversion raises 14087 and ends the fetch; warnings it adds stay
// conditions of the row.
void KuvStoreResultValue(CKuvRequestContextBase& request, int i, const CKuvValue* value);
// The request's row area, or null when it has none (nothing raised).
CKuvRowArea* KuvRowAreaOf(CKuvRequestContextBase& request);
// The value object of item i of `area`, or null (also for a null area or no item i).
CKuvValue* KuvRowAreaValue(const CKuvRowArea* area, int i);
