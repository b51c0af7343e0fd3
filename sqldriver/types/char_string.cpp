// CKuvCharString: construction, type attributes, conversions, printing and the packet form.
#include "sqldriver/types/char_string.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/endian.h"
#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucs_text.h"
#include "sqldriver/types/number_limits.h"

namespace {

// Item numbers of the packet form, shared by Write and ReadItems. They are part of the exchanged
// data, so renumbering one side alone would make packets unreadable.
enum : std::uint16_t {
    kItemText = 0,
    kItemFlags = 1,
    kItemDeclared = 2,
    kItemDerivation = 3,
    kItemActual = 4,
    kItemSetName = 5,
    kItemCollationName = 6,
};

// The longest name the registries of character sets and collations keep.
constexpr int kRegistryNameLength =
    static_cast<int>(std::min(sizeof KuvCharSet::name, sizeof KuvCollation::name)) - 1;

bool fits_registry(const CKuvUcStr& name) {
    return name.NativeLength() <= kRegistryNameLength;
}

// The name as 8-bit text for the registries' lookups; a longer name than they keep is cut, so
// it finds nothing.
std::string lookup_name(const CKuvUcStr& name) {
    // Room for one character more than the longest registry name, plus the ending zero. A name
    // that is cut is therefore still longer than any registered one and cannot match by its
    // beginning.
    char buffer[kRegistryNameLength + 2] = {};
    name.ToNative(buffer, sizeof buffer);
    return buffer;
}

bool same_name(const CKuvUcStr& name, const char* other) {
    return name.CompareNoCase(other) == 0;
}

// Sets `name` to the registry text `native`, converted only when it is another text than the
// one `source` says the name was converted from.
void take_registry_name(CKuvUcStr& name, const char*& source, const char* native) {
    // Compares addresses, not characters. That is enough because `source` is set only after a
    // conversion from that same registry text, and it must be null whenever the name came from
    // elsewhere.
    if (native == source) return;
    source = nullptr;  // until the conversion has succeeded
    name = native;
    source = native;
}

}  // namespace

CKuvCharString::CKuvCharString() : CKuvCharString(1) {}

// actual_ is computed from declared_, so declared_ has to stay ahead of it in the class. ResetType
// then fills in the rest of the type but does not touch actual_.
CKuvCharString::CKuvCharString(std::uint32_t length)
    : declared_(std::min(length, kKuvMaxCharLength)),
      actual_(static_cast<std::int32_t>(declared_)) {
    ResetType(length);
}

CKuvCharString::CKuvCharString(const CKuvCharString& other)
    : CKuvValue(other),
      declared_(other.declared_),
      actual_(other.actual_),
      text_(other.text_),
      flags_(other.flags_),
      charset_(other.charset_),
      charset_name_(other.charset_name_),
      charset_name_source_(other.charset_name_source_),
      collation_(other.collation_),
      collation_name_(other.collation_name_),
      collation_name_source_(other.collation_name_source_),
      derivation_(other.derivation_) {}

void CKuvCharString::Clear() {
    charset_name_.Free();
    // The source must be forgotten together with the name. Otherwise take_registry_name would see
    // the same registry text again, skip the conversion and leave the name empty.
    charset_name_source_ = nullptr;
    collation_name_.Free();
    collation_name_source_ = nullptr;
    text_.Free();
    CKuvValue::Clear();
}

// Resets the type only: text_, actual_ and the NULL state stay as they are, so a caller that needs
// a consistent value must set those itself, as ReadItems does.
void CKuvCharString::ResetType(std::uint32_t length) {
    declared_ = std::min(length, kKuvMaxCharLength);
    flags_ = 0;
    charset_ = nullptr;
    take_registry_name(charset_name_, charset_name_source_, KuvDefaultCharSetName());
    TakeCollationSide({kKuvCoercible, nullptr});
}

// Copies the type without text_, actual_ or the NULL state. Each name travels with its source
// pointer, since the two are only meaningful as a pair.
void CKuvCharString::CopyType(const CKuvCharString& other) {
    declared_ = other.declared_;
    flags_ = other.flags_;
    charset_ = other.charset_;
    charset_name_ = other.charset_name_;
    charset_name_source_ = other.charset_name_source_;
    collation_ = other.collation_;
    collation_name_ = other.collation_name_;
    collation_name_source_ = other.collation_name_source_;
    derivation_ = other.derivation_;
}

int CKuvCharString::GetTypeCode() const {
    return IsVarying() ? kKuvTypeCharacterVarying : kKuvTypeCharacter;
}

