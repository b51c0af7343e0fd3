// CKuvBitString: storage, digit texts, conversions, SUBSTRING, concatenation, comparisons and
// the packet form.
#include "sqldriver/types/bit_string.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/number.h"
#include "sqldriver/types/number_limits.h"

namespace {

// Bits are packed into a heap buffer the value owns, the first bit in the top bit of the first
// byte. Digit texts, character strings, substrings, concatenations and packets all reach the value
// through StoreBits, which zeroes everything after the last bit; Compare, DigitString and Concat
// rely on those zeros. Lengths count bits, while capacity_ counts bytes. The item numbers here are
// the packet layout that Write and ReadFrom2 share, in which the capacity must come before the
// data.
enum : std::uint16_t {
    kBitDeclared = 0,
    kBitVarying = 1,
    kBitActual = 2,
    kBitCapacity = 3,
    kBitData = 4,
};

// The largest buffer a value holds: a concatenation of two values of the longest type.
constexpr std::uint32_t kMaxCapacity = 2 * kKuvMaxBitLength / 8;

// Rounds up to whole bytes: 0 bits need 0, 8 need 1 and 9 need 2.
constexpr std::uint32_t bytes_for(std::uint32_t bits) {
    return (bits + 7) / 8;
}

// The value of one digit, or -1 when `c` is none of the base's digits.
int digit_value(char c, int bits_per_digit) {
    if (bits_per_digit == 1) return c == '0' || c == '1' ? c - '0' : -1;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The `count` bits of `source` from bit `from`, moved to the front of `target`; `source_bytes`
// bounds what is read.
void extract_bits(const std::uint8_t* source, std::uint32_t source_bytes, std::uint32_t from,
                  std::uint32_t count, std::uint8_t* target) {
    const std::uint32_t first = from / 8, shift = from % 8;
    for (std::uint32_t j = 0; j < bytes_for(count); ++j) {
        // With from = 4 the first target byte takes the low half of source[0] as its high half,
        // and the next line adds the high half of source[1]. Bits beyond `count` may remain in the
        // last byte; StoreBits clears them later.
        unsigned byte = static_cast<unsigned>(source[first + j]) << shift;
        // The bound keeps the look-ahead inside the source when the last wanted bits end in its
        // last byte.
        if (shift && first + j + 1 < source_bytes) byte |= source[first + j + 1] >> (8 - shift);
        target[j] = static_cast<std::uint8_t>(byte);
    }
}

}  // namespace

// A length above the maximum is cut to it without an error or warning.
CKuvBitString::CKuvBitString(std::uint32_t length)
    : declared_(std::min(length, kKuvMaxBitLength)) {}

CKuvBitString::CKuvBitString(const CKuvBitString& other)
    : CKuvValue(other), declared_(other.declared_), varying_(other.varying_) {
    if (!other.IsNull()) StoreBits(other.data_, other.actual_);
}

CKuvBitString::~CKuvBitString() {
    FreeBuffer();
}

// Leaves the null flag alone, so a caller that empties the value must set it as well.
void CKuvBitString::FreeBuffer() {
    KuvMemFree(data_);
    data_ = nullptr;
    capacity_ = 0;
    actual_ = 0;
}

void CKuvBitString::Clear() {
    FreeBuffer();
    CKuvValue::Clear();
}

int CKuvBitString::GetTypeCode() const {
    return varying_ ? kKuvTypeBitVarying : kKuvTypeBit;
}

int CKuvBitString::GetDisplayLength() const {
    return static_cast<int>(varying_ ? actual_ : declared_);
}

int CKuvBitString::IsComparableWith(const CKuvValue* other) const {
    return other ? other->IsBitString() : 0;
}

int CKuvBitString::IsAssignableFrom(const CKuvValue* other) const {
    return other && other->IsBitString();
}

// Character strings can be cast, with Assign doing the conversion, but IsAssignableFrom does not
// accept them.
int CKuvBitString::IsCastableFrom(const CKuvValue* other) const {
    return other && (other->IsBitString() || other->IsCharString());
}

// The caller owns the new object; another family gives nullptr. One varying operand makes the
// result varying: BIT(5) with BIT VARYING(3) gives BIT VARYING(8). The constructor caps the summed
// length.
CKuvValue* CKuvBitString::ConcatResultType(const CKuvValue* other) const {
    if (!other || !other->IsBitString()) return nullptr;
    auto* result = new CKuvBitString(declared_ + static_cast<std::uint32_t>(other->GetLength()));
    if (varying_ || other->GetTypeCode() == kKuvTypeBitVarying) result->SetVarying();
    return result;
}

int CKuvBitString::GetBinary(void* destination, int offset, int count) const {
    // Offers the whole buffer, which may be longer than the bits in use; the bytes after them are
    // zero.
    return KuvCopyBinary(data_, static_cast<int>(capacity_), destination, offset, count);
}

// ---- Storing -------------------------------------------------------------------------------

int CKuvBitString::StoreBits(const std::uint8_t* source, std::uint32_t bits) {
    const std::uint32_t need = bytes_for(bits);
    // A large enough buffer is kept and its tail cleared, so capacity_ may exceed what the bits
    // need. memmove is required because ReadFrom2 passes data_ itself as the source.
    if (data_ && capacity_ >= need) {
        if (need) std::memmove(data_, source, need);
        std::memset(data_ + need, 0, capacity_ - need);
    } else if (need) {
        auto* buffer = static_cast<std::uint8_t*>(KuvMemAlloc(need));
        // Copied before the old buffer is freed, so the source may still point into it.
        std::memcpy(buffer, source, need);
        KuvMemFree(data_);
        data_ = buffer;
        capacity_ = need;
    }
    // Clears the unused low bits of the last byte: for 12 bits the mask is 0xFF00 >> 4, cut to
    // 0xF0. When `bits` is a multiple of 8, zero included, there is nothing to clear and data_ may
    // be null.
    if (bits % 8) data_[need - 1] &= static_cast<std::uint8_t>(0xFF00u >> (bits % 8));
    actual_ = bits;
    ClearNull();
    return 1;
}

// A null source is accepted only with zero bits, which stores an empty string rather than NULL.
// Bits beyond the declared length are dropped with a warning, and `stored` receives the number
// kept.
int CKuvBitString::SetBits(const std::uint8_t* source, int bits, int* stored) {
    if (bits < 0 || (!source && bits > 0)) return KuvRaiseError(kKuvErrInvalidArguments);
    auto k = static_cast<std::uint32_t>(bits);
    if (k > declared_) {
        KuvWarn(kKuvErrRightTruncation);
        k = declared_;
    }
    if (stored) *stored = static_cast<int>(k);
    return StoreBits(source, k);
}

// Only the bits are taken over; this value keeps its own declared length and varying flag, so a
// longer source is cut by SetBits.
int CKuvBitString::AssignBits(const CKuvBitString& other) {
    if (&other == this) return 1;
    if (other.IsNull()) {
        FreeBuffer();
        return SetNull();
    }
    return SetBits(other.data_, static_cast<int>(other.actual_), nullptr);
}

// Reading stops at the first character that is no digit of the base, without an error. `digits`
// receives the count of digits recognized, even when the declared length keeps fewer of them.
int CKuvBitString::SetDigits(const char* text, int length, int* digits, int bits_per_digit) {
    if (!text) return KuvRaiseError(kKuvErrInvalidArguments);
    int count = 0;
    while (count < length && digit_value(text[count], bits_per_digit) >= 0) ++count;
    auto bits = static_cast<std::uint32_t>(count * bits_per_digit);
    if (bits > declared_) {
        KuvWarn(kKuvErrRightTruncation);
        bits = declared_;
    }
    std::vector<std::uint8_t> bytes(bytes_for(bits) + 1, 0);
    // Rounds up so that a digit only partly kept is still read: hex "FF" into BIT(6) uses both
    // digits, and StoreBits then clears the last two bits, leaving 0xFC.
    const auto used = static_cast<int>((bits + bits_per_digit - 1) / bits_per_digit);
    for (int i = 0; i < used; ++i) {
        const int position = i * bits_per_digit;  // of the digit's first bit
        // Moves the digit to its place from the top of the byte: hex digit 0 is shifted by 4 and
        // digit 1 by 0; binary digit 0 is shifted by 7.
        const int shift = 8 - bits_per_digit - position % 8;
        bytes[static_cast<std::size_t>(position / 8)] |=
            static_cast<std::uint8_t>(digit_value(text[i], bits_per_digit) << shift);
    }
    if (digits) *digits = count;
    return StoreBits(bytes.data(), bits);
}

int CKuvBitString::SetHex(const char* text, int length, int* digits) {
    return SetDigits(text, length, digits, 4);
}

int CKuvBitString::SetBinaryDigits(const char* text, int length, int* digits) {
    return SetDigits(text, length, digits, 1);
}

int CKuvBitString::SetText(const char* text, int length) {
    return SetHex(text, length, nullptr);
}

int CKuvBitString::SetHexString(const CKuvUcStr& text) {
    // The extra byte is room for the terminator, which the length passed on leaves out.
    std::string native(static_cast<std::size_t>(text.NativeLength()) + 1, '\0');
    text.ToNative(native.data(), static_cast<int>(native.size()));
    return SetHex(native.c_str(), static_cast<int>(native.size()) - 1, nullptr);
}

int CKuvBitString::SetBinaryDigitsString(const CKuvUcStr& text) {
    std::string native(static_cast<std::size_t>(text.NativeLength()) + 1, '\0');
    text.ToNative(native.data(), static_cast<int>(native.size()));
    return SetBinaryDigits(native.c_str(), static_cast<int>(native.size()) - 1, nullptr);
}

int CKuvBitString::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    if (other.IsBitString()) return AssignBits(static_cast<const CKuvBitString&>(other));
    if (!other.IsCharString()) {
        KuvRaiseError(kKuvErrCannotCast);
        return 0;
    }
    CKuvUcStr text;
    if (!other.GetString(text)) {
        FreeBuffer();
        return SetNull();
    }
    // Every UTF-16 unit becomes 16 bits, so "A" (0x0041) gives the bytes 41 00. The spare byte
    // keeps the vector from being empty for an empty text.
    std::vector<std::uint8_t> bytes(2 * static_cast<std::size_t>(text.Length()) + 1, 0);
    for (int i = 0; i < text.Length(); ++i) {  // memory order: low byte first
        bytes[2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*text.At(i));
        bytes[2 * static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(*text.At(i) >> 8);
    }
    auto bits = 16 * static_cast<std::uint32_t>(text.Length());
    if (bits > declared_) {
        KuvWarn(kKuvErrRightTruncation);
        bits = declared_;
    } else if (bits < declared_) {
        KuvWarn(kKuvErrZeroBitPadding);
    }
    return StoreBits(bytes.data(), bits);
}

// ---- Reading -------------------------------------------------------------------------------

int CKuvBitString::GetBits(std::uint8_t* destination, int capacity, int* copied) const {
    if (copied) *copied = 0;
    if (IsNull()) return 0;
    // A value without a buffer is an empty string: it succeeds with zero bits copied, before the
    // destination is even checked.
    if (!data_) return 1;
    if (!destination || capacity < 0) return KuvRaiseError(kKuvErrInvalidArguments);
    std::uint32_t n = actual_;
    // `capacity` counts bits, not bytes. With 12 bits held and a capacity of 10, two bytes are
    // written and the second is masked with 0xC0.
    if (n > static_cast<std::uint32_t>(capacity)) {
        KuvWarn(kKuvErrRightTruncation);
        n = static_cast<std::uint32_t>(capacity);
    }
    if (copied) *copied = static_cast<int>(n);
    std::memcpy(destination, data_, bytes_for(n));
    if (n % 8) destination[n / 8] &= static_cast<std::uint8_t>(0xFF00u >> (n % 8));
    return 1;
}

int CKuvBitString::GetDigits(char* buffer, int size, int* digits, int bits_per_digit) const {
    if (digits) *digits = 0;
    // On these early answers the buffer is not written, so the caller must not read it as text.
    if (IsNull() || !buffer || size <= 0) return 0;
    const CKuvUcStr text = DigitString(bits_per_digit);
    int count = text.Length();
    // One byte of `size` is kept for the terminator: size 5 holds at most 4 digits.
    if (count > size - 1) {
        KuvWarn(kKuvErrRightTruncation);
        count = size - 1;
    }
    for (int i = 0; i < count; ++i) buffer[i] = static_cast<char>(*text.At(i));
    buffer[count] = '\0';
    if (digits) *digits = count;
    return 1;
}

CKuvUcStr CKuvBitString::DigitString(int bits_per_digit) const {
    CKuvUcStr out;
    if (!data_) return out;
    // A partial last digit counts as a whole one: 6 bits make two hex digits, the second with its
    // two low bits zero.
    const std::uint32_t count = (actual_ + bits_per_digit - 1) / bits_per_digit;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t position = i * bits_per_digit;
        const unsigned shift = 8 - bits_per_digit - position % 8;
        const unsigned digit = data_[position / 8] >> shift & ((1u << bits_per_digit) - 1);
        out.AppendChar(static_cast<char16_t>("0123456789ABCDEF"[digit]));
    }
    return out;
}

