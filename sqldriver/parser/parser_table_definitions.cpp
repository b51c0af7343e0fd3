// The rules of CREATE TABLE: the table elements, column definitions with their defaults, and
// the constraint definitions of columns, tables and domains with their attributes.
#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/statement_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/statements/constraint_nodes.h"
#include "sqldriver/syntax/statements/drop_statements.h"
#include "sqldriver/syntax/statements/table_definition.h"
#include "sqldriver/syntax/values/string_nodes.h"
#include "sqldriver/types/value.h"

namespace {

// Parses CREATE TABLE from the word after CREATE up to ON COMMIT, together with the column, table
// and domain constraints. Table elements split on their first token: an identifier begins a
// column, anything else must be a constraint. The three kinds of constraint share
// ParseConstraintDef, which takes the node creator and the body rule as member pointers. Optional
// parts answer null when absent, and the parts are owned by unique_ptr until SetParts or SetList
// receives them through release().
constexpr int kPlainTable = 1;
constexpr int kLocalTemporary = 2;
constexpr int kGlobalTemporary = 3;

// The type code of a declared type: a domain reference answers 0.
int declared_type_code(const CKuvNode* declared) {
    // The cast also gives null for a null pointer, so a missing declaration answers 0 like a
    // domain reference.
    const auto* type = dynamic_cast<const CKuvDataTypeBase*>(declared);
    return type ? type->TypeCode() : 0;
}

}  // namespace

// Code 0 passes, because the type behind a domain reference is not known at this point.
void CKuvParser::RequireTextType(const CKuvNode* declared) {
    const int code = declared_type_code(declared);
    if (code != kKuvTypeCharacter && code != kKuvTypeCharacterVarying && code != 0)
        KuvRaise(kKuvErrDataTypesMismatch);
}

CKuvStatementNode* CKuvParser::ParseCreateTable() {
    int scope = kPlainTable;
    // TEMPORARY is accepted only after GLOBAL or LOCAL, and is required there.
    if (lexer_.Token() == kKuvTokenGlobal || lexer_.Token() == kKuvTokenLocal) {
        scope = lexer_.Token() == kKuvTokenGlobal ? kGlobalTemporary : kLocalTemporary;
        lexer_.NextToken();
        Expect(kKuvTokenTemporary, kKuvErrMissingTemporary);
    }
    Expect(kKuvTokenTable, kKuvErrMissingTable);
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingTableName);
    std::unique_ptr<CKuvTableElementList> elements = ParseTableElementList();
    // 0 means no ON COMMIT clause, 1 DELETE ROWS and 2 PRESERVE ROWS.
    int on_commit = 0;
    if (Accept(kKuvTokenOn)) {
        Expect(kKuvTokenCommit, kKuvErrOnCommitExpected);
        // Tested before the behavior word is read, so a plain table gets this error whatever
        // follows COMMIT.
        if (scope == kPlainTable) KuvRaise(kKuvErrCommitOnlyTemporary);
        if (Accept(kKuvTokenDelete)) {
            on_commit = 1;
        } else if (Accept(kKuvTokenPreserve)) {
            on_commit = 2;
        } else {
            KuvRaise(kKuvErrWrongCommitBehavior);
        }
        Expect(kKuvTokenRows, kKuvErrMissingRows);
    }
    auto table = Make<CKuvCreateTable>(&CKuvNodeFactory::CreateCreateTable);
    table->SetParts(scope, name.release(), elements.release(), on_commit);
    // Ownership passes to the caller as a raw pointer.
    return table.release();
}

// Columns and constraints may be mixed in any order. A token that begins neither ends in the raise
// of ParseTableConstraintBody.
std::unique_ptr<CKuvTableElementList> CKuvParser::ParseTableElementList() {
    Expect(kKuvTokenLeftParen, kKuvErrLeftParenExpected);
    auto elements = std::make_unique<CKuvList>();
    int columns = 0;
    do {
        if (lexer_.Token() == kKuvTokenIdentifier) {
            KuvAppendNode(*elements, ParseColumnDef());
            ++columns;
        } else {
            KuvAppendNode(*elements, ParseTableConstraint());
        }
    } while (Accept(kKuvTokenComma));
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    auto list = Make<CKuvTableElementList>(&CKuvNodeFactory::CreateTableElementList);
    list->SetList(elements.release());
    // Both checks wait for the closing parenthesis, so a syntax error inside the list is reported
    // first. A list of constraints alone leaves columns at 0 and is refused.
    if (columns == 0) KuvRaise(kKuvErrNoColumnDefinitions);
    if (!list->HasNoDuplicateColumns()) KuvRaise(kKuvErrDuplicateColumnName);
    return list;
}