// The length in characters that the value shows. A fixed-length value of declared length 5 holding
// "ab" has 5, while a varying one has 2.
int CKuvCharString::EffectiveLength() const {
    return IsVarying() ? actual_ : static_cast<int>(declared_);
}

int CKuvCharString::GetDisplayLength() const {
    return EffectiveLength();
}

// Another kind of value simply answers 0, but two character values whose collations do not go
// together raise an error. The IsCharString test is also what makes the cast below valid.
int CKuvCharString::IsComparableWith(const CKuvValue* other) const {
    if (!other || !other->IsCharString()) return 0;
    return KuvCheckCompareCollation(CollationSide(),
                                    static_cast<const CKuvCharString*>(other)->CollationSide());
}

// This value is the left side. Unlike the comparison check, a mismatch answers 0 quietly unless
// both collations are explicit.
int CKuvCharString::IsAssignableFrom(const CKuvValue* other) const {
    if (!other || !other->IsCharString()) return 0;
    return KuvCheckAssignCollation(CollationSide(),
                                   static_cast<const CKuvCharString*>(other)->CollationSide());
}

CKuvValue* CKuvCharString::ConcatResultType(const CKuvValue* other) const {
    if (!other || !other->IsCharString()) return nullptr;
    const auto& right = *static_cast<const CKuvCharString*>(other);
    // Resolved before the result is allocated, so an error raised here leaves no object behind.
    const KuvCollationSide side = KuvResolveCollation(CollationSide(), right.CollationSide());
    // The constructor caps the summed length at kKuvMaxCharLength. The caller receives the new
    // object and has to delete it.
    auto* result = new CKuvCharString(declared_ + right.declared_);
    if (IsVarying() || right.IsVarying()) result->SetVarying();
    result->TakeCollationSide(side);
    return result;
}

// Puts back the trailing blanks that Store leaves out: "ab" in a fixed length of 5 becomes "ab"
// and three blanks. A text already as long as the effective length is copied unchanged.
CKuvUcStr CKuvCharString::Padded() const {
    CKuvUcStr padded(text_);
    for (int i = padded.Length(); i < EffectiveLength(); ++i) padded.AppendChar(u' ');
    return padded;
}

int CKuvCharString::GetBinary(void* destination, int offset, int count) const {
    const CKuvUcStr padded = Padded();
    // The form is sized by GetBinarySize and not by the padded text, so both must agree on two
    // bytes for each character. The loop below does not check the bound.
    std::string form(static_cast<std::size_t>(GetBinarySize()), '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(form.data());
    for (int i = 0; i < padded.Length(); ++i) platform::store_le16(bytes + 2 * i, *padded.At(i));
    return KuvCopyBinary(bytes, GetBinarySize(), destination, offset, count);
}

int CKuvCharString::GetOctetLength() const {
    return text_.NativeLength(charset_) + 2 * std::max(0, EffectiveLength() - text_.Length());
}

// ---- Storing -------------------------------------------------------------------------------

int CKuvCharString::Store(const char16_t* units, int count) {
    // Too long a text is a warning, not a failure: the first declared_ characters are stored and
    // the call still answers 1.
    if (count > static_cast<int>(declared_)) {
        KuvWarn(kKuvErrRightTruncation);
        count = static_cast<int>(declared_);
    }
    // Set before the blanks are trimmed, so that it counts them. Storing "ab" and two blanks in a
    // VARYING of length 10 gives actual_ 4 and a stored text of 2 characters, from which Padded
    // rebuilds all 4.
    actual_ = count;
    int kept = count;
    while (kept > 0 && units[kept - 1] == u' ') --kept;
    if (kept == 0) kept = count;  // blanks only are stored whole
    // Still 0 only when the incoming text is empty, since a text of blanks has just got its full
    // count back.
    if (kept == 0) {
        text_.Free();
    } else {
        text_.AssignN(units, kept);
    }
    // Clears NULL for the empty text too: an empty string is a value of its own here.
    ClearNull();
    return 1;
}

int CKuvCharString::SetString(const CKuvUcStr& text) {
    return Store(text.Data(), text.Length());
}

int CKuvCharString::SetUcText(const char16_t* text) {
    if (!text) return KuvRaiseError(kKuvErrInvalidArguments);
    return Store(text, KuvUcsLen(text));
}

int CKuvCharString::SetTextInCharSet(const char* text, int length, const KuvCharSet* set) {
    if (!text || length < 0) return KuvRaiseError(kKuvErrInvalidArguments);
    // A text of up to the longest declared length converts without a heap block; a native
    // text never has more units than bytes.
    char16_t local[kKuvMaxCharLength + 1];
    std::u16string longer;
    char16_t* units = local;
    // Compares bytes with a limit in characters, which errs on the large side. With `length` at
    // the limit, the length + 1 units passed below exactly fill `local`.
    if (length > static_cast<int>(kKuvMaxCharLength)) {
        longer.assign(static_cast<std::size_t>(length) + 1, u'\0');
        units = longer.data();
    }
    const int count = KuvNativeToUcs(units, length + 1, text, length, set);
    return Store(units, count);
}

int CKuvCharString::SetText(const char* text, int length) {
    if (!text) return KuvRaiseError(kKuvErrInvalidArguments);
    // The text ends at the first zero byte or after `length` bytes, whichever comes first. A
    // negative length counts as 0 and stores an empty text, whereas SetTextInCharSet raises for
    // it.
    const auto bytes =
        static_cast<int>(strnlen(text, static_cast<std::size_t>(std::max(0, length))));
    return SetTextInCharSet(text, bytes, charset_);
}

int CKuvCharString::SetShort(std::int16_t value) {
    return SetLong(value);
}

int CKuvCharString::SetLong(std::int32_t value) {
    char buffer[36];
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(value));
    // 32 is only an upper bound, as SetText stops at the zero byte; the longest value,
    // -2147483648, takes 11 characters. The digits are cut like any text, so 12345 in a declared
    // length of 3 is stored as 123 with the truncation warning.
    return SetText(buffer, 32);
}