int CKuvBitString::GetHex(char* buffer, int size, int* digits) const {
    return GetDigits(buffer, size, digits, 4);
}

int CKuvBitString::GetBinaryDigits(char* buffer, int size, int* digits) const {
    return GetDigits(buffer, size, digits, 1);
}

int CKuvBitString::GetText(char* buffer, int size) const {
    return GetHex(buffer, size, nullptr);
}

int CKuvBitString::GetHexString(CKuvUcStr& out) const {
    if (IsNull()) return 0;
    out = DigitString(4);
    return 1;
}

int CKuvBitString::GetBinaryDigitsString(CKuvUcStr& out) const {
    if (IsNull()) return 0;
    out = DigitString(1);
    return 1;
}

int CKuvBitString::GetTypeName(CKuvUcStr& out) const {
    out = "BIT";
    if (varying_) out.Append(" VARYING");
    // The length is left out only for a fixed length of 1: BIT, but BIT(8) and BIT VARYING(1).
    if (declared_ != 1 || varying_) out.Append(("(" + std::to_string(declared_) + ")").c_str());
    return 1;
}

int CKuvBitString::GetLiteral(CKuvUcStr& out) const {
    // The text is set to "null" even though the answer is 0, so it can be used without testing the
    // answer.
    if (IsNull()) {
        out = "null";
        return 0;
    }
    // X'..' says a multiple of four bits; any other length is written bit by bit.
    const bool hex = actual_ % 4 == 0;
    out = hex ? "X'" : "B'";
    out.AppendStr(DigitString(hex ? 4 : 1));
    out.AppendChar(u'\'');
    return 1;
}

