// CKuvSortKeyProgram, the row layout of a result table: for each column how it is packed into
// a row (an operation by value class and the byte offset of its slot in the row header) and,
// for text, the collation that compares it. A handle to a shared body: copies share it, the
// last handle frees it. A body is defined once, while it is not shared.
//
// The header places the numeric columns first, then year-month intervals, datetimes, day-time
// intervals, the text columns' offset words and last the bit strings' entries (row_packing.h
// gives the slot contents).
#pragma once

#include <cstdint>
#include <vector>

#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/ucstr.h"

class CKuvColumnList;

// Packing operations.
enum EKuvPackOp : std::uint16_t {
    kKuvPackNone = 0,
    kKuvPackNumeric = 1,
    kKuvPackYearMonth = 2,
    kKuvPackDayTime = 3,
    kKuvPackDate = 4,
    kKuvPackTime = 5,
    kKuvPackTimestamp = 6,
    kKuvPackText = 7,
    kKuvPackBits = 8,
};

struct KuvRowInstruction {
    std::uint16_t op = kKuvPackNone;
    std::uint16_t offset = 0;
    CKuvUcStr charset;  // text only
    const KuvCollation* collation = nullptr;  // text only
    int derivation = 2;  // text: the collation derivation; else 2 (no collating sequence)
    int largest_data = 0;  // the most variable bytes a value of the column can take
};

class CKuvSortKeyProgram : public CKuvObject {
  public:
    // The largest packed row a result table takes: text offsets are 16-bit.
    static constexpr int kLargestRow = 65534;

    CKuvSortKeyProgram();
    CKuvSortKeyProgram(const CKuvSortKeyProgram& other);  // shares the body
    CKuvSortKeyProgram& operator=(const CKuvSortKeyProgram&) = delete;
    ~CKuvSortKeyProgram() override;

    // Builds the instructions for `columns`: 1, or 0 when the body is shared or missing. A
    // row-valued, named-binary or untyped column raises 2560 (count 0).
    int Define(const CKuvUcStr& table_name, const CKuvColumnList& columns);

    int GetColumnCount() const;
    int GetHeaderSize() const;
    // Header plus the largest variable data of every column.
    int GetLargestRowSize() const;
    const KuvRowInstruction* GetInstruction(int i) const;  // null outside 0..count-1
    // 1 when both layouts pack the same operations in the same column order.
    int HasSameOps(const CKuvSortKeyProgram& other) const;

    // Column i of two packed rows: negative, 0 or positive; NULL is lowest.
    int CompareRows(const std::uint8_t* a, const std::uint8_t* b, int i,
                    KuvCompareRoutine routine) const;

  private:
    struct Body;
    void Build(const CKuvColumnList& columns);

    Body* body_ = nullptr;
};
