// CKuvUcStr: bodies on the own heap, assignment and append with copy on write, search,
// comparison and conversions.
//
// Contents: bodies; construction; access; change; search; comparison; numbers and native text.
#include "sqldriver/runtime/ucstr.h"

#include <cstdlib>
#include <cstring>
#include <functional>

#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucs_text.h"
#include "sqldriver/runtime/unicode_case.h"

namespace {

// Implements a 16-bit string as one pointer to a reference-counted body, with null standing for
// the empty text. Copies share a body, and a change first makes sure that the body belongs to this
// string alone or builds a new one. Assigning and appending measure the incoming text, then let
// AssignUnits or AppendUnits provide room and call back to fill it. Native input passes through a
// resolved character set, and searches and comparisons each end in one common routine that works
// on units.
constexpr char16_t kEmptyText[1] = {0};
constexpr int kNumberBytes = 64;
// Native text of up to this many units compares without a heap block.
constexpr int kShortTextUnits = 63;

// Rounds the length plus its 0 up to a multiple of 8 units: 7 gives 8, and 8 gives 16. Bodies do
// not record their capacity; it is recomputed from the current length, so it may be understated
// after a shorter text was stored but never overstated.
int capacity_for(int length) {
    return (length + 1 + 7) / 8 * 8;
}

// Returns 0 for the case that the raise comes back. Searches subtract 1 from it to get their
// not-found value of -1.
int raise_invalid() {
    KuvRaise(kKuvErrInvalidArguments);
    return 0;
}

}  // namespace

// An unnamed reference falls back to the default set, but a missing or unknown name raises instead
// of falling back. Null can come back after that raise, so callers test the result before
// converting anything.
const KuvCharSet* KuvSetRef::Resolve() const {
    if (!named_) return set_ ? set_ : KuvDefaultCharSet();
    const KuvCharSet* set = name_ ? KuvFindCharSet(name_) : nullptr;
    if (!set) KuvRaise(kKuvErrInvalidArguments);
    return set;
}

// ---- Bodies ----------------------------------------------------------------------------------

CKuvUcStr::Body* CKuvUcStr::NewBody(int length) {
    const std::size_t bytes =
        sizeof(Body) + static_cast<std::size_t>(capacity_for(length)) * sizeof(char16_t);
    // The size is computed in size_t and checked before it is narrowed; a truncated size would
    // allocate a block far too small for the text.
    if (bytes > UINT32_MAX) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
    auto* body = static_cast<Body*>(KuvMemAlloc(static_cast<std::uint32_t>(bytes)));
    if (!body) return nullptr;
    // The units lie directly behind the header in the same block, so one KuvMemFree releases both.
    // The length is left to the caller, which sets it once the text is in place.
    body->buffer = reinterpret_cast<char16_t*>(body + 1);
    body->refs = 1;
    return body;
}

void CKuvUcStr::ReleaseBody() {
    Body* body = body_;
    // The string lets go of the body first, so it reads as empty whether or not other strings
    // still hold the block.
    body_ = nullptr;
    if (!body || --body->refs > 0) return;
    KuvMemFree(body);
}

template <class Fill>
int CKuvUcStr::AssignUnits(int d, Fill&& fill) {
    // An empty text is stored as no body at all, so a body that exists holds at least one unit.
    if (d <= 0) {
        ReleaseBody();
        return 1;
    }
    // A body of its own that is big enough is reused; anything else is replaced.
    const bool reusable = body_ && body_->refs == 1 && capacity_for(d) <= capacity_for(body_->length);
    try {
        if (!reusable) {
            // The old body may be freed here, before `fill` runs. A source that lies inside it
            // must therefore be kept alive by the caller through a second reference.
            ReleaseBody();
            body_ = NewBody(d);
            if (!body_) return 0;
        }
        fill(body_->buffer);
        // The length counts d units and the 0 sits behind them, in the extra unit that
        // capacity_for reserves.
        body_->buffer[d] = 0;
        body_->length = d;
    } catch (...) {
        // A raise while filling leaves half-written units, so the body is dropped and the string
        // becomes empty before the raise travels on.
        ReleaseBody();
        throw;
    }
    return 1;
}

