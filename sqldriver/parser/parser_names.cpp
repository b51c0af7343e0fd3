// The name rules: name parts, qualified names, table names with their link names, column
// references, the qualifier.* of a select list and collate clauses.
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/values/string_nodes.h"

namespace {

// Turns runs of identifiers joined by periods into name nodes. The rules take their parts one at a
// time through ParseNamePart into a fixed array, and name_of_parts then assigns them from the
// right, so a short name fills the name before the schema and the catalog. Table names and collate
// clauses build on ParseQualifiedName, while column references and qualifier.* gather their own
// parts, because for them the token after a period decides the outcome. The rules share lexer_,
// which moves past each token they take.
constexpr int kQualifiedNameParts = 3;
constexpr int kColumnRefParts = 4;

// A qualified name of the `count` parts (1..3) at `parts`: the last is the name, the one
// before it the schema, the first of three the catalog.
std::unique_ptr<CKuvQualifiedName> name_of_parts(std::unique_ptr<CKuvQualifiedName> name,
                                                 const CKuvIdentifier* parts, int count) {
    name->SetName(parts[count - 1]);
    if (count >= 2) name->SetSchema(parts[count - 2]);
    if (count == 3) name->SetCatalog(parts[0]);
    return name;
}

}  // namespace

// Returns 1 only when a period followed the part and was taken too. 0 means either that the name
// ended here or that no identifier was found, in which case out is left as it was.
int CKuvParser::ParseNamePart(CKuvIdentifier& out) {
    if (lexer_.Token() != kKuvTokenIdentifier) return 0;
    out = lexer_.Identifier();
    lexer_.NextToken();
    return Accept(kKuvTokenPeriod) ? 1 : 0;
}

std::unique_ptr<CKuvQualifiedName> CKuvParser::ParseQualifiedName() {
    if (lexer_.Token() != kKuvTokenIdentifier) return nullptr;
    CKuvIdentifier parts[kQualifiedNameParts];
    int count = 0;
    while (count < kQualifiedNameParts && lexer_.Token() == kKuvTokenIdentifier) {
        if (!ParseNamePart(parts[count++])) break;
    }
    return name_of_parts(Make<CKuvQualifiedName>(&CKuvNodeFactory::CreateQualifiedName), parts,
                         count);
}

std::unique_ptr<CKuvTableName> CKuvParser::ParseTableName() {
    std::unique_ptr<CKuvQualifiedName> qualified = ParseQualifiedName();
    if (!qualified) return nullptr;
    auto table = Make<CKuvTableName>(&CKuvNodeFactory::CreateTableName);
    table->SetQualifiedName(qualified.release());
    if (Accept(kKuvTokenAtSign)) {
        if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingServerName);
        table->SetLinkName(lexer_.Identifier());
        lexer_.NextToken();
    }
    return table;
}

// Reads up to four parts, the last the column and the rest its qualifier: a.b.c.d gives column d
// with name c, schema b and catalog a. A fifth part, or a period with no identifier after it,
// raises.
CKuvParser::NodePtr CKuvParser::ParseColumnRef() {
    CKuvIdentifier parts[kColumnRefParts];
    int count = 0;
    for (bool more = true; more;) {
        if (count == kColumnRefParts) KuvRaise(kKuvErrWrongColumn);
        if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingColumn);
        more = ParseNamePart(parts[count++]) == 1;
    }
    auto column = Make<CKuvColumnRef>(&CKuvNodeFactory::CreateColumnRef);
    if (count > 1) {
        column->SetQualifier(
            name_of_parts(Make<CKuvQualifiedName>(&CKuvNodeFactory::CreateQualifiedName), parts,
                          count - 1)
                .release());
    }
    column->SetColumnName(parts[count - 1]);
    return column;
}

std::unique_ptr<CKuvCollateClause> CKuvParser::ParseCollateClause() {
    if (!Accept(kKuvTokenCollate)) return nullptr;
    // An identifier always starts a qualified name: there is no collation name to miss (14104).
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrInvalidCollate);
    std::unique_ptr<CKuvQualifiedName> name = ParseQualifiedName();
    auto clause = Make<CKuvCollateClause>(&CKuvNodeFactory::CreateCollateClause);
    clause->SetName(name.release());
    return clause;
}

CKuvParser::NodePtr CKuvParser::ParseAllColumns() {
    if (lexer_.Token() != kKuvTokenIdentifier) return nullptr;
    // The copy lets the rule back out: without it the parts of a.b would stay consumed and the
    // caller could not read them again.
    const CKuvLexer start(lexer_);
    CKuvIdentifier parts[kQualifiedNameParts];
    int count = 0;
    while (count < kQualifiedNameParts && ParseNamePart(parts[count]) == 1) {
        ++count;
        // In s.t.* the first period is followed by t, so the loop goes on; the second is followed
        // by the star, and count is then 2.
        if (lexer_.Token() != kKuvTokenStar) continue;
        lexer_.NextToken();
        auto all = Make<CKuvAllColumns>(&CKuvNodeFactory::CreateAllColumns);
        all->SetQualifier(
            name_of_parts(Make<CKuvQualifiedName>(&CKuvNodeFactory::CreateQualifiedName), parts,
                          count)
                .release());
        return all;
    }
    lexer_ = start;
    return nullptr;
}
