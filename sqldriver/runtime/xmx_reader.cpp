// CKuvXmxReader: open (trailer, header, character table, index tables), fetch with the cache
// budget and pinned entries, flush and close.
#include "sqldriver/runtime/xmx_reader.h"

#include <cstring>

#include "msgfile/xmx_format.h"
#include "platform/endian.h"
#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/file.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// Converts `count` little-endian items of `size` bytes at `items` to host order in place.
void ItemsToHostOrder(std::uint8_t* items, std::size_t count, std::size_t size) {
    // Goes through memcpy because an item may lie at an unaligned address in the block. On a
    // little-endian host the bytes stay as they are.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* item = items + i * size;
        if (size == 2) {
            const std::uint16_t v = platform::load_le16(item);
            std::memcpy(item, &v, size);
        } else if (size == 4) {
            const std::uint32_t v = platform::load_le32(item);
            std::memcpy(item, &v, size);
        } else {
            const std::uint64_t v = platform::load_le64(item);
            std::memcpy(item, &v, size);
        }
    }
}

// The item size of a record kind whose body is numbers, else 0.
std::size_t ItemSize(std::uint8_t kind) {
    // A result of 0 tells Fetch to leave the descrambled body as plain bytes.
    switch (kind) {
        case xmx::kKindUnits16:
            return 2;
        case xmx::kKindUnits32:
            return 4;
        case xmx::kKindUnits64:
            return 8;
        default:
            return 0;
    }
}

// Kind 9 is counted in units after dropping an odd last byte: a record length of 21 gives (20 - 8)
// / 2 = 6. The 32- and 64-bit kinds take the default and so report bytes, not items.
int ReportedLength(std::uint8_t kind, std::int16_t record_length) {
    switch (kind) {
        case xmx::kKindRawText:
        case xmx::kKindBytes:
            return record_length - 8;
        case xmx::kKindUnits16:
            return ((record_length & ~1) - 8) / 2;
        default:
            return record_length - 9;
    }
}

}  // namespace

// Close takes the lock, so no other thread may still be using the reader when it is destroyed.
CKuvXmxReader::~CKuvXmxReader() {
    Close();
}

// An open reader answers 1 without looking at `path`, even when it names another file; call Close
// first to switch files. After a failure Release drops the file and the tables, but header values
// and character entries already read are not put back.
int CKuvXmxReader::Open(const char* path) {
    std::lock_guard<std::mutex> hold(lock_);
    if (open_) return 1;
    if (KuvTry([&] { OpenUnlocked(path); })) return 1;
    Release();
    return 0;
}

// The order matters: the trailer gives base_, to which every later offset is added, and the header
// gives the offsets and counts that the character table and index tables are read with. open_ is
// set only after the tables are in, so a raise on the way leaves the reader closed.
void CKuvXmxReader::OpenUnlocked(const char* path) {
    file_ = new CKuvFile();
    if (!file_) return;
    file_->OpenA(path, 0);
    ReadTrailer();
    file_->SeekTo(static_cast<std::uint32_t>(base_));
    ReadHeader();
    file_->SeekTo(static_cast<std::uint32_t>(base_ + numbers_[xmx::kN1CharTableOffset]));
    ReadCharTable();
    const std::uint32_t groups = numbers_[xmx::kN6ModuleCount];
    const std::uint32_t entries = numbers_[xmx::kN9EntryCount];
    void* tables = KuvMemAlloc(groups * sizeof(Group) + entries * sizeof(Entry));
    if (!tables) return;
    groups_ = static_cast<Group*>(tables);
    entries_ = reinterpret_cast<Entry*>(groups_ + groups);
    file_->SeekTo(static_cast<std::uint32_t>(base_ + numbers_[xmx::kN7ModuleTableOffset]));
    ReadTables();
    pinned_head_ = pinned_tail_ = nullptr;
    open_ = true;
    // The first two characters of the tag become one number: "en" gives 101 * 128 + 110 = 13038.
    language_number_ =
        static_cast<signed char>(language_[0]) * 128 + static_cast<signed char>(language_[1]);
}