template <class Fill>
int CKuvUcStr::AppendUnits(int d, Fill&& fill) {
    if (d <= 0) return 1;
    if (!body_) return AssignUnits(d, fill);
    const int length = body_->length;
    // A shared body is never extended in place, since the other strings would see the change. With
    // length 5, two more units still fit in 8, while three more need 9 and so a new body of 16.
    if (body_->refs > 1 || capacity_for(length) < capacity_for(length + d)) {
        // The new body is obtained before the old one is released, so a failed allocation leaves
        // the string unchanged.
        Body* body = NewBody(length + d);
        if (!body) return 0;
        std::memcpy(body->buffer, body_->buffer, length * sizeof(char16_t));
        ReleaseBody();
        body_ = body;
    }
    fill(body_->buffer + length);
    body_->length = length + d;
    body_->buffer[body_->length] = 0;
    return 1;
}

void CKuvUcStr::MakePrivate() {
    if (!body_ || body_->refs == 1) return;
    // This extra reference keeps the old units readable after ReleaseBody, while AssignUnits finds
    // no body and builds a fresh one. If that allocation fails the string ends up empty, which
    // callers must check.
    const CKuvUcStr shared(*this);
    const int length = body_->length;
    ReleaseBody();
    AssignUnits(length,
                [&](char16_t* out) { std::memcpy(out, shared.Data(), length * sizeof(char16_t)); });
}

void* CKuvUcStr::operator new(std::size_t size) {
    return CKuvObject::operator new(size);
}
void CKuvUcStr::operator delete(void* pointer) {
    CKuvObject::operator delete(pointer);
}

// ---- Construction ----------------------------------------------------------------------------

CKuvUcStr::CKuvUcStr(const char* text, KuvSetRef set) {
    // A failed conversion is caught here, so the constructor yields an empty string instead of
    // raising.
    KuvTry([&] { Assign(text, set); });
}

CKuvUcStr::CKuvUcStr(const char16_t* text) {
    KuvTry([&] { Assign(text); });
}

CKuvUcStr::CKuvUcStr(const CKuvUcStr& other) {
    Share(other);
}
CKuvUcStr::CKuvUcStr(const CKuvUcStr* other) {
    Share(other);
}
CKuvUcStr::~CKuvUcStr() {
    ReleaseBody();
}

CKuvUcStr& CKuvUcStr::operator=(const CKuvUcStr& other) {
    Share(other);
    return *this;
}
// Null leaves the string as it was, unlike assignment from a null text, which raises.
CKuvUcStr& CKuvUcStr::operator=(const CKuvUcStr* other) {
    Share(other);
    return *this;
}
CKuvUcStr& CKuvUcStr::operator=(const char* text) {
    Assign(text);
    return *this;
}
CKuvUcStr& CKuvUcStr::operator=(const char16_t* text) {
    Assign(text);
    return *this;
}

void CKuvUcStr::Free() {
    ReleaseBody();
}

// ---- Access ----------------------------------------------------------------------------------

const char16_t* CKuvUcStr::Data() const {
    // Never null: an empty string answers with a static 0 unit. The pointer into a body is good
    // only until the string is next changed or freed.
    return body_ ? body_->buffer : kEmptyText;
}
int CKuvUcStr::Length() const {
    return body_ ? body_->length : 0;
}
// Counts the terminator, so "abc" takes 8 bytes, but an empty string reports 0 and not 2.
int CKuvUcStr::ByteSize() const {
    return body_ ? 2 * body_->length + 2 : 0;
}

int CKuvUcStr::NativeLength(KuvSetRef set) const {
    const KuvCharSet* resolved = set.Resolve();
    return resolved ? KuvUcsNativeLength(Data(), Length(), resolved) : 0;
}

int CKuvUcStr::NativeLengthStrict(KuvSetRef set) const {
    const KuvCharSet* resolved = set.Resolve();
    return resolved ? KuvUcsNativeLengthStrict(Data(), Length(), resolved) : 0;
}