int CKuvCharString::SetDouble(double value) {
    char buffer[36];
    // Gives six decimals and an exponent: 1234.5 becomes 1.234500E+03, which needs a declared
    // length of 12 to be stored uncut.
    std::snprintf(buffer, sizeof buffer, "%lE", value);
    return SetText(buffer, 32);
}

// ---- Reading -------------------------------------------------------------------------------

int CKuvCharString::GetString(CKuvUcStr& out) const {
    // NULL answers 0 and leaves `out` as it was.
    if (IsNull()) return 0;
    out = Padded();
    return 1;
}

int CKuvCharString::GetText(char* buffer, int size) const {
    if (IsNull() || !buffer || size <= 0) return 0;
    const int written = KuvUcsToNative(buffer, size, text_.Data(), -1, charset_);
    // The missing blanks are added as single bytes and limited to the buffer. With "ab" written as
    // 2 bytes in a fixed length of 5, a size of 8 gives three blanks and a zero, while a size of 4
    // gives two blanks.
    const int end = std::min(written + std::max(0, EffectiveLength() - text_.Length()), size);
    std::fill(buffer + written, buffer + end, ' ');
    // The zero is added only when a byte is left, so a reader of a filled buffer must go by its
    // size.
    if (end < size) buffer[end] = '\0';
    return 1;
}

namespace {

// The whole stored text read by `parse` (strtoll or strtod) into *number: false when it does
// not start with a number; *out_of_range tells whether the number overflowed its form.
template <class Parse>
bool parse_text(const CKuvCharString& value, Parse&& parse, bool* out_of_range) {
    if (value.IsNull()) return false;
    const CKuvUcStr& stored = value.GetStoredText();
    std::string text(static_cast<std::size_t>(stored.NativeLength()) + 1, '\0');
    stored.ToNative(text.data(), static_cast<int>(text.size()));
    char* end = nullptr;
    // strtoll and strtod set errno on a range error but do not reset it on success, so an old
    // ERANGE would be taken for this call's.
    errno = 0;
    parse(text.c_str(), &end);
    *out_of_range = errno == ERANGE;
    // Only the start of the text has to be a number: "12abc" reads as 12, whereas "abc", blanks
    // and the empty text read as none.
    return end != text.c_str();
}

// The text as an integer that fits 32 bits; 8707 raised when it does not.
int parse_integer(const CKuvCharString& value, std::int32_t* out) {
    long long number = 0;
    bool out_of_range = false;
    if (!parse_text(
            value, [&](const char* t, char** e) { number = std::strtoll(t, e, 10); },
            &out_of_range))
        return 0;
    if (out_of_range) return KuvRaiseError(kKuvErrOutOfRange);
    // A double holds integers exactly up to 2^53. Larger ones may be rounded, but they stay far
    // outside 32 bits, so the range check still decides correctly.
    return KuvCheckedLong(static_cast<double>(number), out);
}

}  // namespace

int CKuvCharString::GetShort(std::int16_t* out) const {
    std::int32_t number = 0;
    // Goes through 32 bits first, so 70000 gets past this step and is left to the 16-bit check
    // below.
    if (!parse_integer(*this, &number)) return 0;
    return KuvCheckedShort(number, out);
}

