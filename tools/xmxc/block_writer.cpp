// The block writer: rule checks and layout planning first, then the block written field by
// field into a buffer of its final size.
#include "tools/xmxc/block_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/endian.h"

namespace xmx {
namespace {

// Longest character-set name and language tag: the database driver's reader keeps one byte
// less of each than its field holds besides the NUL.
constexpr std::size_t kMaxCharSetName = kCharSetNameSize - 2;
constexpr std::size_t kMaxLanguage = kLanguageSize - 2;

constexpr std::string_view kRevisionStamp = "REV:1/1/1";  // parser / model / writer revisions
// emit() copies the whole text into the stamp field, so a longer one would run into the trailer.
// The 9 characters used now leave 23 bytes to be filled with spaces.
static_assert(kRevisionStamp.size() <= kRevisionStampSize);

// Each value is the index of its text in kRuleTexts, so a rule is added, moved or removed in both
// places together.
enum class Rule {
    kDescriptionLength,
    kSecondNameLength,
    kCharSetLength,
    kLanguageLength,
    kNulInHeaderText,
    kAlphaMode,
    kPerEntry,
    kBudget,
    kCharPartner,
    kCharClass,
    kCharTwice,
    kModuleId,
    kModuleTwice,
    kMessageCount,
    kUnitRange,
    kRecordLength,
    kEntryLength,
    kBlockLength,
};

constexpr std::string_view kRuleTexts[] = {
    "the description is longer than 82 bytes",
    "the name is longer than 20 bytes",
    "the charset name is longer than 19 bytes",
    "the language tag is longer than 7 bytes",
    "a header text holds a NUL byte",
    "the alphabetic mode is 1, 2 or 3",
    "per-entry is at least 1",
    "the budget 4294967295 is reserved for none",
    "a case partner is a byte value (at most 0xFF)",
    "a collating class is a byte value (at most 0xFF)",
    "the character is given twice",
    "module ids run from 0 to 32767",
    "the module is declared twice",
    "a module holds at most 32767 messages",
    "a unit value does not fit the unit width of its kind",
    "a record holds at most 32767 bytes, head included",
    "a message-table entry holds at most 32767 bytes",
    "the block would be larger than 2147483647 bytes",
};
// Catches a missing or surplus text, but not two in the wrong order. It relies on kBlockLength
// staying the last rule.
static_assert(std::size(kRuleTexts) == static_cast<std::size_t>(Rule::kBlockLength) + 1);

// Thrown inside the writer to stop at the first broken rule; caught by write_block.
struct RuleError {
    Diagnostic diagnostic;
};

[[noreturn]] void fail_rule(Rule rule, unsigned line, const std::string& detail = {}) {
    std::string text(kRuleTexts[static_cast<std::size_t>(rule)]);
    if (!detail.empty()) text += " (" + detail + ")";
    throw RuleError{{line, std::move(text)}};
}

// Takes the position in the module's list and names the message by its number, which starts at 1:
// index 0 of module 3 is "message 3:1".
std::string message_name(const Module& module, std::size_t index) {
    return "message " + std::to_string(module.id) + ":" + std::to_string(index + 1);
}

// One row of the module table. An untouched slot is written as it is; 0xFFFF is the -1 that the
// decoder reads as vacant, which differs from 0, a declared module without messages.
struct ModuleSlot {
    std::uint16_t count = 0xFFFF;  // vacant until a module takes the id
    std::uint32_t first_entry = kVacantFirstEntry;
};

// Where one record goes. `offset` counts from the start of the block, and `length` includes the
// head but not the pad byte. The message is not copied, so the source has to stay alive and
// unchanged until emit() is done.
struct RecordPlan {
    const Message* message;
    std::uint16_t number;
    std::uint32_t offset;
    std::uint16_t length;
};

// One row of the message table, covering up to per-entry consecutive records of a single module.
struct EntryPlan {
    std::uint32_t offset;
    std::uint16_t length;
    bool pinned;
};

// Works in two phases. plan() makes every check and fixes every offset; block_length() and emit()
// only use its results, so they must not be called before it has succeeded. emit() checks nothing
// itself.
class BlockWriter {
  public:
    // Keeps a reference to the source, which therefore has to outlive the writer.
    explicit BlockWriter(const MessageSource& source) : source_(source) {}