CKuvParser::NodePtr CKuvParser::ParseColumnDef() {
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingColumnName);
    // Copied before the lexer moves on, since the type's tokens come next.
    const CKuvIdentifier name = lexer_.Identifier();
    lexer_.NextToken();
    NodePtr type = ParseDataType();
    // The default is checked against the type, so the type must be parsed first and still be owned
    // here.
    NodePtr default_value = ParseDefaultClause(type.get());
    std::unique_ptr<CKuvColumnConstraintList> constraints = ParseColumnConstraintList();
    std::unique_ptr<CKuvCollateClause> collate;
    if (lexer_.Token() == kKuvTokenCollate) {
        // COLLATE comes after the constraints and needs a character type or a domain reference.
        RequireTextType(type.get());
        collate = ParseCollateClause();
    }
    auto column = Make<CKuvColumnDef>(&CKuvNodeFactory::CreateColumnDef);
    column->SetParts(name, type.release(), default_value.release(), constraints.release(),
                     collate.release());
    return column;
}

// Answers null when there is no DEFAULT. A null declared skips the type checks, and literals are
// not compared with the type here. The info is needed only to call the value rules and is dropped.
CKuvParser::NodePtr CKuvParser::ParseDefaultClause(const CKuvNode* declared) {
    if (!Accept(kKuvTokenDefault)) return nullptr;
    CKuvExprInfo info;
    switch (lexer_.Token()) {
        case kKuvTokenLiteral:
            return ParseValueSpec(info);
        case kKuvTokenUser:
        case kKuvTokenCurrentUser:
        case kKuvTokenSessionUser:
        case kKuvTokenSystemUser:
            // A user value is a character value, so the declared type must be able to hold text.
            if (declared) RequireTextType(declared);
            return ParseValueSpec(info);
        case kKuvTokenNull:
            lexer_.NextToken();
            return Make<CKuvNode>(&CKuvNodeFactory::CreateNullSpec);
        case kKuvTokenDatetimeFunction:
            if (declared && declared_type_code(declared) != kKuvTypeDatetime)
                KuvRaise(kKuvErrDataTypesMismatch);
            return ParseDatetimeFunction(info);
        default:
            KuvRaise(kKuvErrMissingDefaultValue);
            return nullptr;
    }
}

std::unique_ptr<CKuvColumnConstraintList> CKuvParser::ParseColumnConstraintList() {
    auto constraints = std::make_unique<CKuvList>();
    // ParseColumnConstraint answers null at the first token that begins no constraint, which ends
    // the loop without consuming that token.
    while (NodePtr constraint = ParseColumnConstraint())
        KuvAppendNode(*constraints, std::move(constraint));
    // No constraints means a null list rather than an empty one, so a column without them stores
    // null.
    if (constraints->Count() == 0) return nullptr;
    auto list = Make<CKuvColumnConstraintList>(&CKuvNodeFactory::CreateColumnConstraintList);
    list->SetList(constraints.release());
    return list;
}

// Only looks at the token and consumes nothing, so the column rule can go on to COLLATE, a comma
// or the closing parenthesis.
CKuvParser::NodePtr CKuvParser::ParseColumnConstraint() {
    switch (lexer_.Token()) {
        case kKuvTokenCheck:
        case kKuvTokenConstraint:
        case kKuvTokenNot:
        case kKuvTokenPrimary:
        case kKuvTokenReferences:
        case kKuvTokenUnique:
            return ParseConstraintDef(&CKuvNodeFactory::CreateColumnConstraintDef,
                                      &CKuvParser::ParseColumnConstraintBody);
        default:
            return nullptr;
    }
}

