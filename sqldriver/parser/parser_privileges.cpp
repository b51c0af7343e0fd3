// The rules of CREATE CHARACTER SET, COLLATION, TRANSLATION and ASSERTION, with their sources,
// and of GRANT and REVOKE with their privileges, objects and grantees.
#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/statement_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/statements/alter_and_privileges.h"
#include "sqldriver/syntax/statements/constraint_nodes.h"
#include "sqldriver/syntax/statements/drop_statements.h"
#include "sqldriver/syntax/statements/schema_definitions.h"
#include "sqldriver/syntax/values/string_nodes.h"
#include "sqldriver/types/value.h"

// Parses the character set, collation, translation and assertion definitions and the two privilege
// statements into statement nodes. Each statement rule is entered on its own keyword, skips it,
// and reads its clauses in one fixed order, raising at the first token that does not fit. The
// pieces stay in unique_ptrs until the end, when the statement node is made and SetParts is given
// them all by release(). The statement itself is returned as a raw pointer that the caller must
// own. Sources, privileges, objects and grantees have rules of their own, which the statement
// rules call.
CKuvStatementNode* CKuvParser::ParseCreateCharSet() {
    lexer_.NextToken();  // CHARACTER
    Expect(kKuvTokenSet, kKuvErrCharacterSetExpected);
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    // AS may be left out, so the result of Accept is not looked at.
    Accept(kKuvTokenAs);
    Expect(kKuvTokenGet, kKuvErrCharSetSourceExpected);
    std::unique_ptr<CKuvQualifiedName> source = RequireName(kKuvErrCharSetSourceExpected);
    // Stays null when no collation is given. COLLATE is followed by a name alone, while COLLATION
    // FROM is followed by any form that ParseCollationSource reads.
    NodePtr collation;
    // COLLATE is only looked at, because ParseCollateClause takes the word itself and would return
    // null if it were already gone.
    if (lexer_.Token() == kKuvTokenCollate) {
        collation = ParseCollateClause();
    } else if (Accept(kKuvTokenCollation)) {
        Expect(kKuvTokenFrom, kKuvErrExpectedFrom);
        collation = ParseCollationSource();
    }
    auto set = Make<CKuvCreateCharSet>(&CKuvNodeFactory::CreateCreateCharSet);
    set->SetParts(name.release(), source.release(), collation.release());
    return set.release();
}

// The first token picks the form: DEFAULT, DESC (name), EXTERNAL ('text') or TRANSLATION name with
// an optional THEN COLLATION name. Any other token must start a plain name. The keyword must be
// skipped in each case here except EXTERNAL, which ParseExternalSource skips.
CKuvParser::NodePtr CKuvParser::ParseCollationSource() {
    switch (lexer_.Token()) {
        case kKuvTokenDefault:
            lexer_.NextToken();
            return Make<CKuvNode>(&CKuvNodeFactory::CreateDefaultCollationSource);
        case kKuvTokenDesc: {
            lexer_.NextToken();
            Expect(kKuvTokenLeftParen, kKuvErrLeftParenExpected);
            auto source = Make<CKuvNamedSource>(&CKuvNodeFactory::CreateCollationSource);
            source->SetSource(RequireName(kKuvErrCollationExpected).release());
            Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
            return source;
        }
        case kKuvTokenExternal:
            return ParseExternalSource(&CKuvNodeFactory::CreateCharSetSource);
        case kKuvTokenTranslation: {
            lexer_.NextToken();
            std::unique_ptr<CKuvQualifiedName> translation =
                RequireName(kKuvErrMissingTranslationName);
            // Null unless THEN follows. Once THEN is taken, both COLLATION and its name are
            // required.
            std::unique_ptr<CKuvQualifiedName> collation;
            if (Accept(kKuvTokenThen)) {
                Expect(kKuvTokenCollation, kKuvErrCollationExpected);
                collation = RequireName(kKuvErrCollationExpected);
            }
            auto source =
                Make<CKuvTranslationCollation>(&CKuvNodeFactory::CreateTranslationCollation);
            source->SetParts(translation.release(), collation.release());
            return source;
        }
        default:
            return ParseNamedSource(&CKuvNodeFactory::CreateNamedCollationSource);
    }
}

