// The message compiler's entry point: a message source (format in tools/xmxc/README.md) in, a
// compiled XMX block with its 7-byte trailer out, ready to append to a program or to write as a
// file of its own.
//
// compile() = parse_source() (tools/xmxc/source_parser.h) then write_block()
// (tools/xmxc/block_writer.h); use those two for a model in between.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xmx {

struct CompileResult {
    std::vector<std::uint8_t> bytes;  // the block followed by its trailer; empty on error
    std::string error;  // "line N: what is wrong" (or without a line); empty on success

    bool ok() const { return error.empty(); }
};

CompileResult compile(std::string_view source);

}  // namespace xmx