const char16_t* CKuvUcStr::At(int i) const {
    if (!body_) return kEmptyText;
    // The index equal to the length is allowed and yields the terminating 0. A string without a
    // body skips this check and gives the empty text for any index.
    if (i < 0 || i > body_->length) {
        KuvRaise(kKuvErrIndexOutOfRange);
        return kEmptyText;
    }
    return body_->buffer + i;
}

int CKuvUcStr::SetAt(int i, char16_t unit) {
    if (!body_) {
        KuvRaise(kKuvErrInvalidUcStr);
        return 0;
    }
    if (i < 0 || i > body_->length) {
        KuvRaise(kKuvErrIndexOutOfRange);
        return 0;
    }
    // Separates this string from its sharers before the write, so that copies keep their old unit.
    MakePrivate();
    if (!body_) return 0;
    // The length stays as it is even when a 0 is stored, so Length() then counts past the point
    // where readers of bare text stop.
    body_->buffer[i] = unit;
    return 1;
}

int CKuvUcStr::SetAt(int i, const char16_t* unit) {
    // The unit is read before the body can be replaced, so the pointer may lead into this string's
    // own text.
    return unit ? SetAt(i, *unit) : raise_invalid();
}

int CKuvUcStr::SetAtNative(int i, std::uint32_t code, KuvSetRef set) {
    const KuvCharSet* resolved = set.Resolve();
    return resolved ? SetAt(i, KuvNativeCharToUcs(code, resolved)) : 0;
}

void CKuvUcStr::ToUpper() {
    // Rewriting the first unit with itself changes nothing but makes the body private, so the loop
    // can map in place without touching copies. A failure ends the call there.
    if (!body_ || !SetAt(0, body_->buffer[0])) return;
    for (int i = 0; i < body_->length; ++i) body_->buffer[i] = KuvUcToUpper(body_->buffer[i]);
}

void CKuvUcStr::ToLower() {
    if (!body_ || !SetAt(0, body_->buffer[0])) return;
    for (int i = 0; i < body_->length; ++i) body_->buffer[i] = KuvUcToLower(body_->buffer[i]);
}

void CKuvUcStr::CopyUnits(char16_t* buffer, int count) const {
    if (!buffer || count <= 0) return;
    // The 0 is copied only if it fits: for "abc", a count of 10 copies 4 units, while a count of 3
    // copies the letters without a terminator.
    const int units = Length() + 1 < count ? Length() + 1 : count;
    std::memcpy(buffer, Data(), units * sizeof(char16_t));
}

// ---- Change ----------------------------------------------------------------------------------

int CKuvUcStr::AssignN(const char* text, int n, KuvSetRef set) {
    if (!text) return raise_invalid();
    const KuvCharSet* resolved = set.Resolve();
    if (!resolved) return 0;
    // Measuring comes before the body is touched, so a raise at this point leaves the old text
    // intact.
    const int d = KuvNativeUcsLength(text, n, resolved);
    // One unit more than d is offered for the terminator, which AssignUnits has reserved.
    return AssignUnits(d, [&](char16_t* out) { KuvNativeToUcs(out, d + 1, text, n, resolved); });
}

int CKuvUcStr::Assign(const char* text, KuvSetRef set) {
    return AssignN(text, -1, set);
}

int CKuvUcStr::AssignN(const char16_t* text, int n) {
    if (!text) return raise_invalid();
    int d = 0;
    while ((n < 0 || d < n) && text[d]) ++d;
    // A text inside this string's own body is kept alive by a second reference; any other
    // text leaves the body to this string alone, so that its buffer is reused when it is big
    // enough.
    const std::less_equal<const char16_t*> not_after;
    // std::less_equal gives a consistent order even for unrelated pointers, which the built-in
    // comparison does not promise.
    const bool own_text = body_ && not_after(body_->buffer, text) &&
                          not_after(text, body_->buffer + body_->length);
    // With the second reference the body is no longer reusable. Assigning a string its own text
    // from unit 2 therefore copies from the old body into a new one, and the old one goes when
    // `keep` ends.
    const CKuvUcStr keep = own_text ? *this : CKuvUcStr();
    return AssignUnits(d, [&](char16_t* out) { std::memcpy(out, text, d * sizeof(char16_t)); });
}