    void plan() {
        check_header();
        plan_char_table();
        // Sorts the modules and sizes the slot table, both of which plan_records needs. The header
        // numbers come last because they are taken from the finished lists.
        plan_modules();
        plan_records();
        numbers_[kN0One] = 1;
        numbers_[kN1CharTableOffset] = record_area_end_;
        numbers_[kN2One] = 1;
        numbers_[kN3RecordCount] = static_cast<std::uint32_t>(records_.size());
        // The narrowing here and below loses nothing: plan_records has already refused a block
        // whose total does not fit.
        numbers_[kN5ModuleTableSize] =
            static_cast<std::uint32_t>(kModuleEntrySize * modules_.size());
        numbers_[kN4IndexTablesSize] =
            numbers_[kN5ModuleTableSize] +
            static_cast<std::uint32_t>(kMessageEntrySize * entries_.size());
        numbers_[kN6ModuleCount] = static_cast<std::uint32_t>(modules_.size());
        numbers_[kN7ModuleTableOffset] =
            record_area_end_ + static_cast<std::uint32_t>(kCharTableSize);
        numbers_[kN8MessagesPerEntry] = source_.per_entry.value;
        numbers_[kN9EntryCount] = static_cast<std::uint32_t>(entries_.size());
        numbers_[kN10LongestRecord] = longest_;
        // Without records, shortest_ would still hold its all-ones starting value.
        numbers_[kN11ShortestRecord] = records_.empty() ? 0 : shortest_;
        numbers_[kN12Zero] = 0;
        numbers_[kN13Constant] = kN13Value;
        numbers_[kN14CacheBudget] = source_.budget.value.value_or(kNoBudget);
        numbers_[kN15AllOnes] = 0xFFFFFFFFu;
    }

    // The sum of N7, N4 and the stamp, the same relation the decoder demands of the stored length.
    // The trailer is not included.
    std::uint32_t block_length() const {
        return numbers_[kN7ModuleTableOffset] + numbers_[kN4IndexTablesSize] +
               static_cast<std::uint32_t>(kRevisionStampSize);
    }

    // Writes the planned block and its trailer at `block`, which holds block_length() + 7 zeros.
    void emit(std::uint8_t* block) const {
        emit_header(block);
        // Pad bytes are never written, neither after a record nor at the end of an entry; they
        // rely on the buffer being zeroed.
        for (const RecordPlan& record : records_) emit_record(block + record.offset, record);
        emit_char_table(block + numbers_[kN1CharTableOffset]);
        emit_index_tables(block + numbers_[kN7ModuleTableOffset]);
        std::uint8_t* stamp = block + numbers_[kN7ModuleTableOffset] + numbers_[kN4IndexTablesSize];
        // The spaces go in first and the text over them, so the stamp has no NUL bytes.
        std::memset(stamp, ' ', kRevisionStampSize);
        std::memcpy(stamp, kRevisionStamp.data(), kRevisionStamp.size());
        std::uint8_t* trailer = block + block_length();
        platform::store_le32(trailer, block_length());
        for (std::size_t i = 0; i < 3; ++i) {
            trailer[4 + i] = tag_encode(static_cast<std::uint8_t>(kTag[i]));
        }
    }

  private:
    // A NUL inside the text is refused because a reader stops at the first one: "ab\0cd" would
    // come back as "ab".
    static void check_text(const Setting<std::string>& setting, std::size_t max, Rule rule) {
        if (setting.value.size() > max)
            fail_rule(rule, setting.line, std::to_string(setting.value.size()) + " bytes");
        if (setting.value.find('\0') != std::string::npos)
            fail_rule(Rule::kNulInHeaderText, setting.line);
    }