// Tells three forms apart by the first token. IDENTITY needs nothing after it, so its node is made
// without any parts.
CKuvParser::NodePtr CKuvParser::ParseTranslationSource() {
    if (lexer_.Token() == kKuvTokenExternal)
        return ParseExternalSource(&CKuvNodeFactory::CreateExternalTranslationSource);
    if (Accept(kKuvTokenIdentity))
        return Make<CKuvNode>(&CKuvNodeFactory::CreateIdentityTranslationSource);
    return ParseNamedSource(&CKuvNodeFactory::CreateNamedTranslationSource);
}

// The caller picks the node kind through create, which must make a CKuvExternalSource because the
// result is filled as one.
CKuvParser::NodePtr CKuvParser::ParseExternalSource(CKuvNode* (CKuvNodeFactory::*create)()) {
    lexer_.NextToken();  // EXTERNAL
    Expect(kKuvTokenLeftParen, kKuvErrLeftParenExpected);
    // The token kind is tested first, so Literal() is asked only when the lexer stands on a
    // literal. A number between the parentheses raises just as a missing literal does.
    if (lexer_.Token() != kKuvTokenLiteral || !lexer_.Literal()->IsCharString())
        KuvRaise(kKuvErrMissingExternalCollation);
    auto source = Make<CKuvExternalSource>(create);
    // The source gets a clone because the literal belongs to the lexer, which moves on in the next
    // step.
    source->SetSource(lexer_.Literal()->Clone());
    lexer_.NextToken();
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    return source;
}

// As in ParseExternalSource, create picks the node kind, and here it must make a CKuvNamedSource.
// A name is required, so the source is never set to null.
CKuvParser::NodePtr CKuvParser::ParseNamedSource(CKuvNode* (CKuvNodeFactory::*create)()) {
    auto source = Make<CKuvNamedSource>(create);
    source->SetSource(RequireName(kKuvErrCollationExpected).release());
    return source;
}

CKuvStatementNode* CKuvParser::ParseCreateCollation() {
    lexer_.NextToken();  // COLLATION
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    Expect(kKuvTokenFor, kKuvErrCharSetExpected);
    std::unique_ptr<CKuvQualifiedName> set = RequireName(kKuvErrMissingObjectName);
    Expect(kKuvTokenFrom, kKuvErrExpectedFrom);
    NodePtr source = ParseCollationSource();
    // 0 when no pad attribute is given, 1 for NO PAD and 2 for PAD SPACE. NO or PAD alone raises,
    // since each must be followed by its second word.
    int pad = 0;
    if (Accept(kKuvTokenNo)) {
        Expect(kKuvTokenPad, kKuvErrPadAttributeExpected);
        pad = 1;
    } else if (Accept(kKuvTokenPad)) {
        Expect(kKuvTokenSpace, kKuvErrPadAttributeExpected);
        pad = 2;
    }
    auto collation = Make<CKuvCreateCollation>(&CKuvNodeFactory::CreateCreateCollation);
    collation->SetParts(name.release(), set.release(), source.release(), pad);
    return collation.release();
}

// The clauses read FOR the source set, TO the target set, FROM the translation source. SetParts
// takes them in that same order, and as both sets have one type, the compiler would not notice a
// swap.
CKuvStatementNode* CKuvParser::ParseCreateTranslation() {
    lexer_.NextToken();  // TRANSLATION
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    Expect(kKuvTokenFor, kKuvErrCharSetExpected);
    std::unique_ptr<CKuvQualifiedName> source_set = RequireName(kKuvErrMissingObjectName);
    Expect(kKuvTokenTo, kKuvErrMissingTo);
    std::unique_ptr<CKuvQualifiedName> target_set = RequireName(kKuvErrMissingObjectName);
    Expect(kKuvTokenFrom, kKuvErrExpectedFrom);
    NodePtr source = ParseTranslationSource();
    auto translation = Make<CKuvCreateTranslation>(&CKuvNodeFactory::CreateCreateTranslation);
    translation->SetParts(name.release(), source_set.release(), target_set.release(),
                          source.release());
    return translation.release();
}

