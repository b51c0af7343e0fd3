// The printing of the transaction statements.
#include "sqldriver/syntax/statements/transaction_statements.h"

#include <cstdio>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"

int CKuvCommit::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("COMMIT"); });
}

int CKuvRollback::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("ROLLBACK"); });
}

void CKuvSetTransaction::SetParts(int isolation, int access, int diagnostics_size) {
    isolation_ = isolation;
    access_ = access;
    diagnostics_size_ = diagnostics_size;
}

int CKuvSetTransaction::PrintSql(CKuvUcStr& out) {
    static const char* const kLevels[] = {"READ UNCOMMITTED, ", "READ COMMITTED, ",
                                          "REPEATABLE READ, ", "SERIALIZABLE, "};
    return KuvPrintSql(out, [&] {
        out.Append("SET TRANSACTION ");
        if (isolation_ >= 1 && isolation_ <= 4) out.Append(kLevels[isolation_ - 1]);
        if (access_ == 1) out.Append("READ ONLY, ");
        if (access_ == 2) out.Append("READ WRITE, ");
        if (diagnostics_size_ != 0) {
            char size[16];
            std::snprintf(size, sizeof size, "%d", diagnostics_size_);
            out.Append("DIAGNOSTICS SIZE ");
            out.Append(size);
        }
    });
}

void CKuvSetConstraints::SetParts(CKuvConstraintNameList* names, int mode) {
    SetPart(0, names);
    mode_ = mode;
}

CKuvConstraintNameList* CKuvSetConstraints::GetNames() const {
    return static_cast<CKuvConstraintNameList*>(Part(0));
}

int CKuvSetConstraints::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("SET CONSTRAINTS ");
        if (Part(0)) {
            PrintPart(out, 0);
        } else {
            out.Append("ALL");
        }
        out.Append(mode_ == 1 ? " DEFERRED" : " IMMEDIATE");
    });
}
