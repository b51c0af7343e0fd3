// Values for the value tests, made from their SQL text, and the texts they print.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/number_operators.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/time_value.h"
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

// A maker of a CHARACTER VARYING(length) holding `text`.
inline std::function<Value()> VaryingOf(std::uint32_t length, const char* text) {
    return [=] {
        auto* value = new CKuvCharString(length);
        value->SetVarying();
        return Holding(value, text);
    };
}

// A maker of a TIME(precision) WITH TIME ZONE holding `text`.
inline std::function<Value()> ZonedTimeOf(const char* text, int precision = 0) {
    return [=] {
        auto* value = new CKuvTime(precision);
        value->SetWithTimeZone(1);
        return Holding(value, text);
    };
}

inline std::string Text(const CKuvUcStr& text) {
    std::string out(static_cast<std::size_t>(text.NativeLength()) + 1, '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(out.size() - 1);
    return out;
}

// One value of every numeric class, NULL.
inline std::vector<std::unique_ptr<CKuvNumber>> EveryNumberClass() {
    std::vector<std::unique_ptr<CKuvNumber>> all;
    all.emplace_back(new CKuvSmallint);
    all.emplace_back(new CKuvInteger);
    all.emplace_back(new CKuvNumeric(10, 2));
    all.emplace_back(new CKuvDecimal(10, 2));
    all.emplace_back(new CKuvFloat);
    all.emplace_back(new CKuvReal);
    all.emplace_back(new CKuvDouble);
    return all;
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

// The value's GetText through a buffer of `size` bytes.
inline std::string TextOf(const CKuvValue& value, int size = 80) {
    std::string text(static_cast<std::size_t>(size), '\0');
    value.GetText(text.data(), size);
    return text.c_str();
}

}  // namespace kuv_value_test
