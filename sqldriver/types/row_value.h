// CKuvRowValue (type code -2), a row of N value objects: the value of a row value constructor or
// of a subquery row. Its columns live in a CKuvRow whose slots it owns: each slot is empty or
// holds a value the row value deletes. It has no packet form, no text form and no literal; its
// null flag stays as the constructor set it, and callers work with its columns.
#pragma once

#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

class CKuvRowValue : public CKuvValue {
  public:
    CKuvRowValue() = default;          // no row
    explicit CKuvRowValue(int count);  // a row of `count` empty columns
    // As many columns as the other's, each a clone of its value or empty.
    CKuvRowValue(const CKuvRowValue& other);
    ~CKuvRowValue() override;  // deletes every column value, then the row

    int GetColumnCount() const;  // 0 without a row
    // Puts into column i a new DOUBLE PRECISION for a numeric value, else a clone of it, deleting
    // what the column held: 1; 0 without a row, for a null value or a bad index.
    int SetColumnType(int i, const CKuvValue* value);
    // The column value's Assign (value): 1; 0 without a row, for a bad index, an empty column or
    // a null value.
    int AssignColumn(int i, const CKuvValue* value);
    // Column i's value (still owned here), or null.
    CKuvValue* GetColumn(int i) const;
    CKuvRow* GetRow() const { return row_; }

    int GetTypeCode() const override { return kKuvTypeRow; }
    int GetExtensionCode() const override { return kKuvTypeRow; }
    int IsExtensionType() const override { return 1; }
    // Answers 0; it has no use.
    virtual int ReservedRowQuery(int) const { return 0; }

    // Write nothing and answer 0.
    int GetTypeName(CKuvUcStr& out) const override;
    int GetLiteral(CKuvUcStr& out) const override;

    CKuvRowValue* Clone() const override { return new CKuvRowValue(*this); }
    std::uint32_t PackedSize() override { return 0; }
    std::uint32_t WriteTo(CKuvPacket&) override { return 0; }
    int ReadFrom(CKuvPacket&) override { return 0; }

  private:
    void DeleteRow();  // every column value, then the row
    CKuvRow* row_ = nullptr;
};
