// CKuvProfile and CKuvConfig: finding and loading the file, parsing lines into sections and
// keys, and writes that re-read the file under the write lock before rewriting it.
#include "sqldriver/runtime/profile.h"

#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/file.h"
#include "sqldriver/runtime/file_search.h"
#include "sqldriver/runtime/raise.h"

namespace {

// Caches a profile as a line list plus section and key records that point back into it by 1-based
// line number. Refresh compares the file's time, Load fills the lines and Parse derives the
// records that lookups search. Writes go through Rewrite, which reloads under the write lock, runs
// an edit on the lines, writes them out and parses again because the edit made the numbers stale.
// CKuvConfig redirects lookups and writes to platform-named sections and manages environments on
// top. KuvRaise returns 0 when no handler frame is active, so code behind a raise can run.
constexpr const char* kKuvIni = "kuv.ini";

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// `text` without the white space at both ends.
CKuvUcStr Trimmed(const char16_t* text, int length) {
    // Both loops stop at the other end, so a text of blanks alone ends with start equal to length
    // and gives an empty result.
    int start = 0;
    while (start < length && IsBlank(text[start])) ++start;
    while (length > start && IsBlank(text[length - 1])) --length;
    CKuvUcStr result;
    result.AssignN(text + start, length - start);
    return result;
}

// A value without the quotes that wrap it whole.
CKuvUcStr Unquoted(const CKuvUcStr& value) {
    const int n = value.Length();
    const char16_t* text = value.Data();
    // The length test keeps a lone quote from serving as both its opening and its closing mark; a
    // value of just two equal quotes becomes empty, and one with differing marks stays as it is.
    if (n >= 2 && (text[0] == u'\'' || text[0] == u'"') && text[n - 1] == text[0]) {
        CKuvUcStr inner;
        inner.AssignN(text + 1, n - 2);
        return inner;
    }
    return value;
}

CKuvUcStr EntryLine(const CKuvUcStr& key, const CKuvUcStr& value) {
    CKuvUcStr line(key);
    line.Append(" = ");
    line.AppendStr(value);
    return line;
}

CKuvUcStr SectionLine(const CKuvUcStr& name) {
    CKuvUcStr line("[");
    line.AppendStr(name);
    line.Append("]");
    return line;
}

// Whether some dot of `name` is followed by a non-blank character.
bool HasExtension(const CKuvUcStr& name) {
    const char16_t* text = name.Data();
    // The bound leaves a final dot out, so "app." becomes "app..INI". A dot in a folder name
    // counts as well: "my.dir\app" gets nothing appended.
    for (int i = 0; i + 1 < name.Length(); ++i) {
        if (text[i] == u'.' && !IsBlank(text[i + 1])) return true;
    }
    return false;
}

CKuvUcStr WithExtension(const CKuvUcStr& name) {
    CKuvUcStr result(name);
    if (!HasExtension(result)) result.Append(".INI");
    return result;
}

}  // namespace

CKuvProfile::CKuvProfile(const CKuvUcStr& file_name) : file_name_(WithExtension(file_name)) {}

CKuvProfile::CKuvProfile(const char* file_name)
    : file_name_(WithExtension(CKuvUcStr(file_name ? file_name : ""))) {}

CKuvProfile::~CKuvProfile() {
    ClearCache();
}

void CKuvProfile::ClearCache() {
    delete sections_;
    delete lines_;
    sections_ = nullptr;
    lines_ = nullptr;
    // The index means nothing without its list. After a reload or a write, GetEntry therefore
    // returns 0 until FindSection selects a section again.
    current_ = -1;
}

CKuvUcStr CKuvProfile::Locate(bool required) {
    CKuvFileSearch search;
    CKuvUcStr path;
    const bool is_kuv_ini = file_name_.CompareNoCase(kKuvIni) == 0;
    int found = 0;
    // The search runs in its own frame so that, for kuv.ini, a path-not-found error can be turned
    // into 45075; other errors are raised again with their own code.
    if (!KuvTry([&] { found = search.FindStr(file_name_, &path); })) {
        if (is_kuv_ini && KuvErrorCode() == kKuvErrPathNotFound) KuvRaise(kKuvErrNoProfile);
        KuvRaise(KuvErrorCode());
    }
    if (!found && is_kuv_ini && required) KuvRaise(kKuvErrNoProfile);
    // Callers take an empty path as "no file", so whatever the search left in it is dropped.
    if (!found) path.Free();
    return path;
}

