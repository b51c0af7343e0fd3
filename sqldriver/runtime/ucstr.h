// CKuvUcStr, the database driver's string: 16-bit (UCS-2) text in a body shared by reference
// count, copied on write.
//
// Empty and null are one state: a string with no units holds no body, and Data() then gives a
// shared empty text (never null). A buffer for length L holds round8(L + 1) units; it is regrown
// when the new length needs more. Bodies are shared without a lock: strings that share one
// belong to one thread at a time.
//
// Native (8-bit) text is converted through a character set given as a KuvSetRef: the default
// set, a set named by 8-bit text (loaded on first use; a name that cannot be loaded raises what
// KuvFindCharSet raises, 40988 for one kuv.ini does not define) or a set table. Unrepresentable
// characters become "\U+XXXX" escapes; the Strict forms raise 8725 instead.
//
// Failures raise: 40971 null text pointers and null checked pointers, 40977 an index beyond the
// length, 40978 SetAt on an empty string, 40968 from the heap. A failed assignment leaves the
// string empty, a failed append leaves it unchanged.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

struct KuvCharSet;

// A character set argument: the default set, a name, or a set table.
class KuvSetRef {
  public:
    KuvSetRef() = default;
    // Implicit, so that a set table or a name can be passed wherever a set is taken.
    KuvSetRef(const KuvCharSet* set) : set_(set) {}
    KuvSetRef(const char* name) : name_(name), named_(true) {}
    // The set; for a name that cannot be loaded raises (KuvFindCharSet, then 40971) and, when
    // that returns, gives null.
    const KuvCharSet* Resolve() const;

  private:
    const KuvCharSet* set_ = nullptr;
    const char* name_ = nullptr;
    bool named_ = false;
};

class CKuvUcStr {
  public:
    CKuvUcStr() = default;
    // The converting constructors catch their own failures: the string then stays empty.
    CKuvUcStr(const char* text, KuvSetRef set = {});
    CKuvUcStr(const char16_t* text);
    CKuvUcStr(const CKuvUcStr& other);
    explicit CKuvUcStr(const CKuvUcStr* other);  // shares, or empty for null
    ~CKuvUcStr();

    CKuvUcStr& operator=(const CKuvUcStr& other);
    CKuvUcStr& operator=(const CKuvUcStr* other);
    CKuvUcStr& operator=(const char* text);
    CKuvUcStr& operator=(const char16_t* text);

    // Releases the body; the string is empty.
    void Free();

    const char16_t* Data() const;
    int Length() const;
    int ByteSize() const;  // 2 x length + 2, 0 when empty
    int NativeLength(KuvSetRef set = {}) const;
    int NativeLengthStrict(KuvSetRef set = {}) const;

    // Unit i for 0 <= i <= length (length: the terminator); 40977 beyond.
    const char16_t* At(int i) const;
    // Stores a unit at i (40978 on an empty string, 40977 for i beyond the length); a shared
    // body is copied first. The native form converts a native code through the set; the pointer
    // form raises 40971 for null.
    int SetAt(int i, char16_t unit);
    int SetAt(int i, const char16_t* unit);
    int SetAtNative(int i, std::uint32_t code, KuvSetRef set = {});

    void ToUpper();
    void ToLower();

    // The text read as a number by the run-time library's conversions (after conversion to the
    // default set, at most 64 bytes); `consumed` receives the units read.
    std::int32_t ToLong(int* consumed = nullptr, int base = 10) const;
    int ToInt() const;
    double ToDouble(int* consumed = nullptr) const;

    // Converts into `buffer` of `size` bytes, cut so that a NUL always follows within it;
    // 40971 for null. Returns the bytes written, the NUL not counted.
    int ToNative(char* buffer, int size, KuvSetRef set = {}) const;
    int ToNativeStrict(char* buffer, int size, KuvSetRef set = {}) const;

    // Copies min(length + 1, count) units; nothing for null or count <= 0.
    void CopyUnits(char16_t* buffer, int count) const;

    // Assignment from native text (all, or at most n bytes) or 16-bit text (all, or at most n
    // units). Null text raises 40971. Returns 1.
    int Assign(const char* text, KuvSetRef set = {});
    int Assign(const char16_t* text);
    int AssignN(const char* text, int n, KuvSetRef set = {});
    int AssignN(const char16_t* text, int n);
    // The first n units of `other`; when n >= its length, shares its body unless this string's
    // own body can take a copy.
    int AssignLeft(const CKuvUcStr& other, int n);
    int AssignLeft(const CKuvUcStr* other, int n);