int CKuvCharString::GetLong(std::int32_t* out) const {
    return parse_integer(*this, out);
}

int CKuvCharString::GetDouble(double* out) const {
    double number = 0;
    bool out_of_range = false;
    if (!parse_text(
            *this, [&](const char* t, char** e) { number = std::strtod(t, e); }, &out_of_range))
        return 0;
    *out = number;
    return 1;
}

int CKuvCharString::GetTypeName(CKuvUcStr& out) const {
    // Built from the type alone, so it works for NULL as well. A fixed length of 1 gives plain
    // CHARACTER, and a varying length of 20 gives CHARACTER VARYING(20).
    out = IsNational() ? "NATIONAL CHARACTER" : "CHARACTER";
    if (IsVarying()) out.Append(" VARYING");
    // A varying type always says its length: the SQL text of one has no default.
    if (declared_ != 1 || IsVarying()) out.Append(("(" + std::to_string(declared_) + ")").c_str());
    if (charset_name_.Length() != 0 && !same_name(charset_name_, KuvDefaultCharSetName())) {
        out.Append(" CHARACTER SET ");
        out.AppendStr(charset_name_);
    }
    return 1;
}

int CKuvCharString::GetLiteral(CKuvUcStr& out) const {
    if (IsNull()) {
        // The word is delivered although the answer is 0, so the return value tells NULL apart and
        // does not mean that `out` is unset.
        out = "null";
        return 0;
    }
    // The trailing blanks of a VARYING value are part of it; a fixed-length value implies its.
    const CKuvUcStr text = IsVarying() ? Padded() : text_;
    out = "'";
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t unit = *text.At(i);
        out.AppendChar(unit);
        // A quote inside the text is doubled, so it's becomes 'it''s'.
        if (unit == u'\'') out.AppendChar(unit);
    }
    out.AppendChar(u'\'');
    return 1;
}

// ---- Character set and collation -------------------------------------------------------------

void CKuvCharString::SetCharacterSet(const CKuvUcStr& name) {
    const CKuvUcStr before = charset_name_;
    const KuvCharSet* found = nullptr;
    if (!KuvTry([&] { found = KuvGetCharSet(lookup_name(name).c_str()); })) {
        // The code is fetched before the second KuvTry, whose own outcome could replace it. The
        // lookup of the former name puts charset_ back, and only then is the first error raised
        // again.
        const EKuvErrorCode code = KuvErrorCode();
        KuvTry([&] { charset_ = KuvGetCharSet(lookup_name(before).c_str()); });
        KuvRaise(code);
        return;
    }
    charset_ = found;
    charset_name_ = name;
    // The name now comes from the caller and not from a registry text. A null source makes the
    // next take_registry_name convert afresh.
    charset_name_source_ = nullptr;
    derivation_ = kKuvImplicit;
}

// Returns to the default set but leaves collation_ and its name alone; only the derivation falls
// back to coercible.
void CKuvCharString::ResetCharacterSet() {
    take_registry_name(charset_name_, charset_name_source_, KuvDefaultCharSetName());
    charset_ = nullptr;
    derivation_ = kKuvCoercible;
}

void CKuvCharString::SetCollation(const CKuvUcStr& name) {
    const KuvCollation* found = KuvGetCollation(lookup_name(name).c_str());
    // A collation that is not found leaves the former one, its name and the derivation in force.
    if (!found) return;
    collation_ = found;
    collation_name_ = name;
    collation_name_source_ = nullptr;
    derivation_ = kKuvExplicit;
}

void CKuvCharString::TakeCollationSide(KuvCollationSide side) {
    collation_ = side.collation;
    derivation_ = side.derivation;
    // Rows assigned one after another keep one collation: its name is converted only when it
    // comes from another registry text than last time.
    take_registry_name(collation_name_, collation_name_source_, KuvCollationName(side.collation));
}

void CKuvCharString::SetCollation(const KuvCollation* collation) {
    TakeCollationSide({kKuvExplicit, collation});
}

// ---- Packet form ---------------------------------------------------------------------------

