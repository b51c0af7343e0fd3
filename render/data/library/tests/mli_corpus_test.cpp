// Every truncation and seeded byte changes of a library file end the read with its records or
// none, never past a buffer (run under the sanitizers); the minimised bad files in tests/data
// are read the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "render/data/library/tests/mli_fixture.h"
#include "render/modelx/chunk_ids.h"

namespace {

// Two entries with the same content, so a cut or a changed byte in the second one comes after a
// complete first record.
std::string full_library() {
    ChunkBuilder b;
    b.begin(kChunkMaterialLibrary);
    for (int i = 0; i < 2; ++i) {
        b.begin(kChunkMaterialEntry).begin(kChunkMatName).text("STONE").end();
        b.begin(kChunkMatDiffuse).begin(kChunkColourReals).f32(1).f32(0.5f).f32(0).end();
        b.begin(kChunkLinearColourBytes).u8(1).u8(2).u8(3).end().end();
        b.begin(kChunkMatTransparency).begin(kChunkPercentShort).u16(20).end().end();
        b.begin(kChunkMatShading).u16(3).end().begin(kChunkMatWireSize).f32(1).end();
        b.begin(kChunkMapReflection).begin(kChunkPercentShort).u16(30).end();
        b.begin(kChunkMapFileName).text("sky.fli").end().begin(kChunkMapTint1).u8(9).u8(9).u8(9);
        b.end().begin(kChunkMapRotation).f32(45).end().end();
        b.begin(kChunkAutoReflection).u8(1).u8(2).u16(3).u32(4).u32(5).end();
        b.begin(kChunkProceduralData[3]).text("procedural").end();
        b.begin(kChunkPrivate).begin(kChunkPrivateBlock).begin(kChunkPrivateOwner);
        b.text("LUC_RENDER").end().begin(kChunkPrivateGranite);
        // The block's payload is 24 reals and one u32, 25 * 4 = 100 bytes.
        for (int k = 0; k < 24; ++k) b.f32(0.25f);
        b.u32(1).end().begin(kChunkPrivateReflFlags).u32(6).end().end().end();
        b.leaf(kChunkMatUseFalloff).end();
    }
    return b.end().bytes();
}

class MliCorpusTest : public MliTest {
  protected:
    // Loads the bytes and takes each record to a material and back, so odd values that survived
    // the read also pass through both conversions. A refused file leaves count at 0, and the walk
    // must then find no record.
    void read_and_convert(const std::string& bytes) {
        int count = 0;
        const int result = load(bytes, &count);
        ASSERT_TRUE(result == 1 || result == RTFAULT);
        int seen = 0;
        for (MliRecord* r = library_.head; r != nullptr; r = r->next, ++seen) {
            Material* m = mli_to_material(r, 1);
            MliRecord* back = material_to_mli(m, -1);
            mli_record_free(back);
            mat_free(&m);
        }
        EXPECT_EQ(seen, count);
    }
};

TEST_F(MliCorpusTest, EveryTruncation) {
    const std::string bytes = full_library();
    // The bound is inclusive: length 0 is the empty file and the last round reads the undamaged
    // library.
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        read_and_convert(bytes.substr(0, length));
    }
}

TEST_F(MliCorpusTest, SeededByteChanges) {
    const std::string bytes = full_library();
    // The generator's sequence is fixed by the standard, so the seed 53 gives the same files on
    // each run and a failure can be repeated.
    std::mt19937 random(53);
    for (int round = 0; round < 1500; ++round) {
        std::string changed = bytes;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // The right side is evaluated first, so the new value is drawn before the position.
            // Two changes may hit one position.
            changed[random() % changed.size()] = static_cast<char>(random());
        }
        read_and_convert(changed);
    }
}

TEST_F(MliCorpusTest, KeptBadFiles) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MLI_TEST_DATA)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        read_and_convert(bytes.str());
        ++files;
    }
    // Without this, an empty directory would pass with nothing read.
    EXPECT_GT(files, 0);
}

}  // namespace