int CKuvUcStr::Assign(const char16_t* text) {
    return AssignN(text, -1);
}

int CKuvUcStr::AssignLeft(const CKuvUcStr& other, int n) {
    // A count that covers the whole source avoids cutting, so the body can be shared or copied as
    // it is.
    if (n >= other.Length()) {
        // A body of its own that is big enough takes a copy: sharing would only make the next
        // change of either string take a new body.
        const int length = other.Length();
        if (length > 0 && body_ && body_ != other.body_ && body_->refs == 1 &&
            capacity_for(length) <= capacity_for(body_->length)) {
            return AssignUnits(length, [&](char16_t* out) {
                std::memcpy(out, other.Data(), length * sizeof(char16_t));
            });
        }
        Share(other);
        return 1;
    }
    // Negative counts become 0 and so empty the string; passed on unchanged, they would mean the
    // whole text to AssignN.
    return AssignN(other.Data(), n < 0 ? 0 : n);
}

int CKuvUcStr::AssignLeft(const CKuvUcStr* other, int n) {
    return other ? AssignLeft(*other, n) : raise_invalid();
}

void CKuvUcStr::Share(const CKuvUcStr& other) {
    Body* body = other.body_;
    // The new reference is counted before the old one is dropped. In the other order, assigning a
    // string to itself would free its only body and then keep the pointer.
    if (body) ++body->refs;
    ReleaseBody();
    body_ = body;
}

void CKuvUcStr::Share(const CKuvUcStr* other) {
    if (other) Share(*other);
}

int CKuvUcStr::Append(const char* text, int n, KuvSetRef set) {
    if (!text) return raise_invalid();
    const KuvCharSet* resolved = set.Resolve();
    if (!resolved) return 0;
    const int d = KuvNativeUcsLength(text, n, resolved);
    // Only d units are offered here, because AppendUnits writes the terminator itself.
    return AppendUnits(d, [&](char16_t* out) { KuvNativeToUcs(out, d, text, n, resolved); });
}

int CKuvUcStr::Append(const char* text, KuvSetRef set) {
    return Append(text, -1, set);
}

int CKuvUcStr::AppendUcs(const char16_t* text, int n) {
    if (!text) return raise_invalid();
    int d = 0;
    while ((n < 0 || d < n) && text[d]) ++d;
    // Text that lies in this string's own body is kept alive by a second reference, which
    // makes the append copy into a new body; other text is appended in place when it fits.
    const bool own = body_ && std::less_equal<const char16_t*>()(body_->buffer, text) &&
                     std::less_equal<const char16_t*>()(text, body_->buffer + body_->length);
    const CKuvUcStr keep = own ? CKuvUcStr(*this) : CKuvUcStr();
    return AppendUnits(d, [&](char16_t* out) { std::memcpy(out, text, d * sizeof(char16_t)); });
}

int CKuvUcStr::AppendStr(const CKuvUcStr& other, int n) {
    const CKuvUcStr source(other);  // the other may be this string
    return AppendUcs(source.Data(), n);
}

int CKuvUcStr::AppendStr(const CKuvUcStr* other, int n) {
    return other ? AppendStr(*other, n) : raise_invalid();
}

int CKuvUcStr::AppendChar(char16_t unit) {
    // Appending 0 succeeds without effect, so no terminator ends up in the middle of the text by
    // this route.
    if (unit == 0) return 1;
    return AppendUnits(1, [&](char16_t* out) { *out = unit; });
}

int CKuvUcStr::AppendChar(const char16_t* unit) {
    return unit ? AppendChar(*unit) : 1;
}

int CKuvUcStr::AppendCharNative(std::uint32_t code, KuvSetRef set) {
    const KuvCharSet* resolved = set.Resolve();
    return resolved ? AppendChar(KuvNativeCharToUcs(code, resolved)) : 0;
}

// ---- Search ----------------------------------------------------------------------------------