bool CKuvProfile::Refresh() {
    const CKuvUcStr path = Locate();
    if (path.Length() == 0) return false;
    CKuvFileSearch search;
    std::uint32_t time[2] = {0, 0};
    search.FileTime(path, time);
    // An empty section list also counts as loaded, which is how a file that failed to load is not
    // read again until its time changes.
    if (sections_ && time[0] == time_[0] && time[1] == time_[1]) return true;
    CKuvFile file;
    file.Open(path, 0);
    // The time was taken before the contents are read, so a change in between costs one more
    // reload and never leaves stale data unnoticed. It is stored after Open, so an Open that
    // raises is tried again, but before Load, so a failed load is remembered.
    time_[0] = time[0];
    time_[1] = time[1];
    file.Lock(kKuvProfileLockOffset, kKuvProfileReadLock);
    // Load runs inside a frame so that the read lock is released before its error goes on to the
    // caller. The frame also guarantees that raises in Load and Parse leave those methods.
    const int loaded = KuvTry([&] { Load(file); });
    file.Unlock(kKuvProfileLockOffset, kKuvProfileReadLock);
    if (!loaded) KuvRaise(KuvErrorCode());
    return true;
}

void CKuvProfile::Load(CKuvFile& file) {
    ClearCache();
    lines_ = new CKuvList();
    sections_ = new CKuvList();
    CKuvUcStr line;
    for (;;) {
        if (!KuvTry([&] { file.ReadLine(&line); })) {
            if (KuvErrorCode() == kKuvErrEndOfFile) break;
            ClearCache();
            // An empty list instead of null marks the cache as loaded without sections.
            sections_ = new CKuvList();
            KuvRaise(KuvErrorCode());
        }
        const CKuvUcStr text = Trimmed(line.Data(), line.Length());
        if (text.Length() == 0) continue;
        if (text.Data()[0] == u'[') InsertLine(lines_->Count(), CKuvUcStr(" "));
        InsertLine(lines_->Count(), line);
    }
    if (!KuvTry([&] { Parse(); })) {
        ClearCache();
        sections_ = new CKuvList();
        KuvRaise(KuvErrorCode());
    }
}

// Each displaced record moves on to the next place: X put at index 1 of A, B, C replaces B, B
// replaces C, and C is added at the tail, giving A, X, B, C.
void CKuvProfile::InsertLine(int index, const CKuvUcStr& text) {
    auto* record = new CKuvProfileLine();
    record->text = text;
    if (index >= lines_->Count()) {
        lines_->AddTail(record);
        return;
    }
    // Shift the tail one place on and put the new line at `index`.
    CKuvObject* moving = record;
    for (int i = index; i < lines_->Count(); ++i) {
        CKuvObject* old = lines_->GetAt(i);
        lines_->PutAt(i, moving);
        moving = old;
    }
    lines_->AddTail(moving);
}

void CKuvProfile::Parse() {
    sections_->Clear();
    CKuvProfileSection* section = nullptr;
    for (int i = 0; i < lines_->Count(); ++i) {
        const CKuvUcStr& raw = static_cast<CKuvProfileLine*>(lines_->GetAt(i))->text;
        const CKuvUcStr text = Trimmed(raw.Data(), raw.Length());
        // The comment mark is looked for in the untrimmed line, so an indented ";" is parsed like
        // other text. Skipped lines still count in the numbering.
        if (text.Length() == 0 || raw.Data()[0] == u';') continue;
        const auto line_number = static_cast<std::uint16_t>(i + 1);
        if (text.Data()[0] == u'[') {
            const int close = text.FindChar(u']');
            if (close < 0) KuvRaise(kKuvErrProfileCorrupt);
            section = new CKuvProfileSection();
            section->line = line_number;
            // Text behind the bracket is ignored. In "[ A ]" the bracket is at 4, so the three
            // characters " A " are trimmed to "A".
            section->name = Trimmed(text.Data() + 1, close - 1);
            sections_->AddTail(section);
            continue;
        }
        const int equals = text.FindChar(u'=');
        // Position 0 would mean an empty key. Only the first "=" splits the line, so a = "b=c"
        // gives key a and value b=c.
        if (equals <= 0 || !section) KuvRaise(kKuvErrProfileCorrupt);
        auto* key = new CKuvProfileKey();
        key->line = line_number;
        key->key = Trimmed(text.Data(), equals);
        key->value = Unquoted(Trimmed(text.Data() + equals + 1, text.Length() - equals - 1));
        if (key->key.Length() == 0) {
            delete key;
            KuvRaise(kKuvErrProfileCorrupt);
        }
        section->keys->AddTail(key);
    }
}

CKuvProfileSection* CKuvProfile::CachedSection(const CKuvUcStr& name, int* position) {
    if (!sections_) return nullptr;
    for (int i = 0; i < sections_->Count(); ++i) {
        auto* section = static_cast<CKuvProfileSection*>(sections_->GetAt(i));
        if (section->name.CompareNoCase(name) == 0) {
            if (position) *position = i;
            return section;
        }
    }
    return nullptr;
}

