// CKuvPositionMap, a list of simple key conditions (column, comparison, value) that the join
// planner hands to row sources and back-end scans as a description of the rows wanted.
#pragma once

#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/object.h"

class CKuvValue;

class CKuvPositionMapEntry : public CKuvObject {
  public:
    CKuvPositionMapEntry() = default;
    CKuvPositionMapEntry(CKuvValue* value, int column, int comparison)
        : value_(value), column_(column), comparison_(comparison) {}
    CKuvPositionMapEntry(const CKuvPositionMapEntry& other) = default;  // the value shared
    CKuvPositionMapEntry* Clone() const override { return new CKuvPositionMapEntry(*this); }

    // The value the column is compared with (not owned; null for IS NULL).
    CKuvValue* GetValue() const { return value_; }
    void SetValue(CKuvValue* value) { value_ = value; }
    int GetColumn() const { return column_; }
    void SetColumn(int column) { column_ = column; }
    // The node kind of the condition: 65 > 66 >= 67 = 68 <= 69 < 70 <>, 99 IS NULL.
    int GetComparison() const { return comparison_; }
    void SetComparison(int comparison) { comparison_ = comparison; }

  private:
    CKuvValue* value_ = nullptr;
    int column_ = -1;
    int comparison_ = 0;
};

class CKuvPositionMap : public CKuvObject {
  public:
    CKuvPositionMap() = default;
    explicit CKuvPositionMap(int n);  // n new entries
    CKuvPositionMap(const CKuvPositionMap& other);  // clones every entry
    CKuvPositionMap& operator=(const CKuvPositionMap&) = delete;
    CKuvPositionMap* Clone() const override { return new CKuvPositionMap(*this); }

    // Appends a clone of the entry; the new count.
    int Add(const CKuvPositionMapEntry& entry);
    int GetCount() const { return count_; }
    // Entry i; outside 0..count-1 raises 40977 (null when no frame is open).
    CKuvPositionMapEntry* GetAt(int i) const;

  private:
    int count_ = 0;
    mutable CKuvList entries_;
};