// The needle is compared at each position; after a partial match of j units the scan moves on
// by min(j, s), s being where the needle first repeats its first unit.
int CKuvUcStr::Search(const char16_t* needle, int m, bool last) const {
    const int n = Length();
    // An empty needle is found at 0 in an empty string only; in any other text it gives -1.
    if (m == 0) return n == 0 ? 0 : -1;
    const char16_t* text = Data();
    int s = 1;
    while (s < m && needle[s] != needle[0]) ++s;
    int found = -1;
    for (int p = 0; p < n;) {
        int j = 0;
        while (j < m && p + j < n && text[p + j] == needle[j]) ++j;
        if (j == m) {
            if (!last) return p;
            found = p;
        }
        // The skipped positions matched needle units that differ from its first one, so no match
        // can start there. For "abac" s is 2, and after three matching units the scan moves on by
        // 2. A full match moves by s as well, so overlapping matches are found: the last "abab" in
        // "ababab" is at 2.
        p += j == 0 ? 1 : (j < s ? j : s);
    }
    return found;
}

int CKuvUcStr::Find(const CKuvUcStr& needle) const {
    const CKuvUcStr keep(needle);
    return Search(keep.Data(), keep.Length(), false);
}
int CKuvUcStr::Find(const CKuvUcStr* needle) const {
    return needle ? Find(*needle) : raise_invalid() - 1;
}
int CKuvUcStr::Find(const char16_t* needle) const {
    return needle ? Search(needle, KuvUcsLen(needle), false) : raise_invalid() - 1;
}
int CKuvUcStr::Find(const char* needle, KuvSetRef set) const {
    if (!needle) return raise_invalid() - 1;
    // A needle that fails to convert becomes empty and then follows the empty-needle rule of
    // Search.
    const CKuvUcStr converted(needle, set);
    return Find(converted);
}

int CKuvUcStr::FindLast(const CKuvUcStr& needle) const {
    const CKuvUcStr keep(needle);
    return Search(keep.Data(), keep.Length(), true);
}
int CKuvUcStr::FindLast(const CKuvUcStr* needle) const {
    return needle ? FindLast(*needle) : raise_invalid() - 1;
}
int CKuvUcStr::FindLast(const char16_t* needle) const {
    return needle ? Search(needle, KuvUcsLen(needle), true) : raise_invalid() - 1;
}
int CKuvUcStr::FindLast(const char* needle, KuvSetRef set) const {
    if (!needle) return raise_invalid() - 1;
    const CKuvUcStr converted(needle, set);
    return FindLast(converted);
}

int CKuvUcStr::FindChar(char16_t unit) const {
    // Unit 0 stands for the terminator, whose position is the length; the backward search answers
    // the same.
    if (unit == 0) return Length();
    const char16_t* text = Data();
    for (int i = 0; i < Length(); ++i) {
        if (text[i] == unit) return i;
    }
    return -1;
}
int CKuvUcStr::FindChar(const char16_t* unit) const {
    return unit ? FindChar(*unit) : raise_invalid() - 1;
}
int CKuvUcStr::FindCharNative(std::uint32_t code, KuvSetRef set) const {
    const KuvCharSet* resolved = set.Resolve();
    // A set that does not resolve gives -1, the same as a character that is not there.
    return resolved ? FindChar(KuvNativeCharToUcs(code, resolved)) : -1;
}

int CKuvUcStr::FindLastChar(char16_t unit) const {
    if (unit == 0) return Length();
    const char16_t* text = Data();
    for (int i = Length() - 1; i >= 0; --i) {
        if (text[i] == unit) return i;
    }
    return -1;
}
int CKuvUcStr::FindLastChar(const char16_t* unit) const {
    return unit ? FindLastChar(*unit) : raise_invalid() - 1;
}
int CKuvUcStr::FindLastCharNative(std::uint32_t code, KuvSetRef set) const {
    const KuvCharSet* resolved = set.Resolve();
    return resolved ? FindLastChar(KuvNativeCharToUcs(code, resolved)) : -1;
}

// ---- Comparison ------------------------------------------------------------------------------