// There is no test for a first token as in the column and domain rules: an element that is not a
// column has to be a constraint, and the body rule raises if it is not.
CKuvParser::NodePtr CKuvParser::ParseTableConstraint() {
    return ParseConstraintDef(&CKuvNodeFactory::CreateTableConstraintDef,
                              &CKuvParser::ParseTableConstraintBody);
}

// A domain takes CHECK constraints only, with or without a name in front.
CKuvParser::NodePtr CKuvParser::ParseDomainConstraint() {
    if (lexer_.Token() != kKuvTokenConstraint && lexer_.Token() != kKuvTokenCheck) return nullptr;
    return ParseConstraintDef(&CKuvNodeFactory::CreateDomainConstraintDef,
                              &CKuvParser::ParseCheckBody);
}

std::unique_ptr<CKuvDomainConstraintList> CKuvParser::ParseDomainConstraintList() {
    auto constraints = std::make_unique<CKuvList>();
    while (NodePtr constraint = ParseDomainConstraint())
        KuvAppendNode(*constraints, std::move(constraint));
    if (constraints->Count() == 0) return nullptr;
    auto list = Make<CKuvDomainConstraintList>(&CKuvNodeFactory::CreateDomainConstraintList);
    list->SetList(constraints.release());
    return list;
}

// Reads the optional name, the body and the optional attributes in that order. create decides the
// kind of definition node and body which constraints are allowed; name and attrs may reach
// SetParts as null.
CKuvParser::NodePtr CKuvParser::ParseConstraintDef(CKuvNode* (CKuvNodeFactory::*create)(),
                                                   NodePtr (CKuvParser::*body)()) {
    std::unique_ptr<CKuvQualifiedName> name = ParseConstraintNameDef();
    NodePtr constraint_body = (this->*body)();
    std::unique_ptr<CKuvConstraintAttrs> attrs = ParseConstraintAttrs();
    auto definition = Make<CKuvConstraintDef>(create);
    definition->SetParts(name.release(), constraint_body.release(), attrs.release());
    return definition;
}

CKuvParser::NodePtr CKuvParser::ParseColumnConstraintBody() {
    switch (lexer_.Token()) {
        case kKuvTokenCheck:
            return ParseCheck();
        case kKuvTokenNot:
            lexer_.NextToken();
            Expect(kKuvTokenNull, kKuvErrNotNullExpected);
            return Make<CKuvNode>(&CKuvNodeFactory::CreateNotNullSpec);
        case kKuvTokenPrimary:
        case kKuvTokenUnique:
            return ParseUniqueness();
        case kKuvTokenReferences:
            return ParseReferences();
        default:
            // Reached after a CONSTRAINT name, since ParseColumnConstraint has then checked only
            // the word CONSTRAINT and not what follows the name.
            KuvRaise(kKuvErrMissingConstraint);
            return nullptr;
    }
}

// Unlike a column constraint, uniqueness here names its columns and a reference starts with
// FOREIGN KEY. NOT NULL is not accepted.
CKuvParser::NodePtr CKuvParser::ParseTableConstraintBody() {
    switch (lexer_.Token()) {
        case kKuvTokenCheck:
            return ParseCheck();
        case kKuvTokenPrimary:
        case kKuvTokenUnique:
            return ParseUniqueConstraint();
        case kKuvTokenForeign:
            return ParseForeignKey();
        default:
            KuvRaise(kKuvErrMissingConstraint);
            return nullptr;
    }
}

CKuvParser::NodePtr CKuvParser::ParseCheckBody() {
    // ParseCheck steps over its first token untested, so a name followed by something other than
    // CHECK must be stopped here.
    if (lexer_.Token() != kKuvTokenCheck) KuvRaise(kKuvErrMissingConstraint);
    return ParseCheck();
}

