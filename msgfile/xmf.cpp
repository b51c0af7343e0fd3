// Opening a message file, fetching its texts through the cache, flushing and closing.
#include <cstdio>
#include <cstring>
#include <new>

#include "msgfile/xmf_state.h"
#include "platform/endian.h"

namespace xmf_detail {

extern const char kXmfId[] = "$Id: xmf.cpp 1.7 2026/12/16 18:40:00 quill Exp $";

State& state() {
    static State the_state;
    return the_state;
}

}  // namespace xmf_detail

using namespace xmf_detail;

namespace {

constexpr char kEmptyText[] = "";
constexpr std::size_t kCheckBytes = 512;

std::uint32_t number(std::size_t index) {
    return state().numbers[index];
}

// Releases the file and the tables; what xmf_close and a failed xmf_open leave behind.
void release() {
    State& s = state();
    s.pinned.clear();
    s.entries.clear();
    s.modules.clear();
    s.loaded_bytes = 0;
    if (s.file != nullptr) s.io.close(s.file);
    s.file = nullptr;
    s.open = false;
}

// Releases everything unless the open attempt got through, however it ends: by a return or by
// an exception out of the error callback.
struct OpenAttempt {
    bool succeeded = false;
    ~OpenAttempt() {
        if (!succeeded) release();
    }
};

// The exclusive-or of the block's first 512 bytes as little-endian u32 words; bytes a short
// block lacks count as zero.
std::uint32_t check_value(XmfFile* file) {
    std::uint8_t bytes[kCheckBytes] = {};
    xmf_read_array(file, bytes, kCheckBytes, 1);
    std::uint32_t check = 0;
    for (std::size_t i = 0; i < kCheckBytes; i += 4) check ^= platform::load_le32(bytes + i);
    return check;
}

int language_number(const char* tag) {
    return static_cast<signed char>(tag[0]) * 128 + static_cast<signed char>(tag[1]);
}

// Whether a record of `kind` holds a text ending in a NUL byte (every kind but 1, 7 and the
// units of 9, 10 and 11).
bool ends_in_nul(std::uint8_t kind) {
    return kind != xmx::kKindRawText && kind != xmx::kKindBytes && kind != xmx::kKindUnits16 &&
           kind != xmx::kKindUnits32 && kind != xmx::kKindUnits64;
}

// The smallest sound length of a record of `kind`: its head, and the NUL of a text.
std::int32_t minimum_record_length(std::uint8_t kind) {
    return static_cast<std::int32_t>(xmx::kRecordHeadSize) + (ends_in_nul(kind) ? 1 : 0);
}

// The length reported to the caller for a record of `kind` and `record_length` bytes.
int reported_length(std::uint8_t kind, std::int32_t record_length) {
    const std::int32_t body = record_length - static_cast<std::int32_t>(xmx::kRecordHeadSize);
    if (kind == xmx::kKindUnits16) return body / 2;
    return ends_in_nul(kind) ? body - 1 : body;
}

// Gives the loaded copy to `entry`, keeping the running count equal to the loaded bytes.
void set_block(XmxMessageEntry& entry, Block block, std::size_t size) {
    State& s = state();
    s.loaded_bytes -= entry.block_size;
    entry.block = std::move(block);
    entry.block_size = entry.block ? size : 0;
    s.loaded_bytes += entry.block_size;
    if (entry.block) {
        entry.flags |= xmx::kEntryLoaded;
    } else {
        entry.flags &= static_cast<std::uint16_t>(~xmx::kEntryLoaded);
    }
}

// Loads message-table entry `index` (for message module:number) into the cache. When the load
// reaches the cache budget, the cache is flushed before the new copy goes in. False after an
// error, with nothing loaded.
bool load_entry(std::size_t index, int module, int number_wanted) {
    State& s = state();
    const XmxMessageEntry& wanted = s.entries[index];
    if (wanted.length < static_cast<std::int16_t>(xmx::kRecordHeadSize)) {
        xmf_error(15);
        return false;
    }
    const auto length = static_cast<std::size_t>(wanted.length);
    Block block(static_cast<std::uint8_t*>(std::malloc(length + 1)));
    if (!block) {
        xmf_error(14, static_cast<long>(length + 1));
        return false;
    }
    const std::size_t body = length - xmx::kRecordHeadSize;
    if (s.io.seek(s.file, s.base + wanted.offset, SEEK_SET) != 0 ||
        xmf_read_array(s.file, block.get(), xmx::kRecordHeadSize, 1) != xmx::kRecordHeadSize) {
        block.reset();
        xmf_error(10, module, number_wanted);
        return false;
    }
    if (xmf_read_array(s.file, block.get() + xmx::kRecordHeadSize, body, 1) != body) {
        block.reset();
        xmf_error(6, module, number_wanted);
        return false;
    }
    // The first record's kind decides how the whole body is read: 16-bit units or bytes.
    std::uint8_t* units = block.get() + xmx::kRecordHeadSize;
    if (block[2] == xmx::kKindUnits16) {
        for (std::size_t i = 0; i + 1 < body; i += 2) {
            const std::uint16_t unit = platform::load_le16(units + i);
            std::memcpy(units + i, &unit, sizeof unit);
        }
    }
    block[length] = 0;
    const std::uint32_t budget = number(xmx::kN14CacheBudget);
    if (budget != xmx::kNoBudget && s.loaded_bytes + length >= budget) {
        xmf_flush_cache(1);
        if (!s.open || index >= s.entries.size()) return false;
    }
    XmxMessageEntry& entry = s.entries[index];
    set_block(entry, std::move(block), length);
    if (entry.flags & xmx::kEntryPinned) xmf_pin_entry(index);
    return s.open;  // the callback of a failed pin may have closed the library
}

// The offset of the record of message `wanted` in a loaded entry, -1 when it is not there, or
// -2 when a record is shorter than its head. At most N8 records are examined, each only when it
// lies wholly inside the entry.
std::int64_t find_record(const XmxMessageEntry& entry, int wanted) {
    const std::uint8_t* records = entry.block.get();
    std::size_t position = 0;
    for (std::uint32_t i = 0; i < number(xmx::kN8MessagesPerEntry); ++i) {
        if (position + xmx::kRecordHeadSize > entry.block_size) break;
        const std::uint8_t* head = records + position;
        const auto record_length = static_cast<std::int16_t>(platform::load_be16(head + 3));
        if (record_length < minimum_record_length(head[2])) return -2;
        const auto size = static_cast<std::size_t>(record_length);
        if (position + size > entry.block_size) break;
        if ((platform::load_be16(head) & xmx::kNumberMask) == static_cast<std::uint32_t>(wanted)) {
            return static_cast<std::int64_t>(position);
        }
        position += size + (size & 1);
    }
    return -1;
}

}  // namespace

