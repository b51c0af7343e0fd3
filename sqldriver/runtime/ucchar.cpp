// CKuvUcChar: conversions through character sets, classes, case and comparisons.
#include "sqldriver/runtime/ucchar.h"

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/unicode_case.h"
#include "sqldriver/runtime/unicode_class.h"

namespace {

// Wraps a 16-bit code with conversion, classification, case mapping and comparison by passing the
// stored code to the character-set and Unicode tables. Native bytes are first decoded to a code,
// so comparisons come down to subtracting two 16-bit codes. The relational operators take the sign
// of that difference, which keeps them consistent with Compare. Bytes are widened through unsigned
// char, because a plain char such as 0xE4 may be negative and would reach the tables as a huge
// number.
char16_t from_native(char native, const KuvCharSet* set) {
    return KuvNativeCharToUcs(static_cast<unsigned char>(native), set);
}

// Both codes widen to int before the subtraction, so it cannot overflow or wrap: 0x0041 against
// 0xFFFF gives 65 - 65535 = -65470.
int difference(char16_t a, char16_t b) {
    return static_cast<int>(a) - static_cast<int>(b);
}
// Upper-casing both sides makes 'a' and 'A' give 0, and it also decides the order: '_' (95) sorts
// after 'a', which counts as 65 here.
int difference_no_case(char16_t a, char16_t b) {
    return difference(KuvUcToUpper(a), KuvUcToUpper(b));
}

// Only the sign survives, so -65470 and -1 both become less.
std::strong_ordering order(int difference) {
    return difference <=> 0;
}

}  // namespace

CKuvUcChar::CKuvUcChar(char native) : code_(from_native(native, nullptr)) {}

// The result is wider than a character so that -1, for no mapping, stays apart from the native
// codes.
std::int32_t CKuvUcChar::ToNative() const {
    return KuvUcsCharToNative(code_, nullptr);
}
std::int32_t CKuvUcChar::ToNative(const KuvCharSet* set) const {
    return KuvUcsCharToNative(code_, set);
}
std::int32_t CKuvUcChar::ToNative(const char* set_name) const {
    return KuvUcsCharToNativeIn(code_, set_name);
}
void CKuvUcChar::SetNative(char native, const char* set_name) {
    code_ = KuvNativeCharToUcsIn(static_cast<unsigned char>(native), set_name);
}

int CKuvUcChar::IsAlpha() const {
    return KuvUcIsAlpha(code_);
}
int CKuvUcChar::IsDigit() const {
    return KuvUcIsDigit(code_);
}
int CKuvUcChar::IsXDigit() const {
    return KuvUcIsXDigit(code_);
}
int CKuvUcChar::IsAlnum() const {
    return KuvUcIsAlnum(code_);
}
int CKuvUcChar::IsUpper() const {
    return KuvUcIsUpper(code_);
}
int CKuvUcChar::IsLower() const {
    return KuvUcIsLower(code_);
}
int CKuvUcChar::IsSpace() const {
    return KuvUcIsSpace(code_);
}
int CKuvUcChar::IsPunct() const {
    return KuvUcIsPunct(code_);
}
int CKuvUcChar::IsGraph() const {
    return KuvUcIsGraph(code_);
}
int CKuvUcChar::IsPrint() const {
    return KuvUcIsPrint(code_);
}
int CKuvUcChar::IsCntrl() const {
    return KuvUcIsCntrl(code_);
}

char16_t CKuvUcChar::MakeUpper() {
    return code_ = KuvUcToUpper(code_);
}
char16_t CKuvUcChar::MakeLower() {
    return code_ = KuvUcToLower(code_);
}
// The mapped code is computed before it is stored, so `out` may be this very character.
CKuvUcChar& CKuvUcChar::ToUpper(CKuvUcChar& out) const {
    out.code_ = KuvUcToUpper(code_);
    return out;
}
CKuvUcChar& CKuvUcChar::ToLower(CKuvUcChar& out) const {
    out.code_ = KuvUcToLower(code_);
    return out;
}

// The cast picks the character-set overload; a bare nullptr would fit the set-name overload
// equally well and not compile.
int CKuvUcChar::Compare(char native) const {
    return Compare(native, static_cast<const KuvCharSet*>(nullptr));
}
int CKuvUcChar::Compare(char native, const KuvCharSet* set) const {
    return difference(code_, from_native(native, set));
}
int CKuvUcChar::Compare(char native, const char* set_name) const {
    return difference(code_, KuvNativeCharToUcsIn(static_cast<unsigned char>(native), set_name));
}
int CKuvUcChar::Compare(char16_t code) const {
    return difference(code_, code);
}
// A null pointer gives 0, the same answer as an equal code, so callers that must tell the two
// apart test the pointer first.
int CKuvUcChar::Compare(const char16_t* code) const {
    return code ? Compare(*code) : 0;
}
int CKuvUcChar::Compare(const CKuvUcChar& other) const {
    return Compare(other.code_);
}

int CKuvUcChar::CompareNoCase(char native) const {
    return CompareNoCase(native, static_cast<const KuvCharSet*>(nullptr));
}
int CKuvUcChar::CompareNoCase(char native, const KuvCharSet* set) const {
    return difference_no_case(code_, from_native(native, set));
}
int CKuvUcChar::CompareNoCase(char native, const char* set_name) const {
    return difference_no_case(code_,
                              KuvNativeCharToUcsIn(static_cast<unsigned char>(native), set_name));
}
int CKuvUcChar::CompareNoCase(char16_t code) const {
    return difference_no_case(code_, code);
}
int CKuvUcChar::CompareNoCase(const char16_t* code) const {
    return code ? CompareNoCase(*code) : 0;
}
int CKuvUcChar::CompareNoCase(const CKuvUcChar& other) const {
    return CompareNoCase(other.code_);
}

// Single characters come from the driver's heap, so they must go back through the matching
// operator delete and not the global one.
void* CKuvUcChar::operator new(std::size_t size) {
    return KuvMemAlloc(static_cast<std::uint32_t>(size));
}
void CKuvUcChar::operator delete(void* pointer) {
    KuvMemFree(pointer);
}

bool operator==(const CKuvUcChar& a, char native) {
    return a.Compare(native) == 0;
}
bool operator==(const CKuvUcChar& a, char16_t code) {
    return a.Compare(code) == 0;
}
bool operator==(const CKuvUcChar& a, const CKuvUcChar& b) {
    return a.Compare(b) == 0;
}
// Takes the sign of Compare, so a byte is decoded through the default set before it is ordered.
std::strong_ordering operator<=>(const CKuvUcChar& a, char native) {
    return order(a.Compare(native));
}
std::strong_ordering operator<=>(const CKuvUcChar& a, char16_t code) {
    return order(a.Compare(code));
}
std::strong_ordering operator<=>(const CKuvUcChar& a, const CKuvUcChar& b) {
    return order(a.Compare(b));
}