// ---- SUBSTRING and concatenation ---------------------------------------------------------------

CKuvBitString& CKuvBitString::Substring(CKuvBitString& result, int start, int length) const {
    // The result is emptied before this value is read, so it must be a different object. It takes
    // over the declared length and the varying flag.
    result.FreeBuffer();
    result.SetNull();
    result.declared_ = declared_;
    result.varying_ = varying_;
    if (IsNull()) return result;
    const auto from = static_cast<std::uint32_t>(start - 1);
    // `start` counts from 1, and the sum is made in 64 bits so that a large start and length do
    // not overflow. With 12 bits, start 5 and length 6: from = 4, last = min(12, 10) = 10, count =
    // 6.
    const std::uint32_t last =
        std::min<std::uint64_t>(actual_, static_cast<std::uint64_t>(start) + length - 1);
    // A start past the end gives an empty string, not NULL, since SetBits clears the null flag.
    const std::uint32_t count = actual_ < from || length == 0 ? 0 : last - from;
    std::vector<std::uint8_t> bits(bytes_for(count) + 1, 0);
    if (count) extract_bits(data_, bytes_for(actual_), from, count, bits.data());
    result.SetBits(bits.data(), static_cast<int>(count), nullptr);
    return result;
}

CKuvBitString& CKuvBitString::SubstringFrom(CKuvBitString& result, int start) const {
    // The full length is an upper bound that Substring clips: 12 bits from start 5 end at bit 12
    // and give 8.
    return Substring(result, start, static_cast<int>(actual_));
}

