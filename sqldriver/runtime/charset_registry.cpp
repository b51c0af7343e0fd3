// The registry of character sets: the built-in "ascii", loaded and registered sets, the
// default set, the lock that guards the lists, and the building blocks of a set.
#include "sqldriver/runtime/charset.h"

#include <atomic>
#include <cstddef>
#include <iterator>
#include <mutex>

#include "platform/case_blind.h"
#include "sqldriver/runtime/charset_file.h"
#include "sqldriver/runtime/condition_text.h"
#include "sqldriver/runtime/definition_file.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"

namespace {

constexpr int kMessageGroup = 7;
constexpr KuvConditionMessage kMessages[] = {
    {kKuvErrNotInRepertoire, 1, "character U+%04X not in repertoire %s"},
    {kKuvErrCharSetUndefined, 2, "character set name %s not defined in KUV.INI file"},
    {kKuvErrCharSetFileNotFound, 3, "character set definition file %s not found"},
    {kKuvErrCharSetFileInvalid, 4, "invalid format of the character set definition file %s"},
};

// Built at compile time, so that the runtime's start before main already finds it complete.
struct AsciiSet {
    std::uint16_t row[256];
    KuvCharSet set;
    constexpr AsciiSet() : row{}, set{} {
        for (int i = 0; i < 256; ++i)
            row[i] = i < 128 ? static_cast<std::uint16_t>(i) : kKuvUnmappedChar;
        set.to_ucs[0] = row;
        set.to_native[0] = row;
        constexpr char kName[] = "ascii";
        for (std::size_t i = 0; i < sizeof kName; ++i) set.name[i] = kName[i];
    }
};

constinit const AsciiSet g_ascii;

// The lists change under the lock; a set in a list is complete and is only read.
// The default is read without the lock by every conversion.
std::mutex g_lock;
KuvCharSet* g_loaded = nullptr;      // owned by the registry
KuvCharSet* g_registered = nullptr;  // owned by their callers
std::atomic<const KuvCharSet*> g_default{&g_ascii.set};

std::uint16_t* new_row() {
    auto* row = static_cast<std::uint16_t*>(KuvMemCalloc(256, sizeof(std::uint16_t)));
    for (int i = 0; row && i < 256; ++i) row[i] = kKuvUnmappedChar;
    return row;
}

// Sets `row[index]` to `value` unless an earlier pair set it; makes the row when missing.
void enter(std::uint16_t*& row, unsigned index, std::uint16_t value) {
    if (!row) row = new_row();
    if (row && row[index] == kKuvUnmappedChar) row[index] = value;
}

}  // namespace

const KuvCharSet* KuvLoadCharSet(const char* name, CKuvProfile* profile) {
    if (!name) return KuvDefaultCharSet();
    if (platform::equal_case_blind(name, "ascii")) return &g_ascii.set;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        if (const KuvCharSet* set = KuvFindNamed(g_registered, name)) return set;
    }
    return KuvFindOrRead(g_lock, g_loaded, name, profile, KuvReadCharSetFile, KuvFreeCharSet);
}

const KuvCharSet* KuvFindCharSet(const char* name) {
    return KuvLoadCharSet(name, nullptr);
}
const KuvCharSet* KuvGetCharSet(const char* name) {
    return KuvLoadCharSet(name, nullptr);
}

const KuvCharSet* KuvDefaultCharSet() {
    return g_default.load();
}
const char* KuvDefaultCharSetName() {
    return KuvDefaultCharSet()->name;
}
const char* KuvCharSetName(const KuvCharSet* set) {
    return (set ? set : KuvDefaultCharSet())->name;
}

const KuvCharSet* KuvSetDefaultCharSet(const char* name, CKuvProfile* profile) {
    const KuvCharSet* set = KuvLoadCharSet(name, profile);
    if (set) g_default.store(set);
    return set;
}

void KuvRegisterCharSet(KuvCharSet* set) {
    const std::lock_guard<std::mutex> hold(g_lock);
    set->next = g_registered;
    g_registered = set;
}

void KuvFreeCharSets() {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_default.store(&g_ascii.set);
    KuvFreeAll(g_loaded, KuvFreeCharSet);
}

void KuvCharSetMap(KuvCharSet* set, std::uint32_t native, char16_t code) {
    if (code == kKuvUnmappedChar) return;  // the native code has no character
    const unsigned first = native > 0xFF ? native >> 8 : 0;
    enter(set->to_ucs[first & 0xFF], native & 0xFF, code);
    enter(set->to_native[code >> 8], code & 0xFF, static_cast<std::uint16_t>(native));
}

void KuvFreeCharSet(KuvCharSet* set) {
    if (!set) return;
    for (int i = 0; i < 256; ++i) {
        KuvMemFree(set->to_ucs[i]);
        KuvMemFree(set->to_native[i]);
    }
    KuvMemFree(set);
}

int KuvUcsToNativeIn(char* out, int size, const char16_t* text, int n, const char* set_name) {
    const KuvCharSet* set = KuvFindCharSet(set_name);
    return set ? KuvUcsToNative(out, size, text, n, set) : 0;
}

int KuvNativeToUcsIn(char16_t* out, int size, const char* native, int length,
                     const char* set_name) {
    const KuvCharSet* set = KuvFindCharSet(set_name);
    return set ? KuvNativeToUcs(out, size, native, length, set) : 0;
}

char16_t KuvNativeCharToUcsIn(std::uint32_t code, const char* set_name) {
    const KuvCharSet* set = KuvFindCharSet(set_name);
    return set ? KuvNativeCharToUcs(code, set) : kKuvUnmappedChar;
}

std::int32_t KuvUcsCharToNativeIn(char16_t unit, const char* set_name) {
    const KuvCharSet* set = KuvFindCharSet(set_name);
    return set ? KuvUcsCharToNative(unit, set) : -1;
}

void KuvReportCharSetError(std::int32_t code, char16_t character, const char* name) {
    const KuvConditionMessage* message =
        KuvFindConditionMessage(kMessages, static_cast<int>(std::size(kMessages)), code);
    if (!message) return;
    if (code == kKuvErrNotInRepertoire) {
        KuvRecordFormatted(code, kMessageGroup, message->index, message->fallback,
                           unsigned{character}, name);
    } else {
        KuvRecordFormatted(code, kMessageGroup, message->index, message->fallback, name);
    }
}