int CKuvProfile::SelectSection(const char* section) {
    if (!section) return KuvRaise(kKuvErrInvalidArguments);
    return FindSection(CKuvUcStr(section));
}

int CKuvProfile::FindSection(const CKuvUcStr& section) {
    if (!Refresh()) return -1;
    int position = -1;
    CKuvProfileSection* found = CachedSection(section, &position);
    if (!found) return -1;
    // A section that is not found leaves the earlier selection in place, unless Refresh has just
    // reloaded the cache.
    current_ = position;
    return found->keys->Count();
}

int CKuvProfile::GetValueA(const char* section, const char* key, CKuvUcStr* value) {
    if (!section || !key) return KuvRaise(kKuvErrInvalidArguments);
    return GetValue(CKuvUcStr(section), CKuvUcStr(key), value);
}

int CKuvProfile::GetValue(const CKuvUcStr& section, const CKuvUcStr& key, CKuvUcStr* value) {
    if (!value) return KuvRaise(kKuvErrInvalidArguments);
    // The call is qualified to bypass the override: CKuvConfig::GetValue has already chosen the
    // name, and a virtual call would append the flavour a second time. A result above 0 also
    // guarantees that CachedSection finds the section.
    if (CKuvProfile::FindSection(section) <= 0) return 0;
    CKuvList* keys = CachedSection(section)->keys;
    for (int i = 0; i < keys->Count(); ++i) {
        auto* entry = static_cast<CKuvProfileKey*>(keys->GetAt(i));
        if (entry->key.CompareNoCase(key) == 0) {
            *value = entry->value;
            return 1;
        }
    }
    return 0;
}

int CKuvProfile::GetEntry(int i, CKuvUcStr* key, CKuvUcStr* value) {
    // Uses the cache as it stands, without Refresh, so the entries do not change between calls
    // that walk one section.
    if (!sections_ || current_ < 0 || current_ >= sections_->Count()) return 0;
    CKuvList* keys = static_cast<CKuvProfileSection*>(sections_->GetAt(current_))->keys;
    auto* entry = i >= 0 ? static_cast<CKuvProfileKey*>(keys->GetAt(i)) : nullptr;
    if (!entry) return 0;
    if (key) *key = entry->key;
    if (value) *value = entry->value;
    return 1;
}

int CKuvProfile::WriteValueA(const char* section, const char* key, const char* value) {
    if (!section || !key || !value) return KuvRaise(kKuvErrInvalidArguments);
    return WriteValue(CKuvUcStr(section), CKuvUcStr(key), CKuvUcStr(value));
}

int CKuvProfile::WriteValue(const CKuvUcStr& section, const CKuvUcStr& key,
                            const CKuvUcStr& value) {
    // WriteSection is called inside the edit, so it chooses from the cache that was just reloaded
    // under the lock.
    return Rewrite([&] { return ApplyWrite(WriteSection(section), key, value); });
}

CKuvUcStr CKuvProfile::WriteSection(const CKuvUcStr& section) {
    return section;
}

bool CKuvProfile::ApplyWrite(const CKuvUcStr& section_name, const CKuvUcStr& key,
                             const CKuvUcStr& value) {
    CKuvProfileSection* section = CachedSection(section_name);
    if (!section) {
        if (value.Length() == 0) return false;
        InsertLine(lines_->Count(), CKuvUcStr(" "));
        InsertLine(lines_->Count(), SectionLine(section_name));
        InsertLine(lines_->Count(), EntryLine(key, value));
        return true;
    }
    CKuvList* keys = section->keys;
    for (int i = 0; i < keys->Count(); ++i) {
        auto* entry = static_cast<CKuvProfileKey*>(keys->GetAt(i));
        if (entry->key.CompareNoCase(key) != 0) continue;
        if (value.Length() > 0) {
            // The key keeps the spelling it has in the file, whatever case the caller used.
            static_cast<CKuvProfileLine*>(lines_->GetAt(entry->line - 1))->text =
                EntryLine(entry->key, value);
        } else if (keys->Count() == 1) {
            // The section's only entry: its header and everything down to the entry go.
            for (int n = entry->line - section->line + 1; n > 0; --n) {
                lines_->RemoveAt(section->line - 1);
            }
        } else {
            lines_->RemoveAt(entry->line - 1);
        }
        return true;
    }
    if (value.Length() == 0) return false;
    const int last =
        keys->Count() > 0 ? static_cast<CKuvProfileKey*>(keys->Last())->line : section->line;
    InsertLine(last, EntryLine(key, value));
    return true;
}

bool CKuvProfile::RemoveSectionLines(const CKuvUcStr& name) {
    CKuvProfileSection* section = CachedSection(name);
    if (!section || section->keys->Count() == 0) return false;
    const int last = static_cast<CKuvProfileKey*>(section->keys->Last())->line;
    for (int n = last - section->line + 1; n > 0; --n) lines_->RemoveAt(section->line - 1);
    return true;
}