// Finds the block from the end of the file, so other data may stand before it. If 1000 bytes
// precede the trailer and the stored length is 900, base_ becomes 100. Sizes above 0x7FFFFFFF are
// refused, which keeps the later casts of positions to 32 bits from losing anything.
void CKuvXmxReader::ReadTrailer() {
    const std::int64_t size = file_->Size();
    if (size < static_cast<std::int64_t>(xmx::kTrailerSize) || size > 0x7FFFFFFF) {
        KuvRaise(kKuvErrInternal);
    }
    file_->SeekTo(static_cast<std::uint32_t>(size - xmx::kTrailerSize));
    std::uint8_t trailer[xmx::kTrailerSize];
    ReadBytes(trailer, sizeof trailer);
    const std::uint32_t length = platform::load_le32(trailer);
    bool tag_ok = true;
    for (int i = 0; i < 3; ++i) {
        tag_ok =
            tag_ok && xmx::tag_decode(trailer[4 + i]) == static_cast<std::uint8_t>(xmx::kTag[i]);
    }
    const std::int64_t room = size - static_cast<std::int64_t>(xmx::kTrailerSize);
    if (length == 0 || length > room || !tag_ok) KuvRaise(kKuvErrInternal);
    block_length_ = length;
    base_ = room - length;
}

void CKuvXmxReader::ReadHeader() {
    std::uint8_t header[xmx::kHeaderSize];
    ReadBytes(header, sizeof header);
    // The numbers are taken over before they are checked, so they may be used for sizes and
    // offsets only after the test below has passed.
    for (std::size_t i = 0; i < xmx::kNumberCount; ++i) {
        numbers_[i] = platform::load_le32(header + xmx::kNumbersOffset + 4 * i);
    }
    const char* charset = reinterpret_cast<const char*>(header + xmx::kCharSetNameOffset);
    const char* language = reinterpret_cast<const char*>(header + xmx::kLanguageOffset);
    const std::size_t charset_length = strnlen(charset, xmx::kCharSetNameSize);
    const std::size_t language_length = strnlen(language, xmx::kLanguageSize);
    // The index tables and the character table must lie inside the block, so a damaged count
    // cannot make the reader allocate or read beyond what the file holds.
    const std::uint64_t table_bytes =
        std::uint64_t{numbers_[xmx::kN6ModuleCount]} * xmx::kModuleEntrySize +
        std::uint64_t{numbers_[xmx::kN9EntryCount]} * xmx::kMessageEntrySize;
    // The sums are made in 64 bits so that large counts cannot wrap round and pass. The names must
    // be shorter than their buffers to leave room for the closing zero, and N8 must not be 0
    // because Fetch divides by it.
    const bool sound = platform::load_le16(header + xmx::kVersionOffset) == xmx::kFormatVersion &&
                       charset_length < sizeof charset_ && language_length < sizeof language_ &&
                       numbers_[xmx::kN8MessagesPerEntry] != 0 &&
                       std::uint64_t{numbers_[xmx::kN1CharTableOffset]} + xmx::kCharTableSize <=
                           static_cast<std::uint64_t>(block_length_) &&
                       numbers_[xmx::kN7ModuleTableOffset] + table_bytes <=
                           static_cast<std::uint64_t>(block_length_);
    if (!sound) KuvRaise(kKuvErrInternal);
    std::memcpy(charset_, charset, charset_length);
    charset_[charset_length] = '\0';
    std::memcpy(language_, language, language_length);
    language_[language_length] = '\0';
}

void CKuvXmxReader::ReadCharTable() {
    std::uint8_t table[xmx::kCharTableSize];
    ReadBytes(table, sizeof table);
    for (int c = 0; c < 256; ++c) {
        const std::uint8_t* entry = table + c * xmx::kCharEntrySize;
        SetCharEntry(c, platform::load_le16(entry), platform::load_le16(entry + 2),
                     platform::load_le16(entry + 4));
    }
    // A mode outside 1 to 3 is ignored here, and the table keeps the mode it had.
    SetAlphaMode(platform::load_le16(table + 256 * xmx::kCharEntrySize));
}