std::int32_t xmf_open(const char* path, XmfErrorHandler on_error) {
    xmf_close();
    State& s = state();
    s.on_error = on_error != nullptr ? on_error : xmf_default_error_handler;
    if (xmf_init_io() != 0) {
        xmf_error(17);
        return -1;
    }
    if (path == nullptr) path = "";
    OpenAttempt attempt;
    s.path = path;
    s.file = s.io.open(path);
    if (s.file == nullptr) {
        xmf_error(1, path);
        return -1;
    }
    std::int64_t base = 0;
    if (xmf_find_block(s.file, &base) != 0) return -1;
    s.base = s.io.seek(s.file, base, SEEK_SET) == 0 ? s.io.tell(s.file) : -1;
    if (s.base < 0) {
        xmf_error(4, path);
        return -1;
    }
    if (xmf_read_header(s.file) != 0) return -1;
    if (s.io.seek(s.file, s.base + number(xmx::kN1CharTableOffset), SEEK_SET) != 0) {
        xmf_error(2, path);
        return -1;
    }
    if (read_char_table(s.file) != 0) return -1;
    const std::size_t modules = number(xmx::kN6ModuleCount);
    const std::size_t entries = number(xmx::kN9EntryCount);
    try {
        s.modules.resize(modules);
        s.entries.resize(entries);
    } catch (const std::bad_alloc&) {
        xmf_error(14, static_cast<long>(modules * sizeof(XmxModuleEntry) +
                                        entries * sizeof(XmxMessageEntry)));
        return -1;
    }
    s.io.seek(s.file, s.base, SEEK_SET);
    const std::uint32_t check = check_value(s.file);
    if (s.io.seek(s.file, s.base + number(xmx::kN7ModuleTableOffset), SEEK_SET) != 0) {
        xmf_error(12);
        return -1;
    }
    if (xmf_read_tables(s.file) != 0) return -1;
    s.pinned.clear();
    s.language_number = language_number(s.language);
    s.open = true;
    attempt.succeeded = true;
    return static_cast<std::int32_t>(check);
}

