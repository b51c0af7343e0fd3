// The value factory: the value object of a type named by its code in a packet, for readers that
// do not know the type yet (column descriptors, area items, value areas).
//
// A typed value travels as three items after which its own block follows:
//   first       the type code (EKuvTypeCode)
//   first + 1   the datetime code (type 9) or the interval code (type 10); other types none
//   first + 2   0, a marker; the value's full form follows
// with `first` 10 (the type or value) or 20 (a column's default).
#pragma once

#include <cstdint>

class CKuvPacket;
class CKuvValue;

// Writes the three items and the value's full form, when `value` is there and its type code is
// not 0; else nothing. Returns whether it wrote.
bool KuvWriteTypedValue(CKuvPacket& packet, std::uint16_t first, CKuvValue* value);

// The packet's current item, of id `first`, holds the type code. For codes 9 and 10 the next
// item must have id `first` + 1 and holds the sub-code, else 40972. Makes the value
// by the code:
//   1, 12 character   2 NUMERIC   3 DECIMAL   4 INTEGER   5 SMALLINT   6 FLOAT   7 REAL
//   8 DOUBLE PRECISION   9 DATE (1), TIME (2, 4), TIMESTAMP (3, 5)   10 a year-month (1, 2, 7)
//   or day-time (3..6, 8..13) interval of that code   14, 15 bit string   -1 named binary
// and any other code or sub-code raises 40972. The value then reads its own block (ReadFrom),
// which brings the attributes the code does not tell. Returns the value, owned by the caller;
// on a raise nothing is left behind.
CKuvValue* KuvReadValue(CKuvPacket& packet, std::uint16_t first = 10);
