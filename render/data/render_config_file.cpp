// render.cfg: its name, checksum, reading and writing.
#include <cstdio>
#include <cstring>

#include "platform/endian.h"
#include "platform/path.h"
#include "render/data/render_config.h"
#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
// Keeps the device choices and flags of render.cfg in one shared RenderConfig and moves them to
// and from a fixed-size binary record. Reading accepts the bytes only when length, signature,
// checksum, mark, version and both device indices hold, and fills the config only after that.
// Saving writes the fields back into the kept record, so bytes that no field covers go out as they
// were read. The config's file_name must be set before reading, saving or deleting, since
// rcfg_file_name only returns the path.
constexpr char kSignature[] = "Talvo_RENDER";
// Byte offsets into the record, whose numbers are 16-bit little-endian words. The checksum covers
// bytes 0 to 1509 and sits right behind them at 1510.
constexpr std::size_t kMarkAt = 32, kVersionAt = 34, kDisplayAt = 36, kHardcopyAt = 710;
constexpr std::size_t kHostPathAt = 1504, kFlagAAt = 1506, kFlagBAt = 1508, kChecksumAt = 1510;
constexpr unsigned char kMark = 0x49;
constexpr std::uint16_t kVersion = 6;
constexpr std::size_t kCurrentFolderLimit = 89;

// Names are built and kept with backslashes; they are turned just before each file call, and the
// stored name stays as it is.
std::string native(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

std::uint16_t word_at(const unsigned char* record, std::size_t at) {
    return platform::load_le16(record + at);
}
}  // namespace

RenderConfig& rcfg_state() {
    static RenderConfig config;
    return config;
}

// Each step rotates the sum left by 5 bits and mixes in the byte times 8. For the single byte
// 0x01, 0xBEAD rotates to 0xD5B7 and the exclusive or with 0x0008 gives 0xD5BF.
std::uint16_t rcfg_checksum(const unsigned char* bytes, int count) {
    std::uint16_t h = 0xBEAD;
    for (int i = 0; i < count; ++i) {
        // The byte counts as signed: 0xFF adds 0xFFF8, not 0x07F8, so a change here would make
        // existing files fail their checksum.
        const auto b = static_cast<std::int8_t>(bytes[i]);
        const auto rotated = static_cast<std::uint16_t>((h << 5) | (h >> 11));
        h = static_cast<std::uint16_t>(rotated ^ static_cast<std::uint16_t>(b * 8));
    }
    return h;
}

std::string rcfg_file_name() {
    RenderConfig& config = rcfg_state();
    config.name_from_setting = false;
    std::string folder;
    char found[512];
    if (const char* setting = host_getenv_str("RENDERCFG")) {
        folder = setting;
        if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
        config.name_from_setting = true;
    } else if (file_find_on_env_path("librender.so", found, sizeof found) == RTNORM) {
        folder = found;
        // The separator stays. With none in the name, npos + 1 wraps to 0, the folder becomes
        // empty and the bare "render.cfg" is returned.
        folder.erase(folder.find_last_of("/\\") + 1);
    } else if (const auto here = platform::full_path("."); here.ok()) {
        folder = here->substr(0, kCurrentFolderLimit) + '\\';
    }
    return folder + "render.cfg";
}

void rcfg_store_fields(unsigned char* record) {
    const RenderConfig& config = rcfg_state();
    // Clears 13 bytes, the 12 letters and the terminator that ends the comparison in rcfg_read.
    std::memset(record, 0, std::strlen(kSignature) + 1);
    std::memcpy(record, kSignature, std::strlen(kSignature));
    record[kMarkAt] = kMark;
    platform::store_le16(record + kVersionAt, kVersion);
    platform::store_le16(record + kDisplayAt, static_cast<std::uint16_t>(config.display_index));
    platform::store_le16(record + kHardcopyAt, static_cast<std::uint16_t>(config.hardcopy_index));
    platform::store_le16(record + kHostPathAt, config.host_path ? 1 : 0);
    platform::store_le16(record + kFlagAAt, config.flag_a ? 1 : 0);
    platform::store_le16(record + kFlagBAt, config.flag_b ? 1 : 0);
    // Must come last, because the sum runs over every byte stored above.
    platform::store_le16(record + kChecksumAt,
                         rcfg_checksum(record, static_cast<int>(kChecksumAt)));
}

int rcfg_read() {
    RenderConfig& config = rcfg_state();
    std::FILE* file = std::fopen(native(config.file_name).c_str(), "rb");
    if (file == nullptr) {
        return 0;
    }
    unsigned char bytes[kRenderConfigSize];
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        rnd_fatal(rnd_message(62, 35));
    }
    // A short file is damaged like one with a wrong checksum: asked for again at load.
    if (got != sizeof bytes || std::strncmp(reinterpret_cast<char*>(bytes), kSignature, 32) != 0 ||
        word_at(bytes, kChecksumAt) != rcfg_checksum(bytes, static_cast<int>(kChecksumAt)) ||
        bytes[kMarkAt] != kMark || word_at(bytes, kVersionAt) != kVersion ||
        word_at(bytes, kDisplayAt) >= kDisplayDeviceCount ||
        word_at(bytes, kHardcopyAt) >= kHardcopyDeviceCount) {
        return 0;
    }
    // The whole record is kept, not just the parsed fields, so that rcfg_save can write the other
    // bytes back.
    std::memcpy(config.record, bytes, sizeof bytes);
    config.display_index = word_at(bytes, kDisplayAt);
    config.hardcopy_index = word_at(bytes, kHardcopyAt);
    config.host_path = word_at(bytes, kHostPathAt) != 0;
    config.flag_a = word_at(bytes, kFlagAAt) != 0;
    config.flag_b = word_at(bytes, kFlagBAt) != 0;
    return 1;
}

void rcfg_save() {
    RenderConfig& config = rcfg_state();
    rcfg_store_fields(config.record);
    std::FILE* file = std::fopen(native(config.file_name).c_str(), "wb");
    const bool written = file != nullptr &&
                         std::fwrite(config.record, 1, kRenderConfigSize, file) == kRenderConfigSize;
    // Closing flushes buffered data, so a full disk may show up only here.
    if (file != nullptr && std::fclose(file) != 0) {
        rnd_fatal(rnd_message(62, 34));
    }
    if (!written) {
        rnd_fatal(rnd_message(62, 34));
    }
}

void rcfg_delete() {
    // The result is ignored, so a file that does not exist is no error.
    std::remove(native(rcfg_state().file_name).c_str());
}
