// Version tables by module and the VS_VERSIONINFO block written and read field by field.
#include "platform/version_resources.h"

#include <algorithm>
#include <string>

#include "platform/endian.h"
#include "platform/module_path.h"
#include "platform/os_failure.h"
#include "platform/path.h"

namespace platform {
// Finds a loaded module's version table by file path and turns it into a fixed binary block, which
// can be parsed back into its fields. The size call and the writing call each repeat the lookup,
// so the module must still be loaded for the second. Writer and reader share the offsets, the key
// and one field order, which keeps the two in step. Parsing works on the bytes alone and needs no
// module.
template <>
detail::ModuleTables<VersionResource>& detail::tables_of<VersionResource>() {
    // Constructed at the first call, so a registration that runs during static initialization does
    // not depend on the order of source files.
    static detail::ModuleTables<VersionResource> tables;
    return tables;
}

namespace {

constexpr std::string_view kVersionKey = "VS_VERSION_INFO";
constexpr std::size_t kKeyOffset = 6;
// Three 16-bit words take 6 bytes and the key's 15 characters with their zero take 32, which ends
// at 38; the value starts at the next multiple of four.
constexpr std::size_t kValueOffset = 40;
// Thirteen fields of 4 bytes. Added to the value offset, 40 + 52 gives the 92 of
// kVersionBlockSize.
constexpr std::uint16_t kValueLength = 52;
constexpr std::uint32_t kStructureVersion = 0x00010000;
constexpr std::uint32_t kFlagsMask = 0x3F;
constexpr std::uint32_t kOsNtWindows32 = 0x00040004;
constexpr std::uint32_t kTypeLibrary = 2;

std::uint32_t high_low(std::uint16_t high, std::uint16_t low) {
    // Widened before the shift so that a high part of 0x8000 or more does not shift into the sign
    // bit of an int. Version 1.29 gives 0x0001001D.
    return static_cast<std::uint32_t>(high) << 16 | low;
}

// The version table of the loaded module whose file is `file`.
const VersionResource* version_of(std::string_view file, std::string_view call) {
    // Both sides go through full_path before they are compared. If the wanted path cannot be
    // resolved, no module is searched and the failure below is recorded.
    const auto wanted = full_path(file);
    const VersionResource* found = nullptr;
    if (wanted) {
        found = detail::tables_of<VersionResource>().find_in_any(
            [&](ModuleHandle module, const VersionResource&) {
                const auto path = module_path_of(reinterpret_cast<const void*>(module));
                // A module whose path is unknown is passed over, and the search goes on with the
                // next.
                if (!path) return false;
                const auto full = full_path(*path);
                return full && *full == *wanted;
            });
    }
    if (found == nullptr) {
        detail::record_failure(call, file, Win32Error::kResourceTypeNotFound,
                               "no loaded module of that file has a version table");
    }
    return found;
}

FixedFileInfo fixed_of(const VersionResource& version) {
    // The fields not set below, which are flags, subtype and both dates, keep their default of 0.
    FixedFileInfo info;
    info.signature = kFixedFileInfoSignature;
    info.structure_version = kStructureVersion;
    info.file_version_ms = high_low(version.file_version.major, version.file_version.minor);
    info.file_version_ls = high_low(version.file_version.build, version.file_version.revision);
    info.product_version_ms =
        high_low(version.product_version.major, version.product_version.minor);
    info.product_version_ls =
        high_low(version.product_version.build, version.product_version.revision);
    info.flags_mask = kFlagsMask;
    info.os = kOsNtWindows32;
    info.type = kTypeLibrary;
    return info;
}

// The thirteen fields in their order, for writing and reading alike.
template <class Info, class Visit>
void each_field(Info& info, Visit visit) {
    // This order is the layout of the block, so moving an entry changes what is written and what
    // is read. Info is deduced as const when writing, which makes the visited fields read-only.
    for (auto* field :
         {&info.signature, &info.structure_version, &info.file_version_ms, &info.file_version_ls,
          &info.product_version_ms, &info.product_version_ls, &info.flags_mask, &info.flags,
          &info.os, &info.type, &info.subtype, &info.date_ms, &info.date_ls}) {
        visit(*field);
    }
}

}  // namespace

std::uint32_t get_file_version_info_size(std::string_view file, std::uint32_t* handle) {
    if (handle != nullptr) *handle = 0;
    return version_of(file, "GetFileVersionInfoSize") != nullptr ? kVersionBlockSize : 0;
}

bool get_file_version_info(std::string_view file, std::uint32_t, std::span<std::uint8_t> block) {
    const VersionResource* version = version_of(file, "GetFileVersionInfo");
    if (version == nullptr) return false;
    // Checked before the first store, so a block that is too small is left untouched.
    if (block.size() < kVersionBlockSize) {
        detail::record_failure("GetFileVersionInfo", file, Win32Error::kInvalidParameter,
                               "the block is smaller than the version block");
        return false;
    }
    std::uint8_t* out = block.data();
    // The zeros also supply the key's terminator and the padding before the value, which are not
    // stored separately.
    std::fill_n(out, kVersionBlockSize, std::uint8_t{0});
    store_le16(out, kVersionBlockSize);
    store_le16(out + 2, kValueLength);
    store_le16(out + 4, 0);
    for (std::size_t i = 0; i < kVersionKey.size(); ++i) {
        store_le16(out + kKeyOffset + 2 * i, static_cast<std::uint8_t>(kVersionKey[i]));
    }
    std::uint8_t* at = out + kValueOffset;
    const FixedFileInfo info = fixed_of(*version);
    // The cursor is captured by reference so that it moves on 4 bytes with each field.
    each_field(info, [&at](std::uint32_t value) {
        store_le32(at, value);
        at += 4;
    });
    return true;
}

Result<FixedFileInfo> ver_query_value(std::span<const std::uint8_t> block,
                                      std::string_view sub_block) {
    // The literal is a single backslash, the name of the root block.
    if (sub_block != "\\") {
        return detail::record_failure("VerQueryValue", sub_block, Win32Error::kResourceTypeNotFound,
                                      "only the root block is kept");
    }
    const auto bad = [] {
        return detail::record_failure("VerQueryValue", "\\", Win32Error::kBadFormat,
                                      "not a version block");
    };
    const std::uint8_t* in = block.data();
    // The size test comes first because the loads after it read from the block. A stated length
    // above 92 is accepted as long as the block really holds that many bytes.
    if (block.size() < kVersionBlockSize || load_le16(in) < kVersionBlockSize ||
        load_le16(in) > block.size() || load_le16(in + 2) != kValueLength ||
        load_le16(in + 4) != 0) {
        return bad();
    }
    // Runs one step past the key, to i = 15, so that the terminating zero at offset 36 is checked
    // too and a longer key is refused.
    for (std::size_t i = 0; i <= kVersionKey.size(); ++i) {
        const std::uint16_t wanted =
            i < kVersionKey.size() ? static_cast<std::uint8_t>(kVersionKey[i]) : 0;
        if (load_le16(in + kKeyOffset + 2 * i) != wanted) return bad();
    }
    FixedFileInfo info;
    const std::uint8_t* at = in + kValueOffset;
    each_field(info, [&at](std::uint32_t& value) {
        value = load_le32(at);
        at += 4;
    });
    if (info.signature != kFixedFileInfoSignature) return bad();
    return info;
}

}  // namespace platform
