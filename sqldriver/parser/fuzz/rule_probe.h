// CKuvParserProbe, one grammar rule of the parser run over a whole text as a parse would run
// it (the first token read, then the rule), for the tests and the fuzz targets of rules that no
// statement reaches yet. It tells what the rule built, the code it raised, the token it ended
// on, its expression record, the parameter list it left and the look-ahead attempts it made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/parser/expr_info.h"
#include "sqldriver/parser/tokens.h"
#include "sqldriver/runtime/error_codes.h"

class CKuvNode;
class CKuvNodeFactory;
class CKuvRequestContextBase;
class CKuvUcStr;

class CKuvParserProbe {
  public:
    enum ERule {
        kValueExpr,
        // The value rule, and once more from the same token after it failed, as an enclosing
        // rule that tries another alternative over the same text would run it again.
        kValueExprRetried,
        kNumericValueExpr,
        kStringValueExpr,
        kDatetimeValueExpr,
        kIntervalValueExpr,
        kDataType,
        kColumnRef,
        kTableName,
        kQualifiedName,
        kCollateClause,
        kSearchCondition,
        // A whole statement: the dispatcher on the first token, then the end of the text (14152
        // when text is left over); nothing is recorded.
        kStatement,
    };

    struct Outcome {
        std::unique_ptr<CKuvNode> tree;
        EKuvErrorCode error = 0;
        EKuvToken end = kKuvTokenNone;        // the current token when the rule returned or raised
        CKuvExprInfo info;                    // the value rules' record
        std::vector<std::string> parameters;  // the parameter list's names (8-bit texts)
        int attempts = 0;                     // look-ahead attempts run
    };

    // Runs `rule` over `text` with `factory` (a plain one when null). When the rule succeeds
    // and `context` is given, the parameters are recorded into it as a parse records them.
    static Outcome Run(ERule rule, const CKuvUcStr& text, CKuvNodeFactory* factory = nullptr,
                       CKuvRequestContextBase* context = nullptr);
};
