// Reading the literals of \params into values.
#include "standins/host/kuvsql/param_values.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"

namespace {

// Tells a literal's SQL type from its spelling, makes an empty value of that type and lets the
// type's own text input fill it. The forms are tried in turn: NULL, quoted text, exact number,
// approximate number, then a datetime word before a quoted text. KuvParamBinding reads a whole
// list this way and lends the values to the request context only once all of them are read. The
// context then refers to values the binding owns, so the binding must last until the request is
// sent, and the context must outlast the binding.
constexpr const char* kLiteralForms =
    "is no literal: a number, a quoted string, DATE, TIME or TIMESTAMP '...', or NULL";
constexpr std::size_t kMostDigits = 32;  // NUMERIC's largest precision
constexpr int kMostFractionDigits = 6;   // of TIME and TIMESTAMP

// isdigit is undefined for negative values, which a plain char can hold for bytes above 127, hence
// the cast.
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The text between the quotes of `quoted` ('...' with '' for a quote), or false when it is no
// quoted text.
bool Unquoted(std::string_view quoted, std::string& text) {
    // The size test refuses a single quote character alone, which would otherwise count as both
    // the opening and the closing one.
    if (quoted.size() < 2 || quoted.front() != '\'' || quoted.back() != '\'') return false;
    text.clear();
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        // At a doubled quote the index moves to the second one, which alone is appended: 'it''s'
        // gives it's.
        if (quoted[i] == '\'' && quoted[++i] != '\'') return false;  // a lone quote inside
        text += quoted[i];
    }
    return true;
}

// Counts of an exact number's digits and of those after its point; false when `text` is no
// exact number ([+-] digits [. digits], at least one digit).
bool ExactNumber(std::string_view text, std::size_t& digits, std::size_t& scale) {
    // The sign is dropped before counting, as it takes no digit of the precision.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    digits = scale = 0;
    bool point = false;
    // "+2.50" gives 3 digits and scale 2, so NUMERIC(3,2). "5." and ".5" both pass; a second point
    // is no digit and ends the test with false.
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (IsDigit(c)) {
            ++digits;
            scale += point ? 1 : 0;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// True when `text` is an approximate number: an exact one, "E", a signed whole exponent.
bool ApproximateNumber(std::string_view text) {
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos) return false;
    std::size_t digits = 0, scale = 0;
    std::string_view exponent = text.substr(e + 1);
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
        exponent.remove_prefix(1);
    }
    // The exponent's emptiness is tested apart because all_of is true for an empty range, which
    // would let "1E" pass. The counts from ExactNumber are not used here.
    return ExactNumber(text.substr(0, e), digits, scale) && !exponent.empty() &&
           std::all_of(exponent.begin(), exponent.end(), IsDigit);
}

// The digits after the point of a time's text, at most six.
int FractionDigits(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return 0;
    std::size_t end = point + 1;
    while (end < text.size() && IsDigit(text[end])) ++end;
    // The literal itself sets the precision of its type: 12:30:00.5 gives 1, and nine digits are
    // counted as 6.
    return std::min(static_cast<int>(end - point - 1), kMostFractionDigits);
}

// A datetime value of the type `word` names, made for the text `text`; null for another word.
std::unique_ptr<CKuvValue> DatetimeOf(std::string_view word, const std::string& text) {
    const auto is = [&](const char* name) {
        return word.size() == std::char_traits<char>::length(name) &&
               strncasecmp(word.data(), name, word.size()) == 0;
    };
    if (is("DATE")) return std::make_unique<CKuvDate>();
    if (is("TIME")) return std::make_unique<CKuvTime>(FractionDigits(text));
    if (is("TIMESTAMP")) return std::make_unique<CKuvTimestamp>(FractionDigits(text));
    return nullptr;
}

// `value` set from `text` through its own text input; null when the type refuses the text.
std::unique_ptr<CKuvValue> ReadInto(std::unique_ptr<CKuvValue> value, const std::string& text) {
    // The length passed includes the terminating null. When the type raises an error KuvTry yields
    // false, and the half-set value is freed with its owner.
    if (!KuvTry([&] { value->SetText(text.c_str(), static_cast<int>(text.size()) + 1); })) {
        return nullptr;
    }
    return value;
}