int CKuvProfile::Rewrite(const std::function<bool()>& edit) {
    const CKuvUcStr found = Locate(false);
    CKuvFile file;
    if (found.Length() > 0) {
        file.Open(found, kKuvFileReadWrite);
    } else {
        file.Open(file_name_, kKuvFileReadWrite | kKuvFileCreate);
    }
    file.Lock(kKuvProfileLockOffset, kKuvProfileWriteLock);
    bool changed = false;
    // An error in reading or parsing leaves this block before Truncate, so the file keeps its
    // contents, and the lock is released either way.
    const int done = KuvTry([&] {
        // Read the file again under the lock: the change applies to what is there now.
        if (file.Size() > 0) {
            Load(file);
        } else {
            ClearCache();
            lines_ = new CKuvList();
            sections_ = new CKuvList();
        }
        changed = edit();
        if (changed) {
            file.Truncate(0);
            for (int i = 0; i < lines_->Count(); ++i) {
                file.WriteLine(static_cast<CKuvProfileLine*>(lines_->GetAt(i))->text);
            }
            Parse();
        }
        // Storing the time of the file just written lets the next Refresh keep this cache instead
        // of loading it again.
        file.Time(time_);
    });
    file.Unlock(kKuvProfileLockOffset, kKuvProfileWriteLock);
    if (!done) {
        time_[0] = time_[1] = 0;  // the next lookup reads the file again
        return KuvRaise(KuvErrorCode());
    }
    return changed ? 1 : 0;
}

CKuvConfig::CKuvConfig() : CKuvProfile(kKuvIni) {}

CKuvUcStr CKuvConfig::Flavoured(const CKuvUcStr& section) const {
    CKuvUcStr name(section);
    name.Append(".");
    name.Append(KuvWindowsFlavour());
    return name;
}

int CKuvConfig::FindSection(const CKuvUcStr& section) {
    const int flavoured = CKuvProfile::FindSection(Flavoured(section));
    // Only -1 falls back to the plain name. An existing "S.WinNT" without entries gives 0 and
    // still hides "S".
    return flavoured != -1 ? flavoured : CKuvProfile::FindSection(section);
}

int CKuvConfig::GetValue(const CKuvUcStr& section, const CKuvUcStr& key, CKuvUcStr* value) {
    const CKuvUcStr flavoured = Flavoured(section);
    if (CKuvProfile::FindSection(flavoured) != -1) {
        return CKuvProfile::GetValue(flavoured, key, value);
    }
    return CKuvProfile::GetValue(section, key, value);
}

CKuvUcStr CKuvConfig::WriteSection(const CKuvUcStr& section) {
    const CKuvUcStr flavoured = Flavoured(section);
    // The plain section is chosen only when it alone exists. CachedSection is used because
    // FindSection could reload the cache and ask for a read lock on a byte this write has already
    // locked.
    if (CachedSection(flavoured) || !CachedSection(section)) return flavoured;
    return section;
}

int CKuvConfig::AddEnvironment(const CKuvUcStr& environment, const CKuvUcStr& driver) {
    if (FindSection(driver) < 1) return 0;
    const CKuvUcStr environments("ENVIRONMENTS");
    const CKuvUcStr driver_key("Driver");
    CKuvUcStr listed;
    // The blank matters: an empty value would mean removal in ApplyWrite. It is trimmed away on
    // reading, so the environment is listed with an empty value and GetValue still returns 1.
    if (!GetValue(environments, environment, &listed) &&
        !WriteValue(environments, environment, CKuvUcStr(" "))) {
        return 0;
    }
    return WriteValue(environment, driver_key, driver);
}

int CKuvConfig::AddEnvironmentA(const char* environment, const char* driver) {
    if (!environment || !driver) return KuvRaise(kKuvErrInvalidArguments);
    return AddEnvironment(CKuvUcStr(environment), CKuvUcStr(driver));
}

int CKuvConfig::RemoveEnvironment(const CKuvUcStr& environment) {
    // Rewrite would create a missing file; with a handler frame active, this call raises 45075
    // first.
    Locate();
    if (!WriteValue(CKuvUcStr("ENVIRONMENTS"), environment, CKuvUcStr())) return 0;
    // This is a second rewrite with its own lock. A result of 0 here means the listing is already
    // gone but no section with entries was found under the chosen name.
    return Rewrite([&] { return RemoveSectionLines(WriteSection(environment)); });
}

int CKuvConfig::RemoveEnvironmentA(const char* environment) {
    if (!environment) return KuvRaise(kKuvErrInvalidArguments);
    return RemoveEnvironment(CKuvUcStr(environment));
}
