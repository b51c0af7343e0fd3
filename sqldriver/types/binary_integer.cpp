// The operations SMALLINT and INTEGER share.
#include "sqldriver/types/binary_integer.h"

#include <cmath>
#include <cstdio>

#include "platform/endian.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/number_limits.h"
#include "sqldriver/types/number_text.h"

namespace {
// Numbers from texts and doubles pass through SetDouble, whose range check guards the call to
// Store, while a packet item goes to Store directly. In the other direction GetLiteral builds on
// GetString and that on GetText, so the decimal form is made in one place. Where the two widths
// differ, sizeof(V) picks the branch at compile time.
constexpr int kIntegerText = 32;
}

template <class V>
int CKuvBinaryInteger<V>::Store(V v) {
    value_ = v;
    ClearNull();
    return 1;
}

template <class V>
int CKuvBinaryInteger<V>::GetBinary(void* destination, int offset, int count) const {
    std::uint8_t form[sizeof(V)];
    if constexpr (sizeof(V) == 2) {
        platform::store_le16(form, static_cast<std::uint16_t>(value_));
    } else {
        platform::store_le32(form, static_cast<std::uint32_t>(value_));
    }
    return KuvCopyBinary(form, sizeof(V), destination, offset, count);
}

template <class V>
std::uint32_t CKuvBinaryInteger<V>::WriteTo(CKuvPacket& packet) {
    // A NULL sends the end item alone; ReadFrom starts from NULL and so restores it.
    if (!IsNull()) {
        if constexpr (sizeof(V) == 2) {
            packet.PutShort(0, value_);
        } else {
            packet.PutLong(0, value_);
        }
    }
    packet.PutLong(kKuvPacketEnd, GetTypeCode());
    return packet.Size();
}

template <class V>
int CKuvBinaryInteger<V>::ReadFrom(CKuvPacket& packet) {
    return KuvReadOrRestore(
        [&] {
            SetNull();
            for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                // Items with other numbers are skipped, and if item 0 comes twice the last one
                // read stands.
                if (id != 0) continue;
                V v = 0;
                int read = 0;
                if constexpr (sizeof(V) == 2) {
                    read = packet.GetShort(&v);
                } else {
                    read = packet.GetLong(&v);
                }
                if (read) Store(v);
            }
            return 1;
        },
        [&] { SetNull(); });
}

template <class V>
int CKuvBinaryInteger<V>::SetString(const CKuvUcStr& text) {
    double x = 0;
    return KuvReadNumberString(text, &x) ? SetDouble(x) : 0;
}

template <class V>
int CKuvBinaryInteger<V>::SetText(const char* text, int length) {
    double x = 0;
    return KuvReadNumberText(text, length, &x) ? SetDouble(x) : 0;
}

template <class V>
int CKuvBinaryInteger<V>::SetDouble(double value) {
    // Written as a negated <= so that NaN, which fails each comparison, is refused too. For
    // SMALLINT 32766.9 is stored as 32766, but 32767.5 is refused before truncation could bring it
    // into range.
    if (!(std::fabs(value) <= kMax)) return KuvRaiseError(kKuvErrOutOfRange);
    return Store(static_cast<V>(value));
}

template <class V>
int CKuvBinaryInteger<V>::GetText(char* buffer, int size) const {
    if (size > 0) buffer[0] = '\0';
    if (IsNull()) return 0;
    // The longest text, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value_));
    KuvCopyText(text, buffer, size);
    return 1;
}

template <class V>
int CKuvBinaryInteger<V>::GetString(CKuvUcStr& out) const {
    char text[kIntegerText];
    if (!GetText(text, kIntegerText)) return 0;
    out = text;
    return 1;
}

template <class V>
int CKuvBinaryInteger<V>::GetLiteral(CKuvUcStr& out) const {
    if (IsNull()) {
        out = "null";
        return 0;
    }
    return GetString(out);
}

template <class V>
int CKuvBinaryInteger<V>::GetLong(std::int32_t* out) const {
    // A NULL leaves *out untouched, so the caller must test the answer before using it.
    if (IsNull()) return 0;
    *out = value_;
    return 1;
}

template <class V>
int CKuvBinaryInteger<V>::GetDouble(double* out) const {
    if (IsNull()) return 0;
    *out = value_;
    return 1;
}

template <class V>
void CKuvBinaryInteger<V>::Increment(int delta) {
    if (IsNull()) return;
    // The sum is made in 64 bits, where it cannot overflow: SMALLINT 32767 + 1 gives 32768, which
    // the test below refuses.
    const std::int64_t result = static_cast<std::int64_t>(value_) + delta;
    if (result > std::numeric_limits<V>::max() || result < std::numeric_limits<V>::min()) {
        KuvRaiseError(kKuvErrOutOfRange);
        return;
    }
    value_ = static_cast<V>(result);
}

template <class V>
void CKuvBinaryInteger<V>::Negate() {
    if (IsNull()) return;
    // The minimum has no positive counterpart in V: 32768 does not fit 16 bits.
    if (value_ == std::numeric_limits<V>::min()) {
        KuvRaiseError(kKuvErrOutOfRange);
        return;
    }
    value_ = static_cast<V>(-value_);
}

// The member bodies live in this file, so a further width needs its instantiation here and its
// extern declaration in the header.
template class CKuvBinaryInteger<std::int16_t>;
template class CKuvBinaryInteger<std::int32_t>;