// Expects the file to be positioned at the index tables and groups_ and entries_ to have room for
// them. It runs on Open and again after each budget flush, and it sets every block pointer to
// null, so blocks that are to survive must be put back by RestorePinned.
void CKuvXmxReader::ReadTables() {
    const std::uint32_t groups = numbers_[xmx::kN6ModuleCount];
    const std::uint32_t entries = numbers_[xmx::kN9EntryCount];
    // This 32-bit sum cannot overflow, since ReadHeader has already checked the same total against
    // the block length.
    const std::uint32_t size = groups * xmx::kModuleEntrySize + entries * xmx::kMessageEntrySize;
    auto* bytes = static_cast<std::uint8_t*>(KuvMemAlloc(size));
    if (!bytes) return;
    // The failure is caught only to free the buffer, then raised again with the same code.
    if (!KuvTry([&] { ReadBytes(bytes, size); })) {
        KuvMemFree(bytes);
        KuvRaise(KuvErrorCode());
        return;
    }
    const std::uint8_t* field = bytes;
    // The fields are packed in the file, with the 32-bit number at offset 2, so they are read one
    // by one and not copied over the structs.
    for (std::uint32_t i = 0; i < groups; ++i, field += xmx::kModuleEntrySize) {
        groups_[i].count = static_cast<std::int16_t>(platform::load_le16(field));
        groups_[i].first_entry = platform::load_le32(field + 2);
    }
    for (std::uint32_t i = 0; i < entries; ++i, field += xmx::kMessageEntrySize) {
        // The loaded bit describes memory, not the file, so whatever the file holds there is
        // cleared.
        entries_[i].flags =
            platform::load_le16(field) & static_cast<std::uint16_t>(~xmx::kEntryLoaded);
        entries_[i].length = static_cast<std::int16_t>(platform::load_le16(field + 2));
        entries_[i].offset = platform::load_le32(field + 4);
        entries_[i].block = nullptr;
    }
    KuvMemFree(bytes);
}

int CKuvXmxReader::Close() {
    std::lock_guard<std::mutex> hold(lock_);
    if (open_) {
        // The flush must come first: Release frees neither message blocks nor pin nodes, and it
        // drops the entries that point to them.
        FlushUnlocked(0);
        Release();
    }
    return 1;
}

void CKuvXmxReader::Release() {
    delete file_;
    file_ = nullptr;
    // entries_ points into the same heap block as groups_, so it is only set to null and never
    // freed by itself.
    KuvMemFree(groups_);
    groups_ = nullptr;
    entries_ = nullptr;
    open_ = false;
}

const void* CKuvXmxReader::GetMessage(int group, int number, int* length) {
    std::lock_guard<std::mutex> hold(lock_);
    return Fetch(group, number, length);
}

// The conversion runs inside the lock because another thread's fetch could otherwise flush the
// block while it is being read. When Fetch gives null the target is left as it was.
int CKuvXmxReader::MessageText(int group, int number, CKuvUcStr* target) {
    if (!target) return KuvRaise(kKuvErrInvalidArguments);
    std::lock_guard<std::mutex> hold(lock_);
    return KuvTry([&] {
        int length = 0;
        const std::uint8_t* body = Fetch(group, number, &length);
        if (body) target->AssignN(reinterpret_cast<const char*>(body), length, charset_);
    });
}

// Looks only at the group table, so 1 does not promise that the entry can be loaded. open_ is
// tested first because groups_ is null in a closed reader, and negative groups are refused before
// the cast would turn -1 into 4294967295.
int CKuvXmxReader::HasMessage(int group, int number) {
    std::lock_guard<std::mutex> hold(lock_);
    return open_ && group >= 0 &&
                   static_cast<std::uint32_t>(group) < numbers_[xmx::kN6ModuleCount] &&
                   number >= 1 && number <= groups_[group].count
               ? 1
               : 0;
}

// A result of 0 may be a real zero byte or a message that was not found.
int CKuvXmxReader::FirstByte(int group, int number) {
    std::lock_guard<std::mutex> hold(lock_);
    const std::uint8_t* body = Fetch(group, number, nullptr);
    return body ? *body : 0;
}

