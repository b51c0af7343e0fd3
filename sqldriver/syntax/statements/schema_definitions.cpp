// The printing, preparing and running of CREATE CATALOG, SCHEMA and INDEX, and the printing of
// the definitions that are printed only.
#include "sqldriver/syntax/statements/schema_definitions.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/syntax/statements/constraint_nodes.h"
#include "sqldriver/syntax/statements/name_completion.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/syntax/values/string_nodes.h"
#include "sqldriver/types/value.h"

namespace {

// Holds the parts of the CREATE and ALTER DOMAIN definitions, prints them as SQL, and prepares and
// runs CREATE CATALOG, SCHEMA and INDEX. SetParts puts children into numbered slots, and the
// getters read them back through this unchecked cast, which is right only while the slots it is
// used on hold qualified names. PrintSql mostly ties a keyword to its part as a prefix, so that an
// absent part takes its keyword with it. For the statements that run, PrepareStatement completes
// names on the parsed node before cloning it, and Execute hands the node to the session.
CKuvQualifiedName* name_part(CKuvNode* part) {
    return static_cast<CKuvQualifiedName*>(part);
}

}  // namespace

void CKuvCreateCatalog::SetName(CKuvQualifiedName* name) {
    SetPart(0, name);
}

CKuvQualifiedName* CKuvCreateCatalog::GetName() const {
    return name_part(Part(0));
}

// The keywords are the name's prefix, so a node without a name prints no text of its own.
int CKuvCreateCatalog::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { PrintPart(out, 0, "CREATE CATALOG "); });
}

// A catalog name has no qualifier to fill in, so the clone is taken unchanged and the context is
// not needed.
CKuvNode* CKuvCreateCatalog::PrepareStatement(CKuvPrepareContext& /*context*/) {
    return Clone();
}

int CKuvCreateCatalog::Execute(CKuvPrepareContext& context) {
    return KuvSessionOf(context).CreateCatalog(this);
}

// The authorization is a plain identifier and not a slot; an empty one means that none was given.
void CKuvCreateSchema::SetParts(CKuvQualifiedName* name, const CKuvIdentifier& authorization,
                                CKuvQualifiedName* char_set) {
    SetPart(0, name);
    authorization_ = authorization;
    SetPart(1, char_set);
}

CKuvQualifiedName* CKuvCreateSchema::GetName() const {
    return name_part(Part(0));
}

CKuvQualifiedName* CKuvCreateSchema::GetCharSet() const {
    return name_part(Part(1));
}

// The schema name is optional in the text, so CREATE SCHEMA is written on its own and not as the
// name's prefix. With schema s and character set c but no authorization, the result is "CREATE
// SCHEMA s DEFAULT CHARACTER SET c".
int CKuvCreateSchema::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("CREATE SCHEMA ");
        PrintPart(out, 0);
        if (authorization_.Length() > 0) {
            out.Append(" AUTHORIZATION  ");
            authorization_.AppendSql(out);
        }
        PrintPart(out, 1, " DEFAULT CHARACTER SET ");
    });
}

// Only the schema's own name is completed; the character set name stays as it was written.
CKuvNode* CKuvCreateSchema::PrepareStatement(CKuvPrepareContext& context) {
    if (GetName()) KuvCompleteSchemaName(*GetName(), context);
    return Clone();
}

// Passes this node as it stands, so a qualifier that PrepareStatement has not filled in reaches
// the session empty.
int CKuvCreateSchema::Execute(CKuvPrepareContext& context) {
    return KuvSessionOf(context).CreateSchema(this);
}

void CKuvCreateIndex::SetParts(CKuvQualifiedName* name, CKuvQualifiedName* table,
                               CKuvColumnNameList* columns, int unique) {
    SetPart(0, name);
    SetPart(1, table);
    SetPart(2, columns);
    unique_ = unique;
}

CKuvQualifiedName* CKuvCreateIndex::GetName() const {
    return name_part(Part(0));
}

CKuvQualifiedName* CKuvCreateIndex::GetTableName() const {
    return name_part(Part(1));
}

CKuvColumnNameList* CKuvCreateIndex::GetColumns() const {
    return static_cast<CKuvColumnNameList*>(Part(2));
}

// A unique index i on column a of t prints as "CREATE UNIQUE INDEX i ON t (a) ", with a blank at
// the end. The parentheses are written even without a column list, and any flag value other than 1
// leaves UNIQUE out.
int CKuvCreateIndex::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("CREATE ");
        if (unique_ == 1) out.Append("UNIQUE ");
        out.Append("INDEX ");
        PrintPart(out, 0);
        PrintPart(out, 1, " ON ");
        out.Append(" (");
        PrintPart(out, 2);
        out.Append(") ");
    });
}

