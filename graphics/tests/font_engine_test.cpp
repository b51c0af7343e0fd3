// The font engine base: list walks, names of 8-bit and 16-bit character sets, and name copies
// of shared descriptor data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/font_engine.h"

namespace zt_test {
namespace {

class NamedDescriptor : public ZT_Font_Descriptor {
  public:
    ZT_Font_Object* load_font() const override { return new ZT_Font_Object; }
};

TEST(FontEngine, EmptyListsWalkToNothing) {
    ZT_Font_Engine engine;
    ZT_Font_Position position = engine.first_descriptor_position();
    EXPECT_EQ(engine.first_descriptor(position), nullptr);
    EXPECT_EQ(position, nullptr);
    EXPECT_EQ(engine.next_descriptor(position), nullptr);
    EXPECT_EQ(engine.next_font(position), nullptr);
    EXPECT_EQ(engine.first_font(position), nullptr);
}

TEST(FontEngine, WalksTheLastAddedFirst) {
    ZT_Font_Engine engine;
    NamedDescriptor* added[3];
    for (NamedDescriptor*& descriptor : added) {
        descriptor = new NamedDescriptor;
        engine.add_descriptor(descriptor);
        engine.add_font(descriptor->load_font());
    }
    ZT_Font_Position position = nullptr;
    EXPECT_EQ(engine.first_descriptor(position), added[2]);
    EXPECT_EQ(engine.descriptor(position), added[2]);
    EXPECT_EQ(engine.next_descriptor(position), added[1]);
    EXPECT_EQ(engine.next_descriptor(position), added[0]);
    EXPECT_EQ(engine.next_descriptor(position), nullptr);
    EXPECT_EQ(position, nullptr);
    int fonts = 0;
    for (ZT_Font_Object* font = engine.first_font(position); font != nullptr;
         font = engine.next_font(position)) {
        ++fonts;
    }
    EXPECT_EQ(fonts, 3);
}

TEST(FontEngine, NewDescriptorIsUnclassified) {
    NamedDescriptor descriptor;
    const ZT_Font_Classification classification = descriptor.classification();
    for (std::uint8_t byte : classification.bytes) EXPECT_EQ(byte, 0);
    EXPECT_EQ(descriptor.data->technology, 1);
    EXPECT_EQ(descriptor.data->name, nullptr);
}

TEST(FontEngine, NamesFollowTheCharacterSet) {
    NamedDescriptor narrow;
    narrow.set_name("Quill Sans");
    EXPECT_STREQ(narrow.data->narrow_name(), "Quill Sans");

    NamedDescriptor wide;
    wide.data->character_set = 21;
    wide.set_name(u"\x8270 Mincho");
    EXPECT_EQ(std::u16string(wide.data->wide_name()), u"\x8270 Mincho");
}

// A descriptor copied from another shares its data until set_name writes: then each body holds
// a name of its own, freed once with it.
TEST(FontEngine, RenamingSharedDataKeepsTheOtherName) {
    NamedDescriptor first;
    first.set_name("First");
    NamedDescriptor second = first;
    ASSERT_EQ(first.data.get(), second.data.get());
    second.set_name("Second");
    EXPECT_NE(first.data.get(), second.data.get());
    EXPECT_STREQ(first.data->narrow_name(), "First");
    EXPECT_STREQ(second.data->narrow_name(), "Second");
    second.set_name("Again");  // held once: its own old name is freed
    EXPECT_STREQ(second.data->narrow_name(), "Again");
}

}  // namespace
}  // namespace zt_test
