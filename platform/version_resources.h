// Version resources (VERSIONINFO) kept as C++ tables in the module that owns them, and the calls
// that read a file's fixed version from them: GetFileVersionInfoSize, GetFileVersionInfo and
// VerQueryValue of the root block "\".
//
// A library declares its version once, at namespace scope in a source file of the library:
//
//     constexpr platform::VersionResource kVersion[] = {{{1, 29, 0, 1}, {1, 29, 0, 1}}};
//     const platform::VersionTableRegistration kVersionTable(kVersion);
//
// A file is found by the path of the loaded module that registered the table (module_path.h),
// compared after full_path (path.h); a file that no loaded module is has no version here.
//
// The block GetFileVersionInfo writes is the original's VS_VERSIONINFO without children,
// little-endian, field by field: u16 length (92), u16 value length (52), u16 type (0), the key
// "VS_VERSION_INFO" in UTF-16 with its zero, padding to offset 40, then VS_FIXEDFILEINFO
// (thirteen u32: signature 0xFEEF04BD, structure version 0x00010000, file version most and
// least significant, product version most and least significant, flags mask 0x3F, flags 0,
// OS 0x00040004, type 2 (a library), subtype 0, date 0 and 0).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/error.h"
#include "platform/module_handle.h"
#include "platform/module_tables.h"

namespace platform {

// Four parts of a version, most significant first ("1.29.0.1").
struct VersionNumber {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;
    std::uint16_t revision = 0;
};

struct VersionResource {
    VersionNumber file_version;
    VersionNumber product_version;
};

// VS_FIXEDFILEINFO's fields.
struct FixedFileInfo {
    std::uint32_t signature = 0;
    std::uint32_t structure_version = 0;
    std::uint32_t file_version_ms = 0;  // major << 16 | minor
    std::uint32_t file_version_ls = 0;  // build << 16 | revision
    std::uint32_t product_version_ms = 0;
    std::uint32_t product_version_ls = 0;
    std::uint32_t flags_mask = 0;
    std::uint32_t flags = 0;
    std::uint32_t os = 0;
    std::uint32_t type = 0;
    std::uint32_t subtype = 0;
    std::uint32_t date_ms = 0;
    std::uint32_t date_ls = 0;
};

inline constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr std::uint32_t kVersionBlockSize = 92;

// The registration that files a table while it lives, under the module holding the table or a
// module given (module_tables.h).
template <>
detail::ModuleTables<VersionResource>& detail::tables_of<VersionResource>();
using VersionTableRegistration = detail::TableRegistration<VersionResource>;

// GetFileVersionInfoSize: the size of the file's version block (kVersionBlockSize); 0 with
// kResourceTypeNotFound when the file is no loaded module with a version table. `handle` is
// set to 0, as the original does.
std::uint32_t get_file_version_info_size(std::string_view file, std::uint32_t* handle);

// GetFileVersionInfo: writes the file's version block into `block`; false with
// kResourceTypeNotFound as above, kInvalidParameter for a block
// smaller than kVersionBlockSize (nothing written then).
bool get_file_version_info(std::string_view file, std::uint32_t handle,
                           std::span<std::uint8_t> block);

// VerQueryValue: the value of `sub_block` of a version block; only the root "\" (the fixed file
// information) is kept. kResourceTypeNotFound for another sub-block; kBadFormat for a block that
// is short, or whose length, value length, key or signature is not a version block's.
Result<FixedFileInfo> ver_query_value(std::span<const std::uint8_t> block,
                                      std::string_view sub_block);

}  // namespace platform
