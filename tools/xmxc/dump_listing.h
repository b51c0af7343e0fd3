// The listing that `xmxc --dump` prints: a decoded block written back as message source, with
// what the source format does not carry (block position, header numbers, revision stamp, module
// and record details) in comments. Compiling the listing gives the same block again.
//
//   # block of 1876 bytes at file offset 0; compiler word 0; revision stamp "REV:1/1/1 ..."
//   # N0-N15: 1 286 1 2 ...
//   description "Example"
//   ...
//   char 0xE9 flags=0x0002 partner=0x00C9 class=0x00E9
//   # module 0 vacant
//   module 1   # message count 2
//   1 kind=2 "Invalid value %d\n"   # 1:1, 26 bytes
//   2 kind=9 0x0041 0x20AC          # 1:2, 12 bytes
#pragma once

#include <string>

#include "tools/xmxc/block_decoder.h"

namespace xmx {

std::string dump_listing(const DecodedBlock& block);

}  // namespace xmx