CKuvStatementNode* CKuvParser::ParseCreateAssertion() {
    lexer_.NextToken();  // ASSERTION
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    // CHECK is looked at but not taken, so ParseDomainConstraint starts on it.
    if (lexer_.Token() != kKuvTokenCheck) KuvRaise(kKuvErrMissingConstraint);
    // The cast is not checked at run time: ParseDomainConstraint has to go on returning a
    // CKuvDomainConstraintDef here. Ownership passes through release() straight into the new
    // unique_ptr.
    auto condition = std::unique_ptr<CKuvDomainConstraintDef>(
        static_cast<CKuvDomainConstraintDef*>(ParseDomainConstraint().release()));
    auto assertion = Make<CKuvCreateAssertion>(&CKuvNodeFactory::CreateCreateAssertion);
    assertion->SetParts(name.release(), condition.release());
    return assertion.release();
}

CKuvStatementNode* CKuvParser::ParseGrant() {
    lexer_.NextToken();  // GRANT
    std::unique_ptr<CKuvPrivilegeList> privileges = ParsePrivilegeList();
    Expect(kKuvTokenOn, kKuvErrMissingOn);
    std::unique_ptr<CKuvObjectName> object = ParseObjectName();
    Expect(kKuvTokenTo, kKuvErrMissingTo);
    std::unique_ptr<CKuvGranteeList> grantees = ParseGranteeList();
    // -1 stands for no WITH GRANT OPTION and 1 for its presence. After WITH both further words are
    // required.
    int grant_option = -1;
    if (Accept(kKuvTokenWith)) {
        Expect(kKuvTokenGrant, kKuvErrGrantOptionExpected);
        Expect(kKuvTokenOption, kKuvErrGrantOptionExpected);
        grant_option = 1;
    }
    auto grant = Make<CKuvGrant>(&CKuvNodeFactory::CreateGrant);
    grant->SetParts(privileges.release(), object.release(), grantees.release(), grant_option);
    return grant.release();
}

CKuvStatementNode* CKuvParser::ParseRevoke() {
    lexer_.NextToken();  // REVOKE
    // Uses -1 and 1 as ParseGrant does, but GRANT OPTION FOR stands before the privileges. GRANT
    // names no privilege in ParsePrivilege, so seeing it here is enough to tell the two apart.
    int grant_option_for = -1;
    if (Accept(kKuvTokenGrant)) {
        Expect(kKuvTokenOption, kKuvErrGrantOptionExpected);
        Expect(kKuvTokenFor, kKuvErrMissingFor);
        grant_option_for = 1;
    }
    std::unique_ptr<CKuvPrivilegeList> privileges = ParsePrivilegeList();
    Expect(kKuvTokenOn, kKuvErrMissingOn);
    std::unique_ptr<CKuvObjectName> object = ParseObjectName();
    Expect(kKuvTokenFrom, kKuvErrExpectedFrom);
    std::unique_ptr<CKuvGranteeList> grantees = ParseGranteeList();
    std::unique_ptr<CKuvDropBehavior> behavior = ParseDropBehavior(false);
    auto revoke = Make<CKuvRevoke>(&CKuvNodeFactory::CreateRevoke);
    revoke->SetParts(grant_option_for, privileges.release(), object.release(), grantees.release(),
                     behavior.release());
    return revoke.release();
}

std::unique_ptr<CKuvPrivilegeList> CKuvParser::ParsePrivilegeList() {
    auto list = Make<CKuvPrivilegeList>(&CKuvNodeFactory::CreatePrivilegeList);
    // For ALL PRIVILEGES the node is returned without SetList being called, which is what sets it
    // apart from a list of named privileges. Those need at least one entry.
    if (Accept(kKuvTokenAll)) {
        Expect(kKuvTokenPrivileges, kKuvErrAllPrivilegesExpected);
        return list;
    }
    auto privileges = std::make_unique<CKuvList>();
    do {
        KuvAppendNode(*privileges, ParsePrivilege());
    } while (Accept(kKuvTokenComma));
    list->SetList(privileges.release());
    return list;
}

