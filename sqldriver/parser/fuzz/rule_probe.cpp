// Running one grammar rule over a text.
#include "sqldriver/parser/fuzz/rule_probe.h"

#include "sqldriver/parser/lexer.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/values/string_nodes.h"

namespace {

// Sets up a parser for one text, reads the first token, runs the chosen rule and copies out what
// the parser was left with. The rule and the recording of parameters share one error frame, so a
// code raised in either ends up in the outcome. The parser's state is collected after a failure as
// well as after a success.
std::string eight_bit(const CKuvUcStr& text) {
    std::string out;
    for (int i = 0; i < text.Length(); ++i) out += static_cast<char>(*text.At(i));
    return out;
}

}  // namespace

CKuvParserProbe::Outcome CKuvParserProbe::Run(ERule rule, const CKuvUcStr& text,
                                              CKuvNodeFactory* factory,
                                              CKuvRequestContextBase* context) {
    Outcome out;
    CKuvParser parser(text);
    // The parser holds only a pointer to its factory, so this default one has to live in Run's own
    // scope, through the whole rule.
    CKuvNodeFactory plain;
    parser.parse_factory_ = factory ? factory : &plain;
    parser.lexer_.SetText(parser.text_);
    parser.ResetParseState();
    const int done = KuvTry([&] {
        parser.lexer_.NextToken();
        switch (rule) {
            case kValueExpr:
                out.tree = parser.ParseValueExpr(out.info);
                break;
            case kValueExprRetried: {
                // The copy is taken after the first token was read, so the second attempt starts
                // on that same token. Only the lexer is put back: the memo, the parameter list and
                // out.info are not reset here. A second failure goes to the outer frame and
                // becomes the outcome's error.
                const CKuvLexer start(parser.lexer_);
                if (KuvTry([&] { out.tree = parser.ParseValueExpr(out.info); })) break;
                parser.lexer_ = start;
                out.tree = parser.ParseValueExpr(out.info);
                break;
            }
            case kNumericValueExpr:
                out.tree = parser.ParseNumericValueExpr(out.info);
                break;
            case kStringValueExpr:
                out.tree = parser.ParseStringValueExpr(out.info);
                break;
            case kDatetimeValueExpr:
                out.tree = parser.ParseDatetimeValueExpr(out.info);
                break;
            case kIntervalValueExpr:
                out.tree = parser.ParseIntervalValueExpr(out.info);
                break;
            case kDataType:
                out.tree = parser.ParseDataType();
                break;
            case kColumnRef:
                out.tree = parser.ParseColumnRef();
                break;
            case kTableName:
                out.tree = parser.ParseTableName();
                break;
            case kQualifiedName:
                out.tree = parser.ParseQualifiedName();
                break;
            case kCollateClause:
                out.tree = parser.ParseCollateClause();
                break;
            case kSearchCondition:
                out.tree = parser.ParseSearchCondition();
                break;
            case kStatement: {
                // The tree is held locally until the end of the text is confirmed. With text left
                // over, the raise frees it and out.tree stays null.
                std::unique_ptr<CKuvNode> statement(parser.DispatchStatement());
                if (parser.lexer_.Token() != kKuvTokenEnd) KuvRaise(kKuvErrWrongToken);
                out.tree = std::move(statement);
                break;
            }
        }
        // Reached only when the rule did not raise, so a failed rule records nothing.
        if (context) parser.RecordParameters(*context);
    });
    out.error = done ? 0 : KuvErrorCode();
    // Read before ReleaseScan and also after a failure, when it shows the token the rule stopped
    // on.
    out.end = parser.lexer_.Token();
    for (const CKuvIdentifier& name : parser.parameters_)
        out.parameters.push_back(eight_bit(name.Text()));
    out.attempts = parser.memo_.Attempts();
    parser.ReleaseScan();
    return out;
}