int CKuvUcStr::CompareUnits(const char16_t* text, int length, int n, bool no_case) const {
    // A zero count is refused only when both sides have text; if either is empty, KuvUcsOrder
    // decides without looking at n.
    if (n == 0 && Length() > 0 && length > 0) return raise_invalid();
    return KuvUcsOrder(Data(), Length(), text, length, n, no_case ? KuvUcToUpper : nullptr);
}

int CKuvUcStr::CompareNative(const char* text, int n, KuvSetRef set, bool no_case) const {
    if (!text) return raise_invalid();
    // A short text is decoded on the stack, a longer one into a string; a text that cannot be
    // decoded compares as empty, as the converting constructor leaves it.
    char16_t local[kShortTextUnits + 1] = {};
    const char16_t* units = local;
    int length = 0;
    CKuvUcStr longer;
    const int decoded = KuvTry([&] {
        const KuvCharSet* resolved = set.Resolve();
        if (!resolved) return;
        const int d = KuvNativeUcsLength(text, -1, resolved);
        // 63 units and their 0 fill the 64-unit local array exactly; a text of 64 units goes to
        // the heap.
        if (d > kShortTextUnits) {
            // `longer` is declared outside the lambda because `units` points into its body until
            // the comparison at the end has run.
            longer.AssignN(text, -1, resolved);
            units = longer.Data();
            length = longer.Length();
            return;
        }
        KuvNativeToUcs(local, d + 1, text, -1, resolved);
        length = d;
    });
    if (!decoded) {
        // A raise can come after some units were already written, so both the pointer and the
        // length are set back to the empty text.
        units = kEmptyText;
        length = 0;
    }
    return CompareUnits(units, length, n, no_case);
}

int CKuvUcStr::Compare(const CKuvUcStr& other) const {
    return CompareUnits(other.Data(), other.Length(), -1, false);
}
int CKuvUcStr::Compare(const CKuvUcStr* other) const {
    return other ? Compare(*other) : raise_invalid();
}
int CKuvUcStr::Compare(const char16_t* text) const {
    return text ? CompareUnits(text, KuvUcsLen(text), -1, false) : raise_invalid();
}
int CKuvUcStr::Compare(const char* text, KuvSetRef set) const {
    return CompareN(text, -1, set);
}

int CKuvUcStr::CompareN(const CKuvUcStr& other, int n) const {
    return CompareUnits(other.Data(), other.Length(), n, false);
}
int CKuvUcStr::CompareN(const char16_t* text, int n) const {
    return text ? CompareUnits(text, KuvUcsLen(text), n, false) : raise_invalid();
}
int CKuvUcStr::CompareN(const char* text, int n, KuvSetRef set) const {
    return CompareNative(text, n, set, false);
}

int CKuvUcStr::CompareNoCase(const CKuvUcStr& other) const {
    return CompareUnits(other.Data(), other.Length(), -1, true);
}
int CKuvUcStr::CompareNoCase(const CKuvUcStr* other) const {
    return other ? CompareNoCase(*other) : raise_invalid();
}
int CKuvUcStr::CompareNoCase(const char16_t* text) const {
    return text ? CompareUnits(text, KuvUcsLen(text), -1, true) : raise_invalid();
}
int CKuvUcStr::CompareNoCase(const char* text, KuvSetRef set) const {
    return CompareNoCaseN(text, -1, set);
}

int CKuvUcStr::CompareNoCaseN(const CKuvUcStr& other, int n) const {
    return CompareUnits(other.Data(), other.Length(), n, true);
}
int CKuvUcStr::CompareNoCaseN(const char16_t* text, int n) const {
    return text ? CompareUnits(text, KuvUcsLen(text), n, true) : raise_invalid();
}
int CKuvUcStr::CompareNoCaseN(const char* text, int n, KuvSetRef set) const {
    return CompareNative(text, n, set, true);
}

namespace {
// Reduces the unit difference to its sign, so the operators order strings exactly as Compare does.
std::strong_ordering order_of(int difference) {
    return difference <=> 0;
}
}  // namespace

