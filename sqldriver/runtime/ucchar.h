// CKuvUcChar, one 16-bit character code with its classes, case and comparisons.
//
// Native bytes are converted through a character set: the default one unless a set (or its
// name) is given. Comparisons give the difference of the two codes as unsigned 16-bit numbers;
// the NoCase forms map both sides with KuvUcToUpper first. The relations compare in the order
// written, with the character on either side of a native byte, a code or another character.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

struct KuvCharSet;

class CKuvUcChar {
  public:
    CKuvUcChar() = default;
    explicit CKuvUcChar(char native);  // through the default set
    CKuvUcChar(char16_t code) : code_(code) {}
    CKuvUcChar(const CKuvUcChar&) = default;
    CKuvUcChar& operator=(const CKuvUcChar&) = default;
    CKuvUcChar& operator=(char16_t code) {
        code_ = code;
        return *this;
    }

    char16_t Value() const { return code_; }
    // The native code (first byte lowest) in the default set, a given set or a named one; -1
    // when the set has no mapping.
    std::int32_t ToNative() const;
    std::int32_t ToNative(const KuvCharSet* set) const;
    std::int32_t ToNative(const char* set_name) const;
    // Sets the code from a native byte of the named set.
    void SetNative(char native, const char* set_name);

    int IsAlpha() const;
    int IsDigit() const;
    int IsXDigit() const;
    int IsAlnum() const;
    int IsUpper() const;
    int IsLower() const;
    int IsSpace() const;
    int IsPunct() const;
    int IsGraph() const;
    int IsPrint() const;
    int IsCntrl() const;

    // In place; return the new code.
    char16_t MakeUpper();
    char16_t MakeLower();
    // Into `out`; return `out`.
    CKuvUcChar& ToUpper(CKuvUcChar& out) const;
    CKuvUcChar& ToLower(CKuvUcChar& out) const;

    int Compare(char native) const;
    int Compare(char native, const KuvCharSet* set) const;
    int Compare(char native, const char* set_name) const;
    int Compare(char16_t code) const;
    int Compare(const char16_t* code) const;  // null compares equal
    int Compare(const CKuvUcChar& other) const;
    int CompareNoCase(char native) const;
    int CompareNoCase(char native, const KuvCharSet* set) const;
    int CompareNoCase(char native, const char* set_name) const;
    int CompareNoCase(char16_t code) const;
    int CompareNoCase(const char16_t* code) const;
    int CompareNoCase(const CKuvUcChar& other) const;

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer);

  private:
    char16_t code_ = 0;
};

bool operator==(const CKuvUcChar& a, char native);
bool operator==(const CKuvUcChar& a, char16_t code);
bool operator==(const CKuvUcChar& a, const CKuvUcChar& b);
std::strong_ordering operator<=>(const CKuvUcChar& a, char native);
std::strong_ordering operator<=>(const CKuvUcChar& a, char16_t code);
std::strong_ordering operator<=>(const CKuvUcChar& a, const CKuvUcChar& b);
