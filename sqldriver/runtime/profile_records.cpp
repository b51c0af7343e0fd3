// The section record's key list and the Windows flavour.
#include "sqldriver/runtime/profile_records.h"

#include "platform/os_version.h"

CKuvProfileSection::CKuvProfileSection(const CKuvProfileSection& other)
    : CKuvObject(other), line(other.line), keys(other.keys->Clone()), name(other.name) {}

CKuvProfileSection::~CKuvProfileSection() {
    delete keys;
}

const char* KuvWindowsFlavour() {
    return (platform::version_word() & platform::kVersionNotNT) ? "Win32s" : "WinNT";
}
