// The lexer's state, its characters, words, operators, quoted texts and introducers.
#include "sqldriver/parser/lexer.h"

#include "sqldriver/parser/lexer_holders.h"
#include "sqldriver/runtime/keywords.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/unicode_class.h"

namespace {

// Turns a text into tokens one at a time: NextToken opens an error frame, and ScanToken picks a
// reader by the current unit. All readers share one cursor: current_ is the unit already taken and
// position_ is one past it, so the current unit's index is position_ - 1. Each reader starts with
// current_ on its first unit and leaves it on the first unit after the token. Details of a token
// go to sub_code_, identifier_ or literal_; the last points into holders that are reused, so it
// must be read before the next scan.
constexpr int kMaxQuotedLength = 256;

bool is_blank_unit(int c) {
    return c == u' ' || c == u'\t';
}

// Statement texts are mostly ASCII, whose letters and digits are answered here without the
// character tables (they agree on them).
bool is_ascii_letter(int c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool is_letter_unit(int c) {
    if (c < 0x80) return is_ascii_letter(c);
    return KuvUcIsAlpha(static_cast<char16_t>(c));
}

// Digits and '_' may continue a word but do not start one: ScanToken takes a leading '_' as an
// introducer. Digits outside ASCII count here, though is_digit_unit does not let them start a
// number.
bool is_word_unit(int c) {
    if (c < 0x80) return is_ascii_letter(c) || (c >= u'0' && c <= u'9') || c == u'_';
    return KuvUcIsAlpha(static_cast<char16_t>(c)) || KuvUcIsDigit(static_cast<char16_t>(c));
}

bool is_digit_unit(int c) {
    return c >= u'0' && c <= u'9';
}

// The tokens after which a sign belongs to the number that follows.
bool folds_sign_after(EKuvToken token) {
    // In "a = -1" the minus follows '=' and becomes part of the literal. In "a -1" it follows an
    // identifier and stays an operator, as it does after '<', which is not listed.
    switch (token) {
        case kKuvTokenNone:
        case kKuvTokenPlus:
        case kKuvTokenMinus:
        case kKuvTokenStar:
        case kKuvTokenSlash:
        case kKuvTokenEqual:
        case kKuvTokenNotEqual:
        case kKuvTokenLeftParen:
        case kKuvTokenComma:
            return true;
        default:
            return false;
    }
}

// The token of a function name found in the keyword table of `kind`.
EKuvToken function_token(EKuvKeywordKind kind) {
    switch (kind) {
        case EKuvKeywordKind::kSetFunction:
            return kKuvTokenSetFunction;
        case EKuvKeywordKind::kNumericFunction:
            return kKuvTokenNumericFunction;
        case EKuvKeywordKind::kStringFunction:
            return kKuvTokenStringFunction;
        default:
            return kKuvTokenDatetimeFunction;
    }
}

}  // namespace

// Does not return: if KuvRaise comes back, the throw leaves instead. ReadIntroduced relies on this
// and has no return after its last call.
void KuvLexerFail(EKuvErrorCode code) {
    KuvRaise(code);
    throw KuvRaised{code};  // a lexer scans inside a frame of its own: not reached
}

// Made on first use, even from the const tests below, so a lexer that meets no literal can do
// without them.
CKuvLexer::Holders& CKuvLexer::holders() const {
    if (!holders_) holders_ = std::make_unique<Holders>();
    return *holders_;
}

// Gives the place of a literal instead of its address, so that a copy can find the same place in
// its own holders. Null gives -1.
int CKuvLexer::Holders::SlotOf(const CKuvValue* value) const {
    for (int i = 0; i < kSlotCount; ++i)
        if (value && slots[i].get() == value) return i;
    return -1;
}

CKuvLexer::CKuvLexer() = default;

CKuvLexer::CKuvLexer(const CKuvUcStr& text) : CKuvLexer() {
    SetText(text);
}

CKuvLexer::CKuvLexer(const CKuvLexer& other) : CKuvLexer() {
    *this = other;
}

CKuvLexer::~CKuvLexer() = default;

CKuvLexer& CKuvLexer::operator=(const CKuvLexer& other) {
    // Without this test a self-assignment would clear literal_ and then clone through that null
    // pointer.
    if (this == &other) return *this;
    // literal_ points into the other lexer's holders, so the pointer itself cannot be copied. The
    // value is cloned into the slot of the same number, because tests such as IsIntegerLiteral
    // recognise a literal by its holder's address. Values in the other slots are left behind.
    const int slot = other.holders_ ? other.holders_->SlotOf(other.literal_) : -1;
    literal_ = nullptr;
    if (slot >= 0) {
        Holders& own = holders();
        own.slots[slot].reset(other.literal_->Clone());
        literal_ = own.slots[slot].get();
    }
    identifier_ = other.identifier_;
    sub_code_ = other.sub_code_;
    token_ = other.token_;
    previous_ = other.previous_;
    last_ = other.last_;
    text_ = other.text_;
    position_ = other.position_;
    current_ = other.current_;
    token_start_ = other.token_start_;
    in_qualifier_ = other.in_qualifier_;
    return *this;
}

void CKuvLexer::Clear() {
    text_.Free();
    holders_.reset();
    identifier_.Clear();
    // The holders were just released, so a kept pointer would dangle.
    literal_ = nullptr;
    position_ = token_start_ = 0;
    current_ = kNoChar;
    token_ = previous_ = last_ = kKuvTokenNone;
}

void CKuvLexer::SetText(const CKuvUcStr& text) {
    text_ = text;
    token_ = previous_ = last_ = kKuvTokenNone;
    literal_ = nullptr;
    position_ = token_start_ = 0;
    in_qualifier_ = false;
    // Loads the first unit, because ScanToken looks at current_ before it advances.
    NextChar();
}

// ---- Characters ----

int CKuvLexer::NextChar() {
    // The extra position keeps position_ - 1 right as an end index. For "ab", position_ ends at 3,
    // and a word that began at 0 has length 3 - 1 - 0 = 2.
    if (position_ >= text_.Length()) {
        position_ = text_.Length() + 1;  // the end counts as one position past the last unit
        return current_ = kNoChar;
    }
    const int unit = text_.Data()[position_++];
    // Line breaks are changed only in current_, so a quoted text stores them as blanks too. text_
    // keeps them, and SkipBlanks looks there to find the end of a comment.
    current_ = unit == u'\r' || unit == u'\n' ? u' ' : unit;
    return current_;
}

int CKuvLexer::PeekChar() const {
    return position_ < text_.Length() ? text_.Data()[position_] : kNoChar;
}

void CKuvLexer::SkipBlanks() {
    for (;;) {
        if (is_blank_unit(current_)) {
            NextChar();
        } else if (current_ == u'-' && PeekChar() == u'-') {
            // A comment runs to the end of the line; the line break itself reads as a blank.
            while (current_ != kNoChar && text_.Data()[position_ - 1] != u'\r' &&
                   text_.Data()[position_ - 1] != u'\n')
                NextChar();
        } else {
            return;
        }
    }
}

void CKuvLexer::RefuseNulUnit() const {
    if (current_ == 0) KuvLexerFail(kKuvErrWrongToken);
}

// Saves the cursor and the token codes only. After GoBack, literal_, identifier_ and sub_code_
// still hold what the later scan left; a caller that needs them back copies the whole lexer.
CKuvLexer::ScanPoint CKuvLexer::Here() const {
    return {position_, current_, token_, previous_, last_, token_start_};
}

void CKuvLexer::GoBack(const ScanPoint& point) {
    position_ = point.position;
    current_ = point.current;
    token_ = point.token;
    previous_ = point.previous;
    last_ = point.last;
    token_start_ = point.token_start;
}

// ---- Tokens ----

EKuvToken CKuvLexer::NextToken() {
    EKuvToken token = kKuvTokenEnd;
    if (!KuvTry([&] { token = ScanToken(); })) {
        // The scan's own frame is closed by now, so this passes the code on to the caller's frame.
        // If there is none, the end token below stops loops that wait for it.
        KuvRaise(KuvErrorCode());
        return token_ = last_ = kKuvTokenEnd;  // no frame open: the code went to the diagnostics
    }
    return token;
}

EKuvToken CKuvLexer::ScanToken() {
    previous_ = token_;
    for (;;) {
        // Taken before blanks and comments are skipped, and one past the unit's index: it is 1 for
        // the first token of a text.
        token_start_ = position_;
        SkipBlanks();
        literal_ = nullptr;
        EKuvToken token;
        if (current_ == kNoChar) {
            token = kKuvTokenEnd;
        } else if (current_ == u'_') {
            token = ReadIntroduced();
        } else if (current_ == u'\'') {
            token = ReadCharLiteral(nullptr);
        } else if (current_ == u'"') {
            token = ReadDelimitedIdentifier(nullptr);
        } else if (current_ == u'B' && PeekChar() == u'\'') {
            // Has to be tested before the letter case, which would read the B as a word. Only the
            // capital letter opens a bit string.
            token = ReadBitString();
        } else if (current_ == u'X' && PeekChar() == u'\'') {
            token = ReadHexString();
        } else if (is_letter_unit(current_)) {
            token = ScanWord();
        } else if (is_digit_unit(current_)) {
            token = ReadNumber(false);
        } else if ((current_ == u'+' || current_ == u'-') && folds_sign_after(last_)) {
            const bool minus = current_ == u'-';
            NextChar();
            // Blanks may separate a sign from its number, so "= - 5" gives '=' and the literal -5.
            SkipBlanks();
            if (is_digit_unit(current_) || (current_ == u'.' && is_digit_unit(PeekChar()))) {
                token = ReadNumber(minus);
            } else if (minus) {
                token = kKuvTokenMinus;
            } else {
                // last_ is unchanged, so a sign after the dropped plus can fold as well: "= + -5"
                // gives '=' and -5.
                continue;  // a folded plus disappears
            }
        } else {
            token = ScanOperator();
        }
        token_ = last_ = token;
        return token;
    }
}

int CKuvLexer::SkipWordUnits() {
    const int start = position_ - 1;
    while (is_word_unit(current_)) NextChar();
    return start;
}

CKuvUcStr CKuvLexer::ReadWordText() {
    const int start = SkipWordUnits();
    CKuvUcStr word;
    word.AssignN(text_.Data() + start, position_ - 1 - start);
    return word;
}

EKuvToken CKuvLexer::ScanWord() {
    const int start = SkipWordUnits();
    const char16_t* units = text_.Data() + start;
    const int length = position_ - 1 - start;
    // Looked up before the word is copied; units points into text_, which stays unchanged during
    // the scan.
    const KuvKeywordMatch match = KuvFindKeyword(units, length);
    if (match.kind == EKuvKeywordKind::kNone) {
        // A word that begins with a letter, holds only word units and is no keyword is a
        // regular identifier: its text is kept in upper case.
        CKuvUcStr name;
        name.AssignN(units, length);
        name.ToUpper();
        identifier_ = CKuvIdentifier(CKuvUcStr(), name);
        return kKuvTokenIdentifier;
    }
    if (match.kind != EKuvKeywordKind::kReservedWord) {
        // The token tells only the kind of function; which one it is stands in sub_code_.
        sub_code_ = match.code;
        return function_token(match.kind);
    }
    const auto keyword = static_cast<EKuvToken>(match.code);
    // With in_qualifier_ set, DATE, TIME, TIMESTAMP and INTERVAL stay plain keywords and the text
    // after them is not examined.
    if (in_qualifier_) return keyword;
    switch (keyword) {
        case kKuvTokenDate:
            // Without a literal's text behind it the word is an ordinary keyword, as in CAST(a AS
            // DATE).
            return LiteralTextFollows(false) ? ReadDateLiteral() : keyword;
        case kKuvTokenTime:
            return LiteralTextFollows(false) ? ReadTimeLiteral() : keyword;
        case kKuvTokenTimestamp:
            return LiteralTextFollows(false) ? ReadTimestampLiteral() : keyword;
        case kKuvTokenInterval:
            return LiteralTextFollows(true) ? ReadIntervalLiteral() : keyword;
        default:
            return keyword;
    }
}

EKuvToken CKuvLexer::ScanOperator() {
    const int c = current_;
    // From here current_ is the unit after the operator's first one, which decides between '<',
    // '<=' and '<>'.
    NextChar();
    switch (c) {
        case u'|':
            if (current_ != u'|') return kKuvTokenOther;
            NextChar();
            return kKuvTokenConcat;
        case u'<':
            if (current_ == u'=') return NextChar(), kKuvTokenLessOrEqual;
            if (current_ == u'>') return NextChar(), kKuvTokenNotEqual;
            return kKuvTokenLess;
        case u'>':
            if (current_ == u'=') return NextChar(), kKuvTokenGreaterOrEqual;
            return kKuvTokenGreater;
        case u'=':
            return kKuvTokenEqual;
        case u'*':
            return kKuvTokenStar;
        case u'/':
            return kKuvTokenSlash;
        case u',':
            return kKuvTokenComma;
        case u'.':
            // In "t.a" the point is a token of its own. In ".5" at the start of a text, position_
            // is 2 here and goes back to 1, so ReadNumber starts on the point.
            if (!is_digit_unit(current_)) return kKuvTokenPeriod;
            // A number that starts with its point: go back to the point.
            --position_;
            current_ = u'.';
            return ReadNumber(false);
        case u':':
            if (!is_letter_unit(current_)) return kKuvTokenColon;
            identifier_.Clear();
            // The word is not looked up as a keyword, so ":date" is a parameter, and it is handed
            // over without the upper-casing that regular identifiers get.
            identifier_.SetText(ReadWordText());
            return kKuvTokenNamedParam;
        case u'(':
            return kKuvTokenLeftParen;
        case u')':
            return kKuvTokenRightParen;
        case u'+':
            return kKuvTokenPlus;
        case u'-':
            return kKuvTokenMinus;
        case u'?':
            return kKuvTokenDynamicParam;
        case u'@':
            return kKuvTokenAtSign;
        default:
            return kKuvTokenOther;
    }
}

// Expects current_ on the opening quote.
void CKuvLexer::ReadQuoted(char16_t quote, CKuvUcStr& out) {
    out.Free();
    char16_t units[kMaxQuotedLength];
    int length = 0;
    for (;;) {
        NextChar();
        if (current_ == kNoChar) KuvLexerFail(kKuvErrMissingQuote);
        RefuseNulUnit();
        if (current_ == quote) {
            // A quote followed by another one stands for a single quote: 'it''s' gives the four
            // units it's.
            NextChar();
            if (current_ != quote) break;  // the closing quote; the unit after it is current
        }
        // The limit counts stored units, with a doubled quote as one: 256 fit and the next one
        // raises.
        if (length == kMaxQuotedLength) KuvLexerFail(kKuvErrStringTooLong);
        units[length++] = static_cast<char16_t>(current_);
    }
    out.AssignN(units, length);
}

EKuvToken CKuvLexer::ReadIntroduced() {
    NextChar();
    CKuvUcStr set_name;
    if (is_letter_unit(current_)) {
        set_name = ReadWordText();
        // A bare set name is folded to upper case, while a quoted one keeps its spelling.
        set_name.ToUpper();
    } else if (current_ == u'"') {
        ReadQuoted(u'"', set_name);
    } else {
        KuvLexerFail(kKuvErrCharSetExpected);
    }
    SkipBlanks();
    if (current_ == u'\'') return ReadCharLiteral(&set_name);
    if (current_ == u'"') return ReadDelimitedIdentifier(&set_name);
    KuvLexerFail(kKuvErrMisleadingCharSet);
}

EKuvToken CKuvLexer::ReadCharLiteral(const CKuvUcStr* char_set) {
    CKuvUcStr content;
    ReadQuoted(u'\'', content);
    CKuvCharString& holder = holders().Text();
    if (char_set) {
        holder.SetCharacterSet(*char_set);  // implicit derivation
    } else {
        // The holder is shared by successive literals, so the set of an earlier introduced one
        // would otherwise stay on this text.
        holder.ResetCharacterSet();  // coercible
    }
    holder.SetTextTruncated(content);
    literal_ = &holder;
    return kKuvTokenLiteral;
}

EKuvToken CKuvLexer::ReadDelimitedIdentifier(const CKuvUcStr* char_set) {
    CKuvUcStr name;
    ReadQuoted(u'"', name);
    // An empty name is refused, whereas '' is accepted as an empty character literal.
    if (name.Length() == 0) KuvLexerFail(kKuvErrWrongToken);
    identifier_.Clear();
    if (char_set) identifier_.SetCharSet(*char_set);
    identifier_.MarkDelimited();
    identifier_.SetText(name);
    return kKuvTokenIdentifier;
}

// ---- Tests of the current token ----

int CKuvLexer::IsIntegerLiteral() const {
    return token_ == kKuvTokenLiteral && literal_ == &holders().Integer();
}

int CKuvLexer::IsUnsignedIntegerLiteral() const {
    // The sign may already be folded in: 5 passes and -5 does not. AsLong is reached only when the
    // current literal is the integer holder.
    return IsIntegerLiteral() && holders().Integer().AsLong() >= 0;
}

int CKuvLexer::IsIntervalLiteral() const {
    return token_ == kKuvTokenLiteral &&
           (literal_ == &holders().YearMonth() || literal_ == &holders().DayTime());
}

int CKuvLexer::IsIntervalField() const {
    switch (token_) {
        case kKuvTokenDay:
        case kKuvTokenHour:
        case kKuvTokenMinute:
        case kKuvTokenMonth:
        case kKuvTokenSecond:
        case kKuvTokenYear:
            return 1;
        default:
            return 0;
    }
}

int CKuvLexer::IsQuantifier() const {
    return token_ == kKuvTokenAll || token_ == kKuvTokenAny || token_ == kKuvTokenSome;
}

int CKuvLexer::IsComparisonOp() const {
    // Depends on the comparison tokens having consecutive codes; a token placed between these two
    // would count as a comparison.
    return token_ >= kKuvTokenEqual && token_ <= kKuvTokenGreaterOrEqual;
}

int CKuvLexer::IsJoinWord() const {
    switch (token_) {
        case kKuvTokenCross:
        case kKuvTokenFull:
        case kKuvTokenInner:
        case kKuvTokenJoin:
        case kKuvTokenLeft:
        case kKuvTokenNatural:
        case kKuvTokenRight:
        // UNION counts because of UNION JOIN, so the answer is 1 for the set operation too, and a
        // caller has to look at the next token to tell them apart.
        case kKuvTokenUnion:
            return 1;
        default:
            return 0;
    }
}
