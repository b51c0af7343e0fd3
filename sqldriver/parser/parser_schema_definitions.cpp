// The rules of ALTER TABLE, CREATE and ALTER DOMAIN, CREATE VIEW, CREATE INDEX, CREATE SCHEMA,
// CREATE CATALOG and the DROP statements.
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/statement_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/statements/alter_and_privileges.h"
#include "sqldriver/syntax/statements/constraint_nodes.h"
#include "sqldriver/syntax/statements/drop_statements.h"
#include "sqldriver/syntax/statements/schema_definitions.h"
#include "sqldriver/syntax/values/string_nodes.h"

// Parses the statements that create, alter and drop schema objects, each into one statement node.
// Most rules start with the object's keyword current, skip it, read the name, then the clauses in
// a fixed order, and raise a specific error where a required word is absent. Optional parts that
// are not written reach SetParts as null pointers or zero codes. The parts are held in unique_ptr
// while parsing goes on and released to the node only at the end, so the node is built after the
// last token has been read.
CKuvStatementNode* CKuvParser::ParseAlterTable() {
    lexer_.NextToken();  // TABLE
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    NodePtr action;
    if (Accept(kKuvTokenAdd)) {
        // COLUMN may be omitted: ADD c INTEGER is taken as a column because a name follows ADD.
        // Any other word after ADD is left to the table constraint rule, so a constraint has to
        // begin with a keyword.
        if (Accept(kKuvTokenColumn) || lexer_.Token() == kKuvTokenIdentifier) {
            action = ParseColumnDef();
        } else {
            action = ParseTableConstraint();
        }
    } else if (Accept(kKuvTokenAlter)) {
        Accept(kKuvTokenColumn);
        action = ParseAlterColumn();
    } else if (Accept(kKuvTokenDrop)) {
        if (Accept(kKuvTokenConstraint)) {
            action = ParseDropConstraint();
        } else {
            // COLUMN is optional here too, so DROP c and DROP COLUMN c give the same node.
            // CONSTRAINT has to be tested first for that reason.
            Accept(kKuvTokenColumn);
            action = ParseDropColumn();
        }
    } else {
        KuvRaise(kKuvErrMissingAlterAction);
    }
    auto alter = Make<CKuvAlterTable>(&CKuvNodeFactory::CreateAlterTable);
    alter->SetParts(name.release(), action.release());
    return alter.release();
}

// Called with the column name current, ALTER and the optional COLUMN already read. SET DEFAULT
// gives the node a default clause; DROP DEFAULT gives it a null one.
CKuvParser::NodePtr CKuvParser::ParseAlterColumn() {
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingColumnName);
    // The name is copied out before the lexer moves on, because Identifier() speaks for the
    // current token.
    const CKuvIdentifier column = lexer_.Identifier();
    lexer_.NextToken();
    NodePtr default_value;
    if (Accept(kKuvTokenDrop)) {
        Expect(kKuvTokenDefault, kKuvErrDropDefaultExpected);
    } else if (Accept(kKuvTokenSet)) {
        // The column's type is not part of this statement, so no type can be passed for the
        // default, unlike in CREATE DOMAIN. A null result means that DEFAULT did not follow SET.
        default_value = ParseDefaultClause(nullptr);
        if (!default_value) KuvRaise(kKuvErrSetDefaultExpected);
    }
    auto alter = Make<CKuvAlterColumn>(&CKuvNodeFactory::CreateAlterColumn);
    alter->SetParts(column, default_value.release());
    return alter;
}

CKuvParser::NodePtr CKuvParser::ParseDropColumn() {
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingColumnName);
    const CKuvIdentifier column = lexer_.Identifier();
    lexer_.NextToken();
    std::unique_ptr<CKuvDropBehavior> behavior = ParseDropBehavior(true);
    auto drop = Make<CKuvDropColumn>(&CKuvNodeFactory::CreateDropColumn);
    drop->SetParts(column, behavior.release());
    return drop;
}

CKuvParser::NodePtr CKuvParser::ParseDropConstraint() {
    // A constraint is named by a qualified name, whereas a dropped column is a single identifier.
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrWrongConstraintName);
    std::unique_ptr<CKuvDropBehavior> behavior = ParseDropBehavior(true);
    auto drop = Make<CKuvDropConstraint>(&CKuvNodeFactory::CreateDropConstraint);
    drop->SetParts(name.release(), behavior.release());
    return drop;
}