std::uint32_t CKuvCharString::Write(CKuvPacket& packet, bool full) const {
    // A missing text item is how NULL is sent. The text goes out without its trailing blanks, and
    // the actual length lets the reader restore them: "ab" with actual length 4 stands for "ab"
    // and two blanks.
    if (!IsNull()) packet.PutUcStr(kItemText, text_);
    if (full && flags_ != 0) packet.PutShort(kItemFlags, static_cast<std::int16_t>(flags_));
    // Items equal to their default are left out, so the defaults tested here must match what the
    // reader presets: length 1, no flags, derivation 0, actual length 1 and the default names.
    if (full && declared_ != 1) packet.PutLong(kItemDeclared, static_cast<std::int32_t>(declared_));
    if (full && derivation_ != 0) packet.PutLong(kItemDerivation, derivation_);
    if (actual_ != 1) packet.PutLong(kItemActual, actual_);
    if (full && charset_name_.Length() && !same_name(charset_name_, KuvDefaultCharSetName()))
        packet.PutUcStr(kItemSetName, charset_name_);
    if (full && collation_name_.Length() && !same_name(collation_name_, KuvDefaultCollationName()))
        packet.PutUcStr(kItemCollationName, collation_name_);
    // The end item carries the fixed-length type code for varying values too.
    packet.PutLong(kKuvPacketEnd, kKuvTypeCharacter);
    return packet.Size();
}

std::uint32_t CKuvCharString::WriteTo(CKuvPacket& packet) {
    return Write(packet, true);
}
std::uint32_t CKuvCharString::WriteTo2(CKuvPacket& packet) {
    return Write(packet, false);
}

int CKuvCharString::ReadFrom(CKuvPacket& packet) {
    return Read(packet, true);
}

int CKuvCharString::ReadFrom2(CKuvPacket& packet) {
    return Read(packet, false);
}

int CKuvCharString::Read(CKuvPacket& packet, bool full) {
    // Only the type is restored on failure: the text is not shared with the copy, so that the
    // read reuses its buffer.
    CKuvCharString before(*this);
    before.text_.Free();
    return KuvReadOrRestore(
        [&] {
            // In the full form an absent item means the default, so the old type must go first.
            // The short form carries no type items and keeps the type already held.
            if (full) ResetType(1);
            return ReadItems(packet);
        },
        [&] {
            CopyType(before);
            // CopyType does not cover actual_, so it is set here. After a failed read the value
            // has its former type and is NULL; the former text is not recovered.
            actual_ = static_cast<std::int32_t>(declared_);
            text_.Free();
            SetNull();
        });
}

int CKuvCharString::ReadItems(CKuvPacket& packet) {
    // The value stays NULL unless a text item turns up, and the actual length stays 1 unless it is
    // sent, mirroring what Write leaves out.
    SetNull();
    actual_ = 1;
    bool text_read = false, set_named = false, collation_named = false;
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        std::int32_t number = 0;
        std::int16_t flags = 0;
        switch (id) {
            case kItemText:
                packet.GetUcStr(&text_);
                ClearNull();
                text_read = true;
                break;
            case kItemFlags:
                if (packet.GetShort(&flags)) flags_ = static_cast<std::uint16_t>(flags);
                break;
            case kItemDeclared:
                // A negative number turns into a very large unsigned one and ends up at the
                // maximum: -1 becomes 4294967295 and is then capped.
                if (packet.GetLong(&number))
                    declared_ = std::min(static_cast<std::uint32_t>(number), kKuvMaxCharLength);
                break;
            case kItemDerivation:
                if (packet.GetLong(&number)) derivation_ = number;
                break;
            case kItemActual:
                if (packet.GetLong(&number)) actual_ = number;
                break;
            case kItemSetName:
                charset_name_ = packet.GetUcStr();
                charset_name_source_ = nullptr;
                set_named = true;
                break;
            case kItemCollationName:
                collation_name_ = packet.GetUcStr();
                collation_name_source_ = nullptr;
                collation_named = true;
                break;
            default:
                break;
        }
    }
    // Drops the previous value's text, which was kept until now so that its buffer could be
    // reused.
    if (!text_read) text_.Free();
    // A length no value can have would make the padded forms unsized, and a text longer than
    // the value would overrun the forms sized by its lengths. Names not read here are the
    // registry names the value had.
    if (actual_ < 0 || actual_ > static_cast<std::int32_t>(kKuvMaxCharLength) ||
        text_.Length() > actual_ || text_.Length() > static_cast<int>(declared_) ||
        (set_named && !fits_registry(charset_name_)) ||
        (collation_named && !fits_registry(collation_name_)))
        return KuvRaise(kKuvErrInternal);
    // Looked up only after the checks have passed. KuvTry keeps a name that is unknown here from
    // failing the whole read: the name is kept, and the pointer stays as it was before the lookup.
    if (set_named) KuvTry([&] { charset_ = KuvGetCharSet(lookup_name(charset_name_).c_str()); });
    if (collation_named)
        KuvTry([&] { collation_ = KuvGetCollation(lookup_name(collation_name_).c_str()); });
    return 1;
}
