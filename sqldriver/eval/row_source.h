// CKuvRowSource, the run-time state of one table operand of a statement: its columns, current
// row and position. An engine statement keeps its row sources in a row-source vector
// (ptr_vector.h). This holds what the vector needs of them; query evaluation adds the rest.
#pragma once

#include "sqldriver/runtime/object.h"

// Kinds of row source.
inline constexpr int kKuvSourceSelect = 1;
inline constexpr int kKuvSourceTable = 2;
inline constexpr int kKuvSourceGroup = 3;
inline constexpr int kKuvSourceSubquery = 4;
inline constexpr int kKuvSourceDerived = 6;

class CKuvRowSource : public CKuvObject {
  public:
    virtual int SourceKind() const = 0;
    // A new row source of the same variant, fresh for a new execution.
    virtual CKuvRowSource* Duplicate() const = 0;
};
