// The printing of ALTER TABLE, its actions, GRANT and REVOKE.
#include "sqldriver/syntax/statements/alter_and_privileges.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/statements/drop_statements.h"
#include "sqldriver/syntax/table_name.h"

// Slot 0 holds the table name and slot 1 the action. The getters and PrintSql go by these numbers,
// so they must change together.
void CKuvAlterTable::SetParts(CKuvQualifiedName* name, CKuvNode* action) {
    SetPart(0, name);
    SetPart(1, action);
}

CKuvQualifiedName* CKuvAlterTable::GetName() const {
    // The cast is unchecked and relies on SetParts having put a CKuvQualifiedName into slot 0.
    return static_cast<CKuvQualifiedName*>(Part(0));
}

int CKuvAlterTable::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, "ALTER TABLE ");
        CKuvNode* action = Part(1);
        // Leaves only the lambda, with the text ending after the table name; KuvPrintSql still
        // finishes the call.
        if (!action) return;
        // The node kind decides who supplies the verb. A column or table constraint definition
        // needs ADD from here, while the other three actions print their own leading words. A node
        // of another kind adds nothing.
        switch (action->Kind()) {
            case kKuvNodeColumnDef:
                PrintPart(out, 1, " ADD COLUMN ");
                break;
            case kKuvNodeTableConstraintDef:
                PrintPart(out, 1, " ADD ");
                break;
            // No prefix here: CKuvDropColumn, for one, already begins with " DROP COLUMN ", and a
            // prefix would repeat the verb.
            case kKuvNodeDropColumn:
            case kKuvNodeAlterColumn:
            case kKuvNodeDropConstraint:
                PrintPart(out, 1);
                break;
            default:
                break;
        }
    });
}

// A null `default_value` is meaningful: it makes PrintSql write DROP DEFAULT.
void CKuvAlterColumn::SetParts(const CKuvIdentifier& column, CKuvNode* default_value) {
    column_ = column;
    SetPart(0, default_value);
}

int CKuvAlterColumn::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" ALTER COLUMN ");
        column_.AppendSql(out);
        // The slot alone tells the two forms apart; no separate flag is kept. The blank before SET
        // or DROP separates it from the column name.
        if (Part(0)) {
            PrintPart(out, 0, " SET DEFAULT ");
        } else {
            out.Append(" DROP DEFAULT");
        }
    });
}

// The column name is a plain member, not a part, so the behaviour sits in slot 0. In
// CKuvDropConstraint the name is a node and takes slot 0, which moves the behaviour to slot 1.
void CKuvDropColumn::SetParts(const CKuvIdentifier& column, CKuvDropBehavior* behavior) {
    column_ = column;
    SetPart(0, behavior);
}

CKuvDropBehavior* CKuvDropColumn::GetBehavior() const {
    return static_cast<CKuvDropBehavior*>(Part(0));
}

int CKuvDropColumn::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" DROP COLUMN ");
        column_.AppendSql(out);
        PrintPart(out, 0);
    });
}

void CKuvDropConstraint::SetParts(CKuvQualifiedName* name, CKuvDropBehavior* behavior) {
    SetPart(0, name);
    SetPart(1, behavior);
}

CKuvQualifiedName* CKuvDropConstraint::GetName() const {
    return static_cast<CKuvQualifiedName*>(Part(0));
}

CKuvDropBehavior* CKuvDropConstraint::GetBehavior() const {
    // Slot 1, unlike the behaviour of CKuvDropColumn.
    return static_cast<CKuvDropBehavior*>(Part(1));
}

int CKuvDropConstraint::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" DROP CONSTRAINT ");
        PrintPart(out, 0);
        PrintPart(out, 1);
    });
}

// The kind is stored without a range check; PrintSql does the checking.
void CKuvObjectName::SetParts(int object_kind, CKuvQualifiedName* name) {
    object_kind_ = object_kind;
    SetPart(0, name);
}

CKuvQualifiedName* CKuvObjectName::GetName() const {
    return static_cast<CKuvQualifiedName*>(Part(0));
}