// The clauses are read in one order only: type, default, constraints, collation. COLLATE written
// before a constraint is therefore not picked up by this rule.
CKuvStatementNode* CKuvParser::ParseCreateDomain() {
    lexer_.NextToken();  // DOMAIN
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingColumnName);
    const CKuvIdentifier name = lexer_.Identifier();
    lexer_.NextToken();
    Accept(kKuvTokenAs);
    NodePtr type = ParseDataType();
    // The type is lent to the default rule and still owned here. The default is optional, so a
    // null result is not an error as it is in ALTER DOMAIN.
    NodePtr default_value = ParseDefaultClause(type.get());
    std::unique_ptr<CKuvDomainConstraintList> constraints = ParseDomainConstraintList();
    std::unique_ptr<CKuvCollateClause> collate;
    if (lexer_.Token() == kKuvTokenCollate) {
        // The type is tested before the clause is read, so COLLATE on a type that is not text is
        // reported as a type error whatever collation follows.
        RequireTextType(type.get());
        collate = ParseCollateClause();
    }
    auto domain = Make<CKuvCreateDomain>(&CKuvNodeFactory::CreateCreateDomain);
    domain->SetParts(name, type.release(), default_value.release(), collate.release(),
                     constraints.release());
    return domain.release();
}

CKuvStatementNode* CKuvParser::ParseAlterDomain() {
    lexer_.NextToken();  // DOMAIN
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    // The action codes are 1 for ADD constraint, 2 for SET DEFAULT, 3 for DROP CONSTRAINT and 4
    // for DROP DEFAULT. The operand is the constraint, the default clause or the constraint's name
    // in turn, and stays null for 4. Code that reads the node must use the code to know what the
    // operand is.
    int action = 0;
    NodePtr operand;
    if (Accept(kKuvTokenAdd)) {
        operand = ParseDomainConstraint();
        if (!operand) KuvRaise(kKuvErrMissingConstraint);
        action = 1;
    } else if (Accept(kKuvTokenDrop)) {
        if (Accept(kKuvTokenConstraint)) {
            operand = RequireName(kKuvErrMissingAlterAction);
            action = 3;
        } else {
            // After DROP only CONSTRAINT or DEFAULT is possible, so any other word is refused
            // here.
            Expect(kKuvTokenDefault, kKuvErrMissingAlterAction);
            action = 4;
        }
    } else if (Accept(kKuvTokenSet)) {
        operand = ParseDefaultClause(nullptr);
        if (!operand) KuvRaise(kKuvErrMissingAlterAction);
        action = 2;
    } else {
        KuvRaise(kKuvErrMissingAlterAction);
    }
    auto alter = Make<CKuvAlterDomain>(&CKuvNodeFactory::CreateAlterDomain);
    alter->SetParts(name.release(), action, operand.release());
    return alter.release();
}

CKuvStatementNode* CKuvParser::ParseCreateView() {
    lexer_.NextToken();  // VIEW
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    std::unique_ptr<CKuvColumnNameList> columns;
    // The column list is optional and is recognised by its parenthesis alone; without it the node
    // gets null.
    if (lexer_.Token() == kKuvTokenLeftParen) columns = ParseParenColumnList(true);
    Expect(kKuvTokenAs, kKuvErrMissingAs);
    DegreeList degrees;
    NodePtr query = ParseQueryExpr(degrees);
    int check_option = 0;
    if (Accept(kKuvTokenWith)) {
        // The codes are 0 for no clause, 1 for CASCADED and 2 for LOCAL. Plain WITH CHECK OPTION
        // gives 1, the same as WITH CASCADED CHECK OPTION, since CASCADED is only skipped.
        check_option = Accept(kKuvTokenLocal) ? 2 : 1;
        if (check_option == 1) Accept(kKuvTokenCascaded);
        Expect(kKuvTokenCheck, kKuvErrCheckOptionExpected);
        Expect(kKuvTokenOption, kKuvErrCheckOptionExpected);
    }
    auto view = Make<CKuvCreateView>(&CKuvNodeFactory::CreateCreateView);
    view->SetParts(name.release(), columns.release(), query.release(), check_option);
    return view.release();
}

// Starts on UNIQUE or INDEX itself, unlike the neighbouring CREATE rules, whose keyword is skipped
// unseen. The column list is mandatory.
CKuvStatementNode* CKuvParser::ParseCreateIndex() {
    const int unique = Accept(kKuvTokenUnique) ? 1 : 0;
    Expect(kKuvTokenIndex, kKuvErrIndexExpected);
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    Expect(kKuvTokenOn, kKuvErrMissingOn);
    std::unique_ptr<CKuvQualifiedName> table = RequireName(kKuvErrMissingTableName);
    std::unique_ptr<CKuvColumnNameList> columns = ParseParenColumnList();
    auto index = Make<CKuvCreateIndex>(&CKuvNodeFactory::CreateCreateIndex);
    index->SetParts(name.release(), table.release(), columns.release(), unique);
    return index.release();
}

