// The packed form of a result-table row: a header of one fixed slot per column at the offset
// its layout instruction gives, followed by the variable data. Every field is little-endian
// and read and written byte by byte. The NULL marker is the 32-bit word 0xFFFFFFFF (0xFFFF
// for a text's offset word).
//
//   op  class                slot  contents
//   1   numeric              8     the value as a double
//   2   year-month interval  8     u32 months (magnitude), u32 sign (1 negative)
//   3   day-time interval    12    double seconds (magnitude), u32 sign
//   4   DATE                 8     u32 month count (year x 12 + month - 1), u16 day, 2 unused
//   5   TIME                 20    double stored seconds; the displacement's double magnitude
//                                  and u32 sign, both magnitude words the marker without one
//   6   TIMESTAMP            26    u32 month count, u16 day, then the TIME fields
//   7   character string     2     u16 offset of the text in the row
//   8   bit string           8     u16 offset of the bits, u16 bytes, u16 bits, 2 unused
//
// The variable data follows the header in column order: each text as its UTF-16 units and a
// zero unit; each bit string's bytes, padded to an even count. A packed row's size is always
// even, so row addresses stay even.
#pragma once

#include <cstdint>

#include "sqldriver/eval/sort_key_program.h"

class CKuvRow;
class CKuvValue;

// The size of the slot of an operation (0 for none).
int KuvSlotSize(int op);
// 1 when the slot at `slot` of `row` holds the NULL marker.
int KuvIsSlotNull(int op, const std::uint8_t* row, int slot);
// The slot at a_slot of row a against the one at b_slot of row b, of operation `op`: negative,
// 0 or positive, NULL lowest (two NULLs equal); text under `collation`.
int KuvCompareSlots(int op, const std::uint8_t* a, int a_slot, const std::uint8_t* b,
                    int b_slot, const KuvCollation* collation);

// The variable bytes the value takes in a row (0 for NULL and fixed-size classes).
int KuvValueDataSize(const KuvRowInstruction& instruction, const CKuvValue& value);
// Writes the value's slot at `slot` and its variable data at `data`; the variable bytes
// written. 2560 for an operation outside 1..8, 40972 for a value of another class.
int KuvPackValue(const KuvRowInstruction& instruction, const CKuvValue& value,
                 std::uint8_t* row, int slot, int data);
// Stores the column of `row` into `value` (of the column's class): 1 or the setter's result;
// 0 for an operation outside 1..8.
int KuvUnpackValue(const KuvRowInstruction& instruction, const std::uint8_t* row,
                   CKuvValue& value);

// The packed size of `row` under `layout`.
int KuvPackedRowSize(const CKuvSortKeyProgram& layout, const CKuvRow& row);
// Packs `row` into the block of KuvPackedRowSize bytes at `block`.
void KuvPackRow(const CKuvSortKeyProgram& layout, const CKuvRow& row, std::uint8_t* block);
// The size of an already packed row.
int KuvPackedSizeOf(const CKuvSortKeyProgram& layout, const std::uint8_t* block);
