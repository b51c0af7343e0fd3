// CKuvProfile, a Windows-style profile file read into a cache of sections, keys and lines, and
// CKuvConfig, the driver's kuv.ini with its platform-variant sections.
//
// File syntax, as read: lines end in CR, LF or any run of them; lines of white space are
// dropped; ";" as the first character makes a comment; "[name]" (white space around the name
// dropped) starts a section; "key = value" adds an entry to the current section (white space
// around key and value dropped; a value wrapped in single or in double quotes loses them). Any
// other line (no "=", an empty key, an entry before the first section, "[" without "]") makes
// the file invalid: 40965. Names and keys match case-blind; the first of a name wins; a section
// without entries counts as absent for GetValue. As written: "key = value", a line of one blank
// before each new section, CR LF line ends, the default character set.
//
// The cache is loaded on the first lookup and reloaded when the file's last-write time changes.
// Readers lock the byte at offset 1000000 (length 1) while loading. A write locks offsets
// 1000000 and 1000001 (length 2), reads the file again under that lock, changes it and rewrites
// it whole, so two writers of different keys both keep their change, and a write never rewrites
// the file from a cache that is stale or failed to load: a file that cannot be read or is
// invalid is left as it is and the write raises. A missing file is created in the current
// directory under the bare name.
//
// Failures raise: 45075 kuv.ini not found along the search order (other profiles then count as
// having no sections); 40965 an invalid file (the cache is emptied and the file not read again
// until it changes); 40981 a lock not granted within the file's time-out; 45090 other
// operating-system failures. A profile object serves one thread.
#pragma once

#include <cstdint>
#include <functional>

#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/profile_records.h"
#include "sqldriver/runtime/ucstr.h"

class CKuvFile;

// The lock ranges on profile files.
inline constexpr std::uint32_t kKuvProfileLockOffset = 1000000;
inline constexpr std::uint32_t kKuvProfileReadLock = 1;
inline constexpr std::uint32_t kKuvProfileWriteLock = 2;

class CKuvProfile : public CKuvObject {
  public:
    // A name in which no dot is followed by a non-blank character gets ".INI" appended.
    explicit CKuvProfile(const CKuvUcStr& file_name);
    explicit CKuvProfile(const char* file_name);
    CKuvProfile(const CKuvProfile&) = delete;
    CKuvProfile& operator=(const CKuvProfile&) = delete;
    ~CKuvProfile() override;

    // As FindSection.
    virtual int SelectSection(const char* section);
    // The section's entry count, or -1 when the section or the file is missing; loads or
    // refreshes the cache and makes the section the current one.
    virtual int FindSection(const CKuvUcStr& section);
    // 1 and the value of `key` in `section`, or 0.
    virtual int GetValueA(const char* section, const char* key, CKuvUcStr* value);
    virtual int GetValue(const CKuvUcStr& section, const CKuvUcStr& key, CKuvUcStr* value);
    // 1 and entry `i` (from 0) of the current section (either output may be null), or 0.
    virtual int GetEntry(int i, CKuvUcStr* key, CKuvUcStr* value);
    // Sets `key` of `section` to `value`; an empty value removes the entry (and a section left
    // without entries). 1 when the file was rewritten, 0 when nothing had to change.
    virtual int WriteValueA(const char* section, const char* key, const char* value);
    virtual int WriteValue(const CKuvUcStr& section, const CKuvUcStr& key, const CKuvUcStr& value);

    const CKuvUcStr& FileName() const { return file_name_; }

  protected:
    // The section a write of `section` goes to, chosen from the freshly read cache.
    virtual CKuvUcStr WriteSection(const CKuvUcStr& section);
    // The cached section named `name`, or null; `position` receives its index.
    CKuvProfileSection* CachedSection(const CKuvUcStr& name, int* position = nullptr);
    // Runs `edit` on the line list of the file read again under the write lock, and rewrites
    // the file when it returns true. 1 when rewritten, else 0.
    int Rewrite(const std::function<bool()>& edit);
    // Removes the lines of cached section `name` from its header to its last entry; false when
    // it is missing or has no entries.
    bool RemoveSectionLines(const CKuvUcStr& name);

    // The path of the file along the search order, "" when it is missing; for kuv.ini a missing
    // file raises 45075 when `required`.
    CKuvUcStr Locate(bool required = true);

  private:
    // Refreshes the cache from the file when its time changed; false when the file is missing.
    bool Refresh();
    // Reads the open file into the cache (40965 for an invalid file, the cache then empty).
    void Load(CKuvFile& file);
    // Rebuilds the section records from the line list.
    void Parse();
    void ClearCache();
    void InsertLine(int index, const CKuvUcStr& text);
    bool ApplyWrite(const CKuvUcStr& section, const CKuvUcStr& key, const CKuvUcStr& value);

    CKuvUcStr file_name_;
    std::uint32_t time_[2] = {0, 0};
    CKuvList* sections_ = nullptr;  // CKuvProfileSection, null until the first load
    CKuvList* lines_ = nullptr;     // CKuvProfileLine, every line the cache keeps
    int current_ = -1;
};

class CKuvConfig : public CKuvProfile {
  public:
    // The profile "kuv.ini".
    CKuvConfig();

    // Section S is looked up first as S + "." + KuvWindowsFlavour(), then as S; a value is
    // looked up only in the flavoured section when that exists; a write goes to the section
    // FindSection selects and creates a missing one under the flavoured name.
    int FindSection(const CKuvUcStr& section) override;
    int GetValue(const CKuvUcStr& section, const CKuvUcStr& key, CKuvUcStr* value) override;

    // Lists `environment` in section "ENVIRONMENTS" (value one blank) with "Driver" = `driver`
    // in its own section, when the driver's section has entries. 1 when done, else 0.
    int AddEnvironment(const CKuvUcStr& environment, const CKuvUcStr& driver);
    int AddEnvironmentA(const char* environment, const char* driver);
    // Removes `environment` from "ENVIRONMENTS" and deletes its section. 1 when both happened.
    int RemoveEnvironment(const CKuvUcStr& environment);
    int RemoveEnvironmentA(const char* environment);

  protected:
    CKuvUcStr WriteSection(const CKuvUcStr& section) override;

  private:
    CKuvUcStr Flavoured(const CKuvUcStr& section) const;
};