CKuvParser::NodePtr CKuvParser::ParsePrivilege() {
    // Numbers the privileges 1 to 6 in the order of the cases. The range test for columns below
    // depends on this order, so a renumbering must change both.
    int action = 0;
    switch (lexer_.Token()) {
        case kKuvTokenSelect:
            action = 1;
            break;
        case kKuvTokenDelete:
            action = 2;
            break;
        case kKuvTokenInsert:
            action = 3;
            break;
        case kKuvTokenUpdate:
            action = 4;
            break;
        case kKuvTokenReferences:
            action = 5;
            break;
        case kKuvTokenUsage:
            action = 6;
            break;
        default:
            // A word that names no privilege would print as nothing and change the grant.
            KuvRaise(kKuvErrAllPrivilegesExpected);
    }
    lexer_.NextToken();
    std::unique_ptr<CKuvColumnNameList> columns;
    // Columns are read after INSERT, UPDATE and REFERENCES, the actions 3 to 5. In GRANT SELECT
    // (a) ON t the action is 1, the parenthesis stays unread, and ParseGrant raises because it
    // expects ON.
    if (action >= 3 && action <= 5 && lexer_.Token() == kKuvTokenLeftParen)
        columns = ParseParenColumnList();
    auto privilege = Make<CKuvPrivilege>(&CKuvNodeFactory::CreatePrivilege);
    privilege->SetParts(action, columns.release());
    return privilege;
}

// Turns the word before the name into a kind: 1 table, 2 domain, 3 collation, 4 character set, 5
// translation. The name itself is required for each of them.
std::unique_ptr<CKuvObjectName> CKuvParser::ParseObjectName() {
    int kind = 0;
    switch (lexer_.Token()) {
        // The lexer is not moved here, unlike in the other cases, because this token is already
        // the name that RequireName reads below.
        case kKuvTokenIdentifier:
            kind = 1;  // a bare name is a table's
            break;
        case kKuvTokenTable:
            kind = 1;
            lexer_.NextToken();
            break;
        case kKuvTokenDomain:
            kind = 2;
            lexer_.NextToken();
            break;
        case kKuvTokenCollation:
            kind = 3;
            lexer_.NextToken();
            break;
        case kKuvTokenCharacter:
            lexer_.NextToken();
            Expect(kKuvTokenSet, kKuvErrCharacterSetExpected);
            kind = 4;
            break;
        case kKuvTokenTranslation:
            kind = 5;
            lexer_.NextToken();
            break;
        default:
            KuvRaise(kKuvErrMissingPrivilegeObject);
    }
    auto object = Make<CKuvObjectName>(&CKuvNodeFactory::CreateObjectName);
    object->SetParts(kind, RequireName(kKuvErrMissingObjectName).release());
    return object;
}

// Collects the grantees as heap copies of their identifiers, with a null entry for PUBLIC. Whoever
// walks the list must therefore test an entry before using it.
std::unique_ptr<CKuvGranteeList> CKuvParser::ParseGranteeList() {
    auto grantees = std::make_unique<CKuvList>();
    // The code to raise depends on the position: a first entry that is missing gives this one, and
    // a missing entry after a comma, as in TO a, gives the code set at the end of the loop.
    EKuvErrorCode missing = kKuvErrEmptyColumnList;
    do {
        if (Accept(kKuvTokenPublic)) {
            // PUBLIC is an empty entry.
            if (!grantees->AddTail(nullptr)) KuvRaise(kKuvErrInsufficientMemory);
        } else if (lexer_.Token() == kKuvTokenIdentifier) {
            auto grantee = std::make_unique<CKuvIdentifier>(lexer_.Identifier());
            // The list takes a raw pointer, so grantee is released only after AddTail has
            // succeeded. Until then the unique_ptr still owns the copy if adding fails.
            if (!grantees->AddTail(grantee.get())) KuvRaise(kKuvErrInsufficientMemory);
            grantee.release();
            lexer_.NextToken();
        } else {
            KuvRaise(missing);
        }
        missing = kKuvErrMissingGrantee;
    } while (Accept(kKuvTokenComma));
    auto list = Make<CKuvGranteeList>(&CKuvNodeFactory::CreateGranteeList);
    list->SetList(grantees.release());
    return list;
}
