// CKuvRowSourceAccess, what the nodes of a prepared tree read of the row sources of their
// statement, by row-source index: the current value of a column, its columns and the index descriptions of
// the base table behind a row source. The statement's row-source vector implements it; the
// prepare context hands it to the nodes.
#pragma once

class CKuvColumnList;
class CKuvIndexList;
class CKuvValue;

class CKuvRowSourceAccess {
  public:
    // The current value of column `column` of row source `source`, or null.
    virtual CKuvValue* GetColumnValueAt(int source, int column) const = 0;
    // The columns row source `source` delivers, or null.
    virtual CKuvColumnList* GetColumnsAt(int source) const = 0;
    // The index descriptions of the table behind row source `source`, or null.
    virtual CKuvIndexList* GetIndexListAt(int source) const = 0;

  protected:
    ~CKuvRowSourceAccess() = default;
};
