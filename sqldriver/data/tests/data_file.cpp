// Decoding the build tree's data files and reading their groups message by message.
#include "sqldriver/data/tests/data_file.h"

#include "tools/xmxc/file_io.h"

namespace kuvdata_test {

std::string data_path(const std::string& name) {
    return std::string(KUV_DATA_DIR) + "/" + name;
}

// Both failures here are non-fatal: an unreadable file gives an empty block, so a find_module on
// it adds a second failure and returns null. Callers must therefore still test what they get.
xmx::DecodedBlock decode_data_file(const std::string& name) {
    const auto file = xmx::read_whole_file(data_path(name));
    if (!file) {
        ADD_FAILURE() << "cannot read " << data_path(name);
        return {};
    }
    xmx::DecodeResult decoded = xmx::decode_file(*file);
    EXPECT_TRUE(decoded.ok()) << name << ": " << decoded.error;
    // The block is a member of a local, which a plain return would copy; the move hands its
    // modules over.
    return std::move(decoded.block);
}

// The result points into `block`, so the block must outlive it.
const xmx::Module* find_module(const xmx::DecodedBlock& block, std::uint32_t id) {
    for (const xmx::Module& module : block.source.modules) {
        if (module.id == id) return &module;
    }
    ADD_FAILURE() << "group " << id << " is vacant";
    return nullptr;
}

MessageCursor::MessageCursor(const xmx::Module& module, std::size_t first_number)
    : module_(module), next_(first_number) {}

const xmx::Message& MessageCursor::next() {
    // Static, because the reference returned past the end must outlive the call.
    static const xmx::Message kNone;
    if (at_end()) {
        ADD_FAILURE() << "group " << module_.id << " ends before message " << next_;
        return kNone;
    }
    // Message numbers start at 1 and the vector at 0: with next_ at 3 this gives messages[2] and
    // leaves next_ at 4.
    return module_.messages[next_++ - 1];
}

Units MessageCursor::next_units() {
    // Taken before next() advances, so that a failure names the message that was read.
    const std::size_t number = next_;
    const xmx::Message& message = next();
    EXPECT_EQ(message.kind, 9) << "message " << number;
    return Units(message.units.begin(), message.units.end());
}

std::uint8_t MessageCursor::next_byte() {
    const std::size_t number = next_;
    const xmx::Message& message = next();
    EXPECT_EQ(message.kind, 7) << "message " << number;
    EXPECT_EQ(message.bytes.size(), 1u) << "message " << number;
    return message.bytes.empty() ? 0 : static_cast<std::uint8_t>(message.bytes[0]);
}

std::map<unsigned, Units> MessageCursor::rows(std::size_t row_length) {
    std::map<unsigned, Units> rows;
    while (!at_end()) {
        const std::size_t number = next_;
        const Units units = next_units();
        // Tested before the length, since the end message has one unit and would otherwise count
        // as a bad row.
        if (units == Units{kEnd}) return rows;
        if (units.size() != row_length) {
            ADD_FAILURE() << "message " << number << " has " << units.size() << " units, not "
                          << row_length;
            return rows;
        }
        EXPECT_LT(units[0], 256u) << "message " << number;
        // The last key of the map is the highest so far, so this catches repeated first units as
        // well as falling ones.
        EXPECT_TRUE(rows.empty() || units[0] > rows.rbegin()->first) << "message " << number;
        rows[units[0]] = Units(units.begin() + 1, units.end());
    }
    ADD_FAILURE() << "table without its end message";
    return rows;
}

// cursor_ refers to a module inside block_, so block_ is declared first: it is built before the
// cursor and destroyed after it.
DefinitionGroup::DefinitionGroup(const std::string& name)
    : block_(decode_data_file(name + ".xmx")) {
    const xmx::Module* group = find_module(block_, 1);
    if (group == nullptr) return;
    cursor_.emplace(*group, 1);
    EXPECT_EQ(cursor_->next().bytes, name);
    cursor_->next();  // what it is
}

}  // namespace kuvdata_test