    void check_header() const {
        // The limits of one byte less than the field leave room for a NUL, which emit_header never
        // writes but gets from the zeroed buffer.
        check_text(source_.description, kDescriptionSize - 1, Rule::kDescriptionLength);
        check_text(source_.second_name, kSecondNameSize - 1, Rule::kSecondNameLength);
        check_text(source_.charset, kMaxCharSetName, Rule::kCharSetLength);
        check_text(source_.language, kMaxLanguage, Rule::kLanguageLength);
        const std::uint16_t mode = source_.alpha_mode.value;
        if (mode < 1 || mode > 3)
            fail_rule(Rule::kAlphaMode, source_.alpha_mode.line, std::to_string(mode));
        if (source_.per_entry.value == 0) fail_rule(Rule::kPerEntry, source_.per_entry.line);
        // `value` is optional, and an empty one never equals a number, so a source without a
        // budget passes. An explicit reserved value would read back as no budget at all.
        if (source_.budget.value == kNoBudget) fail_rule(Rule::kBudget, source_.budget.line);
    }

    void plan_char_table() {
        for (std::size_t byte = 0; byte < chars_.size(); ++byte) {
            chars_[byte] = ascii_char_entry(static_cast<std::uint8_t>(byte));
        }
        // Remembers which bytes were given, since an override equal to the ASCII entry could not
        // be told from the table alone.
        std::array<bool, 256> given{};
        for (const CharOverride& override : source_.chars) {
            if (override.entry.partner > 0xFF) fail_rule(Rule::kCharPartner, override.line);
            if (override.entry.collating_class > 0xFF) fail_rule(Rule::kCharClass, override.line);
            if (given[override.byte])
                fail_rule(Rule::kCharTwice, override.line, "byte " + std::to_string(override.byte));
            given[override.byte] = true;
            chars_[override.byte] = override.entry;
        }
    }

    void plan_modules() {
        for (const Module& module : source_.modules) {
            // Done before the slot table is sized by the highest id, so an absurd id cannot ask
            // for a huge table.
            if (module.id > kMaxModuleId)
                fail_rule(Rule::kModuleId, module.line, std::to_string(module.id));
            if (module.messages.size() > kMaxMessages) fail_rule(Rule::kMessageCount, module.line);
            sorted_.push_back(&module);
        }
        // Stable, so modules with the same id keep the order of their declaration, and the check
        // below blames the later one and cites the line of the earlier.
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [](const Module* a, const Module* b) { return a->id < b->id; });
        for (std::size_t i = 1; i < sorted_.size(); ++i) {
            if (sorted_[i]->id == sorted_[i - 1]->id) {
                fail_rule(Rule::kModuleTwice, sorted_[i]->line,
                          "module " + std::to_string(sorted_[i]->id) + ", first on line " +
                              std::to_string(sorted_[i - 1]->line));
            }
        }
        // The table needs a slot for each id up to the highest: ids 2 and 5 give six slots, of
        // which 0, 1, 3 and 4 stay vacant.
        if (!sorted_.empty()) modules_.resize(sorted_.back()->id + std::size_t{1});
    }

    static void check_units(const Module& module, std::size_t index) {
        const Message& message = module.messages[index];
        const std::size_t width = unit_width(message.kind);
        // A width of 0 means the kind has no units. Width 8 holds any 64-bit value, and the shift
        // below would then be by 64, which is undefined.
        if (width == 0 || width == 8) return;
        // The first value that no longer fits: 65536 for 2-byte units.
        const std::uint64_t limit = std::uint64_t{1} << (8 * width);
        for (const std::uint64_t unit : message.units) {
            if (unit >= limit)
                fail_rule(Rule::kUnitRange, message.line,
                          message_name(module, index) + ": " + std::to_string(unit));
        }
    }

