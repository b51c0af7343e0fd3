// Helpers shared by the message compiler's tests: compiling a source that must compile and
// reading block fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgfile/xmx_format.h"
#include "platform/endian.h"
#include "tools/xmxc/xmx_compiler.h"

namespace xmx::testing {

// The compiled block and trailer of a source that must compile.
inline std::vector<std::uint8_t> compile_ok(std::string_view source) {
    CompileResult result = compile(source);
    EXPECT_TRUE(result.ok()) << result.error;
    return result.bytes;
}

// Little-endian fields; 0 and a test failure when the field lies outside `bytes`.
inline std::uint16_t u16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset + 2 > bytes.size()) return ADD_FAILURE() << "no u16 at " << offset, 0;
    return platform::load_le16(bytes.data() + offset);
}
inline std::uint32_t u32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset + 4 > bytes.size()) return ADD_FAILURE() << "no u32 at " << offset, 0;
    return platform::load_le32(bytes.data() + offset);
}
inline std::uint32_t header_number(const std::vector<std::uint8_t>& block, std::size_t n) {
    return u32(block, kNumbersOffset + 4 * n);
}

// The plain body of the record at `offset` of a compiled block: descrambled when its kind is
// stored scrambled.
inline std::vector<std::uint8_t> plain_body(const std::vector<std::uint8_t>& block,
                                            std::size_t offset) {
    const std::uint16_t length = platform::load_be16(block.data() + offset + 3);
    std::vector<std::uint8_t> body(block.begin() + offset + kRecordHeadSize,
                                   block.begin() + offset + length);
    if (is_scrambled_kind(block[offset + 2])) scramble(body.data(), body.size(), length);
    return body;
}

}  // namespace xmx::testing
