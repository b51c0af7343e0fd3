// Finding and opening definition files through kuv.ini and the search order.
#include "sqldriver/runtime/definition_file.h"

#include <cstring>
#include <memory>

#include "sqldriver/runtime/file_search.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/runtime/xmx_reader.h"

namespace {

// Resolves a definition's name to a file and opens it. file_name_of looks the name up in kuv.ini,
// CKuvFileSearch turns the value into a path, and the reader opens that path. A failed lookup or
// search goes through report_and_raise, which records the condition before raising because the
// raise may not return.
constexpr int kReportedNameLength = 250;
constexpr int kPathBytes = 1024;

// The value of key `name` in the kind's section, or an empty string.
CKuvUcStr file_name_of(const KuvDefinitionKind& kind, const char* name, CKuvProfile* profile) {
    CKuvUcStr file;
    // An overlong name is treated as undefined, which stops it before KuvReadDefinition copies it
    // into the 32-byte name field.
    if (std::strlen(name) > kKuvDefinitionNameLength) return file;
    // Declared outside the `if` so that the temporary configuration lives until the key has been
    // read.
    std::unique_ptr<CKuvConfig> made;
    if (!profile) {
        made.reset(new CKuvConfig);
        profile = made.get();
    }
    if (!profile->GetValueA(kind.section, name, &file)) file.Free();
    return file;
}

void report_and_raise(const KuvDefinitionKind& kind, EKuvErrorCode code, const char* name) {
    kind.report(code, name);
    KuvRaise(code);
}

}  // namespace

void KuvOpenDefinitionFile(CKuvXmxReader& reader, const KuvDefinitionKind& kind, const char* name,
                           CKuvProfile* profile) {
    const CKuvUcStr file = file_name_of(kind, name, profile);
    if (file.Length() == 0) return report_and_raise(kind, kind.undefined, name);
    CKuvFileSearch search;
    CKuvUcStr path;
    if (!search.FindStr(file, &path)) {
        CKuvUcStr shown;
        shown.AssignLeft(file, kReportedNameLength);
        // Leaves four bytes for each of the 250 units kept, 1000 in all.
        char reported[4 * kReportedNameLength];
        shown.ToNative(reported, sizeof reported);
        return report_and_raise(kind, kind.not_found, reported);
    }
    char native_path[kPathBytes];
    path.ToNative(native_path, sizeof native_path);
    // The reader's own error code is raised, with no condition reported through `kind`.
    if (!reader.Open(native_path)) KuvRaise(KuvErrorCode());
}

void KuvRaiseInvalidDefinition(const KuvDefinitionKind& kind, const char* name) {
    report_and_raise(kind, kind.invalid, name);
}
