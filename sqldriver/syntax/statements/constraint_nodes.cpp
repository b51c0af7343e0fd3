// The printing and copying of the constraint definitions and their bodies.
#include "sqldriver/syntax/statements/constraint_nodes.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/table_name.h"

namespace {

// The text of `code` (1-based) in `texts`, or nothing for a value outside them.
template <int N>
void append_coded(CKuvUcStr& out, const char* const (&texts)[N], int code) {
    // N is deduced from the braced list at the call, so adding a text widens the accepted range by
    // itself. With two texts, code 2 picks texts[1], and 0 or 3 appends nothing.
    if (code >= 1 && code <= N) out.Append(texts[code - 1]);
}

}  // namespace

int CKuvConstraintAttrs::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        append_coded(out, {" INITIALLY IMMEDIATE ", " INITIALLY DEFERRED "}, initially_);
        // Here 0 is a real value, NOT DEFERRABLE, and -1 means not written. The 1-based
        // append_coded would drop the 0, hence the two tests.
        if (deferrable_ == 1) out.Append(" DEFERRABLE ");
        if (deferrable_ == 0) out.Append(" NOT DEFERRABLE ");
    });
}

// The column, table and domain constraint definitions keep their parts in this base, so this
// constructor clones the parts for them as well. Sharing the pointers would have two destructors
// delete the same nodes.
CKuvConstraintDef::CKuvConstraintDef(const CKuvConstraintDef& other)
    : CKuvNode(other),
      name_(KuvCloneNode(other.name_)),
      body_(KuvCloneNode(other.body_)),
      attrs_(KuvCloneNode(other.attrs_)) {}

CKuvConstraintDef::~CKuvConstraintDef() {
    delete name_;
    delete body_;
    delete attrs_;
}

void CKuvConstraintDef::SetParts(CKuvQualifiedName* name, CKuvNode* body,
                                 CKuvConstraintAttrs* attrs) {
    name_ = name;
    body_ = body;
    attrs_ = attrs;
}

int CKuvConstraintDef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // An unnamed constraint starts straight with its body. The bodies bring their own leading
        // blank, as in " CHECK (", so no separator is added between name and body.
        if (name_) {
            out.Append(" CONSTRAINT ");
            name_->PrintSql(out);
        }
        if (body_) body_->PrintSql(out);
        if (attrs_) attrs_->PrintSql(out);
    });
}

// The three codes must be listed along with the clones. One left out would take its default 0 in
// the copy, and its clause would vanish from the printed text.
CKuvReferencesSpec::CKuvReferencesSpec(const CKuvReferencesSpec& other)
    : CKuvKindOf(other),
      table_(KuvCloneNode(other.table_)),
      columns_(KuvCloneNode(other.columns_)),
      match_(other.match_),
      delete_action_(other.delete_action_),
      update_action_(other.update_action_) {}

CKuvReferencesSpec::~CKuvReferencesSpec() {
    delete table_;
    delete columns_;
}

void CKuvReferencesSpec::SetParts(CKuvNode* table, CKuvColumnNameList* columns, int match,
                                  int delete_action, int update_action) {
    table_ = table;
    columns_ = columns;
    match_ = match;
    delete_action_ = delete_action;
    update_action_ = update_action;
}

int CKuvReferencesSpec::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" REFERENCES ");
        if (table_) table_->PrintSql(out);
        // The parentheses belong to the list: without columns none are printed, and SQL then takes
        // the primary key of the referenced table.
        if (columns_) {
            out.Append("(");
            columns_->PrintSql(out);
            out.Append(") ");
        }
        // The clauses come out in this fixed order, however they were written. Match 2, delete
        // action 1 and update action 0 give " MATCH FULL " and " ON DELETE CASCADE ", with nothing
        // for the update.
        append_coded(out, {" MATCH PARTIAL ", " MATCH FULL "}, match_);
        append_coded(out,
                     {" ON DELETE CASCADE ", " ON DELETE SET NULL ", " ON DELETE SET DEFAULT ",
                      " ON DELETE NO ACTION "},
                     delete_action_);
        append_coded(out,
                     {" ON UPDATE CASCADE ", " ON UPDATE SET NULL ", " ON UPDATE SET DEFAULT ",
                      " ON UPDATE NO ACTION "},
                     update_action_);
    });
}

// With no child node to print, this appends its text directly and returns 1 without going through
// KuvPrintSql.
int CKuvNotNullSpec::PrintSql(CKuvUcStr& out) {
    out.Append(" NOT NULL ");
    return 1;
}

int CKuvUniqueSpec::PrintSql(CKuvUcStr& out) {
    // Kind 2 gives " PRIMARY KEY "; the 0 of a fresh node prints nothing, yet the result is still
    // 1.
    append_coded(out, {" UNIQUE ", " PRIMARY KEY "}, kind_);
    return 1;
}

int CKuvCheckConstraint::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" CHECK (");
        // The condition is the operand of the unary base. The parentheses around it are written
        // even when it is null.
        if (GetOperand()) GetOperand()->PrintSql(out);
        out.Append(")");
    });
}

CKuvUniqueConstraintDef::CKuvUniqueConstraintDef(const CKuvUniqueConstraintDef& other)
    : CKuvKindOf(other), uniqueness_(KuvCloneNode(other.uniqueness_)), columns_(KuvCloneNode(other.columns_)) {}

CKuvUniqueConstraintDef::~CKuvUniqueConstraintDef() {
    delete uniqueness_;
    delete columns_;
}

void CKuvUniqueConstraintDef::SetParts(CKuvUniqueSpec* uniqueness, CKuvColumnNameList* columns) {
    uniqueness_ = uniqueness;
    columns_ = columns;
}

int CKuvUniqueConstraintDef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // The keyword comes from the CKuvUniqueSpec node, so this definition stores no kind of its
        // own.
        if (uniqueness_) uniqueness_->PrintSql(out);
        out.Append(" (");
        if (columns_) columns_->PrintSql(out);
        out.Append(")");
    });
}

CKuvForeignKeyDef::CKuvForeignKeyDef(const CKuvForeignKeyDef& other)
    : CKuvKindOf(other),
      columns_(KuvCloneNode(other.columns_)),
      references_(KuvCloneNode(other.references_)) {}

// Both classes are complete in this file; the header alone has CKuvColumnNameList only as a
// forward declaration.
CKuvForeignKeyDef::~CKuvForeignKeyDef() {
    delete columns_;
    delete references_;
}

void CKuvForeignKeyDef::SetParts(CKuvColumnNameList* columns, CKuvReferencesSpec* references) {
    columns_ = columns;
    references_ = references;
}

int CKuvForeignKeyDef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" FOREIGN KEY (");
        if (columns_) columns_->PrintSql(out);
        out.Append(")");
        // The clause begins with its own blank, " REFERENCES ", so nothing is needed after the
        // parenthesis.
        if (references_) references_->PrintSql(out);
    });
}
