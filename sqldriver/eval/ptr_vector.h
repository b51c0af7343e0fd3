// CKuvPtrVector, the row-source vector of an engine statement: at most 256 row sources, owned,
// each named by its index (the row-source index that prepared nodes keep). Evaluated nodes read
// it through the prepare context (CKuvRowSourceAccess).
#pragma once

#include "sqldriver/runtime/object.h"
#include "sqldriver/syntax/row_source_access.h"

class CKuvColumnList;
class CKuvIdentifier;
class CKuvRowSource;
class CKuvTableName;

class CKuvPtrVector : public CKuvObject, public CKuvRowSourceAccess {
  public:
    static constexpr int kCapacity = 256;

    CKuvPtrVector() = default;
    CKuvPtrVector(const CKuvPtrVector&) = delete;
    CKuvPtrVector& operator=(const CKuvPtrVector&) = delete;
    ~CKuvPtrVector() override;  // deletes the entries

    // Stores `entry` at the next index and returns it; the 257th raises 40968 (and gives -1
    // when no frame is open), the vector keeping its 256 entries.
    int Push(CKuvRowSource* entry);
    CKuvRowSource* Get(int i) const;  // null outside 0..count-1
    int GetCount() const { return count_; }
    // Deletes entry i and stores `entry`: 1, or 0 outside 0..count-1.
    int Replace(int i, CKuvRowSource* entry);
    // Stores `entry` and returns the previous one, undeleted; null outside 0..count-1.
    CKuvRowSource* Exchange(int i, CKuvRowSource* entry);
    // Forgets entry i without deleting it: 1, or 0 outside 0..count-1.
    int Release(int i);
    // Deletes every entry; count 0.
    void DeleteAll();
    // This vector becomes, entry for entry, fresh duplicates of `other`'s row sources (its own
    // entries deleted first): how the row sources of an execution are made from the templates.
    void DuplicateAll(const CKuvPtrVector& other);
    // This vector's entries are deleted and it takes over `other`'s, index for index, leaving
    // `other` empty: how a statement keeps the row sources it prepared as its templates.
    void TakeAll(CKuvPtrVector& other);
    // 1 when an entry is a select row source; a subquery row source (a cached value).
    int HasSelectSource() const;
    int HasSubquerySource() const;

    // Of row source i: its columns, or null without entry i; its correlation and table names
    // (40968 without entry i); the index descriptions of the table behind it, or null.
    CKuvColumnList* GetColumnsAt(int i) const override;
    const CKuvIdentifier* GetCorrelationNameAt(int i) const;
    const CKuvTableName* GetTableNameAt(int i) const;
    CKuvIndexList* GetIndexListAt(int i) const override;
    // The index of the first row source of that correlation name, or -1.
    int FindByCorrelationName(const CKuvIdentifier& name) const;
    // The current value of column `column` of row source `source`, or null.
    CKuvValue* GetColumnValueAt(int source, int column) const override;

  private:
    int HasSourceOfKind(int kind) const;

    CKuvRowSource* entries_[kCapacity] = {};
    int count_ = 0;
};