    // Lays out records and entries from the end of the header on, in ascending module id and then
    // message order. Offsets are kept in 64 bits and narrowed only when stored. `offset` stays
    // even, since every record and every entry is rounded up to an even length.
    void plan_records() {
        const std::size_t per_entry = source_.per_entry.value;
        std::uint64_t offset = kRecordsOffset;
        for (const Module* module : sorted_) {
            const std::size_t count = module->messages.size();
            // The first entry is the number of entries made so far. A module without messages gets
            // count 0 and that index, but adds no entry.
            modules_[module->id] = {static_cast<std::uint16_t>(count),
                                    static_cast<std::uint32_t>(entries_.size())};
            for (std::size_t first = 0; first < count; first += per_entry) {
                // The last group may be short: 5 messages at 2 per entry give the ranges 0-1, 2-3
                // and 4. Limiting by count - first keeps `end` inside the list even for a huge
                // per-entry value.
                const std::size_t end = first + std::min(per_entry, count - first);
                const std::uint64_t entry_offset = offset;
                std::uint64_t records_end = offset;
                bool pinned = false;
                for (std::size_t index = first; index < end; ++index) {
                    const Message& message = module->messages[index];
                    check_units(*module, index);
                    const std::uint64_t length = record_length(message);
                    // Must come before the length is narrowed to 16 bits in the record's plan,
                    // where a larger one would lose its high part.
                    if (length > kMaxEntryLength) {
                        fail_rule(Rule::kRecordLength, message.line,
                                  message_name(*module, index) + ": " + std::to_string(length) +
                                      " bytes");
                    }
                    records_.push_back({&message, static_cast<std::uint16_t>(index + 1),
                                        static_cast<std::uint32_t>(offset),
                                        static_cast<std::uint16_t>(length)});
                    longest_ = std::max(longest_, static_cast<std::uint32_t>(length));
                    shortest_ = std::min(shortest_, static_cast<std::uint32_t>(length));
                    // records_end stops at the record's last byte while `offset` goes past the
                    // pad, so the entry's length does not count the pad of its last record.
                    records_end = offset + length;
                    offset = records_end + (length & 1);
                    pinned = pinned || message.pinned;
                }
                // The entry's length is one head plus a whole number of units of its first
                // message's kind, other kinds counting as width 1. With 4-byte units and records
                // of 12 and 13 bytes, the records span 25 bytes, 17 behind the head; that rounds
                // up to 5 units, so the length is 8 + 20 = 28. The at most 7 extra bytes are fewer
                // than a record head, so a scan does not take them for another record.
                const std::uint64_t width =
                    std::max<std::size_t>(unit_width(module->messages[first].kind), 1);
                const std::uint64_t units =
                    (records_end - entry_offset - kRecordHeadSize + width - 1) / width;
                const std::uint64_t length = kRecordHeadSize + units * width;
                // The records may each fit while their sum does not, and rounding can add a few
                // bytes more, so the entry is checked on its own.
                if (length > kMaxEntryLength) {
                    fail_rule(Rule::kEntryLength, module->messages[first].line,
                              message_name(*module, first) + " to " + std::to_string(end) + ": " +
                                  std::to_string(length) + " bytes");
                }
                // Restarts from the entry's rounded length, which can lie beyond the last record's
                // pad: in the example above 28 bytes on, not 26.
                offset = entry_offset + length + (length & 1);
                // Checked for each entry, before its offset is narrowed to 32 bits.
                if (offset > kMaxBlockLength)
                    fail_rule(Rule::kBlockLength, module->messages[first].line);
                entries_.push_back({static_cast<std::uint32_t>(entry_offset),
                                    static_cast<std::uint16_t>(length), pinned});
            }
        }
        const std::uint64_t tables =
            kModuleEntrySize * modules_.size() + kMessageEntrySize * entries_.size();
        if (offset + kCharTableSize + tables + kRevisionStampSize > kMaxBlockLength)
            fail_rule(Rule::kBlockLength, 0);
        record_area_end_ = static_cast<std::uint32_t>(offset);
    }

    void emit_header(std::uint8_t* block) const {
        // Copies the text without a terminator; the rest of each field keeps the buffer's zeros,
        // which serve as NUL padding. check_header has made sure that one is left.
        std::memcpy(block + kDescriptionOffset, source_.description.value.data(),
                    source_.description.value.size());
        std::memcpy(block + kSecondNameOffset, source_.second_name.value.data(),
                    source_.second_name.value.size());
        std::memcpy(block + kCharSetNameOffset, source_.charset.value.data(),
                    source_.charset.value.size());
        std::memcpy(block + kLanguageOffset, source_.language.value.data(),
                    source_.language.value.size());
        platform::store_le16(block + kVersionOffset, source_.version.value);
        for (std::size_t i = 0; i < kNumberCount; ++i) {
            platform::store_le32(block + kNumbersOffset + 4 * i, numbers_[i]);
        }
        platform::store_le32(block + kCompilerWordOffset, 0);
    }

