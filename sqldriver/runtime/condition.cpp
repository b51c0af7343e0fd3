// Filling, copying and keyed items of condition records.
#include "sqldriver/runtime/condition.h"

#include <cstdio>
#include <cstring>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// Fills, copies, clears and queries condition records. SQLSTATE and message have fields of their
// own, while the other items share the tab-separated text `extra`: KuvConditionItemKey makes an
// item's key, KuvConditionSetItem appends key and value, and KuvExtractConditionItem finds them
// again for the two query functions. kKeys is indexed by item number minus 22, so its order must
// follow the item numbers: item 31 gives entry 9, TABLE_NAME.
constexpr const char* kKeys[] = {"CLASS_ORIGIN",    "SUBCLASS_ORIGIN",    "SERVER_NAME",
                                 "CONNECTION_NAME", "CONSTRAINT_CATALOG", "CONSTRAINT_SCHEMA",
                                 "CONSTRAINT_NAME", "CATALOG_NAME",       "SCHEMA_NAME",
                                 "TABLE_NAME",      "COLUMN_NAME",        "CURSOR_NAME"};

constexpr const char* kIsoOrigin = "ISO 9075";

CKuvUcStr* shared_copy(const CKuvUcStr* text) {
    return text ? new CKuvUcStr(*text) : nullptr;
}

}  // namespace

void KuvConditionComplete(KuvCondition& condition) {
    // A state or message set earlier is kept, so specific texts survive and only gaps are filled
    // from the code.
    if (condition.sqlstate[0] == '\0') {
        KuvSqlState(condition.code, condition.sqlstate);
        condition.sqlstate[5] = '\0';
    }
    if (!condition.message) {
        condition.message = new CKuvUcStr();
        KuvErrorText(condition.code, condition.message);
    }
}

void KuvConditionCopy(KuvCondition& to, const KuvCondition& from) {
    to.code = from.code;
    std::memcpy(to.sqlstate, from.sqlstate, sizeof to.sqlstate);
    // The pointers in `to` are overwritten without a delete, so a record that still owns texts
    // must be cleared first.
    to.message = shared_copy(from.message);
    to.extra = shared_copy(from.extra);
}

void KuvConditionClear(KuvCondition& condition) {
    delete condition.message;
    delete condition.extra;
    condition = KuvCondition{};
}

bool KuvConditionItemKey(int item, CKuvUcStr& key) {
    char text[40];
    if (item >= kKuvItemClassOrigin && item <= kKuvItemCursorName) {
        // The tabs belong to the key so that a search matches it whole: without the leading one,
        // CLASS_ORIGIN would also be found inside SUBCLASS_ORIGIN.
        std::snprintf(text, sizeof text, "\t%s\t", kKeys[item - kKuvItemClassOrigin]);
    } else if (item >= kKuvItemFirstUserDefined) {
        std::snprintf(text, sizeof text, "\tUSER_DEFINED%ld\t", static_cast<long>(item));
    } else {
        return false;
    }
    key.Assign(text);
    return true;
}

void KuvConditionSetItem(KuvCondition& condition, int item, const CKuvUcStr& text,
                         bool user_items) {
    if (item <= 20) {
        KuvRaise(kKuvErrIndexOutOfRange);
        return;
    }
    if (item == kKuvItemReturnedSqlState) {
        char state[6];
        text.ToNative(state, sizeof state);
        std::memcpy(condition.sqlstate, state, sizeof state);
        return;
    }
    if (item == kKuvItemMessageText) {
        delete condition.message;
        condition.message = new CKuvUcStr(text);
        return;
    }
    // Past this line the item is 22 to 33 or at least 1024, so KuvConditionItemKey has a key for
    // it and its result needs no check.
    if (item > kKuvItemMessageText && (!user_items || item < kKuvItemFirstUserDefined)) return;
    CKuvUcStr key;
    KuvConditionItemKey(item, key);
    if (!condition.extra) condition.extra = new CKuvUcStr();
    // The first value stored under a key wins; later ones are dropped silently.
    if (condition.extra->Find(key) >= 0) return;
    CKuvUcStr value(text);
    // A tab would end the value early when it is read back. Each pass removes one tab, so the loop
    // ends.
    for (int at = value.FindChar(u'\t'); at >= 0; at = value.FindChar(u'\t')) value.SetAt(at, u' ');
    condition.extra->AppendStr(key);
    condition.extra->AppendStr(value);
}

int KuvExtractConditionItem(CKuvUcStr& target, const CKuvUcStr& extra, const CKuvUcStr& key) {
    const int at = extra.Find(key);
    if (at < 0) {
        target.Free();
        return 0;
    }
    // For "\tCLASS_ORIGIN\tISO 9075\tTABLE_NAME\tT1" and the key "\tTABLE_NAME\t", the key is
    // found at 22 and is 12 units long, so the value starts at 34 and has length 2.
    const char16_t* value = extra.Data() + at + key.Length();
    int length = 0;
    while (value[length] && value[length] != u'\t') ++length;
    target.AssignN(value, length);
    return length > 0;
}

long KuvConditionNumber(const KuvCondition& condition, int number, int item) {
    if (item == 1) return number;
    if (item == 2 || item == 3) return condition.message ? condition.message->Length() : 0;
    if (item >= kKuvItemFirstUserDefined) {
        CKuvUcStr key, value;
        KuvConditionItemKey(item, key);
        // An item stored with an empty value counts as absent here, and so raises as well.
        if (condition.extra && KuvExtractConditionItem(value, *condition.extra, key)) {
            return value.ToLong();
        }
    }
    KuvRaise(kKuvErrInvalidArguments);
    return 0;
}

int KuvConditionItem(const KuvCondition& condition, int number, int item, CKuvUcStr& target) {
    if (item == 1 || item == 2 || item == 3) {
        char text[24];
        std::snprintf(text, sizeof text, "%ld", KuvConditionNumber(condition, number, item));
        target.Assign(text);
        return 1;
    }
    if (item == kKuvItemReturnedSqlState) {
        target.Assign(condition.sqlstate);
        return 1;
    }
    if (item == kKuvItemMessageText) {
        if (condition.message) target.Share(*condition.message);
        return 1;
    }
    CKuvUcStr key;
    if (!KuvConditionItemKey(item, key)) {
        KuvRaise(kKuvErrInvalidArguments);
        return 0;
    }
    const CKuvUcStr none;
    // The empty `none` stands in for a missing `extra`, so the lookup still runs and empties
    // `target`.
    if (KuvExtractConditionItem(target, condition.extra ? *condition.extra : none, key)) return 1;
    // Only items 22 and 23 get past this line to the default origin.
    if (item > kKuvItemSubclassOrigin) return 0;
    target.Assign(kIsoOrigin);
    return 1;
}
