// The base forms of CKuvValue's operations.
#include "sqldriver/types/value.h"

#include <algorithm>
#include <cstring>

#include "sqldriver/runtime/ucstr.h"

// Supplies the shared state and the fallback behaviour for SQL value classes. The state is a null
// flag and one owned attached object, which is cloned on copy and deleted on replacement or
// destruction. The type inquiries and typed conversions here answer 0 and the result-type
// operations null, so a class supports one by overriding it. Assign and ConvertTo carry a non-NULL
// value between types as text: the source's GetText fills a buffer and the destination's SetText
// parses it. SetUcText and GetUcText rest on SetString and GetString in the same way.
CKuvValue::CKuvValue(const CKuvValue& other)
    : CKuvObject(other),
      null_(other.null_),
      attached_(other.attached_ ? other.attached_->Clone() : nullptr) {}

CKuvValue::~CKuvValue() {
    delete attached_;
}

void CKuvValue::Clear() {
    // Going through the setter also resets the pointer to null, so the destructor's later delete
    // has nothing to free twice.
    SetAttachedObject(nullptr);
}

void CKuvValue::SetAttachedObject(CKuvObject* object) {
    // Setting the object already held must do nothing: the delete below would free it and leave
    // attached_ pointing at freed memory.
    if (object == attached_) return;
    delete attached_;
    attached_ = object;
}

int CKuvValue::GetDatetimeCode() const {
    return 0;
}
int CKuvValue::GetIntervalCode() const {
    return 0;
}
int CKuvValue::GetExtensionCode() const {
    return 0;
}
int CKuvValue::GetLength() const {
    return 0;
}
int CKuvValue::GetPrecision() const {
    return 0;
}
int CKuvValue::GetScale() const {
    return 0;
}
int CKuvValue::GetTimePrecision() const {
    return 0;
}
int CKuvValue::GetTimestampPrecision() const {
    return 0;
}
int CKuvValue::GetLeadingPrecision() const {
    return 0;
}
int CKuvValue::GetFractionalPrecision() const {
    return 0;
}
int CKuvValue::GetDisplayLength() const {
    return 0;
}
int CKuvValue::IsNumeric() const {
    return 0;
}
int CKuvValue::IsExactNumeric() const {
    return 0;
}
int CKuvValue::IsApproxNumeric() const {
    return 0;
}
int CKuvValue::IsCharString() const {
    return 0;
}
int CKuvValue::IsBitString() const {
    return 0;
}
int CKuvValue::IsDatetime() const {
    return 0;
}
int CKuvValue::IsInterval() const {
    return 0;
}
int CKuvValue::IsYearMonthInterval() const {
    return 0;
}
int CKuvValue::IsDayTimeInterval() const {
    return 0;
}
int CKuvValue::IsExtensionType() const {
    return 0;
}
int CKuvValue::IsComparableWith(const CKuvValue*) const {
    return 0;
}
int CKuvValue::IsAssignableFrom(const CKuvValue*) const {
    return 0;
}
int CKuvValue::IsCastableFrom(const CKuvValue*) const {
    return 0;
}
CKuvValue* CKuvValue::AddResultType(const CKuvValue*) const {
    return nullptr;
}
CKuvValue* CKuvValue::SubtractResultType(const CKuvValue*) const {
    return nullptr;
}
CKuvValue* CKuvValue::MultiplyResultType(const CKuvValue*) const {
    return nullptr;
}
CKuvValue* CKuvValue::DivideResultType(const CKuvValue*) const {
    return nullptr;
}
CKuvValue* CKuvValue::ConcatResultType(const CKuvValue*) const {
    return nullptr;
}
int CKuvValue::GetBinary(void*, int, int) const {
    return 0;
}
int CKuvValue::GetBinarySize() const {
    return 0;
}

int CKuvValue::SetNull() {
    null_ = 1;
    return 1;
}

int CKuvValue::IsNull() const {
    return null_;
}

int CKuvValue::SetUcText(const char16_t* text) {
    if (IsNull()) return 0;
    return SetString(CKuvUcStr(text));
}

int CKuvValue::Assign(const CKuvValue& other) {
    if (other.IsNull()) return SetNull();
    // The length handed to SetText is the buffer's size, not the text's, so an override has to
    // find the end by the terminator.
    char buffer[kKuvValueTextSize] = {};
    // A source without a text form leaves this value as it was, null flag included.
    if (!other.GetText(buffer, kKuvValueTextSize)) return 0;
    return SetText(buffer, kKuvValueTextSize);
}

int CKuvValue::SetBits(const std::uint8_t*, int, int*) {
    return 0;
}
int CKuvValue::SetString(const CKuvUcStr&) {
    return 0;
}
int CKuvValue::SetText(const char*, int) {
    return 0;
}
int CKuvValue::SetShort(std::int16_t) {
    return 0;
}
int CKuvValue::SetLong(std::int32_t) {
    return 0;
}
int CKuvValue::SetDouble(double) {
    return 0;
}

int CKuvValue::ConvertTo(CKuvValue& target) const {
    char buffer[kKuvValueTextSize] = {};
    if (!GetText(buffer, kKuvValueTextSize)) return 0;
    return target.SetText(buffer, kKuvValueTextSize);
}

int CKuvValue::GetUcText(char16_t* buffer, int capacity) const {
    CKuvUcStr text;
    // An empty result and a refused one differ only in the answer: on 0 the caller's buffer is not
    // touched.
    if (!GetString(text)) return 0;
    text.CopyUnits(buffer, capacity);
    return 1;
}

int CKuvValue::GetBits(std::uint8_t*, int, int*) const {
    return 0;
}
int CKuvValue::GetString(CKuvUcStr&) const {
    return 0;
}
int CKuvValue::GetText(char*, int) const {
    return 0;
}
int CKuvValue::GetShort(std::int16_t*) const {
    return 0;
}
int CKuvValue::GetLong(std::int32_t*) const {
    return 0;
}
int CKuvValue::GetDouble(double*) const {
    return 0;
}

int KuvCopyBinary(const std::uint8_t* form, int size, void* destination, int offset, int count) {
    // The offset test also covers a form of size 0, and it guarantees that size - offset below is
    // at least 1.
    if (!destination || count <= 0 || offset < 0 || offset >= size) return 0;
    // With a 12-byte form, offset 8 and count 10, min(10, 4) copies the last 4 bytes. A caller can
    // thus read a form in pieces until the answer is 0.
    const int copied = std::min(count, size - offset);
    std::memcpy(destination, form + offset, static_cast<std::size_t>(copied));
    return copied;
}