const char* xmf_get_message(int module, int number_wanted, int* length) {
    State& s = state();
    if (length != nullptr) *length = 0;
    if (!s.open) {
        xmf_error(16, module, number_wanted);
        return number_wanted == 0 ? nullptr : kEmptyText;
    }
    if (number_wanted == 0) return nullptr;
    if (number_wanted == -1) return kEmptyText;
    if (module < 0 || static_cast<std::uint32_t>(module) >= number(xmx::kN6ModuleCount)) {
        xmf_error(18, module);
        return kEmptyText;
    }
    const XmxModuleEntry& owner = s.modules[static_cast<std::size_t>(module)];
    if (number_wanted < 1 || number_wanted > owner.count) {
        xmf_error(7, module, number_wanted);
        return kEmptyText;
    }
    const std::uint64_t index =
        std::uint64_t{owner.first_entry} +
        static_cast<std::uint32_t>(number_wanted - 1) / number(xmx::kN8MessagesPerEntry);
    if (index >= s.entries.size()) {
        xmf_error(15);
        return kEmptyText;
    }
    if (!(s.entries[index].flags & xmx::kEntryPresent)) {
        xmf_error(7, module, number_wanted);
        return kEmptyText;
    }
    if (!(s.entries[index].flags & xmx::kEntryLoaded) &&
        !load_entry(index, module, number_wanted)) {
        return kEmptyText;
    }
    XmxMessageEntry& entry = s.entries[index];
    const std::int64_t found = find_record(entry, number_wanted);
    if (found < 0) {
        if (found == -2) {
            xmf_error(15);
        } else {
            xmf_error(7, module, number_wanted);
        }
        return kEmptyText;
    }
    std::uint8_t* head = entry.block.get() + found;
    const std::uint8_t kind = head[2];
    const auto record_length = static_cast<std::int16_t>(platform::load_be16(head + 3));
    if (length != nullptr) *length = reported_length(kind, record_length);
    if (xmx::is_scrambled_kind(kind) && !(head[0] & xmx::kDescrambledBit)) {
        xmx::scramble(head + xmx::kRecordHeadSize,
                      static_cast<std::size_t>(record_length) - xmx::kRecordHeadSize,
                      static_cast<std::uint32_t>(record_length));
        head[0] |= xmx::kDescrambledBit;
    }
    return reinterpret_cast<const char*>(head + xmx::kRecordHeadSize);
}

void xmf_flush_cache(int keep_pinned) {
    State& s = state();
    for (XmxMessageEntry& entry : s.entries) {
        if (!(entry.flags & xmx::kEntryPresent) || !(entry.flags & xmx::kEntryLoaded)) continue;
        if (keep_pinned == 1 && (entry.flags & xmx::kEntryPinned)) continue;
        set_block(entry, nullptr, 0);
    }
    if (keep_pinned != 1) {
        s.pinned.clear();
        return;
    }
    if (!s.open) return;
    if (s.io.seek(s.file, s.base + number(xmx::kN7ModuleTableOffset), SEEK_SET) != 0) {
        xmf_error(12);
    } else {
        xmf_read_tables(s.file);
    }
    if (s.open) xmf_restore_pinned();
}

void xmf_close() {
    xmf_flush_cache(0);
    release();
}

const XmfFileInfo* xmf_file_info() {
    static XmfFileInfo info;
    const State& s = state();
    if (!s.open) return nullptr;
    info = {s.charset, s.language, s.language_number};
    return &info;
}
