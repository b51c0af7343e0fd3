// The records in which the configuration profile caches an ini file (its lines, sections and
// keys), and the Windows flavour that names the profile's section variants.
//
// Copies and Clone copy the line index and share the texts' bodies; a section's copy clones its
// key list.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/ucstr.h"

// One line of a profile file.
class CKuvProfileLine : public CKuvObject {
  public:
    CKuvProfileLine() = default;
    CKuvProfileLine(const CKuvProfileLine&) = default;
    CKuvProfileLine* Clone() const override { return new CKuvProfileLine(*this); }

    CKuvUcStr text;
};

// One key of a section.
class CKuvProfileKey : public CKuvObject {
  public:
    CKuvProfileKey() = default;
    CKuvProfileKey(const CKuvProfileKey&) = default;
    CKuvProfileKey* Clone() const override { return new CKuvProfileKey(*this); }

    std::uint16_t line = 0;  // 1-based number of its line in the profile's line list
    CKuvUcStr key;
    CKuvUcStr value;
};

// One section with its keys.
class CKuvProfileSection : public CKuvObject {
  public:
    CKuvProfileSection() = default;
    CKuvProfileSection(const CKuvProfileSection& other);
    CKuvProfileSection& operator=(const CKuvProfileSection&) = delete;
    ~CKuvProfileSection() override;
    CKuvProfileSection* Clone() const override { return new CKuvProfileSection(*this); }

    std::uint16_t line = 0;           // 1-based number of its header line
    CKuvList* keys = new CKuvList();  // CKuvProfileKey objects, owned
    CKuvUcStr name;
};

// "Win32s" when the system's version word has its top bit set, else "WinNT".
const char* KuvWindowsFlavour();
