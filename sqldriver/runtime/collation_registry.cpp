// The registry of collations: the built-in "unicode", loaded collations, the default, the lock
// that guards the list, and the building blocks of a collation.
#include "sqldriver/runtime/collation.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/case_blind.h"
#include "sqldriver/runtime/collation_file.h"
#include "sqldriver/runtime/condition_text.h"
#include "sqldriver/runtime/definition_file.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"

namespace {

constexpr int kCollationMessageGroup = 8;
constexpr KuvConditionMessage kCollationMessages[] = {
    {kKuvErrCollationUndefined, 1, "collation name %s not defined in KUV.INI file"},
    {kKuvErrCollationFileNotFound, 2, "collation definition file %s not found"},
    {kKuvErrCollationFileInvalid, 3, "invalid format of the collation definition file %s"},
};

// Built at compile time, so that the runtime's start before main already finds it complete.
constexpr KuvCollation make_unicode() {
    KuvCollation collation{};
    constexpr char kName[] = "unicode";
    for (std::size_t i = 0; i < sizeof kName; ++i) collation.name[i] = kName[i];
    return collation;
}

constinit const KuvCollation g_unicode = make_unicode();

// The list changes under the lock; a collation in it is complete and is only read. The
// default is read without the lock by every comparison.
std::mutex g_collation_lock;
KuvCollation* g_loaded_collations = nullptr;
std::atomic<const KuvCollation*> g_default_collation{&g_unicode};

void free_expansions(KuvCollation* collation) {
    KuvMemFree(collation->sources);
    KuvMemFree(collation->expansion_weights);
    KuvMemFree(collation->expansion_table);
    collation->sources = collation->expansion_weights = nullptr;
    collation->expansion_table = nullptr;
    collation->expansion_count = 0;
}

// The sequence ended by 0 at `table[*at]` (table holds `count` units and a 0 behind them);
// moves *at past its 0. Null when no unit is left.
const char16_t* take_sequence(const char16_t* table, int count, int* at) {
    if (*at >= count) return nullptr;
    const char16_t* sequence = table + *at;
    while (*at < count && table[*at]) ++*at;
    ++*at;
    return sequence;
}

}  // namespace

const KuvCollation* KuvCollationRef::Resolve() const {
    return named_ ? KuvFindCollation(name_) : collation_;
}

const KuvCollation* KuvLoadCollation(const char* name, CKuvProfile* profile) {
    if (!name) return KuvDefaultCollation();
    if (platform::equal_case_blind(name, "unicode")) return &g_unicode;
    return KuvFindOrRead(g_collation_lock, g_loaded_collations, name, profile, KuvReadCollationFile,
                         KuvFreeCollation);
}

const KuvCollation* KuvFindCollation(const char* name) {
    return KuvLoadCollation(name, nullptr);
}
const KuvCollation* KuvGetCollation(const char* name) {
    return KuvLoadCollation(name, nullptr);
}

const KuvCollation* KuvSetDefaultCollation(const char* name, CKuvProfile* profile) {
    const KuvCollation* collation = KuvLoadCollation(name, profile);
    if (collation) g_default_collation.store(collation);
    return collation;
}

const KuvCollation* KuvDefaultCollation() {
    return g_default_collation.load();
}

void KuvFreeCollations() {
    const std::lock_guard<std::mutex> hold(g_collation_lock);
    g_default_collation.store(&g_unicode);
    KuvFreeAll(g_loaded_collations, KuvFreeCollation);
}

const char* KuvCollationName(const KuvCollation* collation) {
    return (collation ? collation : KuvDefaultCollation())->name;
}
const char* KuvDefaultCollationName() {
    return KuvDefaultCollation()->name;
}

void KuvReportCollationError(std::int32_t code, const char* name) {
    const KuvConditionMessage* message = KuvFindConditionMessage(
        kCollationMessages, static_cast<int>(std::size(kCollationMessages)), code);
    if (message)
        KuvRecordFormatted(code, kCollationMessageGroup, message->index, message->fallback, name);
}

void KuvCollationSetRow(KuvCollation* collation, unsigned high, const std::uint16_t* weights) {
    std::uint16_t*& row = collation->weights[high & 0xFF];
    if (!row) row = static_cast<std::uint16_t*>(KuvMemCalloc(256, sizeof(std::uint16_t)));
    if (row) std::memcpy(row, weights, 256 * sizeof(std::uint16_t));
}

int KuvCollationSetExpansions(KuvCollation* collation, const std::uint16_t* units, int count,
                              int declared) {
    free_expansions(collation);
    if (declared < 1 || count < 1) return 1;
    const auto bytes = static_cast<std::uint32_t>(declared) * sizeof(char16_t*);
    auto* table = static_cast<char16_t*>(KuvMemCalloc(static_cast<std::uint32_t>(count) + 1, 2));
    collation->expansion_table = table;
    collation->sources = static_cast<const char16_t**>(KuvMemAlloc(bytes));
    collation->expansion_weights = static_cast<const char16_t**>(KuvMemAlloc(bytes));
    std::memcpy(table, units, static_cast<std::size_t>(count) * sizeof(char16_t));
    int at = 0, pairs = 0;
    while (pairs < declared) {
        const char16_t* source = take_sequence(table, count, &at);
        const char16_t* weights = take_sequence(table, count, &at);
        if (!weights) break;  // no pair left, or a source without its weights
        if (*source == 0) {
            free_expansions(collation);
            return 0;  // an empty source would match everywhere without moving on
        }
        collation->sources[pairs] = source;
        collation->expansion_weights[pairs++] = weights;
    }
    collation->expansion_count = pairs;
    return 1;
}

void KuvFreeCollation(KuvCollation* collation) {
    if (!collation) return;
    for (auto* row : collation->weights) KuvMemFree(row);
    free_expansions(collation);
    KuvMemFree(collation);
}