int CKuvObjectName::PrintSql(CKuvUcStr& out) {
    // Ordered by object kind, starting with kind 1. Each word ends in a blank because the name
    // follows directly.
    static const char* const kObjectWords[] = {"TABLE ", "DOMAIN ", "COLLATION ", "CHARACTER SET ",
                                               "TRANSLATION "};
    return KuvPrintSql(out, [&] {
        // Kinds count from 1, so kind 4 reads index 3, "CHARACTER SET ". The test keeps the index
        // inside the table; a fresh node's 0 prints the name alone.
        if (object_kind_ >= 1 && object_kind_ <= 5) out.Append(kObjectWords[object_kind_ - 1]);
        PrintPart(out, 0);
    });
}

void CKuvPrivilege::SetParts(int action, CKuvColumnNameList* columns) {
    action_ = action;
    SetPart(0, columns);
}

CKuvColumnNameList* CKuvPrivilege::GetColumns() const {
    return static_cast<CKuvColumnNameList*>(Part(0));
}

int CKuvPrivilege::PrintSql(CKuvUcStr& out) {
    // Ordered by action code. The words carry no trailing blank, since an opening parenthesis may
    // follow.
    static const char* const kActionWords[] = {"SELECT", "DELETE",     "INSERT",
                                               "UPDATE", "REFERENCES", "USAGE"};
    return KuvPrintSql(out, [&] {
        // Action 5 reads index 4, "REFERENCES". A code outside 1 to 6 prints no word, but a column
        // list is still printed.
        if (action_ >= 1 && action_ <= 6) out.Append(kActionWords[action_ - 1]);
        // Without a column list the parentheses are left out too. Action 4 with a list gives
        // UPDATE(, the columns and a closing parenthesis.
        if (Part(0)) {
            PrintPart(out, 0, "(");
            out.Append(")");
        }
    });
}

// Slots 0 to 2 follow the order in which the clauses are printed. The grant option is a number and
// stays outside the slots.
void CKuvGrant::SetParts(CKuvPrivilegeList* privileges, CKuvObjectName* object,
                         CKuvGranteeList* grantees, int grant_option) {
    SetPart(0, privileges);
    SetPart(1, object);
    SetPart(2, grantees);
    grant_option_ = grant_option;
}

CKuvPrivilegeList* CKuvGrant::GetPrivileges() const {
    return static_cast<CKuvPrivilegeList*>(Part(0));
}

CKuvObjectName* CKuvGrant::GetObject() const {
    return static_cast<CKuvObjectName*>(Part(1));
}

CKuvGranteeList* CKuvGrant::GetGrantees() const {
    return static_cast<CKuvGranteeList*>(Part(2));
}

int CKuvGrant::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" GRANT ");
        PrintPart(out, 0);
        PrintPart(out, 1, " ON ");
        PrintPart(out, 2, " TO ");
        // Only 1 prints the clause; the -1 of a fresh node, like other values, omits it.
        if (grant_option_ == 1) out.Append(" WITH GRANT OPTION ");
    });
}

// The flag comes first here but last in CKuvGrant::SetParts, matching where each statement writes
// it. Slots 0 to 2 hold the same parts as in CKuvGrant, and slot 3 adds the drop behaviour.
void CKuvRevoke::SetParts(int grant_option_for, CKuvPrivilegeList* privileges,
                          CKuvObjectName* object, CKuvGranteeList* grantees,
                          CKuvDropBehavior* behavior) {
    grant_option_for_ = grant_option_for;
    SetPart(0, privileges);
    SetPart(1, object);
    SetPart(2, grantees);
    SetPart(3, behavior);
}

CKuvPrivilegeList* CKuvRevoke::GetPrivileges() const {
    return static_cast<CKuvPrivilegeList*>(Part(0));
}

CKuvObjectName* CKuvRevoke::GetObject() const {
    return static_cast<CKuvObjectName*>(Part(1));
}

CKuvGranteeList* CKuvRevoke::GetGrantees() const {
    return static_cast<CKuvGranteeList*>(Part(2));
}

CKuvDropBehavior* CKuvRevoke::GetBehavior() const {
    return static_cast<CKuvDropBehavior*>(Part(3));
}

int CKuvRevoke::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" REVOKE ");
        // Has to stand before the privileges: in SQL this form withdraws the right to grant them,
        // not the privileges themselves.
        if (grant_option_for_ == 1) out.Append("GRANT OPTION FOR ");
        PrintPart(out, 0);
        PrintPart(out, 1, " ON ");
        PrintPart(out, 2, " FROM ");
        PrintPart(out, 3);
    });
}
