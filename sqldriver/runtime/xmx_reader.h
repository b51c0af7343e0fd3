// CKuvXmxReader, the database driver's reader of compiled message files (layout in
// msgfile/xmx_format.h): the runtime message file, the server message file and the character-set
// and collation definition files. A module id of the file is called a group here.
//
// Messages are read on demand, one message-table entry at a time, through CKuvFile; bodies of
// kinds 10 and 11 come back as 32- and 64-bit items in host order, kind 9 as 16-bit units in host
// order, the scrambled kinds descrambled once, in place.
//
// Each reader has a lock of its own, so connection threads may share one: Open, Close, the
// fetches and FlushCache each run under it. An address from GetMessage stays valid until Close,
// or, in a file with a cache budget, until the next fetch (by any thread) reaches the budget;
// MessageText copies under the lock and is always safe. Each reader keeps the character table
// of the file it opened.
//
// Failures raise: 40971 GetMessage on a closed reader, a bad group or number, a null target;
// 40972 a bad trailer, a header version other than 1, a character-set name of 20 or more
// characters or a language tag of 8 or more, index tables outside the block, a message not
// found in its entry or shorter than its head; 40968 from the heap; CKuvFile's codes.
#pragma once

#include <cstdint>
#include <mutex>

#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/xmx_char_table.h"

class CKuvFile;
class CKuvUcStr;

class CKuvXmxReader : public CKuvObject {
  public:
    CKuvXmxReader() = default;
    CKuvXmxReader(const CKuvXmxReader&) = delete;
    CKuvXmxReader& operator=(const CKuvXmxReader&) = delete;
    ~CKuvXmxReader() override;  // closes

    // Opens the file at `path` (read-only, shared) and reads its header, character table and
    // index tables. 1 when open (also when it was open already, then nothing is read); 0 when
    // opening failed: the reader stays closed and the raised code is left pending.
    int Open(const char* path);
    // Frees every loaded block and the tables and closes the file; 1, also when closed.
    int Close();
    int IsOpen() const { return open_; }

    // The body of message `number` (1-based) of `group` in the cache; `length` (optional)
    // receives: record length - 8 for kinds 1 and 7, units for kind 9, record length - 9 for
    // the other kinds (texts and the 32- and 64-bit item kinds: the pad byte not counted).
    const void* GetMessage(int group, int number, int* length = nullptr);
    // The text of a message, converted from the header's character set. 1; 0 when a raise
    // inside was caught (the code stays pending). A null target raises 40971.
    int MessageText(int group, int number, CKuvUcStr* target);
    // 1 when the open file's tables list message `number` of `group`; never raises, so callers
    // can pick a fallback without disturbing a pending code.
    int HasMessage(int group, int number);
    // The first byte of a message's body.
    int FirstByte(int group, int number);

    // Frees the loaded blocks: all (`keep_pinned` 0) or all but the pinned ones (1, the budget
    // flush, which then reads the index tables again and puts the pinned blocks back).
    void FlushCache(int keep_pinned);

    // Header values of the open file.
    const char* CharSetName() const { return charset_; }
    const char* LanguageTag() const { return language_; }
    int LanguageNumber() const { return language_number_; }
    const KuvXmxCharTable& CharTable() const { return char_table_; }

    // Stores one entry of this reader's character table; 1.
    int SetCharEntry(int byte, int type_flags, int case_partner, int collating_class);
    // Stores alphabetic mode 1 to 3 and returns 1; any other value returns 0, mode unchanged.
    int SetAlphaMode(int mode);

  private:
    struct Group {
        std::int16_t count;
        std::uint32_t first_entry;
    };
    struct Entry {
        std::uint16_t flags;
        std::int16_t length;
        std::uint32_t offset;
        std::uint8_t* block;  // the loaded copy (length + 1 bytes), null while not loaded
    };
    struct PinNode {
        PinNode* next;
        std::uint32_t entry;
        std::uint8_t* block;
    };

    // Steps of Open and GetMessage, called under the lock; each raises its failures.
    void OpenUnlocked(const char* path);
    void ReadTrailer();
    void ReadHeader();
    void ReadCharTable();
    void ReadTables();
    void LoadEntry(std::uint32_t index);
    void Pin(std::uint32_t index);
    void RestorePinned();
    void FlushUnlocked(int keep_pinned);
    void Release();
    std::uint8_t* Fetch(int group, int number, int* length);
    void ReadBytes(void* buffer, std::uint32_t n);

    std::mutex lock_;
    CKuvFile* file_ = nullptr;
    std::int64_t base_ = 0;
    std::int64_t block_length_ = 0;
    Group* groups_ = nullptr;  // N6 groups, then the N9 entries, in one heap block
    Entry* entries_ = nullptr;
    std::uint32_t numbers_[16] = {};
    char charset_[20] = {};
    char language_[8] = {};
    std::uint32_t loaded_bytes_ = 0;
    bool open_ = false;
    int language_number_ = 0;
    PinNode* pinned_head_ = nullptr;
    PinNode* pinned_tail_ = nullptr;
    KuvXmxCharTable char_table_;
};
