// The printing of the SET statements of the session.
#include "sqldriver/syntax/statements/session_statements.h"

#include "sqldriver/runtime/ucstr.h"

int CKuvSessionSetting::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(Keywords());
        if (GetValue()) {
            GetValue()->PrintSql(out);
        } else {
            out.Append(Absent());
        }
    });
}