CKuvBitString& CKuvBitString::Concat(CKuvBitString& result, const CKuvBitString& other) const {
    const std::uint32_t a = actual_, b = other.actual_;
    // The spare byte takes the carry written at [at + k + 1], which can fall one past the result:
    // a = 7 and b = 1 make one byte, yet index 1 is touched.
    std::vector<std::uint8_t> bits(bytes_for(a + b) + 1, 0);
    if (!IsNull() && !other.IsNull()) {
        if (a) std::memcpy(bits.data(), data_, bytes_for(a));
        const std::uint32_t at = a / 8, shift = a % 8;
        for (std::uint32_t k = 0; k < bytes_for(b); ++k) {
            // Appends by OR, which needs the zeros after the first operand's last bit. With a = 12
            // the byte 0xAB puts 0x0A into byte 1 and 0xB0 into byte 2.
            bits[at + k] |= static_cast<std::uint8_t>(other.data_[k] >> shift);
            if (shift) bits[at + k + 1] |= static_cast<std::uint8_t>(other.data_[k] << (8 - shift));
        }
    }
    result.FreeBuffer();
    result.SetNull();
    result.declared_ = 1;
    result.varying_ = 0;
    // StoreBits does not look at the declared length, which was just set to 1; SetBits would cut
    // the outcome to a single bit.
    if (!IsNull() && !other.IsNull()) result.StoreBits(bits.data(), a + b);
    return result;
}