// Stores 1 for UNIQUE and 2 for PRIMARY KEY. The caller must have seen one of the two words,
// because the second branch skips its token without a test.
std::unique_ptr<CKuvUniqueSpec> CKuvParser::ParseUniqueness() {
    auto uniqueness = Make<CKuvUniqueSpec>(&CKuvNodeFactory::CreateUniqueSpec);
    if (Accept(kKuvTokenUnique)) {
        uniqueness->SetPrimaryKey(1);
    } else {
        lexer_.NextToken();  // PRIMARY
        Expect(kKuvTokenKey, kKuvErrPrimaryKeyExpected);
        uniqueness->SetPrimaryKey(2);
    }
    return uniqueness;
}

CKuvParser::NodePtr CKuvParser::ParseUniqueConstraint() {
    std::unique_ptr<CKuvUniqueSpec> uniqueness = ParseUniqueness();
    std::unique_ptr<CKuvColumnNameList> columns = ParseParenColumnList();
    auto constraint = Make<CKuvUniqueConstraintDef>(&CKuvNodeFactory::CreateUniqueConstraintDef);
    constraint->SetParts(uniqueness.release(), columns.release());
    return constraint;
}

CKuvParser::NodePtr CKuvParser::ParseForeignKey() {
    lexer_.NextToken();  // FOREIGN
    Expect(kKuvTokenKey, kKuvErrForeignKeyExpected);
    std::unique_ptr<CKuvColumnNameList> columns = ParseParenColumnList();
    std::unique_ptr<CKuvReferencesSpec> references = ParseReferences();
    auto foreign = Make<CKuvForeignKeyDef>(&CKuvNodeFactory::CreateForeignKeyDef);
    foreign->SetParts(columns.release(), references.release());
    return foreign;
}

// Serves both a column's REFERENCES and the tail of a FOREIGN KEY. Without a column list, columns
// stays null.
std::unique_ptr<CKuvReferencesSpec> CKuvParser::ParseReferences() {
    Expect(kKuvTokenReferences, kKuvErrMissingReferences);
    std::unique_ptr<CKuvQualifiedName> table = RequireName(kKuvErrReferencedTableExpected);
    std::unique_ptr<CKuvColumnNameList> columns;
    if (lexer_.Token() == kKuvTokenLeftParen) columns = ParseParenColumnList();
    // 0 means no MATCH clause, 1 PARTIAL and 2 FULL.
    int match = 0;
    if (Accept(kKuvTokenMatch)) {
        if (Accept(kKuvTokenFull)) {
            match = 2;
        } else if (Accept(kKuvTokenPartial)) {
            match = 1;
        } else {
            KuvRaise(kKuvErrWrongMatchType);
        }
    }
    int actions[2] = {0, 0};  // ON DELETE, ON UPDATE
    // ON DELETE and ON UPDATE may come in either order, each at most once.
    while (Accept(kKuvTokenOn)) {
        int* action = nullptr;
        if (Accept(kKuvTokenDelete)) {
            action = &actions[0];
        } else if (Accept(kKuvTokenUpdate)) {
            action = &actions[1];
        } else {
            KuvRaise(kKuvErrMissingTriggeredRule);
        }
        // An action code is at least 1, so a slot that is not 0 was filled before. ON DELETE
        // CASCADE ON DELETE SET NULL finds 1 in actions[0] and raises.
        if (*action != 0) KuvRaise(kKuvErrDuplicateTriggeredAction);
        *action = ParseReferentialAction();
    }
    auto references = Make<CKuvReferencesSpec>(&CKuvNodeFactory::CreateReferencesSpec);
    references->SetParts(table.release(), columns.release(), match, actions[0], actions[1]);
    return references;
}

// The codes are 1 CASCADE, 2 SET NULL, 3 SET DEFAULT and 4 NO ACTION. A half-read action, such as
// SET followed by another word, falls through to the raise.
int CKuvParser::ParseReferentialAction() {
    if (Accept(kKuvTokenCascade)) return 1;
    if (Accept(kKuvTokenSet)) {
        if (Accept(kKuvTokenNull)) return 2;
        if (Accept(kKuvTokenDefault)) return 3;
    } else if (Accept(kKuvTokenNo)) {
        if (Accept(kKuvTokenAction)) return 4;
    }
    return KuvRaise(kKuvErrTriggeredActionExpected);
}

