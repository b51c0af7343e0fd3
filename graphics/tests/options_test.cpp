// Option values (copy on write, strings, palettes), definition and option tables, and the
// table operations unset, set and inherit.
#include <gtest/gtest.h>

#include "graphics/options.h"

namespace zt_test {
namespace {

using Enum = ZT_Option_Enum;

// Builds a one-element integer value, the unit the table tests below pass around.
ZT_Option_Value int_value(int element) {
    ZT_Option_Value value(Enum::TYPE_INT, 1);
    value.set_as_int(0, element);
    return value;
}

// Copying shares one body; the write through second gives it a body of its own first, so first
// still reads 2.5.
TEST(OptionValue, WritingOneOfTwoSharersLeavesTheOtherAlone) {
    ZT_Option_Value first(Enum::TYPE_FLOAT, 2);
    first.set_as_float(1, 2.5f);
    ZT_Option_Value second = first;
    second.set_as_float(1, 7.0f);
    EXPECT_EQ(first.as_float(1), 2.5f);
    EXPECT_EQ(second.as_float(1), 7.0f);
    EXPECT_NE(first.data(), second.data());
}

TEST(OptionValue, ScalarsKeepLongsAndAddressesWhole) {
    ZT_Option_Value value(Enum::TYPE_LONG, 2);
    EXPECT_EQ(value.as_long(1), 0);  // new scalars start at zero
    // The number needs 37 bits, so storage of only 32 bits would lose its leading digits.
    value.set_as_long(0, 0x123456789AL);
    EXPECT_EQ(value.as_long(0), 0x123456789AL);
    ZT_Option_Value address(Enum::TYPE_ADDRESS, 1);
    address.set_as_address(0, &value);
    EXPECT_EQ(address.as_address(0), &value);
    // Type none holds no elements, whatever count is asked for.
    EXPECT_EQ(ZT_Option_Value(Enum::TYPE_NONE, 5).count(), 0);
}

TEST(OptionValue, StringsAreCopiedAndTheSameBufferChangesNothing) {
    ZT_Option_Value value(Enum::TYPE_STRING, 2);
    EXPECT_EQ(value.as_string(0).text, nullptr);
    const ZT_String source("Palette");
    value.set_as_string(0, source);
    EXPECT_STREQ(value.as_string(0).text, "Palette");
    EXPECT_NE(value.as_string(0).text, source.text);
    EXPECT_EQ(value.as_string(0).length, 7);

    const char* kept = value.as_string(0).text;
    // The string borrows characters that the value owns. Its pointer is cleared again below so
    // that its destructor has nothing to release.
    ZT_String same_buffer;
    same_buffer.text = const_cast<char*>(kept);
    same_buffer.length = 3;  // a different length, but the very same characters
    // The element's own characters are recognised by their address, so nothing is copied and the
    // length stays 7 rather than becoming 3.
    value.set_as_string(0, same_buffer);
    same_buffer.text = nullptr;
    EXPECT_EQ(value.as_string(0).text, kept);
    EXPECT_EQ(value.as_string(0).length, 7);

    ZT_Option_Value copy = value;
    // Writing element 1 clones the whole body, which is why the untouched element 0 also gets a
    // new address.
    copy.set_as_string(1, ZT_String("x"));
    EXPECT_STREQ(copy.as_string(0).text, "Palette");
    EXPECT_NE(copy.as_string(0).text, kept);  // the clone copied the strings
    EXPECT_EQ(value.as_string(1).text, nullptr);
}

// Unlike strings, palettes are stored by sharing their body. Replacing the element in the copy
// must not reach the original value.
TEST(OptionValue, PaletteElementsShareTheirBodies) {
    ZT_Palette palette;
    palette.set_color(3, ZT_RGB32(1, 2, 3));
    ZT_Option_Value value(Enum::TYPE_PALETTE, 1);
    value.set_as_palette(0, palette);
    EXPECT_EQ(value.as_palette(0).data(), palette.data());
    ZT_Option_Value copy = value;
    copy.set_as_palette(0, ZT_Palette());
    EXPECT_EQ(value.as_palette(0).data(), palette.data());
}

TEST(OptionDefinitionTable, FindsTheNewestExactNameAndWalksNewestFirst) {
    ZT_Option_Definition_Table table;
    EXPECT_EQ(table.find(ZT_String("Palette")), nullptr);
    table.add(
        ZT_Option_Definition(ZT_String("Palette"), Enum::TYPE_PALETTE, 1, Enum::SCOPE_GLOBAL));
    table.add(ZT_Option_Definition(ZT_String("Size"), Enum::TYPE_INT, 2, Enum::SCOPE_LOCAL));
    // A repeated name is added beside the older definition, not in place of it: find() returns the
    // newer one, while the walk still visits both.
    ZT_Option_Definition* newest =
        table.add(ZT_Option_Definition(ZT_String("Palette"), Enum::TYPE_INT, 3, Enum::SCOPE_LOCAL));
    EXPECT_EQ(table.find(ZT_String("Palette")), newest);
    EXPECT_EQ(table.find(ZT_String("palette")), nullptr);
    EXPECT_EQ(table.find(ZT_String("Pal")), nullptr);
    // The table itself holds the walk's position: first() sets it to the newest entry and next()
    // moves to older ones. Past the end it keeps returning null. Two walks over one table would
    // therefore disturb each other.
    EXPECT_EQ(table.first(), newest);
    EXPECT_STREQ(table.next()->name.text, "Size");
    EXPECT_EQ(table.next()->type, Enum::TYPE_PALETTE);
    EXPECT_EQ(table.next(), nullptr);
    EXPECT_EQ(table.next(), nullptr);
}

// A definition table with one global and one local option, and two option tables over it.
class OptionTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        global = definitions.add(
            ZT_Option_Definition(ZT_String("Depth"), Enum::TYPE_INT, 1, Enum::SCOPE_GLOBAL));
        local = definitions.add(
            ZT_Option_Definition(ZT_String("Window ID"), Enum::TYPE_INT, 1, Enum::SCOPE_LOCAL));
    }