    // Shares the other's body (null pointer: ignored).
    void Share(const CKuvUcStr& other);
    void Share(const CKuvUcStr* other);

    // Appending to an empty string assigns; appending nothing (or the unit 0) changes nothing.
    // n < 0: all of the text.
    int Append(const char* text, KuvSetRef set = {});
    int Append(const char* text, int n, KuvSetRef set = {});
    int AppendUcs(const char16_t* text, int n = -1);
    int AppendStr(const CKuvUcStr& other, int n = -1);
    int AppendStr(const CKuvUcStr* other, int n = -1);  // 40971 for null
    int AppendChar(char16_t unit);
    int AppendChar(const char16_t* unit);  // null appends nothing
    int AppendCharNative(std::uint32_t code, KuvSetRef set = {});

    // Unit positions, -1 when absent. An empty needle is found (at 0) only in an empty text.
    int Find(const CKuvUcStr& needle) const;
    int Find(const CKuvUcStr* needle) const;  // 40971 for null
    int Find(const char16_t* needle) const;
    int Find(const char* needle, KuvSetRef set = {}) const;
    int FindLast(const CKuvUcStr& needle) const;
    int FindLast(const CKuvUcStr* needle) const;
    int FindLast(const char16_t* needle) const;
    int FindLast(const char* needle, KuvSetRef set = {}) const;
    int FindChar(char16_t unit) const;         // the unit 0 gives the length
    int FindChar(const char16_t* unit) const;  // 40971 for null
    int FindCharNative(std::uint32_t code, KuvSetRef set = {}) const;
    int FindLastChar(char16_t unit) const;
    int FindLastChar(const char16_t* unit) const;
    int FindLastCharNative(std::uint32_t code, KuvSetRef set = {}) const;

    // Negative, 0 or positive; an empty operand sorts before a non-empty one. The N forms look
    // at most n units (n = 0 raises 40971 when both are non-empty); NoCase maps both sides to
    // upper case first.
    int Compare(const CKuvUcStr& other) const;
    int Compare(const CKuvUcStr* other) const;  // 40971 for null
    int Compare(const char16_t* text) const;
    int Compare(const char* text, KuvSetRef set = {}) const;
    int CompareN(const CKuvUcStr& other, int n) const;
    int CompareN(const char16_t* text, int n) const;
    int CompareN(const char* text, int n, KuvSetRef set = {}) const;
    int CompareNoCase(const CKuvUcStr& other) const;
    int CompareNoCase(const CKuvUcStr* other) const;
    int CompareNoCase(const char16_t* text) const;
    int CompareNoCase(const char* text, KuvSetRef set = {}) const;
    int CompareNoCaseN(const CKuvUcStr& other, int n) const;
    int CompareNoCaseN(const char16_t* text, int n) const;
    int CompareNoCaseN(const char* text, int n, KuvSetRef set = {}) const;

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer);

  private:
    // A body and its buffer are one block of the own heap, the buffer right behind the body.
    struct Body {
        char16_t* buffer;     // length units and a 0
        std::int32_t refs;    // strings sharing the body
        std::int32_t length;  // >= 1
    };

    // A body with room for `length` units (and the 0), shared by no other string yet.
    static Body* NewBody(int length);
    void ReleaseBody();
    // Sets the text to `d` units written by `fill` into the new buffer (steps of assignment).
    template <class Fill>
    int AssignUnits(int d, Fill&& fill);
    // Appends `d` units written by `fill` behind the current text.
    template <class Fill>
    int AppendUnits(int d, Fill&& fill);
    // Takes a private copy of a shared body.
    void MakePrivate();
    int Search(const char16_t* needle, int m, bool last) const;
    int CompareUnits(const char16_t* text, int length, int n, bool no_case) const;
    int CompareNative(const char* text, int n, KuvSetRef set, bool no_case) const;

    Body* body_ = nullptr;
};

// Relations in the order written (either operand may come first), between strings, a string
// and a checked string pointer (40971 for null), 8-bit text (default set) and 16-bit text.
bool operator==(const CKuvUcStr& a, const CKuvUcStr& b);
bool operator==(const CKuvUcStr& a, const CKuvUcStr* b);
bool operator==(const CKuvUcStr& a, const char* b);
bool operator==(const CKuvUcStr& a, const char16_t* b);
std::strong_ordering operator<=>(const CKuvUcStr& a, const CKuvUcStr& b);
std::strong_ordering operator<=>(const CKuvUcStr& a, const CKuvUcStr* b);
std::strong_ordering operator<=>(const CKuvUcStr& a, const char* b);
std::strong_ordering operator<=>(const CKuvUcStr& a, const char16_t* b);