    static void emit_record(std::uint8_t* record, const RecordPlan& plan) {
        const Message& message = *plan.message;
        // The head is the number at 0, the kind at 2 and the length at 3, as find_message reads
        // them. Bytes 5 to 7 are not written and stay zero.
        platform::store_be16(record, plan.number);
        record[2] = message.kind;
        platform::store_be16(record + 3, plan.length);
        std::uint8_t* body = record + kRecordHeadSize;
        switch (unit_width(message.kind)) {
            case 0:
                // Nothing is written behind the bytes, so the NUL that the decoder wants at the
                // end of a text can only come from the zeroed buffer, inside the planned length.
                std::memcpy(body, message.bytes.data(), message.bytes.size());
                break;
            case 2:
                for (std::size_t i = 0; i < message.units.size(); ++i) {
                    // The cast here and in the 4-byte case drops nothing, because check_units has
                    // refused larger values.
                    platform::store_le16(body + 2 * i,
                                         static_cast<std::uint16_t>(message.units[i]));
                }
                break;
            case 4:
                for (std::size_t i = 0; i < message.units.size(); ++i) {
                    platform::store_le32(body + 4 * i,
                                         static_cast<std::uint32_t>(message.units[i]));
                }
                break;
            case 8:
                for (std::size_t i = 0; i < message.units.size(); ++i)
                    platform::store_le64(body + 8 * i, message.units[i]);
                break;
        }
        // Has to follow the copying, as it changes the body in place, over the full planned length
        // and not just the bytes copied. The decoder undoes it with the same two lengths.
        if (is_scrambled_kind(message.kind))
            scramble(body, plan.length - kRecordHeadSize, plan.length);
    }

    void emit_char_table(std::uint8_t* table) const {
        for (const CharEntry& entry : chars_) {
            platform::store_le16(table, entry.flags);
            platform::store_le16(table + 2, entry.partner);
            platform::store_le16(table + 4, entry.collating_class);
            table += kCharEntrySize;
        }
        // `table` has moved past all 256 entries, so the mode lands in the last two bytes of the
        // character table.
        platform::store_le16(table, source_.alpha_mode.value);
    }

    void emit_index_tables(std::uint8_t* table) const {
        // Slots carry no id; their order is their id, so the vacant ones have to be written too.
        for (const ModuleSlot& slot : modules_) {
            platform::store_le16(table, slot.count);
            platform::store_le32(table + 2, slot.first_entry);
            table += kModuleEntrySize;
        }
        // Follows the module table directly, at N7 + N5, where the decoder looks for it.
        for (const EntryPlan& entry : entries_) {
            // The loaded flag stays clear, since the decoder refuses an entry that has it.
            platform::store_le16(table,
                                 entry.pinned ? kEntryPresent | kEntryPinned : kEntryPresent);
            platform::store_le16(table + 2, entry.length);
            platform::store_le32(table + 4, entry.offset);
            table += kMessageEntrySize;
        }
    }

    const MessageSource& source_;
    std::array<CharEntry, 256> chars_{};
    std::vector<const Module*> sorted_;  // declared modules by ascending id
    std::vector<ModuleSlot> modules_;    // one slot per id below the highest
    std::vector<RecordPlan> records_;
    std::vector<EntryPlan> entries_;
    std::uint32_t record_area_end_ = kRecordsOffset;
    // The starting values of longest_ and shortest_ are such that the first record replaces both.
    std::uint32_t longest_ = 0;
    std::uint32_t shortest_ = 0xFFFFFFFFu;
    std::array<std::uint32_t, kNumberCount> numbers_{};
};

}  // namespace

// Appends the block and its trailer to `out`, keeping what is there already. Returns the first
// broken rule, or nothing on success. Planning is over before `out` is touched, so a broken rule
// leaves it as it was.
std::optional<Diagnostic> write_block(const MessageSource& source, std::vector<std::uint8_t>& out) {
    BlockWriter writer(source);
    try {
        writer.plan();
    } catch (const RuleError& error) {
        return error.diagnostic;
    }
    const std::size_t start = out.size();
    // The new bytes must be zero, because emit() leaves pads and text padding unwritten. The
    // resize may move the buffer, so the place is kept as an index and the pointer taken
    // afterwards.
    out.resize(start + writer.block_length() + kTrailerSize, 0);
    writer.emit(out.data() + start);
    return std::nullopt;
}

}  // namespace xmx