    // Declared ahead of the option tables and so destroyed after them, which keeps the definitions
    // alive as long as the options built from them.
    ZT_Option_Definition_Table definitions;
    ZT_Option_Definition* global = nullptr;
    ZT_Option_Definition* local = nullptr;
    ZT_Option_Table parent, child;
};

// A value given at construction does not count as set; only set() marks it. While marked,
// inherit(3) is ignored and 2 stays. Once a value of type none has cleared the mark, inherit(4)
// gets through without marking the option again.
TEST_F(OptionTableTest, SetMarksByTheValueTypeAndInheritNeverOverwritesASetOption) {
    ZT_Option* option = child.add(ZT_Option(*global, int_value(1)));
    EXPECT_EQ(option->is_set(), 0);
    option->set(int_value(2));
    EXPECT_EQ(option->is_set(), -1);
    option->inherit(int_value(3));
    EXPECT_EQ(option->value().as_int(0), 2);
    option->set(ZT_Option_Value());  // type none clears the mark
    EXPECT_EQ(option->is_set(), 0);
    option->inherit(int_value(4));
    EXPECT_EQ(option->value().as_int(0), 4);
    EXPECT_EQ(option->is_set(), 0);
}

TEST_F(OptionTableTest, TableSetTakesOnlySetOptionsAndAddsMissingOnes) {
    ZT_Option* depth = parent.add(ZT_Option(*global, int_value(8)));
    parent.add(ZT_Option(*local, int_value(5)));  // not set: ignored although it has a value
    depth->set(int_value(16));
    // Only depth is marked in the parent, so the child gains that one option, marked as set and
    // sharing the parent's value body.
    child.set(parent);
    ZT_Option* found = child.find(ZT_String("Depth"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->is_set(), -1);
    EXPECT_EQ(found->value().data(), depth->value().data());  // shared, not copied
    EXPECT_EQ(child.find(ZT_String("Window ID")), nullptr);

    // The node's address is kept to show that a second set() updates the existing option, so
    // pointers to it stay valid.
    ZT_Option* mine = child.find(ZT_String("Depth"));
    depth->set(int_value(24));
    child.set(parent);
    EXPECT_EQ(child.find(ZT_String("Depth")), mine);  // found by name, not added again
    EXPECT_EQ(mine->value().as_int(0), 24);
}

// Both parent options are set, so scope alone decides here: the local one is left out.
TEST_F(OptionTableTest, InheritTakesGlobalOptionsOnlyAndKeepsSetOnes) {
    parent.add(ZT_Option(*global, int_value(8)))->set(int_value(8));
    parent.add(ZT_Option(*local, int_value(5)))->set(int_value(5));
    child.inherit(parent);
    ZT_Option* depth = child.find(ZT_String("Depth"));
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->is_set(), 0);  // inherited, not requested
    EXPECT_EQ(depth->value().as_int(0), 8);
    EXPECT_EQ(child.find(ZT_String("Window ID")), nullptr);

    // The child's own 32 blocks the parent's 12. After unset() the value is still 32 but
    // unprotected, so the next inherit replaces it with 12.
    depth->set(int_value(32));
    parent.find(ZT_String("Depth"))->set(int_value(12));
    child.inherit(parent);
    EXPECT_EQ(depth->value().as_int(0), 32);
    child.unset();
    EXPECT_EQ(depth->is_set(), 0);
    EXPECT_EQ(depth->value().as_int(0), 32);  // unset keeps the value
    child.inherit(parent);
    EXPECT_EQ(depth->value().as_int(0), 12);
}

// The local value and both nodes start on one body. Writing 9 moves only the local value to a new
// body, and the nodes go on reading 1.
TEST_F(OptionTableTest, AnOptionNodeSharesItsValueUntilWritten) {
    ZT_Option_Value value = int_value(1);
    ZT_Option* a = parent.add(ZT_Option(*global, value));
    ZT_Option* b = child.add(ZT_Option(*global, value));
    EXPECT_EQ(a->value().data(), b->value().data());
    value.set_as_int(0, 9);  // the writer gets its own copy
    EXPECT_EQ(a->value().as_int(0), 1);
    EXPECT_EQ(b->value().as_int(0), 1);
    EXPECT_EQ(a->name().length, 5);
    EXPECT_EQ(a->is_global(), -1);
    EXPECT_EQ(a->is_local(), 0);
}

}  // namespace
}  // namespace zt_test
