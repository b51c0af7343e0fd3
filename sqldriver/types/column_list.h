// CKuvColumnList, the descriptors of a table's or result's columns in order, and CKuvIndexDesc
// with CKuvIndexList, a table's indexes by their key columns.
//
// A column list holds count + 1 descriptors in one counted block; the extra last one, named
// "Wrong Column Number", is what GetColumn answers for a bad index where no handler frame is
// open. An index list holds count + 1 descriptions; an index beyond the last gives the extra,
// empty one. Neither has a packet form of its own.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/object.h"

class CKuvColumnDesc;

class CKuvColumnList : public CKuvObject {
  public:
    // n + 1 default descriptors (40971 for a negative n, 40968 when the block cannot be had).
    explicit CKuvColumnList(int n);
    // The same size, each descriptor (the fallback one too) assigned from the other's.
    CKuvColumnList(const CKuvColumnList& other);
    CKuvColumnList& operator=(const CKuvColumnList&) = delete;
    ~CKuvColumnList() override;

    int GetCount() const { return count_; }
    // Descriptor i; outside 0..count-1 raises 1801 ("invalid descriptor index") and, where no
    // handler frame is open, answers the fallback descriptor.
    CKuvColumnDesc& GetColumn(int i) const;
    // The first descriptor whose name equals `name`, or -1 (also without an array).
    int FindColumn(const CKuvIdentifier& name) const;
    // 1 when no two names are equal, 0 when two are, -1 without an array.
    int CheckUniqueNames() const;

    CKuvColumnList* Clone() const override { return new CKuvColumnList(*this); }
    void Clear() override;  // destroys the descriptors, count 0

  private:
    void Allocate(int n);
    CKuvColumnDesc* columns_ = nullptr;
    int count_ = 0;
};

class CKuvIndexDesc : public CKuvObject {
  public:
    CKuvIndexDesc() = default;
    CKuvIndexDesc(const CKuvIndexDesc&) = delete;
    CKuvIndexDesc& operator=(const CKuvIndexDesc&) = delete;
    ~CKuvIndexDesc() override;  // deletes the key columns

    int SetName(const CKuvIdentifier& name);
    int SetSecondName(const CKuvIdentifier& name);
    // Takes ownership of `columns` (the first key column first), deleting the list held.
    int SetKeyColumns(CKuvColumnList* columns);
    int SetUnique(std::int32_t unique);
    int SetExtra(std::int32_t value);

    const CKuvIdentifier& GetName() const { return name_; }
    void GetName(CKuvIdentifier& out) const { out = name_; }
    const CKuvIdentifier& GetSecondName() const { return second_name_; }
    void GetSecondName(CKuvIdentifier& out) const { out = second_name_; }
    // The key columns (still owned here) into `out`; null when there are none.
    void GetKeyColumns(CKuvColumnList** out) const { *out = key_columns_; }
    const CKuvColumnList* GetKeyColumns() const { return key_columns_; }
    std::int32_t GetUnique() const { return unique_; }
    std::int32_t GetExtra() const { return extra_; }

  private:
    CKuvIdentifier name_;
    CKuvIdentifier second_name_;
    CKuvColumnList* key_columns_ = nullptr;
    std::int32_t unique_ = 0;
    std::int32_t extra_ = 0;
};

class CKuvIndexList : public CKuvObject {
  public:
    // n + 1 empty descriptions (40971 for a negative n, 40968 when the array cannot be had).
    explicit CKuvIndexList(int n);
    CKuvIndexList(const CKuvIndexList&) = delete;
    CKuvIndexList& operator=(const CKuvIndexList&) = delete;
    ~CKuvIndexList() override;

    int GetCount() const { return count_; }
    // Description min(i, count); a negative i gives the first.
    CKuvIndexDesc& GetIndex(int i) const;

  private:
    CKuvIndexDesc* indexes_ = nullptr;
    int count_ = 0;
};
