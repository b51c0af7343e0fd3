// CKuvRowSource, the run-time state of one table operand of a statement: the columns it
// delivers, a current row holding one value object per used column, a position among its rows
// and the means to reach the next row. An engine statement keeps its row sources in a
// row-source vector (ptr_vector.h); nodes name them by their index there. The variants:
// select (1, select_row_source.h), table (2, table_row_source.h), group (3,
// group_row_source.h), subquery (4, subquery_row_source.h), derived (6,
// derived_row_source.h).
//
// Numeric columns are held as DOUBLE PRECISION values; only used columns get value objects.
// When positioning fails every value of the current row is set to NULL.
#pragma once

#include <vector>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/syntax/table_name.h"

class CKuvColumnList;
class CKuvIndexList;
class CKuvPositionMap;
class CKuvPrepareContext;
class CKuvResolvedColumnRef;
class CKuvRow;
class CKuvValue;

// Kinds of row source.
inline constexpr int kKuvSourceSelect = 1;
inline constexpr int kKuvSourceTable = 2;
inline constexpr int kKuvSourceGroup = 3;
inline constexpr int kKuvSourceSubquery = 4;
inline constexpr int kKuvSourceDerived = 6;

class CKuvRowSource : public CKuvObject {
  public:
    CKuvRowSource() = default;
    CKuvRowSource(const CKuvRowSource&) = delete;
    CKuvRowSource& operator=(const CKuvRowSource&) = delete;
    ~CKuvRowSource() override;

    // 1 when rows can be changed through this row source; base 0.
    virtual int IsUpdatable();
    virtual int SourceKind() const = 0;
    // Fixes how rows are reached under the key conditions `keys` (taken over; may be null) and
    // sets the prepared flag. The base does nothing and answers 0, as it does for every
    // operation up to KeyList.
    virtual int PrepareAccess(CKuvPositionMap* keys);
    virtual int Open();
    virtual int Close();
    virtual int First();
    virtual int Next();
    virtual int Fetch();
    // The value object of column i of the current row, or null.
    virtual CKuvValue* GetColumnValue(int i);
    virtual int RowCount();
    virtual int BeginLoad();
    virtual int EndLoad();
    virtual int InsertRow(CKuvRow* row);
    virtual int DeleteCurrent();
    virtual int UpdateCurrent(CKuvRow* row);
    // The index descriptions of the table behind, or null.
    virtual CKuvIndexList* KeyList();
    // A new row source of the same variant, fresh for a new execution.
    virtual CKuvRowSource* Duplicate() const = 0;

    // The open mode: 0 read, 1 opened for update.
    void SetStatus(int mode) { open_mode_ = mode; }
    int GetStatus() const { return open_mode_; }
    void SetTableName(const CKuvTableName& name) { table_name_.Assign(name); }
    const CKuvTableName& GetTableName() const { return table_name_; }
    void SetCorrelationName(const CKuvIdentifier& name) { correlation_name_ = name; }
    const CKuvIdentifier& GetCorrelationName() const { return correlation_name_; }
    // Takes `columns` over; a new current row of empty slots, without values.
    void AttachColumns(CKuvColumnList* columns);
    CKuvColumnList* GetColumns() const { return columns_; }
    // A value object for every column.
    void CreateValues();
    // Registers a column that a reference uses and gives it a value object: 1.
    int AddUsedColumn(const CKuvResolvedColumnRef& reference);
    CKuvList& GetUsedColumns() { return used_; }
    int GetUsedColumnCount() const { return used_.Count(); }
    // Binds the caller's `value` into slot i, not owned; a DOUBLE PRECISION value leaves the
    // row source's own object in place.
    void PutValue(int i, CKuvValue* value);
    // Every value of the current row becomes NULL.
    void ClearValues();
    void SetOwner(CKuvPrepareContext* context) { context_ = context; }
    CKuvPrepareContext* GetOwner() const { return context_; }
    int IsAccessPrepared() const { return prepared_; }
    CKuvPositionMap* GetKeys() const { return keys_; }
    CKuvRow* GetCurrentRow() const { return row_; }
    // Moves the value object out of slot i (null when there is none), telling whether the row
    // source owned it.
    CKuvValue* TakeValue(int i, int* owned);

  protected:
    // The first step of every Duplicate: names, columns and used columns copied, a current
    // row of the same width whose caller-bound values are shared and whose own values are
    // new.
    void CopyBase(const CKuvRowSource& other);
    // Replaces the key list by `keys` (taken over).
    void KeepKeys(CKuvPositionMap* keys);
    void SetPrepared() { prepared_ = 1; }
    // Slot i: the value object and whether the row source owns it.
    CKuvValue* SlotValue(int i) const;
    int IsOwned(int i) const;
    // Replaces slot i, deleting the value it held when owned.
    void SetSlot(int i, CKuvValue* value, int owned);
    // Empties slot i without deleting its value.
    void ReleaseSlot(int i);

  private:
    void MakeValueSlot(int i);
    void DeleteRow();

    int open_mode_ = 0;
    CKuvTableName table_name_;
    CKuvIdentifier correlation_name_;
    CKuvColumnList* columns_ = nullptr;
    CKuvList used_;
    CKuvPositionMap* keys_ = nullptr;
    CKuvRow* row_ = nullptr;
    std::vector<int> caller_bound_;
    int prepared_ = 0;
    CKuvPrepareContext* context_ = nullptr;
};

// A value object for a column of type `model`: DOUBLE PRECISION for every number, else a
// clone of the model.
CKuvValue* KuvNewColumnValue(const CKuvValue& model);