CKuvStatementNode* CKuvParser::ParseCreateSchema() {
    lexer_.NextToken();  // SCHEMA
    // The name is read with the optional rule instead of RequireName, so CREATE SCHEMA
    // AUTHORIZATION u goes on to the next clause without one.
    std::unique_ptr<CKuvQualifiedName> name = ParseQualifiedName();
    // Stays default-constructed when AUTHORIZATION is not written, and is passed to the node in
    // that state.
    CKuvIdentifier authorization;
    if (Accept(kKuvTokenAuthorization)) {
        if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrAuthorizationExpected);
        authorization = lexer_.Identifier();
        lexer_.NextToken();
    }
    std::unique_ptr<CKuvQualifiedName> char_set;
    // AUTHORIZATION has to come before DEFAULT CHARACTER SET, as each clause is looked for once
    // and in this order.
    if (Accept(kKuvTokenDefault)) {
        Expect(kKuvTokenCharacter, kKuvErrCharacterSetExpected);
        Expect(kKuvTokenSet, kKuvErrCharacterSetExpected);
        char_set = RequireName(kKuvErrMissingObjectName);
    }
    auto schema = Make<CKuvCreateSchema>(&CKuvNodeFactory::CreateCreateSchema);
    schema->SetParts(name.release(), authorization, char_set.release());
    return schema.release();
}

CKuvStatementNode* CKuvParser::ParseCreateCatalog() {
    lexer_.NextToken();  // CATALOG
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    auto catalog = Make<CKuvCreateCatalog>(&CKuvNodeFactory::CreateCreateCatalog);
    catalog->SetName(name.release());
    return catalog.release();
}

// The switch only picks the node's factory method and whether a drop behaviour is read; the name
// and the building of the node are common to all kinds. A new kind needs just a case here.
CKuvStatementNode* CKuvParser::ParseDrop() {
    CKuvNode* (CKuvNodeFactory::*create)() = nullptr;
    bool behavior_required = false;
    switch (lexer_.Token()) {
        case kKuvTokenAssertion:
            create = &CKuvNodeFactory::CreateDropAssertion;
            break;
        case kKuvTokenCatalog:
            create = &CKuvNodeFactory::CreateDropCatalog;
            break;
        case kKuvTokenCharacter:
            // CHARACTER SET is two words: this step moves to SET and leaves it current, so that
            // the shared NextToken after the switch skips it like any one-word keyword.
            lexer_.NextToken();
            if (lexer_.Token() != kKuvTokenSet) KuvRaise(kKuvErrCharacterSetExpected);
            create = &CKuvNodeFactory::CreateDropCharSet;
            break;
        case kKuvTokenCollation:
            create = &CKuvNodeFactory::CreateDropCollation;
            break;
        case kKuvTokenDomain:
            create = &CKuvNodeFactory::CreateDropDomain;
            behavior_required = true;
            break;
        case kKuvTokenIndex:
            create = &CKuvNodeFactory::CreateDropIndex;
            break;
        case kKuvTokenSchema:
            create = &CKuvNodeFactory::CreateDropSchema;
            behavior_required = true;
            break;
        case kKuvTokenTable:
            create = &CKuvNodeFactory::CreateDropTable;
            behavior_required = true;
            break;
        case kKuvTokenTranslation:
            create = &CKuvNodeFactory::CreateDropTranslation;
            break;
        case kKuvTokenView:
            create = &CKuvNodeFactory::CreateDropView;
            behavior_required = true;
            break;
        default:
            break;
    }
    lexer_.NextToken();
    std::unique_ptr<CKuvQualifiedName> name = RequireName(kKuvErrMissingObjectName);
    // An unknown object kind is reported only after a name has been read, so DROP followed by an
    // unknown word and no name gives the missing name error instead.
    if (!create) KuvRaise(kKuvErrFeatureNotSupported);
    std::unique_ptr<CKuvDropBehavior> behavior;
    // Only domains, schemas, tables and views read a behaviour; for the other kinds the node gets
    // null and a following word stays unread.
    if (behavior_required) behavior = ParseDropBehavior(true);
    auto drop = Make<CKuvDropStatement>(create);
    drop->SetParts(name.release(), behavior.release());
    return drop.release();
}