// ---- Comparisons ---------------------------------------------------------------------------

bool CKuvBitString::Compare(const CKuvBitString& other, int* sign) const {
    // A NULL on either side leaves *sign unset, so the answer must be tested first.
    if (IsNull() || other.IsNull()) return false;
    // Whole bytes can be compared because unused bits are zero. If the common bytes agree, the
    // longer string is greater: B'1' and B'10' are both 0x80, and the lengths 1 and 2 give -1.
    const std::uint32_t bytes = std::min(bytes_for(actual_), bytes_for(other.actual_));
    const int order = bytes ? std::memcmp(data_, other.data_, bytes) : 0;
    *sign = order ? order : (actual_ > other.actual_) - (actual_ < other.actual_);
    return true;
}

int CKuvBitString::Relate(EKuvRelation relation, const CKuvBitString& other) const {
    int sign = 0;
    // With a NULL operand the answer is 0 for every relation, including inequality.
    return Compare(other, &sign) && KuvRelate(relation, sign, 0);
}

// ---- Packet form ---------------------------------------------------------------------------

std::uint32_t CKuvBitString::Write(CKuvPacket& packet, bool full) const {
    // The declared length 1 and a varying flag of 0 are left out; ReadFrom sets these defaults
    // before it reads. The short form carries neither, and the reading value keeps its own.
    if (full && declared_ != 1) packet.PutLong(kBitDeclared, static_cast<std::int32_t>(declared_));
    if (full && varying_) packet.PutShort(kBitVarying, static_cast<std::int16_t>(varying_));
    if (!IsNull()) {
        if (actual_) packet.PutLong(kBitActual, static_cast<std::int32_t>(actual_));
        if (capacity_) packet.PutLong(kBitCapacity, static_cast<std::int32_t>(capacity_));
        // Bytes beyond the bits in use are mostly not sent: 8 bits in a 4-byte buffer send 2
        // bytes. The minimum stops the read at the buffer's end when the bits fill it.
        if (data_) packet.PutBytes(kBitData, data_, std::min(actual_ / 8 + 1, capacity_));
    }
    packet.PutLong(kKuvPacketEnd, kKuvTypeBit);
    return packet.Size();
}

