// The lexer's DATE, TIME, TIMESTAMP and INTERVAL literals and interval qualifiers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sqldriver/parser/lexer.h"
#include "sqldriver/parser/lexer_holders.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/datetime_errors.h"

namespace {

// Fields beyond this read as this: larger than any field a setter takes.
constexpr std::uint64_t kFieldCap = 10'000'000'000ULL;

// A cursor over the text between a datetime literal's quotes.
class DatetimeText {
  public:
    // Keeps only the text's unit pointer and length, so the string must outlive the cursor. The
    // readers below therefore hold the content in a named local rather than passing a temporary.
    explicit DatetimeText(const CKuvUcStr& text) : units_(text.Data()), count_(text.Length()) {}

    bool AtEnd() const { return at_ >= count_; }
    // The -1 at the end equals no char16_t unit, so Take and the digit loops stop there without a
    // bounds test of their own.
    int Peek() const { return AtEnd() ? -1 : units_[at_]; }
    bool Take(char16_t unit) {
        if (Peek() != unit) return false;
        ++at_;
        return true;
    }
    // A run of digits into `value` (saturated): false when there is none.
    bool Number(std::uint64_t* value) {
        std::uint64_t v = 0;
        const int start = at_;
        while (Peek() >= u'0' && Peek() <= u'9') {
            v = v * 10 + static_cast<std::uint64_t>(units_[at_++] - u'0');
            // Capping after each digit keeps v * 10 + 9 far inside 64 bits however long the run
            // is, so an overlong number cannot wrap round to a small value that passes a range
            // check.
            if (v > kFieldCap) v = kFieldCap;
        }
        *value = v;
        return at_ > start;
    }
    // A point and its digits as the fraction they stand for; false without digits after the
    // point (`*had_point` tells whether there was one).
    bool Fraction(double* value, bool* had_point) {
        *value = 0;
        *had_point = Take(u'.');
        // A missing point is a success with fraction 0; only a point with no digit after it fails,
        // so "5" passes and "5." does not.
        if (!*had_point) return true;
        std::string text = "0.";
        while (Peek() >= u'0' && Peek() <= u'9') text.push_back(static_cast<char>(units_[at_++]));
        // Size 2 means that nothing was added to the initial "0.". For ".25" the text becomes
        // "0.25", which strtod turns into 0.25.
        if (text.size() == 2) return false;
        *value = std::strtod(text.c_str(), nullptr);
        return true;
    }