// The two names are completed independently, and the index does not take over its table's schema.
// With session schema s1, an index i on s2.t becomes s1.i while the table stays in s2.
CKuvNode* CKuvCreateIndex::PrepareStatement(CKuvPrepareContext& context) {
    if (GetTableName()) KuvCompleteObjectName(*GetTableName(), context);
    if (GetName()) KuvCompleteObjectName(*GetName(), context);
    return Clone();
}

int CKuvCreateIndex::Execute(CKuvPrepareContext& context) {
    return KuvSessionOf(context).CreateIndex(this);
}

void CKuvCreateView::SetParts(CKuvQualifiedName* name, CKuvColumnNameList* columns,
                              CKuvNode* query, int check_option) {
    SetPart(0, name);
    SetPart(1, columns);
    SetPart(2, query);
    check_option_ = check_option;
}

CKuvQualifiedName* CKuvCreateView::GetName() const {
    return name_part(Part(0));
}

CKuvColumnNameList* CKuvCreateView::GetColumns() const {
    return static_cast<CKuvColumnNameList*>(Part(1));
}

int CKuvCreateView::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, "CREATE VIEW ");
        // PrintPart can add only a leading prefix, so the closing parenthesis needs this test to
        // stay away when there is no column list.
        if (Part(1)) {
            PrintPart(out, 1, " (");
            out.Append(")");
        }
        PrintPart(out, 2, " AS ");
        // 1 is CASCADED and 2 is LOCAL; any other value prints no check option.
        if (check_option_ == 1) out.Append(" WITH CASCADED CHECK OPTION");
        if (check_option_ == 2) out.Append(" WITH LOCAL CHECK OPTION");
    });
}

// The name is kept as an identifier, so slot 0 is the type. The collate clause is slot 2 and the
// constraints slot 3, the reverse of the order in which they are printed.
void CKuvCreateDomain::SetParts(const CKuvIdentifier& name, CKuvNode* type,
                                CKuvNode* default_value, CKuvCollateClause* collate,
                                CKuvDomainConstraintList* constraints) {
    name_ = name;
    SetPart(0, type);
    SetPart(1, default_value);
    SetPart(2, collate);
    SetPart(3, constraints);
}

int CKuvCreateDomain::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("CREATE DOMAIN ");
        name_.AppendSql(out);
        PrintPart(out, 0, " AS ");
        PrintPart(out, 1, " DEFAULT ");
        // The constraints before the collate clause, in the order the grammar reads them.
        PrintPart(out, 3);
        PrintPart(out, 2);
    });
}

// One slot serves all actions, and the action number decides how PrintSql introduces the operand:
// 1 adds it, 2 sets it as the default, 3 drops it as a constraint.
void CKuvAlterDomain::SetParts(CKuvQualifiedName* name, int action, CKuvNode* operand) {
    SetPart(0, name);
    action_ = action;
    SetPart(1, operand);
}

CKuvQualifiedName* CKuvAlterDomain::GetName() const {
    return name_part(Part(0));
}

int CKuvAlterDomain::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, "ALTER DOMAIN ");
        switch (action_) {
            case 1:
                PrintPart(out, 1, " ADD ");
                break;
            case 2:
                PrintPart(out, 1, " SET DEFAULT ");
                break;
            case 3:
                PrintPart(out, 1, " DROP CONSTRAINT ");
                break;
            case 4:
                // Dropping the default needs no operand, so one that is set is not printed. An
                // action outside 1 to 4 leaves just "ALTER DOMAIN" and the name.
                out.Append(" DROP DEFAULT ");
                break;
            default:
                break;
        }
    });
}

// The collation is taken as a general node because PrintSql accepts two forms of it, a COLLATE
// clause or another node introduced by COLLATION FROM.
void CKuvCreateCharSet::SetParts(CKuvQualifiedName* name, CKuvQualifiedName* source,
                                 CKuvNode* collation) {
    SetPart(0, name);
    SetPart(1, source);
    SetPart(2, collation);
}

CKuvQualifiedName* CKuvCreateCharSet::GetName() const {
    return name_part(Part(0));
}

CKuvQualifiedName* CKuvCreateCharSet::GetSource() const {
    return name_part(Part(1));
}

int CKuvCreateCharSet::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, "CREATE CHARACTER SET ");
        PrintPart(out, 1, " AS GET ");
        // A COLLATE clause prints its own keyword.
        if (Part(2)) {
            // The kind is read before PrintPart can make its own null test, so the surrounding
            // check must stay.
            PrintPart(out, 2, Part(2)->Kind() == kKuvNodeCollateClause ? "" : " COLLATION FROM ");
        }
    });
}

