// What the character and bit value tests share: a request context that collects the warnings
// and errors of a test, and small makers of values.
#pragma once

#include <string>
#include <vector>

#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"

namespace kuv_string_test {

// A request context current on the calling thread for the fixture's lifetime.
class Conditions {
  public:
    Conditions() {
        context_.Create(100);
        KuvSetThreadSlot(kKuvSlotContext, &context_);
    }
    ~Conditions() { KuvSetThreadSlot(kKuvSlotContext, nullptr); }
    Conditions(const Conditions&) = delete;
    Conditions& operator=(const Conditions&) = delete;

    // The codes recorded since the last call, oldest first; clears them.
    std::vector<EKuvErrorCode> Take() {
        std::vector<EKuvErrorCode> codes;
        for (int i = 0; i < context_.ConditionCount(); ++i)
            codes.push_back(context_.ConditionAt(i)->code);
        context_.ClearConditions();
        return codes;
    }

  private:
    CKuvRequestContextBase context_;
};

inline std::string Native(const CKuvUcStr& text) {
    std::string out(static_cast<std::size_t>(text.NativeLength()) + 1, '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(out.size() - 1);
    return out;
}

// A character value of declared length `length` holding `text` (NULL for a null text).
inline CKuvCharString Chars(const char* text, std::uint32_t length, bool varying = false) {
    CKuvCharString value(length);
    if (varying) value.SetVarying();
    if (text) value.SetText(text, static_cast<int>(std::string(text).size()));
    return value;
}

// A VARYING value exactly as long as `text`.
inline CKuvCharString Varying(const char* text) {
    return Chars(text, static_cast<std::uint32_t>(std::string(text).size()), true);
}

// The value as SQL sees it (padded), or "NULL".
inline std::string Seen(const CKuvValue& value) {
    CKuvUcStr text;
    return value.GetString(text) ? Native(text) : "NULL";
}

// A bit value of the given binary digits, declared as long as they are unless given.
inline CKuvBitString Bits(const char* digits, std::uint32_t length = 0, bool varying = false) {
    const auto count = static_cast<std::uint32_t>(std::string(digits).size());
    CKuvBitString value(length ? length : (count ? count : 1));
    if (varying) value.SetVarying();
    value.SetBinaryDigits(digits, static_cast<int>(count), nullptr);
    return value;
}

inline std::string Digits(const CKuvBitString& value) {
    CKuvUcStr text;
    return value.GetBinaryDigitsString(text) ? Native(text) : "NULL";
}

}  // namespace kuv_string_test