  private:
    const char16_t* units_;
    int count_;
    int at_ = 0;
};

struct DateFields {
    std::uint64_t year, month, day;
};

// The zone fields are magnitudes with the sign kept apart in zone_negative. They stay zero when
// zoned is false.
struct TimeFields {
    std::uint64_t hour, minute;
    double seconds;
    bool zoned;
    bool zone_negative;
    std::uint64_t zone_hours, zone_minutes;
};

// The century rule: 1900 is not a leap year, 2000 is.
bool is_leap_year(std::uint64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Leaves the cursor on the first unit after the day and does not demand the end of the text, so
// that a timestamp can read on from there. DATE callers must check the end themselves.
DateFields read_date_fields(DatetimeText& text) {
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    DateFields f{};
    if (!text.Number(&f.year) || !text.Take(u'-')) KuvLexerFail(kKuvErrDatetimeFormat);
    // The month has to be in 1..12 before it is used below as an index into kMonthDays.
    if (!text.Number(&f.month) || f.month < 1 || f.month > 12)
        KuvLexerFail(kKuvErrDatetimeOverflow);
    if (!text.Take(u'-') || !text.Number(&f.day)) KuvLexerFail(kKuvErrDatetimeFormat);
    // The two branches raise different codes: day 30 of February 2024 is an overflow, while day 30
    // of February 2023 or day 31 of April is a format error.
    if (f.month == 2 && is_leap_year(f.year)) {
        if (f.day > 29) KuvLexerFail(kKuvErrDatetimeOverflow);
    } else if (f.day > static_cast<std::uint64_t>(kMonthDays[f.month - 1])) {
        KuvLexerFail(kKuvErrDatetimeFormat);
    }
    return f;
}

TimeFields read_time_fields(DatetimeText& text) {
    TimeFields f{};
    if (!text.Number(&f.hour) || f.hour >= 24) KuvLexerFail(kKuvErrDatetimeOverflow);
    if (!text.Take(u':')) KuvLexerFail(kKuvErrDatetimeFormat);
    if (!text.Number(&f.minute) || f.minute >= 60) KuvLexerFail(kKuvErrDatetimeOverflow);
    if (!text.Take(u':')) KuvLexerFail(kKuvErrDatetimeFormat);
    std::uint64_t whole = 0;
    double fraction = 0;
    bool point = false;
    if (!text.Number(&whole) || !text.Fraction(&fraction, &point))
        KuvLexerFail(kKuvErrDatetimeOverflow);
    // The limit is tested on the sum because a long fraction can round up: 59 followed by a point
    // and twenty nines becomes 60.0 and is refused.
    f.seconds = static_cast<double>(whole) + fraction;
    if (f.seconds >= 60) KuvLexerFail(kKuvErrDatetimeOverflow);

    // The sign must be peeked at before the next line consumes it.
    f.zone_negative = text.Peek() == u'-';
    f.zoned = text.Take(u'+') || text.Take(u'-');
    // Without a sign the cursor stays where it is, so anything left over is caught by the caller's
    // expect_text_end.
    if (!f.zoned) return f;
    if (!text.Number(&f.zone_hours)) KuvLexerFail(kKuvErrDatetimeFormat);
    // The hour limit depends on the sign: "-13:00" fails where "+13:00" passes.
    if (f.zone_hours > (f.zone_negative ? 12U : 13U)) KuvLexerFail(kKuvErrTimeZoneValue);
    if (!text.Take(u':') || !text.Number(&f.zone_minutes)) KuvLexerFail(kKuvErrDatetimeFormat);
    if (f.zone_minutes >= 60) KuvLexerFail(kKuvErrDatetimeOverflow);
    return f;
}

// The displacement of `f` (zero when it has none), an HOUR TO MINUTE interval.
CKuvDayTimeInterval displacement_of(const TimeFields& f) {
    CKuvDayTimeInterval zone(kKuvHourToMinute);
    // The sign travels as a separate flag: "-05:30" becomes SetFields(1, 0, 5, 30, 0).
    zone.SetFields(f.zone_negative ? 1 : 0, 0, static_cast<std::uint32_t>(f.zone_hours),
                   static_cast<std::uint32_t>(f.zone_minutes), 0);
    return zone;
}

// The closing quote must follow what was read.
void expect_text_end(const DatetimeText& text) {
    // The text was already cut at the closing quote, so anything left over, even a trailing blank,
    // lands here.
    if (!text.AtEnd()) KuvLexerFail(kKuvErrMissingQuote);
}

// The numbers of an interval text and its shape (the qualifier code it reads as, 0 for one or
// two plain fields).
struct IntervalText {
    // Numbers in text order, not by unit: fields[0] belongs to whichever field the qualifier leads
    // with. Unread entries stay 0, so range checks on them pass.
    std::uint64_t fields[4] = {};
    int count = 0;
    int shape = 0;
    double fraction = 0;
};

// The separators decide the shape: "1-6" is YEAR TO MONTH, "3 12" DAY TO HOUR, "3 12:30:05" DAY TO
// SECOND. "10:30" keeps shape 0, since it may be hours and minutes or minutes and seconds; only
// the qualifier tells.
IntervalText read_interval_text(DatetimeText& text) {
    IntervalText t;
    auto number = [&] {
        if (!text.Number(&t.fields[t.count++])) KuvLexerFail(kKuvErrIntervalFormat);
    };
    number();
    if (text.Take(u'-')) {
        number();
        t.shape = kKuvYearToMonth;
    } else if (text.Take(u' ')) {
        number();
        t.shape = kKuvDayToHour;
        while (text.Take(u':')) {
            // Must come before number(), which would otherwise write past the four entries of
            // fields.
            if (t.count == 4) KuvLexerFail(kKuvErrIntervalFormat);
            number();
            t.shape = t.count == 3 ? kKuvDayToMinute : kKuvDayToSecond;
        }
    } else {
        while (text.Take(u':')) {
            if (t.count == 3) KuvLexerFail(kKuvErrIntervalFormat);
            number();
        }
        // Three numbers without a day can only be hours, minutes and seconds.
        if (t.count == 3) t.shape = kKuvHourToSecond;
    }
    bool point = false;
    if (!text.Fraction(&t.fraction, &point)) KuvLexerFail(kKuvErrIntervalFormat);
    if (point) {
        // A fraction belongs to seconds, so shapes that end in a coarser field refuse it: "1-6.5"
        // fails.
        if (t.shape == kKuvYearToMonth || t.shape == kKuvDayToHour || t.shape == kKuvDayToMinute)
            KuvLexerFail(kKuvErrIntervalFormat);
        static constexpr int kShapeByCount[] = {0, kKuvSecond, kKuvMinuteToSecond, kKuvHourToSecond,
                                                kKuvDayToSecond};
        // With a fraction the last number must be seconds, which settles the open shapes: "5.5"
        // becomes SECOND and "10:30.5" MINUTE TO SECOND. A later DAY or HOUR qualifier then
        // refuses "5.5", because the shape is no longer 0.
        t.shape = kShapeByCount[t.count];
    }
    if (!text.AtEnd()) KuvLexerFail(kKuvErrIntervalFormat);
    return t;
}

// Field i of the text, 0 where the text has fewer fields.
std::uint32_t interval_field(const IntervalText& t, int i) {
    return i < t.count ? static_cast<std::uint32_t>(t.fields[i]) : 0;
}

void require_interval(bool condition, EKuvErrorCode code) {
    if (!condition) KuvLexerFail(code);
}

}  // namespace

// On success the scan stays on the quote or sign, where the literal readers expect it. On failure
// the skipped blanks are given back, as if nothing had been read. For an interval a sign alone is
// enough to commit to a literal.
bool CKuvLexer::LiteralTextFollows(bool interval) {
    const ScanPoint before = Here();
    SkipBlanks();
    if (current_ == u'\'' || (interval && (current_ == u'+' || current_ == u'-'))) return true;
    GoBack(before);
    return false;
}

// Expects the opening quote as the current character and leaves the one after the closing quote
// current. The first quote met ends the text; a doubled quote is not an escape here.
CKuvUcStr CKuvLexer::ReadDatetimeText() {
    CKuvUcStr content;
    for (;;) {
        NextChar();
        // The end has to be tested before the cast below, which would turn kNoChar into an
        // ordinary unit.
        if (current_ == kNoChar) KuvLexerFail(kKuvErrMissingQuote);
        RefuseNulUnit();
        if (current_ == u'\'') break;
        content.AppendChar(static_cast<char16_t>(current_));
    }
    NextChar();
    return content;
}

EKuvToken CKuvLexer::ReadDateLiteral() {
    const CKuvUcStr content = ReadDatetimeText();
    DatetimeText text(content);
    const DateFields d = read_date_fields(text);
    expect_text_end(text);
    // The holder is touched only after the whole text has passed the checks above, so a text they
    // refuse leaves the previous date in it.
    holders().Date().SetFields(static_cast<int>(d.year), static_cast<int>(d.month),
                               static_cast<int>(d.day));
    literal_ = &holders().Date();
    return kKuvTokenLiteral;
}

EKuvToken CKuvLexer::ReadTimeLiteral() {
    const CKuvUcStr content = ReadDatetimeText();
    DatetimeText text(content);
    const TimeFields t = read_time_fields(text);
    expect_text_end(text);
    CKuvTime& time = holders().Time();
    // The holder is reused, so displacement and zone flag are set even for a text without a zone;
    // otherwise those of an earlier literal would remain.
    time.SetTimeZone(displacement_of(t));
    time.SetWithTimeZone(t.zoned ? 1 : 0);
    time.SetFields(static_cast<int>(t.hour), static_cast<int>(t.minute), t.seconds);
    literal_ = &time;
    return kKuvTokenLiteral;
}

EKuvToken CKuvLexer::ReadTimestampLiteral() {
    const CKuvUcStr content = ReadDatetimeText();
    DatetimeText text(content);
    // One cursor serves both halves. The digit test after the blank makes a second blank a format
    // error; read_time_fields would report it as an overflow.
    const DateFields d = read_date_fields(text);
    // Exactly one blank between date and time.
    if (!text.Take(u' ') || text.Peek() < u'0' || text.Peek() > u'9')
        KuvLexerFail(kKuvErrDatetimeFormat);
    const TimeFields t = read_time_fields(text);
    expect_text_end(text);
    CKuvTimestamp& stamp = holders().Timestamp();
    stamp.SetTimeZone(displacement_of(t));
    stamp.SetWithTimeZone(t.zoned ? 1 : 0);
    stamp.SetFields(static_cast<int>(d.year), static_cast<int>(d.month), static_cast<int>(d.day),
                    static_cast<int>(t.hour), static_cast<int>(t.minute), t.seconds);
    literal_ = &stamp;
    return kKuvTokenLiteral;
}

EKuvToken CKuvLexer::ReadIntervalLiteral() {
    // Saved because the qualifier is read with NextToken, which replaces the token codes and token
    // start of this literal.
    const ScanPoint start = Here();
    const bool negative = current_ == u'-';
    if (current_ == u'+' || current_ == u'-') {
        NextChar();
        SkipBlanks();
    }
    if (current_ != u'\'') KuvLexerFail(kKuvErrIntervalFormat);
    CKuvUcStr content;
    for (;;) {
        NextChar();
        if (current_ == kNoChar) KuvLexerFail(kKuvErrIntervalFormat);
        RefuseNulUnit();
        if (current_ == u'\'') break;
        content.AppendChar(static_cast<char16_t>(current_));
    }
    NextChar();
    DatetimeText text(content);
    // The text is parsed before its qualifier is known, so the shape is only matched against the
    // code in the switch below.
    const IntervalText t = read_interval_text(text);

    // The qualifier follows as tokens of its own; none of them starts a typed literal.
    int leading = 4, fractional = 0;
    in_qualifier_ = true;
    int code = 0;
    // The error is caught so that in_qualifier_ is cleared on failure too, then raised again. Left
    // set, the flag would stop later typed literals from being recognised.
    const int done = KuvTry([&] {
        NextToken();
        code = ReadIntervalQualifier(&leading, &fractional);
    });
    in_qualifier_ = false;
    if (!done) KuvLexerFail(KuvErrorCode());

    const bool one_number = t.shape == 0 && t.count == 1;
    switch (code) {
        case kKuvYear:
        case kKuvMonth:
        case kKuvDay:
        case kKuvHour:
        case kKuvMinute:
            require_interval(one_number, kKuvErrIntervalFormat);
            break;
        case kKuvSecond:
            require_interval(one_number || t.shape == kKuvSecond, kKuvErrIntervalFormat);
            break;
        case kKuvYearToMonth:
            // The leading field is not limited here, only the one after it: '1-11' passes and
            // '1-12' is an overflow.
            require_interval(t.shape == kKuvYearToMonth, kKuvErrIntervalFormat);
            require_interval(t.fields[1] < 12, kKuvErrIntervalOverflow);
            break;
        case kKuvDayToHour:
        case kKuvDayToMinute:
        case kKuvDayToSecond:
            require_interval(t.shape == code, kKuvErrIntervalFormat);
            // One test serves all three shapes because fields the text lacks are 0. '1 24' DAY TO
            // HOUR is an overflow.
            require_interval(t.fields[1] < 24 && t.fields[2] < 60 && t.fields[3] < 60,
                             kKuvErrIntervalOverflow);
            break;
        case kKuvHourToMinute:
            require_interval(!one_number, kKuvErrIntervalFormat);
            require_interval(t.fields[1] < 60, kKuvErrIntervalOverflow);
            break;
        case kKuvHourToSecond:
            require_interval(t.fields[1] <= 59 && t.fields[2] <= 59, kKuvErrIntervalOverflow);
            break;
        case kKuvMinuteToSecond:
            require_interval(t.fields[1] <= 59, kKuvErrIntervalOverflow);
            break;
        default:
            KuvLexerFail(kKuvErrIntervalFormat);
    }

    // The current token is the qualifier's last one, so this point lies just behind the qualifier
    // and the next token is still unread.
    const ScanPoint after = Here();
    GoBack(start);  // the literal's token codes and start, with the scan after the qualifier
    position_ = after.position;
    current_ = after.current;

    if (KuvIsYearMonthCode(code)) {
        CKuvYearMonthInterval& holder = holders().YearMonth();
        holder.SetIntervalCode(code);
        holder.SetLeadingPrecision(leading);
        // A lone MONTH puts its number in the second place: '7' MONTH gives 0 years and 7 months,
        // '1-6' YEAR TO MONTH gives 1 and 6.
        holder.SetFields(negative ? 1 : 0, code == kKuvMonth ? 0 : interval_field(t, 0),
                         code == kKuvMonth ? interval_field(t, 0) : interval_field(t, 1));
        literal_ = &holder;
        return kKuvTokenLiteral;
    }
    // The fields by position from the qualifier's leading field on; seconds take the fraction.
    std::uint32_t parts[4] = {};  // days, hours, minutes, seconds
    // Indexed by the numeric value of the qualifier code, so it must change together with
    // EKuvIntervalCode. The switch above has already refused codes it does not list.
    static constexpr int kLeadingPart[] = {0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 1, 1, 2};
    const int first = kLeadingPart[code];
    // '10:30.5' MINUTE TO SECOND starts at part 2, giving 10 minutes and 30 seconds; the fraction
    // is added below to make 30.5.
    for (int i = 0; first + i < 4; ++i) parts[first + i] = interval_field(t, i);
    CKuvDayTimeInterval& holder = holders().DayTime();
    holder.SetIntervalCode(code);
    holder.SetLeadingPrecision(leading);
    holder.SetFractionalPrecision(fractional);
    holder.SetFields(negative ? 1 : 0, parts[0], parts[1], parts[2], parts[3] + t.fraction);
    literal_ = &holder;
    return kKuvTokenLiteral;
}

// The qualifier's end shows only in the token after it, so the method reads one token too far and
// goes back when that token is not part of it.
int CKuvLexer::ReadIntervalQualifier(int* leading, int* fractional) {
    *leading = 4;
    *fractional = 0;
    if (!IsIntervalField()) KuvLexerFail(kKuvErrIntervalFormat);
    const EKuvToken start = token_;
    // Marks the last token known to belong to the qualifier: first the field name, later the
    // closing parenthesis of its precision.
    ScanPoint saved = Here();

    // "(" precision [ "," fractional precision ] ")", the latter for SECOND only.
    auto read_precisions = [&](int* first, int first_max, bool may_have_second) {
        // The type test comes first, because the integer holder has the current token's value only
        // when that token is an integer literal.
        if (!IsUnsignedIntegerLiteral() || holders().Integer().AsLong() > first_max)
            KuvLexerFail(kKuvErrIntervalFormat);
        *first = holders().Integer().AsLong();
        // The precision had to be copied out before this call: a second number goes into the same
        // integer holder.
        NextToken();
        if (token_ == kKuvTokenComma) {
            // SECOND(2,3) sets leading 2 and fractional 3; DAY(2,3) is refused.
            if (!may_have_second) KuvLexerFail(kKuvErrIntervalFormat);
            NextToken();
            if (!IsUnsignedIntegerLiteral() || holders().Integer().AsLong() > 8)
                KuvLexerFail(kKuvErrIntervalFormat);
            *fractional = holders().Integer().AsLong();
            NextToken();
        }
        // The closing parenthesis stays the current token, so callers can mark it or end on it.
        if (token_ != kKuvTokenRightParen) KuvLexerFail(kKuvErrIntervalFormat);
    };

    NextToken();
    if (token_ == kKuvTokenLeftParen) {
        NextToken();
        read_precisions(leading, 6, start == kKuvTokenSecond);
        saved = Here();
        NextToken();
    }
    if (token_ != kKuvTokenTo) {
        // Gives back the token read in search of TO, so that in "DAY + x" the plus is scanned
        // again by whoever reads next.
        GoBack(saved);
        static constexpr struct {
            EKuvToken field;
            int code;
        } kSingleFields[] = {{kKuvTokenYear, kKuvYear},     {kKuvTokenMonth, kKuvMonth},
                             {kKuvTokenDay, kKuvDay},       {kKuvTokenHour, kKuvHour},
                             {kKuvTokenMinute, kKuvMinute}, {kKuvTokenSecond, kKuvSecond}};
        // The entries cover the six fields that IsIntervalField admits, so a qualifier without TO
        // returns here and does not reach the range code.
        for (const auto& single : kSingleFields)
            if (single.field == start) return single.code;
    }

    NextToken();
    static constexpr struct {
        EKuvToken start, end;
        int code;
    } kRanges[] = {{kKuvTokenYear, kKuvTokenMonth, kKuvYearToMonth},
                   {kKuvTokenDay, kKuvTokenHour, kKuvDayToHour},
                   {kKuvTokenDay, kKuvTokenMinute, kKuvDayToMinute},
                   {kKuvTokenDay, kKuvTokenSecond, kKuvDayToSecond},
                   {kKuvTokenHour, kKuvTokenMinute, kKuvHourToMinute},
                   {kKuvTokenHour, kKuvTokenSecond, kKuvHourToSecond},
                   {kKuvTokenMinute, kKuvTokenSecond, kKuvMinuteToSecond}};
    int code = 0;
    // Only listed pairs are accepted. A reversed or mixed range such as HOUR TO DAY or YEAR TO DAY
    // leaves the code 0 and fails.
    for (const auto& range : kRanges)
        if (range.start == start && range.end == token_) code = range.code;
    if (code == 0) KuvLexerFail(kKuvErrIntervalFormat);
    // Only SECOND as the end field takes a precision, a single number stored as the fractional
    // one: DAY(3) TO SECOND(2) gives leading 3 and fractional 2. After any other end field a
    // parenthesis is left unread.
    if (token_ == kKuvTokenSecond) {
        const ScanPoint at_second = Here();
        NextToken();
        if (token_ == kKuvTokenLeftParen) {
            NextToken();
            read_precisions(fractional, 8, false);
        } else {
            // No precision follows, so SECOND becomes the current token again and the token after
            // it is left for the caller.
            GoBack(at_second);
        }
    }
    return code;
}
