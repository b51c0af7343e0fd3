// The printing, copying, preparing and running of the DROP statements.
#include "sqldriver/syntax/statements/drop_statements.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/syntax/statements/name_completion.h"
#include "sqldriver/syntax/table_name.h"

// Prints the DROP statements and takes the catalog, schema, table and index forms through
// preparing and running. PrepareStatement fills in missing qualifiers on the parsed node where the
// kind has them and returns a clone; Execute then passes its own node to the session. Execute
// completes no names itself, so preparing has to come first.
int CKuvDropBehavior::PrintSql(CKuvUcStr& out) {
    if (behavior_ == 1) out.Append(" CASCADE");
    if (behavior_ == 2) out.Append(" RESTRICT");
    return 1;
}

// The destructor deletes both children, so a copy that shared the pointers would have them deleted
// twice.
CKuvDropStatement::CKuvDropStatement(const CKuvDropStatement& other)
    : CKuvSchemaStatement(other),
      name_(KuvCloneNode(other.name_)),
      behavior_(KuvCloneNode(other.behavior_)) {}

CKuvDropStatement::~CKuvDropStatement() {
    delete name_;
    delete behavior_;
}

void CKuvDropStatement::SetParts(CKuvQualifiedName* name, CKuvDropBehavior* behavior) {
    name_ = name;
    behavior_ = behavior;
}

// The keyword text ends with a blank and the behaviour starts with one, which gives "DROP TABLE t
// CASCADE" without separators here.
int CKuvDropStatement::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(Keywords());
        if (name_) name_->PrintSql(out);
        if (behavior_ && PrintsBehavior()) behavior_->PrintSql(out);
    });
}

CKuvNode* CKuvDropCatalog::PrepareStatement(CKuvPrepareContext& /*context*/) {
    return Clone();
}

int CKuvDropCatalog::Execute(CKuvPrepareContext& context) {
    return KuvSessionOf(context).DropCatalog(this);
}

// Needs a name to be set, since the pointer is used without a test.
const CKuvIdentifier& CKuvDropCatalog::GetCatalogName() const {
    return GetName()->GetName();
}

CKuvNode* CKuvDropSchema::PrepareStatement(CKuvPrepareContext& context) {
    if (GetName()) KuvCompleteSchemaName(*GetName(), context);
    return Clone();
}

int CKuvDropSchema::Execute(CKuvPrepareContext& context) {
    return KuvSessionOf(context).DropSchema(this);
}

const CKuvIdentifier& CKuvDropSchema::GetSchemaName() const {
    return GetName()->GetName();
}

// Stays empty for an unqualified schema name until PrepareStatement has filled in the session's
// catalog.
const CKuvIdentifier& CKuvDropSchema::GetCatalogName() const {
    return GetName()->GetSchema();
}

CKuvNode* CKuvDropTable::PrepareStatement(CKuvPrepareContext& context) {
    if (GetName()) KuvCompleteObjectName(*GetName(), context);
    return Clone();
}

int CKuvDropTable::Execute(CKuvPrepareContext& context) {
    return KuvSessionOf(context).DropTable(this);
}

CKuvNode* CKuvDropIndex::PrepareStatement(CKuvPrepareContext& context) {
    if (GetName()) KuvCompleteObjectName(*GetName(), context);
    return Clone();
}

int CKuvDropIndex::Execute(CKuvPrepareContext& context) {
    return KuvSessionOf(context).DropIndex(this);
}