std::unique_ptr<CKuvValue> StringValue(const std::string& text, std::string& error) {
    // Converted first, since the limit is on the length of the converted text and not on the bytes
    // typed.
    const CKuvUcStr units(text.c_str());
    if (units.Length() > static_cast<int>(kKuvMaxCharLength)) {
        error = "is longer than " + std::to_string(kKuvMaxCharLength) + " characters";
        return nullptr;
    }
    // The declared length is at least 1, so that '' also gets a type; as the value is varying, its
    // text may be shorter.
    auto value = std::make_unique<CKuvCharString>(std::max(units.Length(), 1));
    value->SetVarying();
    if (!KuvTry([&] { value->SetString(units); })) {
        error = "is no text of the native character set";
        return nullptr;
    }
    return value;
}

}  // namespace

std::unique_ptr<CKuvValue> KuvParamValue(const std::string& literal, const CKuvValue& described,
                                         std::string& error) {
    std::string text;
    // NULL has no type of its own, so this is the one literal that takes the described type. The
    // whole literal is compared, so 'NULL' in quotes stays a string.
    if (strcasecmp(literal.c_str(), "NULL") == 0) {
        std::unique_ptr<CKuvValue> value(described.Clone());
        value->SetNull();
        return value;
    }
    if (Unquoted(literal, text)) return StringValue(text, error);
    std::size_t digits = 0, scale = 0;
    if (ExactNumber(literal, digits, scale)) {
        // Leading and trailing zeros count as digits too, so the limit is on what was typed and
        // not on the number's size.
        if (digits > kMostDigits) {
            error = "has more than " + std::to_string(kMostDigits) + " digits";
            return nullptr;
        }
        return ReadInto(std::make_unique<CKuvNumeric>(digits, scale), literal);
    }
    if (ApproximateNumber(literal)) return ReadInto(std::make_unique<CKuvDouble>(), literal);
    const std::size_t quote = literal.find('\'');
    // The word ends at the first blank or at the quote, whichever comes first, so DATE'1995-06-08'
    // is read like DATE '1995-06-08'.
    const std::string_view word =
        std::string_view(literal).substr(0, std::min(literal.find_first_of(" \t"), quote));
    std::unique_ptr<CKuvValue> datetime;
    // Only blanks may stand between the word and the quote. For DATE '1995-06-08' the word has
    // size 4, and the first non-blank from there is the quote at 5.
    if (quote != std::string::npos &&
        literal.find_first_not_of(" \t", word.size()) == quote &&
        Unquoted(std::string_view(literal).substr(quote), text)) {
        datetime = DatetimeOf(word, text);
    }
    if (!datetime) {
        error = kLiteralForms;
        return nullptr;
    }
    std::unique_ptr<CKuvValue> value = ReadInto(std::move(datetime), text);
    if (!value) error = "is no valid " + std::string(word);
    return value;
}

// The body runs before values_ is destroyed, so the area's references are gone before the values
// are. Without a successful Bind context_ is null and nothing is touched.
KuvParamBinding::~KuvParamBinding() {
    for (std::size_t i = 0; context_ && i < values_.size(); ++i) {
        context_->ValueAreaItem(static_cast<int>(i))->SetReference(nullptr);
    }
}

bool KuvParamBinding::Bind(CKuvRequestContext& context, const std::vector<std::string>& literals,
                           std::string& error) {
    // A context without a value area counts as a statement without parameters, which then refuses
    // any values given.
    const int parameters = context.GetValueArea() ? context.ValueAreaCount() : 0;
    if (static_cast<std::size_t>(parameters) != literals.size()) {
        error = std::to_string(literals.size()) +
                (literals.size() == 1 ? " value is given for " : " values are given for ") +
                std::to_string(parameters) +
                (parameters == 1 ? " parameter of the statement"
                                 : " parameters of the statement");
        return false;
    }
    // Collected apart from values_, so that a refused literal leaves both the context and this
    // binding as they were.
    std::vector<std::unique_ptr<CKuvValue>> values;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const CKuvValue* described = context.ValueAreaType(static_cast<int>(i));
        if (!described) {  // the driver describes every parameter of a statement it prepared
            error = "parameter " + std::to_string(i + 1) + " has no described type";
            return false;
        }
        std::string reason;
        values.push_back(KuvParamValue(literals[i], *described, reason));
        if (!values.back()) {
            error = "value " + std::to_string(i + 1) + " (" + literals[i] + ") " + reason;
            return false;
        }
    }
    context_ = &context;
    // Moving the vector does not move the values themselves, and the pointers handed out below
    // stay valid as long as values_ is left alone.
    values_ = std::move(values);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        context.ValueAreaItem(static_cast<int>(i))->SetReference(values_[i].get());
    }
    return true;
}