// Turns group and number into an entry index, loads that entry if it has no block, walks its
// records to the number and descrambles the body in the cached copy. `length` is written only when
// the record was found. The caller must hold lock_.
std::uint8_t* CKuvXmxReader::Fetch(int group, int number, int* length) {
    if (!open_ || !file_) return KuvRaise(kKuvErrInvalidArguments), nullptr;
    if (group < 0 || static_cast<std::uint32_t>(group) >= numbers_[xmx::kN6ModuleCount]) {
        return KuvRaise(kKuvErrInvalidArguments), nullptr;
    }
    const Group& owner = groups_[group];
    if (number < 1 || number > owner.count) return KuvRaise(kKuvErrInvalidArguments), nullptr;
    // Each entry holds up to N8 consecutive messages. With first_entry 5, N8 = 3 and message 7 the
    // index is 5 + 6 / 3 = 7.
    const std::uint64_t index =
        std::uint64_t{owner.first_entry} +
        static_cast<std::uint32_t>(number - 1) / numbers_[xmx::kN8MessagesPerEntry];
    if (index >= numbers_[xmx::kN9EntryCount]) return KuvRaise(kKuvErrInternal), nullptr;
    if (!entries_[index].block) {
        LoadEntry(static_cast<std::uint32_t>(index));
        if (!entries_[index].block) return nullptr;
    }
    const Entry& entry = entries_[index];
    // LoadEntry has refused lengths below a record head, negative ones included, so this cast
    // cannot produce a huge size.
    const auto block_size = static_cast<std::size_t>(entry.length);
    std::size_t position = 0;
    std::uint8_t* head = nullptr;
    for (std::uint32_t i = 0; i < numbers_[xmx::kN8MessagesPerEntry]; ++i) {
        if (position + xmx::kRecordHeadSize > block_size) break;
        std::uint8_t* record = entry.block + position;
        const auto record_length = static_cast<std::int16_t>(platform::load_be16(record + 3));
        // A record that is too short, negative in length or running past the block ends the walk,
        // since the place of the next one could not be trusted. The search then fails with
        // kKuvErrInternal.
        if (record_length < static_cast<std::int16_t>(xmx::kRecordHeadSize) ||
            position + static_cast<std::size_t>(record_length) > block_size) {
            break;
        }
        // The number is compared under a mask because its high byte, head[0], also carries the
        // descrambled mark set below.
        if ((platform::load_be16(record) & xmx::kNumberMask) == number) {
            head = record;
            break;
        }
        // Records start at even distances: one of 21 bytes is followed by a pad byte, so the next
        // begins 22 bytes on.
        position += static_cast<std::size_t>(record_length) + (record_length & 1);
    }
    if (!head) return KuvRaise(kKuvErrInternal), nullptr;
    const std::uint8_t kind = head[2];
    const auto record_length = static_cast<std::int16_t>(platform::load_be16(head + 3));
    if (length) *length = ReportedLength(kind, record_length);
    std::uint8_t* body = head + xmx::kRecordHeadSize;
    // Each loaded copy must be descrambled exactly once. The mark sits in the copy itself, so it
    // goes when the block is freed, and a block read again is descrambled again.
    if (xmx::is_scrambled_kind(kind) && !(head[0] & xmx::kDescrambledBit)) {
        const std::size_t size = static_cast<std::size_t>(record_length) - xmx::kRecordHeadSize;
        // Descrambling works on the file's byte order and is keyed by the record length, so it
        // must come before the items are turned into host order.
        xmx::scramble(body, size, static_cast<std::uint32_t>(record_length));
        if (const std::size_t item = ItemSize(kind)) ItemsToHostOrder(body, size / item, item);
        head[0] |= xmx::kDescrambledBit;
    }
    return body;
}

// Reads one entry's block into the cache, making room first when the file has a budget. On failure
// the entry's block stays null, which Fetch checks.
void CKuvXmxReader::LoadEntry(std::uint32_t index) {
    Entry& wanted = entries_[index];
    if (!(wanted.flags & xmx::kEntryPresent) ||
        wanted.length < static_cast<std::int16_t>(xmx::kRecordHeadSize) ||
        std::int64_t{wanted.offset} + wanted.length > block_length_) {
        KuvRaise(kKuvErrInternal);
        return;
    }
    const std::uint32_t budget = numbers_[xmx::kN14CacheBudget];
    if (budget != xmx::kNoBudget) {
        loaded_bytes_ += static_cast<std::uint32_t>(wanted.length);
        // The flush runs before the new block is allocated, so it cannot free the block being
        // fetched. It does free unpinned blocks whose addresses were handed out earlier.
        if (loaded_bytes_ >= budget) FlushUnlocked(1);
    }
    Entry& entry = entries_[index];  // the flush read the tables again
    const auto length = static_cast<std::uint32_t>(entry.length);
    // The seek must follow the flush, which leaves the file positioned behind the index tables.
    file_->SeekTo(static_cast<std::uint32_t>(base_ + entry.offset));
    auto* block = static_cast<std::uint8_t*>(KuvMemAlloc(length + 1));
    if (!block) return;
    if (!KuvTry([&] { ReadBytes(block, length); })) {
        KuvMemFree(block);
        KuvRaise(KuvErrorCode());
        return;
    }
    // The first record's kind decides how the whole body is read; kind 9 is plain, so it is
    // turned into host order now, the scrambled number kinds after descrambling, on fetch.
    if (block[2] == xmx::kKindUnits16) {
        ItemsToHostOrder(block + xmx::kRecordHeadSize, (length - xmx::kRecordHeadSize) / 2, 2);
    }
    entry.block = block;
    entry.flags |= xmx::kEntryLoaded;
    if (entry.flags & xmx::kEntryPinned) Pin(index);
}

