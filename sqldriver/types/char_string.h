// CKuvCharString, the value of CHARACTER, CHARACTER VARYING and their NATIONAL forms (type
// codes 1 and 12): 16-bit text with a character set and a collation with its coercibility.
//
// The text is stored without trailing blanks (U+0020 only; a text of blanks only is stored
// whole); the actual length counts them. As SQL sees it the value is the stored text padded
// with blanks to the effective length: the actual length when VARYING, else the declared
// length (1 to 256; constructors keep at most 256).
//
// Stores cut to the declared length record 8705; a number whose text is too long raises it.
// Comparisons of two values use the collation of KuvCompareCollation and pad the shorter text
// (with the collation's pad weight; with a blank in code order when there is no collation);
// comparisons with a bare CKuvUcStr use the value's own collation without padding.
//
// String operations write into a result value the caller passes, another object than the
// operands; a NULL operand makes the result NULL. SUBSTRING, TRIM and the string forms start the
// result as this value's type made VARYING; UPPER and LOWER as a copy of this value.
//
// Packet items (each only when it differs from the default), ended by 0xFFFF holding 1:
//   0 UcStr stored text (not NULL)   1 short flags   2 long declared   3 long derivation
//   4 long actual length (not 1)     5 UcStr set name   6 UcStr collation name
// The short form carries items 0 and 4. A packet with an actual length outside 0..256, a text
// longer than the declared or the actual length, or a set or collation name longer than the
// registries keep raises 40972 and leaves the value NULL with the type it held before. Names
// read back are looked up; a failed lookup keeps the handle held before and the read succeeds.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/char_collation.h"
#include "sqldriver/types/value.h"

struct KuvCharSet;
class CKuvNumeric;

inline constexpr EKuvErrorCode kKuvErrRightTruncation = 8705;    // 22001, a warning
inline constexpr EKuvErrorCode kKuvErrZeroBitPadding = 264;      // 01008, a warning
inline constexpr EKuvErrorCode kKuvErrInvalidEscapeChar = 8723;  // 22019
inline constexpr EKuvErrorCode kKuvErrInvalidEscape = 8729;      // 22025
inline constexpr EKuvErrorCode kKuvErrTrim = 8731;               // 22027
inline constexpr std::uint32_t kKuvMaxCharLength = 256;

enum EKuvTrimSpec { kKuvTrimLeading = 0, kKuvTrimTrailing = 1, kKuvTrimBoth = 2 };

class CKuvCharString : public CKuvValue {
  public:
    CKuvCharString();
    explicit CKuvCharString(std::uint32_t length);
    CKuvCharString(const CKuvCharString& other);

    CKuvCharString* Clone() const override { return new CKuvCharString(*this); }
    // Empties the set and collation names and the text; deletes the attached object.
    void Clear() override;

    int GetTypeCode() const override;
    int GetLength() const override { return static_cast<int>(declared_); }
    int GetDisplayLength() const override;
    int IsCharString() const final { return 1; }
    int IsComparableWith(const CKuvValue* other) const override;
    int IsAssignableFrom(const CKuvValue* other) const override;
    int IsCastableFrom(const CKuvValue*) const override { return 1; }
    CKuvValue* ConcatResultType(const CKuvValue* other) const override;
    // The binary form: the padded text as little-endian 16-bit units and a 16-bit zero.
    int GetBinary(void* destination, int offset, int count) const override;
    int GetBinarySize() const override { return 2 * EffectiveLength() + 2; }

    int SetUcText(const char16_t* text) override;
    int Assign(const CKuvValue& other) override;
    int SetString(const CKuvUcStr& text) override;
    // Up to a zero byte, at most `length` bytes, in the value's character set.
    int SetText(const char* text, int length) override;
    int SetShort(std::int16_t value) override;
    int SetLong(std::int32_t value) override;
    int SetDouble(double value) override;

    int GetString(CKuvUcStr& out) const override;
    // The text in the value's character set, blanks up to min(effective length, size), and a
    // zero byte when there is room.
    int GetText(char* buffer, int size) const override;
    // The whole text read as a number: 0 when it does not start with one (after blanks),
    // 8707 raised when it lies outside the target's range.
    int GetShort(std::int16_t* out) const override;
    int GetLong(std::int32_t* out) const override;
    int GetDouble(double* out) const override;
    int GetTypeName(CKuvUcStr& out) const override;
    // The text in quotes with every quote doubled, no introducer: a VARYING value with its
    // trailing blanks, a fixed-length one without its padding.
    int GetLiteral(CKuvUcStr& out) const override;

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override;
    // Reads either form: the full form's absent items mean the defaults, the short form keeps
    // the type held before.
    int ReadFrom2(CKuvPacket& packet) override;

    // ---- Type attributes ----
    void SetVarying() { flags_ |= kVarying; }
    void SetNational() { flags_ |= kNational; }
    int IsVarying() const { return (flags_ & kVarying) != 0; }
    int IsNational() const { return (flags_ & kNational) != 0; }
    int GetActualLength() const { return actual_; }
    int EffectiveLength() const;
    // Looks the set up (KuvGetCharSet) and makes the derivation implicit; a failing lookup
    // restores the handle from the name kept before and raises on.
    void SetCharacterSet(const CKuvUcStr& name);
    // The default set, derivation coercible.
    void ResetCharacterSet();
    // Looks the collation up; a failing lookup raises and changes nothing. Explicit derivation.
    void SetCollation(const CKuvUcStr& name);
    void SetCollation(const KuvCollation* collation);
    void SetDerivation(std::int32_t derivation) { derivation_ = derivation; }
    std::int32_t GetDerivation() const { return derivation_; }
    const KuvCollation* GetCollation() const { return collation_; }
    const CKuvUcStr& GetCollationName() const { return collation_name_; }
    const KuvCharSet* GetCharacterSet() const { return charset_; }
    const CKuvUcStr& GetCharacterSetName() const { return charset_name_; }
    // The stored text, without the trailing blanks the actual length counts.
    const CKuvUcStr& GetStoredText() const { return text_; }
    // Bytes of the stored text in the value's set plus two per padding position.
    int GetOctetLength() const;
    KuvCollationSide CollationSide() const { return {derivation_, collation_}; }

