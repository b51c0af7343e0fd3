// Values for the descriptor and operator tests, made from their SQL text.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/value.h"

namespace kuv_value_test {

using Value = std::unique_ptr<CKuvValue>;

// `value` holding `text` (read by its SetText); NULL when `text` is null.
template <class T>
Value Holding(T* value, const char* text) {
    Value owned(value);
    if (text) {
        EXPECT_EQ(Raised([&] { owned->SetText(text, static_cast<int>(std::strlen(text))); }), 0)
            << text;
    }
    return owned;
}

// A maker of a new T(args...) holding `text`.
template <class T, class... Args>
std::function<Value()> Of(const char* text, Args... args) {
    return [=] { return Holding(new T(args...), text); };
}

inline std::string Text(const CKuvUcStr& text) {
    std::string out(static_cast<std::size_t>(text.NativeLength()) + 1, '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(out.size() - 1);
    return out;
}

inline std::string Literal(const CKuvValue& value) {
    CKuvUcStr out;
    value.GetLiteral(out);
    return Text(out);
}

inline std::string TypeName(const CKuvValue& value) {
    CKuvUcStr out;
    value.GetTypeName(out);
    return Text(out);
}

}  // namespace kuv_value_test
