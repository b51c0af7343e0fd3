// The universal thunk: KERNEL32's two entries on Win32s, the registrations behind them, and the
// table of 16-bit handle words.
#include "platform/draw/universal_thunk.h"

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/case_blind.h"
#include "platform/draw/device_context.h"
#include "platform/draw/optional_modules.h"
#include "platform/os_failure.h"
#include "platform/os_version.h"

namespace platform {
namespace {

// A registration: the module that made it, the 16-bit library kept loaded and its procedure.
struct Registration {
    ModuleHandle module{};
    SharedLibrary library;
    Ut16Procedure procedure = nullptr;
};

// Each registration has a thunk of its own; these are the thunks there are.
constexpr std::size_t kThunkCount = 4;

// The lock guards every slot; a slot whose module is ModuleHandle{} is free.
struct Registrations {
    std::mutex lock;
    std::array<Registration, kThunkCount> slots;
};

Registrations& registrations() {
    static Registrations instance;
    return instance;
}

// A thunk is called with no word of which module it serves, so each slot gets its own function
// with the slot number compiled in.
template <std::size_t Slot>
std::uint32_t thunk_of_slot(void* buffer, std::uint32_t code, void**) {
    Ut16Procedure procedure = nullptr;
    {
        const std::lock_guard guard(registrations().lock);
        procedure = registrations().slots[Slot].procedure;
    }
    // Called outside the lock: the companion asks the handle table and draws.
    return procedure != nullptr ? procedure(buffer, code) : 0;
}

template <std::size_t... Slots>
constexpr std::array<Ut32Procedure, kThunkCount> make_thunks(std::index_sequence<Slots...>) {
    return {&thunk_of_slot<Slots>...};
}
// Entry i serves slot i; ut_register relies on this pairing when it hands out a thunk.
constexpr std::array<Ut32Procedure, kThunkCount> kThunks =
    make_thunks(std::make_index_sequence<kThunkCount>());

// Loads the library and finds its procedure first, then claims a slot under the lock, so a failed
// load never touches the table. Returns 1, or 0 with *thunk left unwritten.
int ut_register(ModuleHandle module, const char* library16, const char* init_name,
                const char* procedure_name, Ut32Procedure* thunk, void* callback, void*) {
    if (module == ModuleHandle{} || library16 == nullptr || procedure_name == nullptr ||
        thunk == nullptr || init_name != nullptr || callback != nullptr) {
        detail::record_failure("UTRegister", library16 != nullptr ? library16 : "",
                               Win32Error::kInvalidParameter,
                               "a module, the library, its procedure and no initialisation "
                               "routine or callback");
        return 0;
    }
    auto library = load_module(library16);
    if (!library) return 0;
    auto procedure = library.value().symbol(procedure_name);
    if (!procedure) return 0;
    // Held from the search through the store, so two registrations cannot claim the same slot.
    const std::lock_guard guard(registrations().lock);
    auto& slots = registrations().slots;
    // Doubles as the outcome: 0 to 3 is the slot to use, 4 means none is free, 5 means the module
    // is already registered. Once it is 5, the second test in the loop cannot replace it, while a
    // duplicate found later still overrides a free slot.
    std::size_t free = kThunkCount;
    for (std::size_t i = 0; i < kThunkCount; ++i) {
        if (slots[i].module == module) free = kThunkCount + 1;  // registered already
        if (free == kThunkCount && slots[i].module == ModuleHandle{}) free = i;
    }
    if (free >= kThunkCount) {
        detail::record_failure("UTRegister", library16, Win32Error::kInvalidParameter,
                               free == kThunkCount ? "no thunk left"
                                                   : "the module has registered a thunk");
        return 0;
    }
    // The library is stored beside the procedure to keep its code loaded for as long as the thunk
    // can look it up.
    slots[free] = {module, std::move(library.value()),
                   reinterpret_cast<Ut16Procedure>(procedure.value())};
    *thunk = kThunks[free];
    return 1;
}

void ut_unregister(ModuleHandle module) {
    // Declared outside the locked block, so the library is let go only after the lock is released.
    SharedLibrary unloading;
    {
        const std::lock_guard guard(registrations().lock);
        for (Registration& slot : registrations().slots) {
            if (slot.module != module) continue;
            unloading = std::move(slot.library);
            // Clearing the slot makes its thunk answer 0 and leaves it free for another module.
            slot = {};
        }
    }
}

// ---- Handle words ---------------------------------------------------------------------------

enum class WordKind : std::uint8_t { kDeviceContext, kPalette };

// The vector leads from word to handle and the map back from handle to word. Both change under the
// lock and must stay in step.
struct WordTable {
    std::mutex lock;
    std::vector<std::pair<WordKind, std::uint32_t>> handles;  // word i + 1
    std::map<std::pair<WordKind, std::uint32_t>, std::uint16_t> words;
};

WordTable& word_table() {
    static WordTable instance;
    return instance;
}

// Asks the drawing services whether the object still exists: a context must answer a query, and a
// palette handle must still name a palette.
bool is_live(WordKind kind, std::uint32_t handle) {
    if (kind == WordKind::kDeviceContext) return get_rop2(DeviceContext{handle}).ok();
    return object_type(GdiObject{handle}) == ObjectType::kPalette;
}

// Word 0 means no handle, which leaves 1 to 0xFFFF: the last index, 65534, becomes word 65535.
constexpr std::size_t kMostWords = 0xFFFF;
constexpr std::uint32_t kFreeWord = 0;

// Takes back the words of objects that are gone; the first word free, if any.
std::optional<std::size_t> take_back_words(WordTable& table) {
    std::optional<std::size_t> first;
    // Sweeps the whole table instead of stopping at the first gap, so all dead entries lose their
    // map keys in one pass. Entries freed earlier count as free again.
    for (std::size_t i = 0; i < table.handles.size(); ++i) {
        auto& [kind, handle] = table.handles[i];
        if (handle != kFreeWord && is_live(kind, handle)) continue;
        // Must come before the handle is cleared, because the entry itself is the map key; the
        // other way round, the old key would stay behind.
        if (handle != kFreeWord) table.words.erase(table.handles[i]);
        handle = kFreeWord;
        if (!first) first = i;
    }
    return first;
}

// Gives an object the word it already has, or a new one. Null and dead handles get 0 and take no
// entry.
std::uint16_t word_of(WordKind kind, std::uint32_t handle) {
    if (handle == 0 || !is_live(kind, handle)) return 0;
    WordTable& table = word_table();
    const std::lock_guard guard(table.lock);
    const auto key = std::make_pair(kind, handle);
    if (const auto found = table.words.find(key); found != table.words.end()) {
        return found->second;
    }
    std::size_t index = table.handles.size();
    // Fresh words are used until the table is full; only then are those of dead objects reused,
    // which puts off the moment when an old word names something new.
    if (index < kMostWords) {
        table.handles.push_back(key);
    } else {
        const std::optional<std::size_t> free = take_back_words(table);
        // Every word belongs to a live object, so the caller gets 0.
        if (!free) return 0;
        index = *free;
        table.handles[index] = key;
    }
    const auto word = static_cast<std::uint16_t>(index + 1);
    table.words[key] = word;
    return word;
}

std::optional<std::uint32_t> handle_of(WordKind kind, std::uint16_t word) {
    WordTable& table = word_table();
    std::uint32_t handle = 0;
    {
        const std::lock_guard guard(table.lock);
        if (word == 0 || word > table.handles.size()) return std::nullopt;
        const auto& [entry_kind, entry] = table.handles[word - 1];
        // A word is good only for the kind it was given for: a context's word looked up as a
        // palette finds nothing.
        if (entry_kind != kind || entry == kFreeWord) return std::nullopt;
        handle = entry;
    }
    // Entries of deleted objects stay until a sweep, so finding one does not show that the object
    // still exists.
    if (!is_live(kind, handle)) return std::nullopt;
    return handle;
}

}  // namespace

Result<void*> system_procedure(std::string_view module, std::string_view name) {
    // The module name matches in any case, but the entry names below must match exactly.
    if (!equal_case_blind(module, "KERNEL32.DLL")) {
        return detail::record_failure("LoadLibrary", module, Win32Error::kModNotFound,
                                      "no such system module");
    }
    // On any other flavour these two names fail like unknown ones, so a caller can detect the
    // thunk by asking for it.
    if (os_flavour() == OsFlavour::kWin32s) {
        if (name == "UTRegister") return reinterpret_cast<void*>(&ut_register);
        if (name == "UTUnRegister") return reinterpret_cast<void*>(&ut_unregister);
    }
    return detail::record_failure("GetProcAddress", name, Win32Error::kProcNotFound,
                                  "not an entry of this system module here");
}

std::uint16_t handle_word(DeviceContext dc) {
    return word_of(WordKind::kDeviceContext, static_cast<std::uint32_t>(dc));
}

// Takes any object handle, but only a live palette gets a word; others give 0.
std::uint16_t handle_word(GdiObject palette) {
    return word_of(WordKind::kPalette, static_cast<std::uint32_t>(palette));
}

std::optional<DeviceContext> device_context_of_word(std::uint16_t word) {
    const auto handle = handle_of(WordKind::kDeviceContext, word);
    if (!handle) return std::nullopt;
    return DeviceContext{*handle};
}

std::optional<GdiObject> palette_of_word(std::uint16_t word) {
    const auto handle = handle_of(WordKind::kPalette, word);
    if (!handle) return std::nullopt;
    return GdiObject{*handle};
}

}  // namespace platform