std::uint32_t CKuvBitString::WriteTo(CKuvPacket& packet) {
    return Write(packet, true);
}
std::uint32_t CKuvBitString::WriteTo2(CKuvPacket& packet) {
    return Write(packet, false);
}

int CKuvBitString::ReadFrom(CKuvPacket& packet) {
    // ReadFrom2 saves these two fields as well, but only after they were set to the defaults
    // below, so the original values must be saved here.
    const auto declared_before = declared_;
    const auto varying_before = varying_;
    return KuvReadOrRestore(
        [&] {
            declared_ = 1;
            varying_ = 0;
            return ReadFrom2(packet);
        },
        [&] {
            declared_ = declared_before;
            varying_ = varying_before;
        });
}

int CKuvBitString::ReadFrom2(CKuvPacket& packet) {
    const auto declared_before = declared_;
    const auto varying_before = varying_;
    // The buffer held takes the new bits when it has their capacity: rows of one column read
    // into one value allocate nothing.
    std::uint8_t* spare = data_;
    const std::uint32_t spare_capacity = capacity_;
    // The buffer now belongs to `spare`; with data_ null, FreeBuffer resets only the sizes.
    data_ = nullptr;
    FreeBuffer();
    const auto drop_spare = [&] {
        KuvMemFree(spare);
        spare = nullptr;
    };
    return KuvReadOrRestore(
        [&] {
            SetNull();
            std::int32_t actual = 0, capacity = 0;
            for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                std::int32_t number = 0;
                std::int16_t flag = 0;
                switch (id) {
                    case kBitDeclared:
                        if (packet.GetLong(&number))
                            declared_ =
                                std::min(static_cast<std::uint32_t>(number), kKuvMaxBitLength);
                        break;
                    case kBitVarying:
                        if (packet.GetShort(&flag)) varying_ = static_cast<std::uint16_t>(flag);
                        break;
                    case kBitActual:
                        packet.GetLong(&actual);
                        break;
                    case kBitCapacity:
                        packet.GetLong(&capacity);
                        break;
                    case kBitData: {
                        // Checked before anything is allocated, and also refuses data that arrives
                        // before its capacity item.
                        if (capacity <= 0 || static_cast<std::uint32_t>(capacity) > kMaxCapacity)
                            return KuvRaise(kKuvErrInternal);
                        const auto size = static_cast<std::uint32_t>(capacity);
                        std::uint8_t* buffer = nullptr;
                        // Only an exact match is reused, so capacity_ equals the capacity sent.
                        // The exchange empties `spare`, which keeps drop_spare from freeing a
                        // buffer data_ now owns.
                        if (spare && spare_capacity == size) {
                            buffer = std::exchange(spare, nullptr);
                            // Removes the previous row's bits, which a shorter value would not
                            // overwrite.
                            std::memset(buffer, 0, size);
                        } else {
                            buffer = static_cast<std::uint8_t*>(KuvMemAlloc(size));
                        }
                        const std::uint32_t length = std::min(packet.ValueLength(), size);
                        if (length) std::memcpy(buffer, packet.Value(), length);
                        // Releases the buffer of an earlier data item if the packet holds more
                        // than one.
                        KuvMemFree(data_);
                        data_ = buffer;
                        capacity_ = size;
                        ClearNull();
                        break;
                    }
                    default:
                        break;
                }
            }
            drop_spare();
            // Without a data item the value stays NULL, as set at the start.
            if (!data_) return 1;
            // The limit is in bits: a capacity of 2 bytes allows 0 to 16. It also ensures that
            // StoreBits below works in place and allocates nothing.
            if (actual < 0 || static_cast<std::uint32_t>(actual) > 8 * capacity_) {
                FreeBuffer();
                SetNull();
                return KuvRaise(kKuvErrInternal);
            }
            return StoreBits(data_, static_cast<std::uint32_t>(actual));  // clears the bits beyond
        },
        [&] {
            drop_spare();
            declared_ = declared_before;
            varying_ = varying_before;
            FreeBuffer();
            SetNull();
        });
}
