// Reading declared SQLite column types as value types.
#include "sqldriver/tests/backend/sqlite_types.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// The words of the name (upper case) and the numbers in its parentheses.
void Split(const std::string& declared, std::string* words, std::vector<int>* numbers) {
    std::string text;
    // The cast to unsigned char keeps toupper defined for bytes above 127, which a plain char may
    // hold as negative numbers.
    for (char c : declared) text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    const auto open = text.find('(');
    const auto close = text.find(')');
    std::string arguments;
    // Without an opening and a closing parenthesis in this order the name stays whole and no
    // numbers are read, so the callers' defaults apply.
    if (open != std::string::npos && close != std::string::npos && close > open) {
        arguments = text.substr(open + 1, close - open - 1);
        // The text after the parentheses is kept: "TIME(2) WITH TIME ZONE" loses only its "(2)".
        // The blank put in keeps the words apart, and the loop below joins them with single
        // blanks, so names compare equal however they were spaced.
        text = text.substr(0, open) + " " + text.substr(close + 1);
    }
    std::istringstream word_stream(text);
    std::string word;
    while (word_stream >> word) *words += (words->empty() ? "" : " ") + word;
    // With commas as blanks, "9, 2" and "9,2" both read as 9 and 2. Reading ends at the first
    // thing that is not a number.
    std::replace(arguments.begin(), arguments.end(), ',', ' ');
    std::istringstream number_stream(arguments);
    int n = 0;
    while (number_stream >> n) numbers->push_back(n);
}

// A missing number takes the default of its type: NUMERIC(9) has precision 9 and, for want of a
// second number, scale 0.
int At(const std::vector<int>& numbers, std::size_t i, int otherwise) {
    return i < numbers.size() ? numbers[i] : otherwise;
}

// The interval code of the fields after "INTERVAL ", their precisions taken out; 0 for none.
int IntervalCode(const std::string& fields) {
    // Names are compared whole, so the fields must come in upper case and joined by single blanks,
    // as NewInterval joins them.
    static const std::pair<const char*, int> kCodes[] = {
        {"YEAR", kKuvYear},
        {"MONTH", kKuvMonth},
        {"YEAR TO MONTH", kKuvYearToMonth},
        {"DAY", kKuvDay},
        {"HOUR", kKuvHour},
        {"MINUTE", kKuvMinute},
        {"SECOND", kKuvSecond},
        {"DAY TO HOUR", kKuvDayToHour},
        {"DAY TO MINUTE", kKuvDayToMinute},
        {"DAY TO SECOND", kKuvDayToSecond},
        {"HOUR TO MINUTE", kKuvHourToMinute},
        {"HOUR TO SECOND", kKuvHourToSecond},
        {"MINUTE TO SECOND", kKuvMinuteToSecond},
    };
    for (const auto& [name, code] : kCodes) {
        if (fields == name) return code;
    }
    return 0;
}

// An interval type: "INTERVAL <fields>", a precision after a field as in "INTERVAL DAY(3) TO
// SECOND(2)" or "INTERVAL SECOND(4, 3)": the first field's is the leading precision, SECOND's
// last the fractional one; null when it is none.
CKuvValue* NewInterval(const std::string& declared) {
    // The place of a number among the words decides which precision it is, so the numbers stay in
    // the text here instead of being gathered apart as in Split: "INTERVAL DAY(3) TO SECOND(2)"
    // reads as "INTERVAL DAY 3 TO SECOND 2".
    std::string text;
    for (char c : declared) {
        text.push_back(c == '(' || c == ')' || c == ',' ? ' '
                                                         : static_cast<char>(std::toupper(
                                                               static_cast<unsigned char>(c))));
    }
    std::istringstream words(text);
    std::string word, fields;
    if (!(words >> word) || word != "INTERVAL") return nullptr;
    // These stand when the declaration gives no precision.
    int leading = 2, fractional = 6;
    int field_count = 0, numbers_after_field = 0;
    // field_count counts every word after INTERVAL, TO included. In DAY(3) TO SECOND(2) the 3
    // comes at count 1 and is the leading precision, the 2 at count 3 and is the fractional one.
    // In SECOND(4, 3) both come at count 1, and numbers_after_field tells the 4 from the 3.
    while (words >> word) {
        if (!std::isdigit(static_cast<unsigned char>(word[0]))) {
            fields += (fields.empty() ? "" : " ") + word;
            ++field_count;
            numbers_after_field = 0;
            continue;
        }
        const int number = std::atoi(word.c_str());
        if (field_count == 1 && numbers_after_field++ == 0)
            leading = number;
        else
            fractional = number;
    }
    const int code = IntervalCode(fields);
    if (code == 0) return nullptr;
    if (KuvIsYearMonthCode(code)) return new CKuvYearMonthInterval(code, leading);
    // Only fields ending in SECOND have a fraction: DAY TO HOUR gets 0 here, not the 6 set above.
    return new CKuvDayTimeInterval(code, leading, fields.ends_with("SECOND") ? fractional : 0);
}

template <class Text>
CKuvValue* NewText(int length, bool varying) {
    auto* text = new Text(static_cast<std::uint32_t>(length));
    if (varying) text->SetVarying();
    return text;
}

}  // namespace

// Plain names are tried first, then the times with their zone suffix cut off; what is left goes to
// NewInterval, whose null is the answer for an unknown name. Each match makes a new object that
// nothing here keeps, so it is the caller's to delete.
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
    // The suffix is 15 characters with its leading blank: of the 19 in "TIME WITH TIME ZONE" the
    // first 4 remain as the base. A precision before WITH is already gone, taken out by Split.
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
    return NewInterval(declared);
}

std::string KuvSqliteNative(const CKuvUcStr& text) {
    // Room for four bytes per unit of the text and a terminating zero; the size is then cut back
    // to the first zero byte.
    std::string out(static_cast<std::size_t>(4 * text.Length() + 1), '\0');
    text.ToNative(out.data(), static_cast<int>(out.size()));
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}
