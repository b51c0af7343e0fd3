// KuvCondition, the record of one condition (code, SQLSTATE, message, extra items), shared by
// the diagnostics area and the request context, and the rules for filling it.
//
// Extra items are a run of keyed items, each a tab, the key, a tab and the value:
//   "\tCLASS_ORIGIN\tISO 9075\tTABLE_NAME\tT1"
// Condition items by number: 21 RETURNED_SQLSTATE; 22..33 CLASS_ORIGIN, SUBCLASS_ORIGIN,
// SERVER_NAME, CONNECTION_NAME, CONSTRAINT_CATALOG, CONSTRAINT_SCHEMA, CONSTRAINT_NAME,
// CATALOG_NAME, SCHEMA_NAME, TABLE_NAME, COLUMN_NAME, CURSOR_NAME; 34 MESSAGE_TEXT; from 1024
// user-defined items keyed "USER_DEFINED<n>".
#pragma once

#include "sqldriver/runtime/error_codes.h"

class CKuvUcStr;

struct KuvCondition {
    EKuvErrorCode code;  // 0: an empty record
    char sqlstate[8];    // five characters and a terminator; empty until filled
    CKuvUcStr* message;  // owned, or null
    CKuvUcStr* extra;    // owned, or null
};

inline constexpr int kKuvItemReturnedSqlState = 21;
inline constexpr int kKuvItemClassOrigin = 22;
inline constexpr int kKuvItemSubclassOrigin = 23;
inline constexpr int kKuvItemServerName = 24;
inline constexpr int kKuvItemCursorName = 33;
inline constexpr int kKuvItemMessageText = 34;
inline constexpr int kKuvItemFirstUserDefined = 1024;

// Fills an empty SQLSTATE from the code and a missing message with the code's text.
void KuvConditionComplete(KuvCondition& condition);

// Makes `to` (empty) a copy of `from`, its texts sharing the bodies of the other's.
void KuvConditionCopy(KuvCondition& to, const KuvCondition& from);

// Deletes the record's texts and zeroes it.
void KuvConditionClear(KuvCondition& condition);

// Stores condition item `item` (rules above): items up to 20 raise 40977; a keyed item is
// appended only when its key is not there yet, with every tab of the value made a blank; items
// 35 and up store nothing unless `user_items` allows items from 1024 on.
void KuvConditionSetItem(KuvCondition& condition, int item, const CKuvUcStr& text, bool user_items);

// The key text ("\tKEY\t") of keyed item `item`, into `key`; false for an item without a key.
bool KuvConditionItemKey(int item, CKuvUcStr& key);

// Sets `target` to the value following `key` in `extra` (up to the next tab or the end), ""
// when the key is absent; returns whether the value is non-empty.
int KuvExtractConditionItem(CKuvUcStr& target, const CKuvUcStr& extra, const CKuvUcStr& key);

// Numeric condition item `item` of a condition whose number is `number`: 1 the number, 2 and 3
// the message length in units, from 1024 a user-defined item read as a number (40971 when
// absent); any other item raises 40971 (and answers 0).
long KuvConditionNumber(const KuvCondition& condition, int number, int item);

// Condition item `item` as text into `target`: 1, 2, 3 the numeric items; 21 the SQLSTATE; 22
// and 23 the item or "ISO 9075"; 24..33 and from 1024 the keyed item (empty and 0 when absent);
// 34 the message (target unchanged without one). Any other item raises 40971. Answers 1, or 0
// for an absent keyed item.
int KuvConditionItem(const KuvCondition& condition, int number, int item, CKuvUcStr& target);
