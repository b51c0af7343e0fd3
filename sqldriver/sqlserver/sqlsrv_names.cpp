// Names and string literals in the back end's own statements.
#include "sqldriver/sqlserver/sqlsrv_names.h"

#include <cstring>

#include "sqldriver/runtime/ucstr.h"

// Converts driver text to native bytes and writes names and strings into Transact-SQL, doubling
// the closing character inside so that the text cannot end its own delimiters.
std::string KuvSqlSrvNative(const CKuvUcStr& text) {
    std::string native(static_cast<std::size_t>(text.NativeLength()) + 1, '\0');
    text.ToNative(native.data(), static_cast<int>(native.size()));
    native.resize(std::strlen(native.c_str()));
    return native;
}

int KuvSqlSrvIsRegularName(const char* name) {
    // The range test on the first character also turns away an empty name, whose NUL lies below
    // 'A'.
    if (!name || name[0] < 'A' || name[0] > 'Z') return 0;
    for (const char* p = name; *p; ++p) {
        const bool fits = (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_';
        if (!fits) return 0;
    }
    return 1;
}

void KuvSqlSrvAppendName(std::string& out, const char* name, int delimited) {
    if (!delimited && KuvSqlSrvIsRegularName(name)) {
        out += name;
        return;
    }
    // A null or empty name gives [].
    out += '[';
    for (const char* p = name; p && *p; ++p) {
        if (*p == ']') out += ']';
        out += *p;
    }
    out += ']';
}

void KuvSqlSrvAppendString(std::string& out, const char* text) {
    out += '\'';
    for (const char* p = text; p && *p; ++p) {
        if (*p == '\'') out += '\'';
        out += *p;
    }
    out += '\'';
}
