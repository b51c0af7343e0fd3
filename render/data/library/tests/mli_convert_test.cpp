// Library records converted to materials and back.
#include <gtest/gtest.h>

#include <cstring>

#include "render/data/library/tests/mli_fixture.h"
#include "render/modelx/chunk_ids.h"

namespace {

using MliConvertTest = MliTest;

// Writes a one-entry library in memory, loads it and converts the record, so the reader and
// mli_to_material are checked together.
TEST_F(MliConvertTest, ARedTexturedMaterial) {
    ChunkBuilder b;
    b.begin(kChunkMaterialLibrary).begin(kChunkMaterialEntry);
    b.begin(kChunkMatName).text("RED").end();
    b.begin(kChunkMatDiffuse).begin(kChunkColourBytes).u8(255).u8(0).u8(0).end().end();
    // The ambient colour is given in linear form alone, so the expected 0.2 and 0.6 depend on the
    // fallback in colour_of.
    b.begin(kChunkMatAmbient).begin(kChunkLinearColourReals).f32(0.2f).f32(0.4f).f32(0.6f);
    b.end().end();
    b.begin(kChunkMapTexture).begin(kChunkPercentShort).u16(50).end();
    b.begin(kChunkMapFileName).text("brick.tga").end();
    // This value has to set both the summed-area and the no-tiling bit: filter 3 and u_tiling 2
    // are expected below.
    b.begin(kChunkMapTiling).u16(0x30).end().end();
    b.end().end();
    int count = 0;
    ASSERT_EQ(load(b.bytes(), &count), 1);
    Material* m = mli_to_material(library_.head, 1);
    EXPECT_STREQ(m->name, "RED");
    EXPECT_FLOAT_EQ(m->diffuse.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(m->diffuse.colour[1], 0.0f);
    EXPECT_FLOAT_EQ(m->diffuse.value, 1.0f);
    EXPECT_FLOAT_EQ(m->ambient.colour[0], 0.2f);
    EXPECT_FLOAT_EQ(m->ambient.colour[2], 0.6f);
    ASSERT_NE(m->diffuse.map, nullptr);
    EXPECT_STREQ(map_file_name(&m->diffuse.map->map), "brick.tga");
    EXPECT_EQ(m->diffuse.map->map.file.filter, 3);
    EXPECT_EQ(m->diffuse.map->map.file.transform.u_tiling, 2u);
    EXPECT_FLOAT_EQ(m->diffuse.map_amount, 0.5f);
    // Compares the whole word, so a section switched on by mistake fails the test as much as a
    // missing one.
    EXPECT_EQ(m->flags, 0x27u);
    EXPECT_EQ(m->options.shading.model, 1u);
    mat_free(&m);
}

// Converts one material twice, with index 1 and with -1, and expects the index to decide all three
// colours while by_aci is set in both records.
TEST_F(MliConvertTest, ColoursThatFollowTheColourIndex) {
    Material* m = mat_init(mat_new_zeroed());
    m->name = rnd_strdup("A_NAME_LONGER_THAN_SIXTEEN");
    MliRecord* red = material_to_mli(m, 1);
    MliRecord* none = material_to_mli(m, -1);
    for (const MliColour* c : {&red->ambient, &red->diffuse, &red->specular}) {
        EXPECT_EQ(c->main_kind, kMliMainBytes);
        EXPECT_EQ(c->main.bytes[0], 255);
        EXPECT_EQ(c->main.bytes[1], 0);
        EXPECT_EQ(c->main.bytes[2], 0);
    }
    // With -1 the three colours are expected to be 33, 178, 25 instead of the red that index 1
    // gives.
    for (const MliColour* c : {&none->ambient, &none->diffuse, &none->specular}) {
        EXPECT_EQ(c->main.bytes[0], 33);
        EXPECT_EQ(c->main.bytes[1], 178);
        EXPECT_EQ(c->main.bytes[2], 25);
    }
    EXPECT_EQ(red->by_aci, 1u);
    EXPECT_EQ(none->by_aci, 1u);
    // The 26-character name is expected to be cut to its first 16 characters, still terminated.
    EXPECT_STREQ(red->name, "A_NAME_LONGER_TH");
    EXPECT_EQ(red->shininess, 50);
    EXPECT_EQ(red->shading, 3);
    EXPECT_EQ(red->two_sided, 1u);
    EXPECT_EQ(red->lock_flags, 3u);
    mli_record_free(red);
    mli_record_free(none);
    mat_free(&m);
}

// Goes from material to record to material to record, so a value lost in either direction shows up
// at the end.
TEST_F(MliConvertTest, SelfIlluminationAndReflectionGoThereAndBack) {
    Material* m = mat_init(mat_new_zeroed());
    m->name = rnd_strdup("GLOW");
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    mat_set_diffuse(m, grey, 1.0f);
    m->self_illum.amount = 0.4f;
    m->self_illum.channel.map = static_cast<MapSlot*>(rnd_alloc(sizeof(MapSlot)));
    // Clears the slot before map_set_file works on it, so no field is left with whatever the
    // allocation held.
    std::memset(static_cast<void*>(m->self_illum.channel.map), 0, sizeof(MapSlot));
    map_set_file(&m->self_illum.channel.map->map, "c:\\maps\\glow.tga", 1, 3, 0);
    m->self_illum.channel.map_amount = 0.75f;
    m->flags |= kMatSelfIllum;
    MliRecord* record = material_to_mli(m, 7);
    EXPECT_EQ(record->self_illum, 1u);
    EXPECT_EQ(record->self_illum_pct, 40);
    ASSERT_NE(record->maps[kMliSelfIllum], nullptr);
    // The directory is expected to be dropped, leaving the bare file name for the record's short
    // name field.
    EXPECT_STREQ(record->maps[kMliSelfIllum]->file_name, "glow.tga");
    EXPECT_EQ(record->maps[kMliSelfIllum]->percent, 75);
    // Added by hand to reach the automatic reflection path; mli_record_free releases it along with
    // the record.
    record->auto_cubic = static_cast<MliAutoReflection*>(rnd_alloc(sizeof(MliAutoReflection)));
    *record->auto_cubic = {1, 2, -3, 4, 5};

    Material* back = mli_to_material(record, 0);
    ASSERT_NE(back->self_illum.channel.map, nullptr);
    EXPECT_STREQ(map_file_name(&back->self_illum.channel.map->map), "glow.tga");
    EXPECT_FLOAT_EQ(back->self_illum.channel.map_amount, 0.75f);
    EXPECT_FLOAT_EQ(back->self_illum.amount, 0.4f);
    EXPECT_NE(back->flags & kMatSelfIllum, 0u);
    EXPECT_EQ(back->reflection.flags & 1u, 1u);
    MliRecord* again = material_to_mli(back, 7);
    ASSERT_NE(again->auto_cubic, nullptr);
    // A negative value shows that the sign survives the 16-bit byte form inside the named list.
    EXPECT_EQ(again->auto_cubic->short_a, -3);
    EXPECT_EQ(again->auto_cubic->long_b, 5u);
    ASSERT_NE(again->maps[kMliReflection], nullptr);
    // The test never sets a reflection map, yet one comes back: the conversion stores a default
    // map beside the automatic record, and its scale is 1, not 0.
    EXPECT_EQ(again->maps[kMliReflection]->u_scale, 1.0f);
    mli_record_free(again);
    mat_free(&back);
    mli_record_free(record);
    mat_free(&m);
}

TEST_F(MliConvertTest, AProceduralMaterialKeepsItsBlock) {
    Material* m = mat_init(mat_new_zeroed());
    // The first call attaches the wood block to the material, and the marked byte gives the
    // comparison at the end something to find.
    mat_wood(m)[72] = 0x11;
    MliRecord* record = material_to_mli(m, -1);
    EXPECT_EQ(record->diffuse.main.bytes[1], 178);
    ASSERT_NE(record->procedural, nullptr);
    ASSERT_NE(record->procedural->wood, nullptr);
    Material* back = mli_to_material(record, 0);
    EXPECT_EQ(mat_kind(back), kMatWood);
    // Both calls return blocks that already exist. The whole length is compared, so a copy that
    // stops short can be noticed.
    EXPECT_EQ(std::memcmp(mat_wood(back), mat_wood(m), kWoodBlockSize), 0);
    mat_free(&back);
    mli_record_free(record);
    mat_free(&m);
}

}  // namespace
