// The grammar rules that the parser does not have yet: entering one raises 2560 "feature not
// supported". Each rule moves to the source of its grammar when it is written.
#include "sqldriver/parser/parser.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node.h"

namespace {

CKuvStatementNode* refuse_pending_rule() {
    KuvRaise(kKuvErrFeatureNotSupported);
    return nullptr;
}

}  // namespace

#define KUV_PENDING_RULE(name)              \
    CKuvStatementNode* CKuvParser::name() { \
        return refuse_pending_rule();       \
    }
KUV_PENDING_RULE(ParseAlterDomain)
KUV_PENDING_RULE(ParseAlterTable)
KUV_PENDING_RULE(ParseCreateAssertion)
KUV_PENDING_RULE(ParseCreateCatalog)
KUV_PENDING_RULE(ParseCreateCharSet)
KUV_PENDING_RULE(ParseCreateCollation)
KUV_PENDING_RULE(ParseCreateDomain)
KUV_PENDING_RULE(ParseCreateTable)
KUV_PENDING_RULE(ParseCreateIndex)
KUV_PENDING_RULE(ParseCreateSchema)
KUV_PENDING_RULE(ParseCreateTranslation)
KUV_PENDING_RULE(ParseCreateView)
KUV_PENDING_RULE(ParseDelete)
KUV_PENDING_RULE(ParseDrop)
KUV_PENDING_RULE(ParseGrant)
KUV_PENDING_RULE(ParseInsert)
KUV_PENDING_RULE(ParseRevoke)
KUV_PENDING_RULE(ParseSetCatalog)
KUV_PENDING_RULE(ParseSetConstraints)
KUV_PENDING_RULE(ParseSetNames)
KUV_PENDING_RULE(ParseSetSchema)
KUV_PENDING_RULE(ParseSetSessionAuthorization)
KUV_PENDING_RULE(ParseSetTimeZone)
KUV_PENDING_RULE(ParseSetTransaction)
KUV_PENDING_RULE(ParseUpdate)
KUV_PENDING_RULE(ParseSelectInto)
#undef KUV_PENDING_RULE