bool operator==(const CKuvUcStr& a, const CKuvUcStr& b) {
    return a.Compare(b) == 0;
}
bool operator==(const CKuvUcStr& a, const CKuvUcStr* b) {
    return a.Compare(b) == 0;
}
bool operator==(const CKuvUcStr& a, const char* b) {
    return a.Compare(b) == 0;
}
bool operator==(const CKuvUcStr& a, const char16_t* b) {
    return a.Compare(b) == 0;
}
std::strong_ordering operator<=>(const CKuvUcStr& a, const CKuvUcStr& b) {
    return order_of(a.Compare(b));
}
std::strong_ordering operator<=>(const CKuvUcStr& a, const CKuvUcStr* b) {
    return order_of(a.Compare(b));
}
std::strong_ordering operator<=>(const CKuvUcStr& a, const char* b) {
    return order_of(a.Compare(b));
}
std::strong_ordering operator<=>(const CKuvUcStr& a, const char16_t* b) {
    return order_of(a.Compare(b));
}

// ---- Numbers and native text -----------------------------------------------------------------

namespace {

// The text in the default set, at most kNumberBytes bytes, for the run-time library's parsers.
struct NumberText {
    char bytes[kNumberBytes + 1];
    explicit NumberText(const CKuvUcStr& s) {
        KuvUcsToNative(bytes, sizeof bytes, s.Data(), -1, nullptr);
    }
    // The units whose native form lies within the first `consumed` bytes.
    static int units_in(const CKuvUcStr& s, int consumed) {
        // Turns a byte count from the parser back into units, since one unit may take several
        // native bytes. If the first two units take 2 and 1 bytes, 3 consumed bytes are 2 units.
        int units = 0;
        for (int bytes = 0; units < s.Length(); ++units) {
            bytes += KuvUcsNativeLength(s.Data() + units, 1, nullptr);
            // Leaving before the counter is raised excludes a unit that is only partly covered.
            if (bytes > consumed) break;
        }
        return units;
    }
};

}  // namespace

std::int32_t CKuvUcStr::ToLong(int* consumed, int base) const {
    NumberText number(*this);
    char* end = number.bytes;
    const long value = std::strtol(number.bytes, &end, base);
    // When no number is found, strtol sets `end` to the start, so `consumed` becomes 0 along with
    // the value 0. A caller can thus tell a missing number from a real zero.
    if (consumed) *consumed = NumberText::units_in(*this, static_cast<int>(end - number.bytes));
    return static_cast<std::int32_t>(value);
}

int CKuvUcStr::ToInt() const {
    return ToLong();
}

double CKuvUcStr::ToDouble(int* consumed) const {
    NumberText number(*this);
    char* end = number.bytes;
    // strtod follows the C locale in force, so the accepted decimal point depends on the process's
    // locale setting.
    const double value = std::strtod(number.bytes, &end);
    if (consumed) *consumed = NumberText::units_in(*this, static_cast<int>(end - number.bytes));
    return value;
}

int CKuvUcStr::ToNative(char* buffer, int size, KuvSetRef set) const {
    if (!buffer) return raise_invalid();
    if (size <= 0) return 0;
    // Written before the set is resolved, so that the caller holds an ended, empty text even if
    // the name is unknown.
    buffer[0] = '\0';
    const KuvCharSet* resolved = set.Resolve();
    if (!resolved) return 0;
    // One byte is held back for the '\0'. A size of 1 therefore yields just the terminator, and
    // the returned count leaves the terminator out.
    const int written = KuvUcsToNative(buffer, size - 1, Data(), Length(), resolved);
    buffer[written] = '\0';
    return written;
}

int CKuvUcStr::ToNativeStrict(char* buffer, int size, KuvSetRef set) const {
    if (!buffer) return raise_invalid();
    if (size <= 0) return 0;
    // Keeps the same buffer rules as ToNative: ended from the start, one byte reserved, and 0
    // returned when nothing could be converted.
    buffer[0] = '\0';
    const KuvCharSet* resolved = set.Resolve();
    if (!resolved) return 0;
    const int written = KuvUcsToNativeStrict(buffer, size - 1, Data(), Length(), resolved);
    buffer[written] = '\0';
    return written;
}
