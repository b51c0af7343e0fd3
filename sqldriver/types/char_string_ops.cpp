// CKuvCharString: store assignment, the string operations and the comparisons.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/number_limits.h"
#include "sqldriver/types/numeric.h"

namespace {

// The most bits a bit source hands to a character value.
constexpr int kBitSourceBits = 2040;
// The text buffer through which other families reach a character value.
constexpr int kOtherSourceBytes = 255;

}  // namespace

// ---- Assignment ----------------------------------------------------------------------------

int CKuvCharString::Assign(const CKuvValue& other) {
    // Self-assignment leaves here, before the collation step and a copy that would read text_
    // while writing it.
    if (&other == this) return 1;
    if (other.IsNull()) return SetNull();
    if (other.IsCharString()) {
        const auto& source = static_cast<const CKuvCharString&>(other);
        TakeCollationSide(KuvResolveCollation(CollationSide(), source.CollationSide()));
        // actual_ counts trailing blanks and text_ does not, so the two are cut separately. With
        // declared length 3, a source 'ab' of actual length 5 records 8705 although just blanks
        // are lost, and ends with actual_ 3 and text 'ab'.
        int n = source.actual_;
        if (n > static_cast<int>(declared_)) {
            KuvWarn(kKuvErrRightTruncation);
            n = static_cast<int>(declared_);
        }
        actual_ = n;
        text_.AssignLeft(source.text_, std::min(n, source.text_.Length()));
        ClearNull();
        return 1;
    }
    if (other.IsBitString()) {
        // Zero-filled, so a source with an odd number of bytes gets 0 as the high byte of its last
        // unit. At 2040 bits there are 255 bytes and 128 units, and the last unit reads
        // bytes[255].
        std::uint8_t bytes[kBitSourceBits / 8 + 1] = {};  // + 1: an odd last byte's partner
        int bits = 0;
        other.GetBits(bytes, kBitSourceBits, &bits);
        // Rounds up to whole 16-bit units: 17 bits give (17 + 15) / 16 = 2 units.
        const int count = (bits + 15) / 16;
        std::u16string units(static_cast<std::size_t>(count), u'\0');
        for (int i = 0; i < count; ++i)  // the bytes in memory order, low byte first
            units[static_cast<std::size_t>(i)] =
                static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        Store(units.data(), count);
        // Compares units, not bits: 8 bits make one unit, so a target of declared length 5 records
        // 264.
        if (count < static_cast<int>(declared_)) KuvWarn(kKuvErrZeroBitPadding);
        return 1;
    }
    char buffer[kOtherSourceBytes + 1];
    // Blanks in front of the final zero mean that a tail the source leaves unwritten is dropped by
    // the loop below and not taken as text.
    std::fill(buffer, buffer + kOtherSourceBytes, ' ');
    buffer[kOtherSourceBytes] = '\0';
    // Nothing of this value has been touched yet, so a failed conversion leaves its old content
    // and null state.
    if (!other.GetText(buffer, kOtherSourceBytes)) return 0;
    int length = static_cast<int>(strnlen(buffer, kOtherSourceBytes));
    while (length > 0 && buffer[length - 1] == ' ') --length;
    // An error here, not the warning used for character sources: a number cut short would read as
    // another number, 12345 in three places as 123.
    if (length > static_cast<int>(declared_)) {
        KuvRaiseError(kKuvErrRightTruncation);
        length = static_cast<int>(declared_);
    }
    text_.AssignN(buffer, length);
    actual_ = length;
    ClearNull();
    return 1;
}

// Differs from Assign in what counts as truncation: the stored text is measured, not the actual
// length. With declared length 3, a source 'ab' of actual length 5 gives no 8705; a VARYING target
// then gets actual_ 3.
int CKuvCharString::AssignString(const CKuvCharString& source) {
    if (&source == this) return 1;
    if (source.IsNull()) return SetNull();
    TakeCollationSide(KuvResolveCollation(CollationSide(), source.CollationSide()));
    if (source.text_.Length() > static_cast<int>(declared_)) {
        KuvWarn(kKuvErrRightTruncation);
        text_.AssignLeft(source.text_, static_cast<int>(declared_));
    } else {
        text_.AssignLeft(source.text_, source.text_.Length());
    }
    // A fixed-length target keeps its actual_, because its effective length comes from declared_.
    if (IsVarying()) actual_ = std::min(source.actual_, static_cast<int>(declared_));
    ClearNull();
    return 1;
}

// ---- String operations -----------------------------------------------------------------------

void CKuvCharString::VaryingTypeInto(CKuvCharString& result) const {
    // Callers rely on the result being NULL from here on: they return at once for a NULL operand
    // and clear the null state after text and length are set. The result must not be the operand,
    // whose own null state would be overwritten before the caller tests it.
    result.CopyType(*this);
    result.SetVarying();
    result.SetNull();
}

