// Version tables by module: the size, the block written and its root value read back, a file
// without a version, and every truncation and single-byte corruption of the block.
#include "platform/version_resources.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/module_path.h"

namespace platform {
namespace {

constexpr VersionResource kExecutableVersion[] = {{{1, 29, 3, 40001}, {2, 0, 0, 7}}};
const VersionTableRegistration kExecutableVersionTable(kExecutableVersion);

std::vector<std::uint8_t> block_of_executable() {
    const auto path = executable_path();
    EXPECT_TRUE(path.ok());
    std::vector<std::uint8_t> block(kVersionBlockSize);
    EXPECT_TRUE(get_file_version_info(*path, 0, block));
    return block;
}

TEST(VersionResources, TheExecutablesBlockGivesItsFixedVersion) {
    const auto path = executable_path();
    ASSERT_TRUE(path.ok());
    std::uint32_t handle = 99;
    EXPECT_EQ(get_file_version_info_size(*path, &handle), kVersionBlockSize);
    EXPECT_EQ(handle, 0u);
    const std::vector<std::uint8_t> block = block_of_executable();
    // The header and the key as the original lays them out.
    EXPECT_EQ(block[0], 92);
    EXPECT_EQ(block[2], 52);
    EXPECT_EQ(block[6], 'V');
    EXPECT_EQ(block[8], 'S');
    EXPECT_EQ(block[40], 0xBD);
    EXPECT_EQ(block[43], 0xFE);
    const auto info = ver_query_value(block, "\\");
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->file_version_ms, (1u << 16) | 29u);
    EXPECT_EQ(info->file_version_ls, (3u << 16) | 40001u);
    EXPECT_EQ(info->product_version_ms, 2u << 16);
    EXPECT_EQ(info->product_version_ls, 7u);
    EXPECT_EQ(info->type, 2u);
    EXPECT_EQ(ver_query_value(block, "\\StringFileInfo").error(),
              Win32Error::kResourceTypeNotFound);
}

TEST(VersionResources, AFileOfNoModuleOrASmallBlockHasNone) {
    EXPECT_EQ(get_file_version_info_size("/no/such/module.so", nullptr), 0u);
    EXPECT_EQ(last_error(), Win32Error::kResourceTypeNotFound);
    std::vector<std::uint8_t> small(kVersionBlockSize - 1, 0xAA);
    EXPECT_FALSE(get_file_version_info(*executable_path(), 0, small));
    EXPECT_EQ(last_error(), Win32Error::kInvalidParameter);
    EXPECT_EQ(small[0], 0xAA);
}

TEST(VersionResources, TruncatedAndCorruptedBlocksAreRefused) {
    const std::vector<std::uint8_t> block = block_of_executable();
    for (std::size_t size = 0; size < block.size(); ++size) {
        const std::span<const std::uint8_t> cut(block.data(), size);
        EXPECT_EQ(ver_query_value(cut, "\\").error(), Win32Error::kBadFormat) << size;
    }
    // Every byte of the header, the key and the signature is checked (not the key's padding at
    // 38 and 39); the version fields are data and read back as changed.
    for (std::size_t at = 0; at < block.size(); ++at) {
        if (at == 38 || at == 39) continue;
        std::vector<std::uint8_t> bad = block;
        bad[at] ^= 0x5A;
        const auto info = ver_query_value(bad, "\\");
        if (at < 44) {
            EXPECT_FALSE(info.ok()) << at;
        } else {
            EXPECT_TRUE(info.ok()) << at;
        }
    }
}

}  // namespace
}  // namespace platform