    // ---- String operations; each answers `result` ----
    // SUBSTRING(this FROM start FOR length), start >= 1 and length >= 0.
    CKuvCharString& Substring(CKuvCharString& result, int start, int length) const;
    CKuvCharString& SubstringFrom(CKuvCharString& result, int start) const;
    CKuvCharString& Upper(CKuvCharString& result) const;
    CKuvCharString& Lower(CKuvCharString& result) const;
    // Maps the stored text to upper or lower case in place.
    void ConvertCase(bool upper);
    // TRIM; the trim value must have display length 1, else the result is cleared and 8731
    // raised.
    CKuvCharString& Trim(CKuvCharString& result, EKuvTrimSpec spec,
                         const CKuvCharString& trim) const;
    // POSITION(other IN this) into a NUMERIC(4): 1-based, 0 when absent, 1 for an empty other.
    CKuvNumeric& Position(CKuvNumeric& result, const CKuvCharString& other) const;
    // this LIKE pattern ESCAPE escape: 1, 0, or -1 when any is NULL. The escape value must have
    // declared length 1 (else 8723); its empty text means no escape. An escape followed by
    // anything but "%", "_" or itself raises 8729. Characters match by code, blank-padded to
    // the effective lengths.
    int Like(const CKuvCharString& pattern, const CKuvCharString& escape) const;
    // this || other, at most 256 characters (8705 recorded when cut).
    CKuvCharString& Concat(CKuvCharString& result, const CKuvCharString& other) const;
    CKuvCharString& ConcatText(CKuvCharString& result, const CKuvUcStr& text) const;
    // Store assignment inside evaluation: the collation step of Assign, the stored text cut to
    // the declared length (8705); only a VARYING target takes the source's actual length.
    int AssignString(const CKuvCharString& source);
    int SetTextTruncated(const CKuvUcStr& text) { return SetString(text); }
    // Exactly `length` bytes of text of `set`, with the rules of SetText.
    int SetTextInCharSet(const char* text, int length, const KuvCharSet* set);

    // ---- Comparisons: 1 or 0 (0 with a NULL operand) ----
    // Of two values: padded, under KuvCompareCollation (14248 where not permitted).
    int Compare(const CKuvCharString& other, int* sign) const;
    // Of the stored text with a bare text under this value's collation, unpadded.
    int CompareText(const CKuvUcStr& text, int* sign) const;

#define KUV_CHAR_RELATION(Name)                  \
    int Name(const CKuvCharString& other) const; \
    int Name(const CKuvUcStr& text) const;       \
    friend int Name(const CKuvUcStr& text, const CKuvCharString& value);
    KUV_CHAR_RELATION(GreaterThan)
    KUV_CHAR_RELATION(GreaterOrEqual)
    KUV_CHAR_RELATION(Equal)
    KUV_CHAR_RELATION(LessOrEqual)
    KUV_CHAR_RELATION(LessThan)
    KUV_CHAR_RELATION(NotEqual)
#undef KUV_CHAR_RELATION

  private:
    static constexpr std::uint16_t kVarying = 1;
    static constexpr std::uint16_t kNational = 2;

    // Stores `count` units: cut to the declared length (8705), trailing blanks dropped.
    int Store(const char16_t* units, int count);
    // This value's type made VARYING, NULL, into `result`.
    void VaryingTypeInto(CKuvCharString& result) const;
    // A copy of this value in upper or lower case.
    CKuvCharString& CaseMapped(CKuvCharString& result, bool upper) const;
    // The type attributes of `other` (not its text or null state).
    void CopyType(const CKuvCharString& other);
    // The type attributes of a new CHARACTER(length), as CopyType of one would set them.
    void ResetType(std::uint32_t length);
    // The collation and derivation of an operation's result side.
    void TakeCollationSide(KuvCollationSide side);
    // The stored text padded with blanks to the effective length.
    CKuvUcStr Padded() const;
    std::uint32_t Write(CKuvPacket& packet, bool full) const;
    // Either form's read: the type held before comes back when the read raises.
    int Read(CKuvPacket& packet, bool full);
    // The block's items, which may leave the value half-read when they raise.
    int ReadItems(CKuvPacket& packet);

    std::uint32_t declared_ = 1;
    std::int32_t actual_ = 1;
    CKuvUcStr text_;
    std::uint16_t flags_ = 0;
    const KuvCharSet* charset_ = nullptr;  // null: the default set
    CKuvUcStr charset_name_;
    const char* charset_name_source_ = nullptr;  // registry text the name was converted from
    const KuvCollation* collation_ = nullptr;  // null: code order
    CKuvUcStr collation_name_;
    const char* collation_name_source_ = nullptr;  // registry text the name was converted from
    std::int32_t derivation_ = kKuvCoercible;
};