CKuvCharString& CKuvCharString::Substring(CKuvCharString& result, int start, int length) const {
    VaryingTypeInto(result);
    if (IsNull()) return result;
    // Characters from start to the actual end, counted blanks included: actual length 5 and start
    // 3 give 3.
    const int from_start = actual_ - start + 1;
    // The start lies behind the stored text, so just counted blanks can be left. 'ab' with actual
    // length 5, FROM 4 FOR 5, gives an empty text and actual length min(2, 5) = 2.
    if (text_.Length() < start) {
        result.text_.Free();
        result.actual_ = std::max(0, std::min(from_start, length));
    } else if (length == 0) {
        result.text_.Free();
        result.actual_ = 0;
    } else {
        const int declared = static_cast<int>(declared_);
        // Keeps the range inside the declared length: declared 10, start 8, length 5 becomes
        // length 3.
        if (start + length > declared) length = declared - start + 1;
        // The stored text may end before the range does. 'abcdef' with actual length 8 and
        // declared length 10, FROM 5 FOR 4, keeps 'ef' (2 units) while the actual length becomes
        // 4, the other two being blanks.
        const int kept = std::max(0, std::min(length, text_.Length() - start + 1));
        result.text_.AssignN(text_.Data() + start - 1, kept);
        result.actual_ = std::min(from_start, length);
    }
    result.ClearNull();
    return result;
}

CKuvCharString& CKuvCharString::SubstringFrom(CKuvCharString& result, int start) const {
    VaryingTypeInto(result);
    if (IsNull()) return result;
    // Unlike Substring, this also sets the declared length of the result to what is left. 'hello'
    // from 3 gives 3 for both lengths; a start past the actual length gives 0 for both.
    const int rest = std::max(0, actual_ - start + 1);
    result.declared_ = static_cast<std::uint32_t>(rest);
    result.actual_ = rest;
    if (start > text_.Length()) {
        result.text_.Free();
    } else {
        result.text_.AssignN(text_.Data() + start - 1, text_.Length() - start + 1);
    }
    result.ClearNull();
    return result;
}

// Does not go through VaryingTypeInto, so a fixed-length value gives a fixed-length result. The
// result stays NULL until its length and mapped text are in place.
CKuvCharString& CKuvCharString::CaseMapped(CKuvCharString& result, bool upper) const {
    result.CopyType(*this);
    result.SetNull();
    if (IsNull()) return result;
    result.actual_ = actual_;
    result.text_ = text_;
    result.ConvertCase(upper);
    result.ClearNull();
    return result;
}

// Works on text_ alone; actual_ and the null state stay as they are, so CaseMapped sets them
// itself.
void CKuvCharString::ConvertCase(bool upper) {
    if (upper) {
        text_.ToUpper();
    } else {
        text_.ToLower();
    }
}

CKuvCharString& CKuvCharString::Upper(CKuvCharString& result) const {
    return CaseMapped(result, true);
}

CKuvCharString& CKuvCharString::Lower(CKuvCharString& result) const {
    return CaseMapped(result, false);
}

CKuvCharString& CKuvCharString::Trim(CKuvCharString& result, EKuvTrimSpec spec,
                                     const CKuvCharString& trim) const {
    VaryingTypeInto(result);
    if (IsNull() || trim.IsNull()) return result;
    // Tested after the NULL check, so a NULL trim value gives a NULL result and not 8731.
    if (trim.GetDisplayLength() != 1) {
        result.Clear();
        KuvRaiseError(kKuvErrTrim);
        return result;
    }
    const char16_t character = *trim.text_.At(0);
    // Padding takes part in the trimming. CHARACTER(5) holding 'ab' is 'ab' and three blanks here,
    // so trimming a trailing 'b' removes nothing, while trimming trailing blanks leaves 'ab'.
    const CKuvUcStr source = Padded();
    const char16_t* units = source.Data();
    // Both ends are inclusive. 'xxabx' trimmed of 'x' on both sides ends with first 2 and last 3,
    // so 2 units are stored. When every unit matches, as in 'xxx', first stops at 3 with last 2,
    // and the count is 0.
    int first = 0, last = source.Length() - 1;
    if (spec != kKuvTrimTrailing)
        while (first <= last && units[first] == character) ++first;
    if (spec != kKuvTrimLeading)
        while (last >= first && units[last] == character) --last;
    result.Store(units + first, last - first + 1);
    return result;
}

CKuvNumeric& CKuvCharString::Position(CKuvNumeric& result, const CKuvCharString& other) const {
    if (IsNull() || other.IsNull()) {
        result.SetNull();
        return result;
    }
    // An empty string is found at the start of every string.
    if (other.declared_ == 0 || other.EffectiveLength() == 0) {
        result.SetLong(1);
        return result;
    }
    // Find counts from 0 and answers a negative number when nothing matches: 'cd' in 'abcd' is
    // found at 2 and reported as 3.
    const int found = Padded().Find(other.text_);
    result.SetLong(found < 0 ? 0 : found + 1);
    return result;
}

