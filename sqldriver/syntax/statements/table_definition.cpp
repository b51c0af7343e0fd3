// CREATE TABLE and the column definition: printing, copying, the back end's accessors, and
// preparing and running through the session.
#include "sqldriver/syntax/statements/table_definition.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/syntax/statements/constraint_nodes.h"
#include "sqldriver/syntax/statements/name_completion.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/syntax/values/string_nodes.h"

namespace {

// The i-th element of `list` whose kind is `kind`; null past the last of them.
CKuvNode* element_of_kind(const CKuvListNode* list, int kind, int i) {
    // A missing list counts as empty, so the accessors built on this give 0 or null for a table
    // without elements.
    const int count = list ? list->Degree() : 0;
    for (int k = 0; k < count; ++k) {
        auto* element = dynamic_cast<CKuvNode*>(list->GetItem(k));
        // The index drops only when the kind matches, because && stops before it otherwise. For
        // column, constraint, column and i = 1, the first column lowers i to 0, the constraint is
        // passed over and the second column is returned.
        if (element && element->Kind() == kind && i-- == 0) return element;
    }
    return nullptr;
}

int count_of_kind(const CKuvListNode* list, int kind) {
    // The running count doubles as the index of the next match, so the loop stops at the first
    // index that has none. Each step scans the list from its start again.
    int found = 0;
    while (element_of_kind(list, kind, found)) ++found;
    return found;
}

}  // namespace

// Each copy needs children of its own, because the destructor deletes them; sharing the pointers
// would delete them twice.
CKuvColumnDef::CKuvColumnDef(const CKuvColumnDef& other)
    : CKuvKindOf(other),
      name_(other.name_),
      type_(KuvCloneNode(other.type_)),
      default_(KuvCloneNode(other.default_)),
      constraints_(KuvCloneNode(other.constraints_)),
      collate_(KuvCloneNode(other.collate_)) {}

CKuvColumnDef::~CKuvColumnDef() {
    delete type_;
    delete default_;
    delete constraints_;
    delete collate_;
}

void CKuvColumnDef::SetParts(const CKuvIdentifier& name, CKuvNode* type, CKuvNode* default_value,
                             CKuvColumnConstraintList* constraints, CKuvCollateClause* collate) {
    name_ = name;
    // From here on the destructor deletes these nodes, so the caller must neither delete them nor
    // give them to a second owner.
    type_ = type;
    default_ = default_value;
    constraints_ = constraints;
    collate_ = collate;
}

int CKuvColumnDef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        name_.AppendSql(out);
        out.Append(" ");
        if (type_) type_->PrintSql(out);
        if (default_) {
            out.Append(" DEFAULT ");
            default_->PrintSql(out);
        }
        // No blank is added before the constraints or the collate clause; any separator has to
        // come from their own text.
        if (constraints_) constraints_->PrintSql(out);
        if (collate_) collate_->PrintSql(out);
    });
}

int CKuvColumnDef::ConstraintCount() const {
    return constraints_ ? constraints_->Degree() : 0;
}

CKuvConstraintDef* CKuvColumnDef::GetConstraint(int i) const {
    // An item of another class also gives null.
    return constraints_ ? dynamic_cast<CKuvConstraintDef*>(constraints_->GetItem(i)) : nullptr;
}

CKuvQualifiedName* CKuvColumnDef::GetCollationName() const {
    return collate_ ? collate_->GetName() : nullptr;
}

int CKuvTableElementList::HasNoDuplicateColumns() const {
    // Compares each column with those before it and passes over table constraints. For columns A,
    // B, A the third (i = 2) meets the first (j = 0) and the result is 0; running out of columns
    // gives 1.
    for (int i = 0;; ++i) {
        auto* column = static_cast<CKuvColumnDef*>(element_of_kind(this, kKuvNodeColumnDef, i));
        if (!column) return 1;
        for (int j = 0; j < i; ++j) {
            auto* earlier =
                static_cast<CKuvColumnDef*>(element_of_kind(this, kKuvNodeColumnDef, j));
            if (earlier->GetColumnName() == column->GetColumnName()) return 0;
        }
    }
}

CKuvCreateTable::CKuvCreateTable(const CKuvCreateTable& other)
    : CKuvKindOf(other),
      scope_(other.scope_),
      name_(KuvCloneNode(other.name_)),
      elements_(KuvCloneNode(other.elements_)),
      on_commit_(other.on_commit_) {}

CKuvCreateTable::~CKuvCreateTable() {
    delete name_;
    delete elements_;
}

void CKuvCreateTable::SetParts(int scope, CKuvQualifiedName* name, CKuvTableElementList* elements,
                               int on_commit) {
    scope_ = scope;
    name_ = name;
    elements_ = elements;
    on_commit_ = on_commit;
}

int CKuvCreateTable::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // Any scope other than 2 or 3 prints as a plain table.
        out.Append(scope_ == 2   ? "CREATE LOCAL TEMPORARY TABLE "
                   : scope_ == 3 ? "CREATE GLOBAL TEMPORARY TABLE "
                                 : "CREATE TABLE ");
        if (name_) name_->PrintSql(out);
        if (elements_) elements_->PrintSql(out);
        if (on_commit_ == 1) out.Append(" ON COMMIT DELETE ROWS");
        if (on_commit_ == 2) out.Append(" ON COMMIT PRESERVE ROWS");
    });
}

CKuvNode* CKuvCreateTable::PrepareStatement(CKuvPrepareContext& context) {
    // Must come before the clone: the name is completed in this node itself, and the plan receives
    // it by being copied afterwards. In the other order the plan would keep the name as written.
    if (name_) KuvCompleteObjectName(*name_, context);
    return Clone();
}

int CKuvCreateTable::Execute(CKuvPrepareContext& context) {
    // Passes this node itself, whose columns and constraints can be read through the accessors
    // below.
    return KuvSessionOf(context).CreateTable(this);
}

int CKuvCreateTable::ColumnCount() const {
    // Counts with the same filter that GetColumn uses, so indexes 0 to ColumnCount() - 1 each find
    // a column, even with constraints written between them.
    return count_of_kind(elements_, kKuvNodeColumnDef);
}

CKuvColumnDef* CKuvCreateTable::GetColumn(int i) const {
    return static_cast<CKuvColumnDef*>(element_of_kind(elements_, kKuvNodeColumnDef, i));
}

int CKuvCreateTable::ConstraintCount() const {
    return count_of_kind(elements_, kKuvNodeTableConstraintDef);
}

CKuvConstraintDef* CKuvCreateTable::GetConstraint(int i) const {
    // The cast is unchecked and relies on the kind alone, so a node class that reports this kind
    // must derive from CKuvConstraintDef. A null result stays null.
    return static_cast<CKuvConstraintDef*>(
        element_of_kind(elements_, kKuvNodeTableConstraintDef, i));
}