// The pad number is 1 for NO PAD and 2 for PAD SPACE; with any other value PrintSql leaves the pad
// attribute out.
void CKuvCreateCollation::SetParts(CKuvQualifiedName* name, CKuvQualifiedName* char_set,
                                   CKuvNode* source, int pad) {
    SetPart(0, name);
    SetPart(1, char_set);
    SetPart(2, source);
    pad_ = pad;
}

CKuvQualifiedName* CKuvCreateCollation::GetName() const {
    return name_part(Part(0));
}

CKuvQualifiedName* CKuvCreateCollation::GetCharSet() const {
    return name_part(Part(1));
}

int CKuvCreateCollation::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, "CREATE COLLATION ");
        PrintPart(out, 1, " FOR ");
        PrintPart(out, 2, " FROM ");
        if (pad_ == 1) out.Append(" NO PAD");
        if (pad_ == 2) out.Append(" PAD SPACE");
    });
}

// The slots follow the printed order: name, source set after FOR, target set after TO, then the
// source after FROM. Both sets have the same type, so swapping them would compile and silently
// reverse the translation.
void CKuvCreateTranslation::SetParts(CKuvQualifiedName* name, CKuvQualifiedName* source_set,
                                     CKuvQualifiedName* target_set, CKuvNode* source) {
    SetPart(0, name);
    SetPart(1, source_set);
    SetPart(2, target_set);
    SetPart(3, source);
}

CKuvQualifiedName* CKuvCreateTranslation::GetName() const {
    return name_part(Part(0));
}

CKuvQualifiedName* CKuvCreateTranslation::GetSourceSet() const {
    return name_part(Part(1));
}

CKuvQualifiedName* CKuvCreateTranslation::GetTargetSet() const {
    return name_part(Part(2));
}

int CKuvCreateTranslation::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, "CREATE TRANSLATION ");
        PrintPart(out, 1, " FOR ");
        PrintPart(out, 2, " TO ");
        PrintPart(out, 3, " FROM ");
    });
}

void CKuvCreateAssertion::SetParts(CKuvQualifiedName* name, CKuvDomainConstraintDef* condition) {
    SetPart(0, name);
    SetPart(1, condition);
}

CKuvQualifiedName* CKuvCreateAssertion::GetName() const {
    return name_part(Part(0));
}

// The condition gets no prefix, so any blank or keyword between it and the name has to come from
// its own text.
int CKuvCreateAssertion::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, "CREATE ASSERTION ");
        PrintPart(out, 1);
    });
}

void CKuvTranslationCollation::SetParts(CKuvQualifiedName* translation,
                                        CKuvQualifiedName* collation) {
    SetPart(0, translation);
    SetPart(1, collation);
}

CKuvQualifiedName* CKuvTranslationCollation::GetTranslation() const {
    return name_part(Part(0));
}

CKuvQualifiedName* CKuvTranslationCollation::GetCollation() const {
    return name_part(Part(1));
}

// Starts with a blank so that it can follow other text directly. Translation t with collation c
// gives " TRANSLATION t THEN COLLATION c", and without a collation the THEN part is dropped.
int CKuvTranslationCollation::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, " TRANSLATION ");
        PrintPart(out, 1, " THEN COLLATION ");
    });
}

// The value is owned and deleted by the destructor, so each copy needs its own clone; a missing
// value stays null.
CKuvExternalSource::CKuvExternalSource(const CKuvExternalSource& other)
    : CKuvNode(other),
      value_(other.value_ ? other.value_->Clone() : nullptr) {}

CKuvExternalSource::~CKuvExternalSource() {
    delete value_;
}

int CKuvExternalSource::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" EXTERNAL (");
        // Without a value the parentheses are still written, giving " EXTERNAL ()".
        if (value_) {
            CKuvUcStr literal;
            value_->GetLiteral(literal);
            out.AppendStr(literal);
        }
        out.Append(")");
    });
}

void CKuvNamedSource::SetSource(CKuvQualifiedName* name) {
    SetPart(0, name);
}

CKuvQualifiedName* CKuvNamedSource::GetSource() const {
    return name_part(Part(0));
}

// Before() is the name's prefix and appears only with a name, while After() is written in either
// case.
int CKuvNamedSource::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, Before());
        out.Append(After());
    });
}

// The fixed text has no parts to visit, so it is appended directly, without KuvPrintSql, and the
// result is always 1.
int CKuvDefaultCollationSource::PrintSql(CKuvUcStr& out) {
    out.Append(" DEFAULT ");
    return 1;
}

int CKuvIdentityTranslationSource::PrintSql(CKuvUcStr& out) {
    out.Append(" IDENTITY ");
    return 1;
}
