// OrbelDriverDescriptor: the static record a driver's `Vexdi` returns, and the two entries the
// host calls through it.
//
// In the original the record is 500 packed bytes; here it keeps the field order with natural
// types (the entries are function pointers). The host overwrites `product_name` with its short
// product name.
#pragma once

#include <cstdint>
#include <string_view>

#include "drivers/common/orbel_display_state.h"
#include "drivers/common/orbel_packet.h"

// The request entry and the configure entry: (driver object from init_plainda, display state,
// packet); they always return 1 and answer in the packet.
using OrbelEntry = int (*)(void* driver, OrbelDisplayState* state, OrbelPacket* packet);

struct OrbelDriverDescriptor {
    char description[410];  // zero-terminated, shown when the host lists drivers
    OrbelEntry configure_entry;
    OrbelEntry request_entry;
    std::int32_t value_96;  // 96
    std::uint8_t zeros[10];
    std::int16_t value_8;    // 8
    char product_name[15];   // "$QMRKDSNAME$", zero-padded
    char platform_name[34];  // "Microsoft Windows Win32", zero-padded
    char version[17];        // zero-padded
};

// How the description text is padded to its field: with zeros, or with blanks up to the last
// byte, which stays zero.
enum class DescriptionPadding { kZeros, kBlanks };

// A descriptor with the fixed fields filled and the texts cut to their fields where longer.
OrbelDriverDescriptor make_orbel_descriptor(std::string_view description,
                                            DescriptionPadding padding, OrbelEntry configure,
                                            OrbelEntry request, std::string_view version);
