// Packing values into result-table rows and reading and comparing them there.
#include "sqldriver/eval/row_packing.h"

#include <bit>
#include <cstring>

#include "platform/endian.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/datetime.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

// Texts are compared and read in place as UTF-16 units: rows sit at even addresses.
static_assert(std::endian::native == std::endian::little);

namespace {

// Packs typed values into flat binary rows, reads them back and compares them in place. A row is a
// header of fixed slots, at the offsets given by the layout's instructions, followed by a data
// area for texts and bit strings, whose slots hold the offset from the row start. KuvPackedRowSize
// tells how large a block KuvPackRow needs, so KuvValueDataSize and KuvPackValue have to agree on
// the bytes of each value. NULL is a marker inside the slot and takes no data.
constexpr std::uint32_t kNullWord = 0xFFFFFFFF;
// Marks a NULL text, so the offset of a real text has to stay below 65535.
constexpr std::uint16_t kNullOffset = 0xFFFF;
// Bytes per slot, indexed by the pack operation. A timestamp takes 26: month count 4, day 2, then
// the 20 of a time, which are seconds 8, zone magnitude 8 and zone sign 4.
constexpr int kSlotSizes[] = {0, 8, 8, 12, 8, 20, 26, 2, 8};

double LoadDouble(const std::uint8_t* p) {
    // Read through bytes, because a slot need not be aligned for a double: the seconds of a
    // timestamp sit at offset 6.
    return std::bit_cast<double>(platform::load_le64(p));
}

void StoreDouble(std::uint8_t* p, double value) {
    platform::store_le64(p, std::bit_cast<std::uint64_t>(value));
}

// 1 when the value is of the class that `op` packs.
int FitsOp(int op, const CKuvValue& value) {
    switch (op) {
        case kKuvPackNumeric:
            // Any class passes, as a number is packed through the value's own GetDouble and not
            // through a cast.
            return 1;
        case kKuvPackYearMonth:
            return value.IsYearMonthInterval();
        case kKuvPackDayTime:
            return value.IsDayTimeInterval();
        case kKuvPackDate:
            return value.IsDatetime() && KuvDatetimeClass(value) == kKuvDate;
        case kKuvPackTime:
            return value.IsDatetime() && KuvDatetimeClass(value) == kKuvTime;
        case kKuvPackTimestamp:
            return value.IsDatetime() && KuvDatetimeClass(value) == kKuvTimestamp;
        case kKuvPackText:
            return value.IsCharString();
        default:
            return value.IsBitString();
    }
}

template <class T>
const T& As(const CKuvValue& value) {
    // The cast is unchecked, so FitsOp must have accepted the value for the operation first.
    return static_cast<const T&>(value);
}

template <class T>
T& AsMutable(CKuvValue& value) {
    return static_cast<T&>(value);
}

int Sign(double a, double b) {
    // A NaN is neither below nor above, so it compares as equal to anything.
    return a < b ? -1 : (a > b ? 1 : 0);
}

template <class T>
int SignOf(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A signed magnitude: a negative one is below a non-negative one; two negative ones compare
// the other way round.
template <class T>
int CompareSigned(T a, std::uint32_t a_negative, T b, std::uint32_t b_negative) {
    if ((a_negative != 0) != (b_negative != 0)) return a_negative ? -1 : 1;
    // For -5 and -3 the magnitudes 5 and 3 give 1, which is turned into -1.
    const int r = SignOf(a, b);
    return a_negative ? -r : r;
}

// Month count and day of a date slot.
int CompareDate(const std::uint8_t* a, const std::uint8_t* b) {
    // The day only breaks a tie of the month counts. A timestamp slot begins with the same six
    // bytes, so it is compared here too.
    const int r = SignOf(platform::load_le32(a), platform::load_le32(b));
    return r ? r : SignOf(platform::load_le16(a + 4), platform::load_le16(b + 4));
}

const char16_t* TextAt(const std::uint8_t* row, int offset) {
    // The offset must be even, which holds because each piece of data takes an even number of
    // bytes after an even header.
    return reinterpret_cast<const char16_t*>(row + offset);
}

// Texts compared with the shorter one padded with blanks: under the collation, or in code
// order without one (the collation routines do not pad plain code order).
int ComparePadded(const KuvCollation* collation, const char16_t* a, const char16_t* b) {
    if (collation) return KuvCollationComparePad(collation, a, b);
    // "ab" equals "ab" with two blanks behind it and is below "abc", but "a" is above "a" followed
    // by a tab, since a blank has the higher code.
    while (*a || *b) {
        const char16_t x = *a ? *a : u' ';
        const char16_t y = *b ? *b : u' ';
        if (x != y) return x < y ? -1 : 1;
        // A text that has ended stays on its zero unit and goes on supplying blanks.
        if (*a) ++a;
        if (*b) ++b;
    }
    return 0;
}

int CompareBits(const std::uint8_t* a, const std::uint8_t* a_slot, const std::uint8_t* b,
                const std::uint8_t* b_slot) {
    // A bit slot holds the data offset at 0, the byte count at 2 and the bit count at 4.
    const int a_bytes = platform::load_le16(a_slot + 2);
    const int b_bytes = platform::load_le16(b_slot + 2);
    const std::uint8_t* a_data = a + platform::load_le16(a_slot);
    const std::uint8_t* b_data = b + platform::load_le16(b_slot);
    const int n = a_bytes < b_bytes ? a_bytes : b_bytes;
    for (int i = 0; i < n; ++i) {
        if (a_data[i] != b_data[i]) return a_data[i] < b_data[i] ? -1 : 1;
    }
    // With equal common bytes the shorter string is lower: 12 bits against 16 give -4. Only the
    // sign of the result has a meaning.
    return platform::load_le16(a_slot + 4) - platform::load_le16(b_slot + 4);
}

// The text a character value packs: a varying one's text with the blanks its actual length
// counts, a fixed one's text padded to its length (so that a varying column it is read back
// into keeps the blanks), up to the first zero unit, which would otherwise end it early when it
// is read back.
int PackedText(const CKuvValue& value, CKuvUcStr& text) {
    const auto& string = As<CKuvCharString>(value);
    if (string.IsVarying()) {
        string.GetString(text);
    } else {
        text = string.GetStoredText();
        // A fixed text of length 5 holding "ab" is packed as "ab" and three blanks.
        for (int i = text.Length(); i < string.EffectiveLength(); ++i) text.AppendChar(u' ');
    }
    // The text itself is not cut, so callers have to use the returned length. Sizing and packing
    // both do, and so arrive at the same number of bytes.
    int length = 0;
    while (length < text.Length() && *text.At(length) != 0) ++length;
    return length;
}

int BitBytes(int bits) {
    // Rounds up to whole bytes: 8 bits take 1 byte, 9 bits take 2.
    return (bits + 7) / 8;
}

int EvenUp(int n) {
    // Bit data of 3 bytes occupies 4, so that a text packed behind it starts at an even address
    // again.
    return n + (n & 1);
}

void StoreNull(int op, std::uint8_t* slot) {
    // A text slot has just 2 bytes; the 4-byte marker below would run into the neighbouring slot.
    if (op == kKuvPackText) {
        platform::store_le16(slot, kNullOffset);
        return;
    }
    // Clears the rest of the slot, so a NULL has the same bytes whatever the block held before.
    std::memset(slot, 0, static_cast<std::size_t>(kSlotSizes[op]));
    platform::store_le32(slot, kNullWord);
    // A valid double can have a low word of all ones, so slots of 8 bytes and more that start with
    // a double need both words as marker; dates and timestamps follow the same rule. KuvIsSlotNull
    // must test exactly the words written here.
    if (op != kKuvPackYearMonth && op != kKuvPackBits) platform::store_le32(slot + 4, kNullWord);
}

// The displacement of a time at `p`: its magnitude and sign, or both magnitude words the marker.
void StoreZone(std::uint8_t* p, const CKuvDayTimeInterval& zone) {
    // A time without displacement is not a NULL time: the marker fills only the zone fields, and
    // LoadTime then leaves the zone unset.
    if (zone.IsNull()) {
        platform::store_le32(p, kNullWord);
        platform::store_le32(p + 4, kNullWord);
        platform::store_le32(p + 8, 0);
        return;
    }
    StoreDouble(p, zone.Magnitude());
    platform::store_le32(p + 8, static_cast<std::uint32_t>(zone.IsNegative()));
}

void StoreTime(std::uint8_t* p, const CKuvTime& time) {
    // The seconds take bytes 0 to 7 and the zone bytes 8 to 19; LoadTime reads the same places.
    StoreDouble(p, time.StoredSeconds());
    StoreZone(p + 8, time.GetTimeZone());
}

// A time of `precision` from the TIME fields at `p`.
CKuvTime LoadTime(const std::uint8_t* p, int precision) {
    CKuvTime time(precision);
    // Either word differing from the marker means that a displacement was stored.
    if (platform::load_le32(p + 8) != kNullWord || platform::load_le32(p + 12) != kNullWord) {
        CKuvDayTimeInterval zone(kKuvHourToMinute, 2);
        zone.SetMagnitude(static_cast<int>(platform::load_le32(p + 16)), LoadDouble(p + 8));
        time.SetTimeZone(zone);
    }
    time.SetStoredSeconds(LoadDouble(p));
    return time;
}

}  // namespace

int KuvSlotSize(int op) {
    // The range test keeps an unknown operation from indexing past the table; it gets size 0.
    return op >= kKuvPackNumeric && op <= kKuvPackBits ? kSlotSizes[op] : 0;
}

int KuvIsSlotNull(int op, const std::uint8_t* row, int slot) {
    const std::uint8_t* p = row + slot;
    switch (op) {
        case kKuvPackText:
            return platform::load_le16(p) == kNullOffset;
        case kKuvPackYearMonth:
        case kKuvPackBits:
            // One word is enough here. For bits it joins offset and byte count, which would both
            // have to be 65535; for a year-month interval it is the magnitude, where that one
            // number is reserved.
            return platform::load_le32(p) == kNullWord;
        default:
            return platform::load_le32(p) == kNullWord && platform::load_le32(p + 4) == kNullWord;
    }
}

// Each slot is read relative to its own row, so the two rows may lie in different blocks and use
// different slot offsets.
int KuvCompareSlots(int op, const std::uint8_t* a, int a_slot, const std::uint8_t* b, int b_slot,
                    const KuvCollation* collation) {
    if (op < kKuvPackNumeric || op > kKuvPackBits) return 0;
    const int a_null = KuvIsSlotNull(op, a, a_slot);
    const int b_null = KuvIsSlotNull(op, b, b_slot);
    // NULL is the lowest value: only a NULL gives 0 - 1 = -1, only b NULL gives 1, and two NULLs
    // are equal.
    if (a_null || b_null) return b_null - a_null;
    const std::uint8_t* p = a + a_slot;
    const std::uint8_t* q = b + b_slot;
    switch (op) {
        case kKuvPackNumeric:
        case kKuvPackTime:
            // Of a time only the stored seconds count; two times that differ just in displacement
            // are equal.
            return Sign(LoadDouble(p), LoadDouble(q));
        case kKuvPackYearMonth:
            return CompareSigned(platform::load_le32(p), platform::load_le32(p + 4),
                                 platform::load_le32(q), platform::load_le32(q + 4));
        case kKuvPackDayTime:
            return CompareSigned(LoadDouble(p), platform::load_le32(p + 8), LoadDouble(q),
                                 platform::load_le32(q + 8));
        case kKuvPackDate:
            return CompareDate(p, q);
        case kKuvPackTimestamp: {
            const int r = CompareDate(p, q);
            // The seconds follow the six date bytes directly.
            return r ? r : Sign(LoadDouble(p + 6), LoadDouble(q + 6));
        }
        case kKuvPackText:
            return ComparePadded(collation, TextAt(a, platform::load_le16(p)),
                                 TextAt(b, platform::load_le16(q)));
        default:
            return CompareBits(a, p, b, q);
    }
}

// Must give what KuvPackValue will return for the same value, as blocks are sized by it. "abc"
// takes 2 * 3 + 2 = 8 bytes, 17 bits take 3 bytes rounded up to 4, and a value held wholly in its
// slot takes 0.
int KuvValueDataSize(const KuvRowInstruction& instruction, const CKuvValue& value) {
    if (value.IsNull() || !FitsOp(instruction.op, value)) return 0;
    if (instruction.op == kKuvPackText) {
        CKuvUcStr text;
        return 2 * PackedText(value, text) + 2;
    }
    if (instruction.op == kKuvPackBits) return EvenUp(BitBytes(value.GetDisplayLength()));
    return 0;
}

// Both slot and data are byte offsets from the row start. The result is the number of data bytes
// used, by which the caller moves data on for the next column.
int KuvPackValue(const KuvRowInstruction& instruction, const CKuvValue& value, std::uint8_t* row,
                 int slot, int data) {
    const int op = instruction.op;
    if (op < kKuvPackNumeric || op > kKuvPackBits) {
        KuvRaise(kKuvErrFeatureNotSupported);
        return 0;
    }
    std::uint8_t* p = row + slot;
    if (value.IsNull() || !FitsOp(op, value)) {
        // A value of the wrong class is stored as NULL before the raise, so the slot is readable
        // afterwards.
        StoreNull(op, p);
        if (!value.IsNull()) KuvRaise(kKuvErrInternal);
        return 0;
    }
    switch (op) {
        case kKuvPackNumeric: {
            double d = 0;
            // Numbers are kept as doubles, so one needing more than 53 significant bits is
            // rounded.
            value.GetDouble(&d);
            StoreDouble(p, d);
            return 0;
        }
        case kKuvPackYearMonth: {
            const auto& v = As<CKuvYearMonthInterval>(value);
            platform::store_le32(p, v.Magnitude());
            platform::store_le32(p + 4, static_cast<std::uint32_t>(v.IsNegative()));
            return 0;
        }
        case kKuvPackDayTime: {
            const auto& v = As<CKuvDayTimeInterval>(value);
            StoreDouble(p, v.Magnitude());
            platform::store_le32(p + 8, static_cast<std::uint32_t>(v.IsNegative()));
            return 0;
        }
        case kKuvPackDate: {
            const auto& v = As<CKuvDate>(value);
            platform::store_le32(p, v.MonthCount());
            platform::store_le16(p + 4, v.GetDay());
            // Besides filling the slot, the zero keeps the second word from ever being all ones,
            // so a stored date cannot pass for NULL.
            platform::store_le16(p + 6, 0);
            return 0;
        }
        case kKuvPackTime:
            StoreTime(p, As<CKuvTime>(value));
            return 0;
        case kKuvPackTimestamp: {
            const auto& v = As<CKuvTimestamp>(value);
            platform::store_le32(p, v.DatePart().MonthCount());
            platform::store_le16(p + 4, v.DatePart().GetDay());
            // Writes the layout of a time slot at offset 6, which is where KuvUnpackValue hands it
            // to LoadTime.
            StoreTime(p + 6, v.TimePart());
            return 0;
        }
        case kKuvPackText: {
            CKuvUcStr text;
            const int length = PackedText(value, text);
            for (int i = 0; i < length; ++i) {
                platform::store_le16(row + data + 2 * i, static_cast<std::uint16_t>(*text.At(i)));
            }
            // The closing zero unit is what readers find the end by, as the slot holds no length.
            // With data at 40, "abc" fills 40 to 45, the zero goes to 46, and the result of 8 puts
            // the next data at 48.
            platform::store_le16(row + data + 2 * length, 0);
            platform::store_le16(p, static_cast<std::uint16_t>(data));
            return 2 * length + 2;
        }
        default: {
            const auto& v = As<CKuvBitString>(value);
            int bits = 0;
            // The bits are written straight into the row, and the count that comes back decides
            // the sizes stored in the slot.
            v.GetBits(row + data, v.GetDisplayLength(), &bits);
            const int bytes = BitBytes(bits);
            // Gives the padding byte that EvenUp counts a defined content.
            if (bytes & 1) row[data + bytes] = 0;
            platform::store_le16(p, static_cast<std::uint16_t>(data));
            platform::store_le16(p + 2, static_cast<std::uint16_t>(bytes));
            platform::store_le16(p + 4, static_cast<std::uint16_t>(bits));
            platform::store_le16(p + 6, 0);
            return EvenUp(bytes);
        }
    }
}

int KuvUnpackValue(const KuvRowInstruction& instruction, const std::uint8_t* row,
                   CKuvValue& value) {
    const int op = instruction.op;
    if (op < kKuvPackNumeric || op > kKuvPackBits) return 0;
    const std::uint8_t* p = row + instruction.offset;
    // Tested before the class, so a NULL can be read into a value of any class.
    if (KuvIsSlotNull(op, row, instruction.offset)) return value.SetNull();
    if (!FitsOp(op, value)) return KuvRaise(kKuvErrInternal);
    switch (op) {
        case kKuvPackNumeric:
            return value.SetDouble(LoadDouble(p));
        case kKuvPackYearMonth:
            // Store takes the sign first, while the slot has the magnitude first.
            return AsMutable<CKuvYearMonthInterval>(value).Store(
                static_cast<int>(platform::load_le32(p + 4)), platform::load_le32(p));
        case kKuvPackDayTime:
            return AsMutable<CKuvDayTimeInterval>(value).SetMagnitude(
                static_cast<int>(platform::load_le32(p + 8)), LoadDouble(p));
        case kKuvPackDate:
            AsMutable<CKuvDate>(value).SetMonthCount(platform::load_le32(p),
                                                     platform::load_le16(p + 4));
            return 1;
        case kKuvPackTime:
            // The row does not record a precision; it comes from the value read into.
            AsMutable<CKuvTime>(value).CopyValue(LoadTime(p, value.GetTimePrecision()));
            return 1;
        case kKuvPackTimestamp: {
            CKuvDate date;
            date.SetMonthCount(platform::load_le32(p), platform::load_le16(p + 4));
            return AsMutable<CKuvTimestamp>(value).SetDateTime(
                date, LoadTime(p + 6, value.GetTimestampPrecision()));
        }
        case kKuvPackText: {
            // A fixed-length text is stored padded; a fixed-length target keeps it unpadded.
            const CKuvUcStr stored(TextAt(row, platform::load_le16(p)));
            // A varying target keeps trailing blanks, as they are part of its value.
            if (As<CKuvCharString>(value).IsVarying()) {
                return value.SetUcText(stored.Length() > 0 ? stored.Data() : u"");
            }
            // "ab" with three blanks is cut to length 2, and a text of blanks only to 0.
            int length = stored.Length();
            while (length > 0 && *stored.At(length - 1) == u' ') --length;
            CKuvUcStr text;
            text.AssignLeft(stored, length);
            return value.SetUcText(length > 0 ? text.Data() : u"");
        }
        default:
            // Takes the bit count at offset 4, not the byte count at 2, so 9 bits come back as 9
            // and not as 16.
            return value.SetBits(row + platform::load_le16(p), platform::load_le16(p + 4), nullptr);
    }
}

// Call this first to size the block for KuvPackRow. A missing value adds nothing here and raises
// there.
int KuvPackedRowSize(const CKuvSortKeyProgram& layout, const CKuvRow& row) {
    int size = layout.GetHeaderSize();
    for (int i = 0; i < layout.GetColumnCount(); ++i) {
        const CKuvValue* value = row.GetValue(i);
        if (value) size += KuvValueDataSize(*layout.GetInstruction(i), *value);
    }
    return size;
}

void KuvPackRow(const CKuvSortKeyProgram& layout, const CKuvRow& row, std::uint8_t* block) {
    // Data starts right behind the header and is laid out in column order without gaps.
    int data = layout.GetHeaderSize();
    for (int i = 0; i < layout.GetColumnCount(); ++i) {
        const KuvRowInstruction& instruction = *layout.GetInstruction(i);
        const CKuvValue* value = row.GetValue(i);
        if (!value) {
            KuvRaise(kKuvErrInvalidArguments);
            // Stops at the missing value; the slots of the later columns are not written.
            return;
        }
        data += KuvPackValue(instruction, *value, block, instruction.offset, data);
    }
}

// Finds the size from the packed bytes alone, without the values. With a header of 20, the text
// "abc" and bit data of 3 bytes it gives 20 + 8 + 4 = 32.
int KuvPackedSizeOf(const CKuvSortKeyProgram& layout, const std::uint8_t* block) {
    int size = layout.GetHeaderSize();
    for (int i = 0; i < layout.GetColumnCount(); ++i) {
        const KuvRowInstruction& instruction = *layout.GetInstruction(i);
        // A NULL slot holds a marker and no offset, so it must not be followed into the data area.
        if (KuvIsSlotNull(instruction.op, block, instruction.offset)) continue;
        const std::uint8_t* p = block + instruction.offset;
        if (instruction.op == kKuvPackText) {
            const std::uint8_t* text = block + platform::load_le16(p);
            int units = 0;
            while (platform::load_le16(text + 2 * units) != 0) ++units;
            size += 2 * units + 2;
        } else if (instruction.op == kKuvPackBits) {
            // The slot has the unrounded byte count, so the padding is added again here.
            size += EvenUp(platform::load_le16(p + 2));
        }
    }
    return size;
}