CKuvParser::NodePtr CKuvParser::ParseCheck() {
    lexer_.NextToken();  // CHECK
    Expect(kKuvTokenLeftParen, kKuvErrLeftParenExpected);
    NodePtr condition = ParseSearchCondition();
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    auto check = Make<CKuvCheckConstraint>(&CKuvNodeFactory::CreateCheckConstraint);
    check->SetCondition(condition.release());
    return check;
}

// A missing CONSTRAINT word answers null, but once it is there a name must follow.
std::unique_ptr<CKuvQualifiedName> CKuvParser::ParseConstraintNameDef() {
    if (!Accept(kKuvTokenConstraint)) return nullptr;
    return RequireName(kKuvErrWrongConstraintName);
}

// Reads the timing and the deferrable attribute in either order, then fills in whichever was left
// out. Answers null when neither was written.
std::unique_ptr<CKuvConstraintAttrs> CKuvParser::ParseConstraintAttrs() {
    int initially = 0;   // 1 IMMEDIATE, 2 DEFERRED
    int deferrable = -1;  // 1 DEFERRABLE, 0 NOT DEFERRABLE
    for (;;) {
        // Each branch is open only while its value is unset. A repeated attribute is therefore not
        // consumed: it ends the loop and is left to the caller.
        if (initially == 0 && Accept(kKuvTokenInitially)) {
            if (Accept(kKuvTokenDeferred)) {
                initially = 2;
            } else if (Accept(kKuvTokenImmediate)) {
                initially = 1;
            } else {
                KuvRaise(kKuvErrWrongConstraintTime);
            }
        } else if (deferrable == -1 && Accept(kKuvTokenDeferrable)) {
            deferrable = 1;
        } else if (deferrable == -1 && lexer_.Token() == kKuvTokenNot) {
            // A NOT without DEFERRABLE is given back: NOT NULL may follow.
            const CKuvLexer saved(lexer_);
            const std::size_t parameter_count = parameters_.size();
            lexer_.NextToken();
            if (!Accept(kKuvTokenDeferrable)) {
                lexer_ = saved;
                parameters_.resize(parameter_count);
                break;
            }
            deferrable = 0;
        } else {
            break;
        }
    }
    if (initially == 0 && deferrable == -1) return nullptr;
    // The missing half follows from the given one: DEFERRABLE alone gives 1 and 1, NOT DEFERRABLE
    // alone 1 and 0, INITIALLY DEFERRED alone 2 and 1, INITIALLY IMMEDIATE alone 1 and 0.
    // INITIALLY DEFERRED with NOT DEFERRABLE contradicts itself and raises.
    if (initially == 0) {
        initially = 1;
    } else if (initially == 2) {
        if (deferrable == 0) KuvRaise(kKuvErrDeferredNotDeferrable);
        deferrable = 1;
    } else if (deferrable == -1) {
        deferrable = 0;
    }
    auto attrs = Make<CKuvConstraintAttrs>(&CKuvNodeFactory::CreateConstraintAttrs);
    attrs->SetParts(initially, deferrable);
    return attrs;
}

// Stores 1 for CASCADE and 2 for RESTRICT. With neither word, null is the answer unless the
// statement requires one.
std::unique_ptr<CKuvDropBehavior> CKuvParser::ParseDropBehavior(bool required) {
    int behavior = 0;
    if (Accept(kKuvTokenCascade)) {
        behavior = 1;
    } else if (Accept(kKuvTokenRestrict)) {
        behavior = 2;
    } else {
        if (required) KuvRaise(kKuvErrMissingDropBehavior);
        return nullptr;
    }
    auto node = Make<CKuvDropBehavior>(&CKuvNodeFactory::CreateDropBehavior);
    node->SetBehavior(behavior);
    return node;
}

// Turns the null of ParseQualifiedName into the error that suits the caller's place in the
// grammar, so its result needs no further test.
std::unique_ptr<CKuvQualifiedName> CKuvParser::RequireName(EKuvErrorCode code) {
    std::unique_ptr<CKuvQualifiedName> name = ParseQualifiedName();
    if (!name) KuvRaise(code);
    return name;
}
