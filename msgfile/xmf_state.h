// The module-level state of the message-file library, shared by its source modules, and the
// internal functions one module offers another. Not for callers: they use msgfile/xmf.h.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "msgfile/xmf.h"
#include "msgfile/xmx_format.h"

namespace xmf_detail {

struct FreeBytes {
    void operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }
};
// A loaded copy of a message-table entry's records, plus one NUL byte behind them.
using Block = std::unique_ptr<std::uint8_t[], FreeBytes>;

// One character-table entry.
struct XmxCharEntry {
    std::uint16_t type_flags;
    std::uint8_t case_partner;
    std::uint8_t collating_class;
};
using CharTable = std::array<XmxCharEntry, 256>;

// One module-table entry, as the file holds it.
struct XmxModuleEntry {
    std::int16_t count;         // messages of the module; -1 for a vacant module id
    std::uint32_t first_entry;  // index of its first message-table entry
};

// One message-table entry: the file's fields, and the loaded copy beside them (the file format
// keeps the copy's address in the offset field; here the offset stays the file's).
struct XmxMessageEntry {
    std::uint16_t flags = 0;     // xmx::kEntryPresent, kEntryLoaded (memory only), kEntryPinned
    std::int16_t length = 0;     // bytes of the entry's records
    std::uint32_t offset = 0;    // of the entry's first record, from the block base
    Block block;                 // the loaded copy while kEntryLoaded is set
    std::size_t block_size = 0;  // bytes of records in `block`, as counted against the budget
};

// A pinned entry that was loaded: its loaded copy is kept across budget flushes.
struct XmxPinNode {
    std::size_t entry;  // index in the message table
};

// The plain ASCII character table the library starts with.
CharTable ascii_char_table();

struct State {
    bool open = false;
    XmfErrorHandler on_error = xmf_default_error_handler;
    XmfFileAccess io{};
    XmfFile* file = nullptr;
    std::string path;               // as the caller gave it, for error texts
    std::int64_t block_length = 0;  // L, from the trailer
    std::int64_t base = 0;          // file position of the block's first byte
    std::array<std::uint32_t, xmx::kNumberCount> numbers{};  // N0..N15
    std::vector<XmxModuleEntry> modules;
    std::vector<XmxMessageEntry> entries;
    CharTable chars = ascii_char_table();
    int alpha_mode = xmx::kDefaultAlphaMode;
    char charset[xmx::kCharSetNameSize] = {};
    char language[xmx::kLanguageSize] = {};
    int language_number = 0;
    std::vector<XmxPinNode> pinned;
    std::uint64_t loaded_bytes = 0;  // sum of the block sizes of the loaded entries
};

// The one state of the process.
State& state();

// Reads the character table and the alphabetic mode at the current position (errors 2, 3).
int read_char_table(XmfFile* file);

// The identifier texts of the library's five source modules.
extern const char kXmfId[];
extern const char kBioId[];
extern const char kCtId[];
extern const char kSprnId[];
extern const char kSuppId[];

}  // namespace xmf_detail
