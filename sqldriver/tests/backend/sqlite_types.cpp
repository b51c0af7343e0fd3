// Reading declared SQLite column types as value types.
#include "sqldriver/tests/backend/sqlite_types.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"

namespace {

// The words of the name (upper case) and the numbers in its parentheses.
void Split(const std::string& declared, std::string* words, std::vector<int>* numbers) {
    std::string text;
    for (char c : declared) text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    const auto open = text.find('(');
    const auto close = text.find(')');
    std::string arguments;
    if (open != std::string::npos && close != std::string::npos && close > open) {
        arguments = text.substr(open + 1, close - open - 1);
        text = text.substr(0, open) + " " + text.substr(close + 1);
    }
    std::istringstream word_stream(text);
    std::string word;
    while (word_stream >> word) *words += (words->empty() ? "" : " ") + word;
    std::replace(arguments.begin(), arguments.end(), ',', ' ');
    std::istringstream number_stream(arguments);
    int n = 0;
    while (number_stream >> n) numbers->push_back(n);
}

int At(const std::vector<int>& numbers, std::size_t i, int otherwise) {
    return i < numbers.size() ? numbers[i] : otherwise;
}

template <class Text>
CKuvValue* NewText(int length, bool varying) {
    auto* text = new Text(static_cast<std::uint32_t>(length));
    if (varying) text->SetVarying();
    return text;
}

}  // namespace

CKuvValue* KuvSqliteColumnType(const std::string& declared) {
    std::string name;
    std::vector<int> n;
    Split(declared, &name, &n);
    const auto p = [&](std::size_t i, int otherwise) {
        return static_cast<std::uint32_t>(At(n, i, otherwise));
    };
    if (name == "INTEGER" || name == "INT") return new CKuvInteger;
    if (name == "SMALLINT") return new CKuvSmallint;
    if (name == "NUMERIC") return new CKuvNumeric(p(0, 12), p(1, 0));
    if (name == "DECIMAL" || name == "DEC") return new CKuvDecimal(p(0, 12), p(1, 0));
    if (name == "REAL") return new CKuvReal;
    if (name == "FLOAT") return new CKuvFloat(p(0, 53));
    if (name == "DOUBLE PRECISION") return new CKuvDouble;
    if (name == "CHARACTER" || name == "CHAR") return NewText<CKuvCharString>(At(n, 0, 1), false);
    if (name == "VARCHAR" || name == "CHARACTER VARYING" || name == "CHAR VARYING") {
        return NewText<CKuvCharString>(At(n, 0, 1), true);
    }
    if (name == "BIT") return NewText<CKuvBitString>(At(n, 0, 1), false);
    if (name == "BIT VARYING") return NewText<CKuvBitString>(At(n, 0, 1), true);
    if (name == "DATE") return new CKuvDate;
    const bool zone = name.size() > 15 && name.ends_with(" WITH TIME ZONE");
    const std::string base = zone ? name.substr(0, name.size() - 15) : name;
    if (base == "TIME") {
        auto* time = new CKuvTime(At(n, 0, 0));
        time->SetWithTimeZone(zone ? 1 : 0);
        return time;
    }
    if (base == "TIMESTAMP") {
        auto* stamp = new CKuvTimestamp(At(n, 0, 6));
        stamp->SetWithTimeZone(zone ? 1 : 0);
        return stamp;
    }
    return nullptr;
}

std::string KuvSqliteNative(const CKuvUcStr& text) {
    std::string out(static_cast<std::size_t>(4 * text.Length() + 1), '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}