// The node remembers the block outside the entry table, because a budget flush overwrites that
// table. An entry is listed once: its block stays loaded until a full flush, which drops the list
// as well.
void CKuvXmxReader::Pin(std::uint32_t index) {
    auto* node = static_cast<PinNode*>(KuvMemAlloc(sizeof(PinNode)));
    if (!node) return;
    node->entry = index;
    node->block = entries_[index].block;
    if (pinned_tail_) {
        pinned_tail_->next = node;
    } else {
        pinned_head_ = node;
    }
    pinned_tail_ = node;
}

void CKuvXmxReader::RestorePinned() {
    for (PinNode* node = pinned_head_; node; node = node->next) {
        entries_[node->entry].block = node->block;
        entries_[node->entry].flags |= xmx::kEntryLoaded;
    }
}

void CKuvXmxReader::FlushCache(int keep_pinned) {
    std::lock_guard<std::mutex> hold(lock_);
    if (open_) FlushUnlocked(keep_pinned);
}

// Called with the lock held. A budget flush passes over pinned blocks, reads the tables afresh and
// restores the pinned pointers; any value other than 1 frees everything.
void CKuvXmxReader::FlushUnlocked(int keep_pinned) {
    const std::uint32_t entries = numbers_[xmx::kN9EntryCount];
    for (std::uint32_t i = 0; i < entries; ++i) {
        Entry& entry = entries_[i];
        if (!entry.block) continue;
        if (keep_pinned == 1 && (entry.flags & xmx::kEntryPinned)) continue;
        KuvMemFree(entry.block);
        entry.block = nullptr;
        entry.flags &= static_cast<std::uint16_t>(~xmx::kEntryLoaded);
    }
    if (keep_pinned != 1) {
        while (pinned_head_) {
            PinNode* next = pinned_head_->next;
            // Only the node is freed here; its block went in the loop above through the entry that
            // shares the pointer.
            KuvMemFree(pinned_head_);
            pinned_head_ = next;
        }
        pinned_tail_ = nullptr;
        return;
    }
    file_->SeekTo(static_cast<std::uint32_t>(base_ + numbers_[xmx::kN7ModuleTableOffset]));
    ReadTables();
    // Without this step the pinned entries would look unloaded after ReadTables, and their blocks
    // would be read a second time while the first copies leaked.
    RestorePinned();
}

// Takes no lock, and must not: Open calls it while holding lock_, and a std::mutex cannot be
// locked twice by one thread. Other callers must keep it apart from threads using the table. The
// byte is masked, so 0x141 stores entry 0x41.
int CKuvXmxReader::SetCharEntry(int byte, int type_flags, int case_partner, int collating_class) {
    const int c = byte & 0xFF;
    char_table_.flags[c] = static_cast<std::uint16_t>(type_flags);
    char_table_.partner[c] = static_cast<std::uint8_t>(case_partner);
    char_table_.char_class[c] = static_cast<std::uint8_t>(collating_class);
    return 1;
}

int CKuvXmxReader::SetAlphaMode(int mode) {
    if (mode < 1 || mode > 3) return 0;
    char_table_.alpha_mode = mode;
    return 1;
}

void CKuvXmxReader::ReadBytes(void* buffer, std::uint32_t n) {
    file_->Read(buffer, n);
}