CKuvCharString& CKuvCharString::Concat(CKuvCharString& result, const CKuvCharString& other) const {
    const KuvCollationSide side = KuvResolveCollation(CollationSide(), other.CollationSide());
    // A VARYING right operand adds the length of its stored text, a fixed one its declared length:
    // CHARACTER(5) with a VARYING 'abc' gives 8.
    const std::uint32_t sum =
        declared_ +
        (other.IsVarying() ? static_cast<std::uint32_t>(other.text_.Length()) : other.declared_);
    const bool varying = IsVarying() || other.IsVarying();
    // Sets all type attributes anew, so the VARYING flag and the collation side have to follow it.
    result.ResetType(sum);
    if (varying) result.SetVarying();
    result.TakeCollationSide(side);
    result.SetNull();
    if (IsNull() || other.IsNull()) return result;
    // Built in the result's own text when it is neither operand, so that its body is reused.
    CKuvUcStr built;
    CKuvUcStr& text = &result == this || &result == &other ? built : result.text_;
    text.AssignLeft(text_, text_.Length());
    // Blanks of the left operand end up inside the joined text, so they must now be stored:
    // CHARACTER(5) 'ab' joined with 'c' is 'ab', three blanks, 'c'.
    for (int i = text.Length(); i < EffectiveLength(); ++i) text.AppendChar(u' ');
    // Trailing blanks of the right operand are counted here but not appended. With 250 units on
    // the left and an effective length of 10 on the right, the sum 260 is cut to 256 with 8705,
    // and room lets at most 6 units in.
    int actual = text.Length() + other.EffectiveLength();
    const int room = static_cast<int>(kKuvMaxCharLength) - text.Length();
    if (actual > static_cast<int>(kKuvMaxCharLength)) {
        KuvWarn(kKuvErrRightTruncation);
        actual = static_cast<int>(kKuvMaxCharLength);
    }
    text.AppendStr(other.text_, std::min(room, other.text_.Length()));
    if (&text == &built) result.text_ = built;
    result.actual_ = actual;
    result.ClearNull();
    return result;
}

// Wraps the text in a VARYING value so that Concat applies its usual length, padding and NULL
// rules.
CKuvCharString& CKuvCharString::ConcatText(CKuvCharString& result, const CKuvUcStr& text) const {
    CKuvCharString operand(kKuvMaxCharLength);
    operand.SetVarying();
    operand.SetString(text);
    return Concat(result, operand);
}

// ---- Comparisons ---------------------------------------------------------------------------

namespace {

// Code order with the shorter text padded with blanks.
int compare_padded_code_order(const char16_t* a, const char16_t* b) {
    // A zero unit ends a text, and the loop runs until both have ended. 'ab' equals 'ab' with a
    // trailing blank, but is greater than 'ab' with a tab, since the blank (32) is compared with
    // 9.
    while (*a || *b) {
        const int x = *a ? *a++ : u' ';
        const int y = *b ? *b++ : u' ';
        if (x != y) return x - y;
    }
    return 0;
}

}  // namespace

// Answers whether a comparison took place; with 0 the sign is not written. The stored texts are
// enough because padding makes trailing blanks irrelevant, so values that differ just in actual_
// compare equal.
int CKuvCharString::Compare(const CKuvCharString& other, int* sign) const {
    if (IsNull() || other.IsNull()) return 0;
    const KuvCollation* collation = KuvCompareCollation(CollationSide(), other.CollationSide());
    *sign = collation ? KuvCollationComparePad(collation, text_.Data(), other.text_.Data())
                      : compare_padded_code_order(text_.Data(), other.text_.Data());
    return 1;
}

// Trailing blanks counted in actual_ take no part: the bare text meets text_ as stored.
int CKuvCharString::CompareText(const CKuvUcStr& text, int* sign) const {
    if (IsNull()) return 0;
    *sign = KuvCollationCompare(collation_, text_.Data(), text.Data());
    return 1;
}

// A NULL operand makes each relation 0, so NotEqual is not the inverse of Equal. The form with the
// text on the left negates the sign, because CompareText puts the value first: for text 'a' and
// value 'b' in code order the sign is positive, and LessThan needs it negative.
#define KUV_CHAR_RELATION(Name, relation)                                       \
    int CKuvCharString::Name(const CKuvCharString& other) const {               \
        int sign = 0;                                                           \
        return Compare(other, &sign) && KuvRelate(relation, sign, 0);           \
    }                                                                           \
    int CKuvCharString::Name(const CKuvUcStr& text) const {                     \
        int sign = 0;                                                           \
        return CompareText(text, &sign) && KuvRelate(relation, sign, 0);        \
    }                                                                           \
    int Name(const CKuvUcStr& text, const CKuvCharString& value) {              \
        int sign = 0;                                                           \
        return value.CompareText(text, &sign) && KuvRelate(relation, -sign, 0); \
    }
KUV_CHAR_RELATION(GreaterThan, kKuvGreater)
KUV_CHAR_RELATION(GreaterOrEqual, kKuvGreaterOrEqual)
KUV_CHAR_RELATION(Equal, kKuvEqual)
KUV_CHAR_RELATION(LessOrEqual, kKuvLessOrEqual)
KUV_CHAR_RELATION(LessThan, kKuvLess)
KUV_CHAR_RELATION(NotEqual, kKuvNotEqual)
#undef KUV_CHAR_RELATION
