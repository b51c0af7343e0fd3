// Library files built from the chunk layout, read into records.
#include <gtest/gtest.h>

#include <cstring>

#include "render/data/library/tests/mli_fixture.h"
#include "render/modelx/chunk_ids.h"

namespace {

using MliParseTest = MliTest;

// A library of one material with a byte diffuse colour and a texture map of `percent`.
ChunkBuilder red_material(std::uint16_t percent) {
    ChunkBuilder b;
    b.begin(kChunkMaterialLibrary).begin(kChunkMaterialEntry);
    b.begin(kChunkMatName).text("RED").end();
    // The first end closes the colour, the second the diffuse chunk around it.
    b.begin(kChunkMatDiffuse).begin(kChunkColourBytes).u8(255).u8(0).u8(0).end().end();
    b.begin(kChunkMapTexture).begin(kChunkPercentShort).u16(percent).end();
    b.begin(kChunkMapFileName).text("brick.tga").end().end();
    b.end().end();
    return b;
}

TEST_F(MliParseTest, AStreamOfAnotherRootIsRefused) {
    ChunkBuilder b;
    // A well-formed stream with an entry inside, so the root's id is what gets it refused.
    b.begin(0x4D4D).begin(kChunkMaterialEntry).end().end();
    // Starts at 7 so that the 0 expected below must have been written by the load.
    int count = 7;
    EXPECT_EQ(load(b.bytes(), &count), RTFAULT);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(library_.head, nullptr);
    EXPECT_EQ(load("", &count), RTFAULT);
    EXPECT_EQ(count, 0);
}

TEST_F(MliParseTest, ReadsColoursPercentagesAndMaps) {
    int count = 0;
    ASSERT_EQ(load(red_material(50).bytes(), &count), 1);
    ASSERT_EQ(count, 1);
    const MliRecord& r = *library_.head;
    EXPECT_STREQ(r.name, "RED");
    EXPECT_EQ(r.diffuse.main_kind, kMliMainBytes);
    EXPECT_EQ(r.diffuse.main.bytes[0], 255);
    ASSERT_NE(r.maps[kMliTexture], nullptr);
    EXPECT_EQ(r.maps[kMliTexture]->percent, 50);
    EXPECT_STREQ(r.maps[kMliTexture]->file_name, "brick.tga");
    // The map chunk holds just a percentage and a file name; the scale of 1, the tint bytes of 255
    // and the empty params_set are what the reader gives a map without those chunks.
    EXPECT_EQ(r.maps[kMliTexture]->u_scale, 1.0f);
    EXPECT_EQ(r.maps[kMliTexture]->tint2.linear.bytes[0], 255);
    EXPECT_EQ(r.maps[kMliTexture]->params_set, 0u);
    // The stream has no properties chunk: 8030 is the default given to the first record of a
    // library.
    EXPECT_FLOAT_EQ(r.properties[0], 8030.0f);
    EXPECT_EQ(mli_find("RED", library_.head), library_.head);
    EXPECT_EQ(mli_find("BLUE", library_.head), nullptr);
    EXPECT_EQ(mli_find("RED", nullptr), nullptr);
}

TEST_F(MliParseTest, ThreeEntriesAndOnlyTheFirstHasTheDefaultProperties) {
    ChunkBuilder b;
    b.begin(kChunkMaterialLibrary).u32(0x12345678);  // data before the first entry is skipped
    b.begin(0x0002).u32(3).end();
    for (const char* name : {"A", "B", "C"}) {
        b.begin(kChunkMaterialEntry).begin(kChunkMatName).text(name).end();
        b.begin(kChunkMatShininess).begin(kChunkPercentReal).f32(0.456f).end().end();
        b.begin(kChunkMatSpecular).begin(kChunkLinearColourReals).f32(0.2f).f32(0.4f).f32(0.6f);
        b.end().end().end();
    }
    b.end();
    int count = 0;
    // The u32 in the root's body is read as a header that runs past the root: the parse ends.
    ChunkBuilder clean;
    clean.begin(kChunkMaterialLibrary).begin(0x0002).u32(3).end();
    for (const char* name : {"A", "B", "C"}) {
        clean.begin(kChunkMaterialEntry).begin(kChunkMatName).text(name).end();
        clean.begin(kChunkMatShininess).begin(kChunkPercentReal).f32(0.456f).end().end();
        clean.begin(kChunkMatSpecular).begin(kChunkLinearColourReals).f32(0.2f).f32(0.4f);
        clean.f32(0.6f).end().end().end();
    }
    clean.end();
    ASSERT_EQ(load(clean.bytes(), &count), 1);
    ASSERT_EQ(count, 3);
    const MliRecord* third = library_.head->next->next;
    EXPECT_STREQ(third->name, "C");
    // 0.456 is 45.6 percent and the fraction is cut; rounding would give 46.
    EXPECT_EQ(third->shininess, 45);
    EXPECT_EQ(third->specular.linear_kind, kMliLinearReals);
    EXPECT_FLOAT_EQ(third->specular.linear.reals[2], 0.6f);
    EXPECT_FLOAT_EQ(library_.head->properties[7], 0.456f);
    EXPECT_EQ(library_.head->next->properties[0], 0.0f);
    EXPECT_EQ(third->properties[0], 0.0f);
    // Checked before the second load, so that the single alert counted at the end comes from b
    // alone.
    EXPECT_TRUE(host().alerts.empty());
    // After the root's header come the bytes 78 56 34 12 and then 02 00, the id of the next chunk.
    // Read as one header they give the id 0x5678 and the length 0x00021234, 135732 bytes, far
    // beyond the root. The load still answers 1, but with no record and one alert.
    ASSERT_EQ(load(b.bytes(), &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(host().alerts.size(), 1u);
}

TEST_F(MliParseTest, APrivateBlockOfAnotherApplicationIsSkippedWhole) {
    // Both rounds build the same stream except for the owner's text, so the differences expected
    // below come from the owner check.
    for (const char* owner : {"OTHER_APP", "LUC_RENDER"}) {
        ChunkBuilder b;
        b.begin(kChunkMaterialLibrary).begin(kChunkMaterialEntry);
        b.begin(kChunkPrivate).begin(kChunkPrivateBlock);
        b.begin(kChunkPrivateOwner).text(owner).end();
        b.begin(kChunkPrivateByAci).u16(1).end();
        b.begin(kChunkPrivateProperties);
        // The values run from 0 to 7, so a block that was read puts 0 into properties[0], while a
        // skipped one leaves the default of 8030 there.
        for (int i = 0; i < 8; ++i) b.f32(static_cast<float>(i));
        b.end().end().end();
        // This chunk follows the private one: finding it in both rounds shows that the reader goes
        // on right behind the block, whether it was read or skipped.
        b.leaf(kChunkMatTwoSided);
        b.end().end();
        int count = 0;
        ASSERT_EQ(load(b.bytes(), &count), 1);
        const MliRecord& r = *library_.head;
        const bool ours = std::strcmp(owner, "LUC_RENDER") == 0;
        EXPECT_EQ(r.by_aci, ours ? 1u : 0u) << owner;
        EXPECT_FLOAT_EQ(r.properties[0], ours ? 0.0f : 8030.0f) << owner;
        EXPECT_EQ(r.two_sided, 1u) << owner;
    }
}

TEST_F(MliParseTest, OverlongTextsAreCutToTheirFields) {
    const std::string long_text(300, 'N');
    ChunkBuilder b;
    b.begin(kChunkMaterialLibrary).begin(kChunkMaterialEntry);
    b.begin(kChunkMatName).text(long_text).end();
    b.begin(kChunkMapBump).begin(kChunkMapFileName).text(long_text).end();
    // Follows the overlong file name inside the same map; reading 2.0 shows that the reader moves
    // on by the chunk's length and not by the characters it kept.
    b.begin(kChunkMapUScale).f32(2.0f).end().end();
    b.begin(kChunkPrivate).begin(kChunkPrivateBlock).begin(kChunkPrivateOwner);
    // The owner begins with the right ten characters and runs on, so a comparison of just the
    // prefix would accept it.
    b.text("LUC_RENDER" + long_text).end();
    b.begin(kChunkPrivateLockFlags).u32(3).end().end().end();
    b.leaf(kChunkMatWire);
    b.end().end();
    int count = 0;
    ASSERT_EQ(load(b.bytes(), &count), 1);
    const MliRecord& r = *library_.head;
    // One character of the field is kept for the NUL, so the name holds kMliNameSize - 1
    // characters.
    EXPECT_EQ(std::string(r.name), std::string(kMliNameSize - 1, 'N'));
    ASSERT_NE(r.maps[kMliBump], nullptr);
    EXPECT_EQ(std::string(r.maps[kMliBump]->file_name), std::string(kMliMapFileName - 1, 'N'));
    EXPECT_EQ(r.maps[kMliBump]->u_scale, 2.0f);
    // The scale chunk is what sets the value 1; a map without parameter chunks has 0, as the test
    // of colours and maps expects.
    EXPECT_EQ(r.maps[kMliBump]->params_set, 1u);
    // Compared over 32 characters, the owner is another application's: its block is skipped.
    EXPECT_EQ(r.lock_flags, 0u);
    EXPECT_EQ(r.wire, 1u);
}

TEST_F(MliParseTest, ShortAndOverlongChunksEndTheParse) {
    struct Case {
        const char* what;
        std::uint32_t length;
    };
    // A header alone takes 6 bytes, so 0 and 5 are too short for any chunk, and 4000 reaches
    // beyond the ambient chunk that holds it.
    for (const Case c :
         {Case{"empty", 0}, Case{"below its header", 5}, Case{"past its parent", 4000}}) {
        ChunkBuilder b;
        b.begin(kChunkMaterialLibrary).begin(kChunkMaterialEntry);
        b.begin(kChunkMatName).text("KEPT").end();
        // The colour's header is written by hand because begin and end would patch in the true
        // length, here 6 + 3 = 9. The ambient chunk around it still gets its correct length.
        b.begin(kChunkMatAmbient).u16(kChunkColourBytes).u32(c.length).u8(1).u8(2).u8(3).end();
        // A second, well-formed entry: the count of 1 shows that the parse stopped at the bad
        // chunk instead of going on to the next entry.
        b.end().begin(kChunkMaterialEntry).end().end();
        // The host is shared by the three rounds, so the alerts of the round before must go first.
        host().alerts.clear();
        int count = 0;
        ASSERT_EQ(load(b.bytes(), &count), 1) << c.what;
        EXPECT_EQ(count, 1) << c.what;
        EXPECT_STREQ(library_.head->name, "KEPT");
        // The name read before the bad chunk is kept, while the colour with the bad length leaves
        // no trace in the record.
        EXPECT_EQ(library_.head->ambient.main_kind, kMliKindNone) << c.what;
        ASSERT_EQ(host().alerts.size(), 1u) << c.what;
        EXPECT_EQ(host().alerts[0], rnd_message(73, 2));
    }
}

TEST_F(MliParseTest, ProceduralBlocksBecomeDoublesAtTheirOffsets) {
    ChunkBuilder b;
    b.begin(kChunkMaterialLibrary).begin(kChunkMaterialEntry).begin(kChunkPrivate);
    b.begin(kChunkPrivateBlock).begin(kChunkPrivateOwner).text("LUC_RENDER").end();
    b.begin(kChunkPrivateMarble);
    // In the file the block has 8 reals, 2 integers, 4 reals and 1 integer of 4 bytes each; in the
    // record the reals are widened to 8 bytes and the integers keep 4.
    for (int i = 0; i < 8; ++i) b.f32(0.5f);
    b.u32(7).u32(9).f32(1.0f).f32(2.0f).f32(3.0f).f32(4.0f).u32(1).end();
    b.end().end();
    b.begin(kChunkProceduralData[0]).u8(1).u8(2).u8(3).end();
    b.end().end();
    int count = 0;
    ASSERT_EQ(load(b.bytes(), &count), 1);
    const MliRecord& r = *library_.head;
    ASSERT_NE(r.procedural, nullptr);
    ASSERT_NE(r.procedural->marble, nullptr);
    double value = 0;
    // The first 8 doubles fill bytes 0 to 63 and the two integers 64 to 71, so the next four
    // doubles start at 72, 80, 88 and 96. The last of them is the 4.0 written above.
    std::memcpy(&value, r.procedural->marble + 96, 8);
    EXPECT_EQ(value, 4.0);
    std::uint32_t turbulence = 0;
    std::memcpy(&turbulence, r.procedural->marble + 64, 4);
    EXPECT_EQ(turbulence, 7u);
    ASSERT_NE(r.procedural_data[0], nullptr);
    // The length counts the payload without the 6 bytes of the header.
    EXPECT_EQ(r.procedural_data[0]->length, 3);
    EXPECT_EQ(r.procedural_data[0]->data[2], 3);
}

}  // namespace
