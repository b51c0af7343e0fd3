// The Material record: its defaults, setters, procedural kinds, shading colours and copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "render/data/material.h"
#include "render/data/tests/host_fixture.h"
#include "render/data/tests/material_checks.h"
#include "render/data/xdata_codec.h"
#include "testing/run_command.h"

namespace {

using MaterialTest = HostDataTest;

// Compares three components with a tolerance, since products such as 0.7 * 0.13 are not exact in a
// float. `expected` must hold at least three values.
void expect_colour(const float* actual, std::vector<float> expected, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " " << i;
}

TEST_F(MaterialTest, DefaultsOfAZeroedRecord) {
    Material* material = mat_init(mat_new_zeroed());
    EXPECT_EQ(material->flags, 0x3Fu);
    EXPECT_STREQ(material->version, "1");
    for (const ColorChannel* channel : {&material->ambient, &material->diffuse, &material->specular}) {
        // The default colours hold no fixed colour but the mark for "take the object's colour";
        // the shading test below shows the object's colour coming through.
        EXPECT_TRUE(colour_is_by_aci(channel->colour));
    }
    // The three weights add up to 1: 0.1 + 0.7 + 0.2.
    EXPECT_FLOAT_EQ(material->ambient.value, 0.1f);
    EXPECT_FLOAT_EQ(material->diffuse.value, 0.7f);
    EXPECT_FLOAT_EQ(material->specular.value, 0.2f);
    EXPECT_EQ(material->options.lock_flags, 3u);
    EXPECT_EQ(material->options.render_mode, 3u);
    EXPECT_EQ(material->options.shading.model, 2u);
    EXPECT_EQ(material->options.sides, 2u);
    EXPECT_FLOAT_EQ(mat_roughness(material), 0.5f);
    EXPECT_FLOAT_EQ(mat_refraction_index(material), 1.0f);
    EXPECT_FLOAT_EQ(mat_transparency(material), 0.0f);
    EXPECT_EQ(material->properties[0], 8030.0f);
    EXPECT_EQ(material->properties[7], 0.456f);
    // `mat_free` takes the address of the pointer and sets it to null. Calling it again on the
    // null pointer is allowed and returns 1.
    mat_free(&material);
    EXPECT_EQ(material, nullptr);
    EXPECT_EQ(mat_free(&material), 1);
}

TEST_F(MaterialTest, RefractionFlagFollowsTheIndex) {
    Material* material = mat_init(mat_new_zeroed());
    mat_set_refraction(material, 1.5f);
    EXPECT_EQ(material->refraction.kind, 3u);
    EXPECT_NE(material->flags & kMatRefraction, 0u);
    EXPECT_FLOAT_EQ(mat_refraction_index(material), 1.5f);
    mat_set_refraction(material, 1.0f);
    EXPECT_EQ(material->refraction.kind, 0u);
    EXPECT_EQ(material->flags & kMatRefraction, 0u);
    mat_set_transparency(material, 0.25f);
    EXPECT_FLOAT_EQ(mat_transparency(material), 0.25f);
    mat_free(&material);
}

TEST_F(MaterialTest, ProceduralKindsReplaceEachOther) {
    Material* material = mat_init(mat_new_zeroed());
    EXPECT_EQ(mat_kind(material), kMatStandard);
    mat_granite(material);
    EXPECT_EQ(mat_kind(material), kMatGranite);
    EXPECT_FLOAT_EQ(material->diffuse.map_amount, 1.0f);
    EXPECT_FLOAT_EQ(material->diffuse.value, 0.0f);
    mat_marble(material);
    EXPECT_EQ(mat_kind(material), kMatMarble);
    // The granite block must be gone once marble is attached. The next check looks for "marble" in
    // lower case and finds nothing, because the block is stored as "MARBLE" and names are matched
    // by case.
    EXPECT_EQ(kind_find_chunk(material->diffuse.map, "ZRL_MATERIAL", "GRANITE"), nullptr);
    EXPECT_EQ(kind_find_chunk(material->diffuse.map, "ZRL_MATERIAL", "marble"), nullptr);
    EXPECT_EQ(mat_marble(material), mat_marble(material)) << "an attached block is kept";
    mat_free(&material);

    const struct {
        const char* name;
        int kind;
        const char* buffer;
    } names[] = {{"wood", 3, "WOOD"}, {"Granite", 1, "GRANITE"}, {"standard", 0, "STANDARD"},
                 {"oak", 4, "OAK"}};
    for (const auto& c : names) {
        // `mat_kind_by_name` turns the text to capitals in place, so it needs a writable copy and
        // not the literal. An unknown name such as "oak" is capitalised too and gives 4, while
        // null gives -1.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%s", c.name);
        EXPECT_EQ(mat_kind_by_name(buffer), c.kind) << c.name;
        EXPECT_STREQ(buffer, c.buffer);
    }
    EXPECT_EQ(mat_kind_by_name(nullptr), -1);
}

TEST_F(MaterialTest, ShadingColours) {
    SurfaceRecord record{};
    mat_shader_default(&record);
    // The expected numbers are one base colour, (0.13, 0.7, 0.1), times the default weights:
    // ambient 0.1 * 0.13 = 0.013, diffuse 0.7 * 0.13 = 0.091, specular 0.2 * 0.13 = 0.026.
    expect_colour(record.ambient, {0.013f, 0.07f, 0.01f}, "ambient");
    expect_colour(record.diffuse, {0.091f, 0.49f, 0.07f}, "diffuse");
    expect_colour(record.specular, {0.026f, 0.14f, 0.02f}, "specular");
    EXPECT_FLOAT_EQ(record.roughness, 0.5f);

    Material* material = mat_init(mat_new_zeroed());
    EXPECT_EQ(mat_shader_record(material, 0.5, 1.0, 0.0, &record), 0);
    // The object's colour (0.5, 1.0, 0.0) times the diffuse weight 0.7.
    expect_colour(record.diffuse, {0.35f, 0.7f, 0.0f}, "object colour");
    mat_granite(material);
    EXPECT_EQ(mat_shader_record(material, -1, -1, -1, &record), 0);
    // The procedural colours are the mean of the colours in the block, whose values are listed in
    // the stored-items test below. Granite gives (1.0 + 0.5 + 0.0 + 0.7) / 4 = 0.55, the red of
    // wood (0.6 + 0.3) / 2 = 0.45 and marble (1.0 + 0.0) / 2 = 0.5.
    expect_colour(record.diffuse, {0.55f, 0.55f, 0.55f}, "granite");
    mat_wood(material);
    EXPECT_EQ(mat_shader_record(material, -1, -1, -1, &record), 0);
    expect_colour(record.diffuse, {0.45f, 0.3f, 0.25f}, "wood");
    mat_marble(material);
    EXPECT_EQ(mat_shader_record(material, -1, -1, -1, &record), 0);
    expect_colour(record.diffuse, {0.5f, 0.5f, 0.5f}, "marble");
    EXPECT_EQ(mat_shader_record(nullptr, -1, -1, -1, &record), -1);
    mat_free(&material);
}

TEST_F(MaterialTest, CopyWithAMaskIsDeep) {
    // Seed 12 is divisible by four, so the material has no procedural block. Its random diffuse
    // map is released before the hand-made slot takes its place.
    Material* source = random_material(12);
    map_free_ptr(&source->diffuse.map);
    source->diffuse.map = static_cast<MapSlot*>(rnd_alloc(sizeof(MapSlot)));
    std::memset(static_cast<void*>(source->diffuse.map), 0, sizeof(MapSlot));
    map_set_file(&source->diffuse.map->map, "wood.tga", 3, 3, 0);
    // The mask starts as a copy of the map and is then given a file of its own, so the two names
    // can be told apart below.
    source->diffuse.map->mask = map_ref_copy_ptr(&source->diffuse.map->map);
    map_set_file(source->diffuse.map->mask, "mask.tga", 1, 3, 0);
    source->reserved = 7;
    Material* copy = mat_copy(source);
    EXPECT_EQ(material_difference(*copy, *source), "");
    EXPECT_EQ(copy->reserved, 0u);
    ASSERT_NE(copy->diffuse.map->mask, nullptr);
    EXPECT_NE(copy->diffuse.map->mask, source->diffuse.map->mask);
    EXPECT_STREQ(map_file_name(copy->diffuse.map->mask), "mask.tga");
    // The copy is freed first and the source read afterwards: a mask or name shared between them
    // would be gone by then.
    mat_free(&copy);
    EXPECT_STREQ(map_file_name(source->diffuse.map->mask), "mask.tga");
    EXPECT_STREQ(map_file_name_or_empty(&source->diffuse.map->map), "wood.tga");
    mat_free(&source);
    EXPECT_EQ(mat_copy(nullptr), nullptr);
}

// The parameter blocks as the extended data stores them, unpacked by Python's struct module at
// the offsets of their layouts.
TEST_F(MaterialTest, ProceduralBlocksInTheStoredItems) {
    const struct {
        unsigned char* (*attach)(Material*);
        const char* name;
        std::size_t size;
        // "<" means little-endian without automatic padding, so gaps are spelled out as "4x".
        // Marble adds up as 64 + 4 + 4 + 8 + 24 + 4 + 4 = 112, its `size`.
        const char* layout;  // struct format and the values it must unpack to
        // Compared as text with the tuple Python prints, so doubles need their decimal point
        // ("1.0") and integers must have none ("3").
        const char* values;
    } kinds[] = {
        {mat_granite, "GRANITE", 200, "<16d4dd3di4x",
         "(1.0, 1.0, 1.0, 1.0, 0.5, 0.5, 0.5, 1.0, 0.0, 0.0, 0.0, 1.0, 0.7, 0.7, 0.7, 1.0, 1.0, "
         "1.0, 1.0, 1.0, 1.0, 6.0, 6.0, 6.0, 1)"},
        {mat_marble, "MARBLE", 112, "<8di4xd3di4x",
         "(1.0, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 1.0, 3, 1.0, 6.0, 6.0, 6.0, 1)"},
        {mat_wood, "WOOD", 152, "<8d4d3d3dii",
         "(0.6, 0.4, 0.3, 1.0, 0.3, 0.2, 0.2, 1.0, 0.5, 6.0, 0.4, 0.2, 0.0, 0.0, 0.0, 6.0, 6.0, "
         "6.0, 0, 1)"},
    };
    // One Python run unpacks every block: one line per kind.
    std::string script = "import struct\n";
    std::string expected;
    for (const auto& kind : kinds) {
        Material* material = mat_init(mat_new_zeroed());
        kind.attach(material);
        QelItem* list = xd_write_material(material);
        // The chunk's bytes: the 1004 items after its name and length.
        std::string bytes;
        for (const QelItem* item = list; item != nullptr; item = item->next) {
            if (item->type == 1000 && std::string(item->value.string) == kind.name) {
                // Two steps on from the name skip the length item. The block is split over a run
                // of 1004 items, which are joined until another type follows; `append` copies the
                // bytes, so the list can be freed afterwards.
                for (const QelItem* data = item->next->next; data->type == 1004; data = data->next) {
                    bytes.append(data->value.binary.bytes, data->value.binary.length);
                }
            }
        }
        qel_freelist(list);
        mat_free(&material);
        // `struct.unpack` accepts only data of exactly the layout's size, so a wrong length is
        // caught here with the kind's name.
        ASSERT_EQ(bytes.size(), kind.size) << kind.name;
        const std::string name = std::string(kind.name) + ".bin";
        // Binary mode keeps the bytes unchanged. The temporary stream closes at the end of the
        // statement, so the file is complete before Python opens it.
        std::ofstream(dir_.path(name), std::ios::binary) << bytes;
        dir_.leave(name);
        script += "print(struct.unpack('" + std::string(kind.layout) + "', open('" +
                  dir_.path(name) + "', 'rb').read()))\n";
        expected += std::string(kind.values) + "\n";
    }
    const std::string file = dir_.path("unpack.py");
    std::ofstream(file) << script;
    dir_.leave("unpack.py");
    const auto result = quill::testing::run_command("python3 '" + file + "'");
    // The status is checked first, so a failing script shows Python's own error text instead of a
    // mismatch in the values.
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, expected);
}

}  // namespace
