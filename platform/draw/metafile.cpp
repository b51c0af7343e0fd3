// Metafile contexts and metafiles: creating, closing, copying, deleting, reading and writing
// their bytes, and the comment escape.
#include "platform/draw/metafile.h"

#include <memory>

#include "platform/draw/gdi_log.h"
#include "platform/draw/metafile_recording.h"
#include "platform/endian.h"
#include "platform/file.h"

namespace platform {
namespace {

// Turns the records gathered by a recording context into metafile bytes and keeps those bytes in
// the GDI state under a handle. Closing, copying and setting bits all end in add_metafile, the one
// place here that stores a metafile; get_metafile reaches it through set_metafile_bits, so bytes
// from a file pass the same check as bytes from a caller. The tables of contexts and metafiles are
// shared and reached through detail::GdiLock, while file work runs after that lock's scope has
// ended. Stored bytes are held by shared pointers, so a lookup already made outlives a later
// deletion.
constexpr std::uint16_t kMemoryMetafile = 1;
constexpr std::uint16_t kDiskMetafile = 2;
// A file larger than this is no metafile of ours (its size field counts 32-bit words of 16 bits).
constexpr std::uint64_t kLargestMetafile = std::uint64_t{1} << 31;

Result<Metafile> add_metafile(std::vector<std::uint8_t> bytes) {
    detail::GdiLock state;
    const std::uint32_t handle = state->next_handle++;
    state->metafiles.emplace(handle, std::make_shared<detail::MetafileData>(
                                         detail::MetafileData{std::move(bytes)}));
    return Metafile{handle};
}

// The lock covers only the lookup; callers then read the bytes through the returned pointer
// without it. An unknown handle gives null.
std::shared_ptr<detail::MetafileData> find_metafile(Metafile metafile) {
    detail::GdiLock state;
    const auto found = state->metafiles.find(static_cast<std::uint32_t>(metafile));
    return found != state->metafiles.end() ? found->second : nullptr;
}

// kCreateAlways replaces a file already there. The result of close is returned as well, so an
// error that shows only at closing still counts as a failed write.
Win32Error write_file(std::string_view path, const std::vector<std::uint8_t>& bytes) {
    auto file = File::open(path, FileAccess::kReadWrite, Disposition::kCreateAlways, kShareRead);
    if (!file.ok()) return file.error();
    auto written = file.value().write(bytes.data(), bytes.size());
    if (!written.ok()) return written.error();
    return file.value().close();
}

// The bytes with the header's type set.
std::vector<std::uint8_t> typed(std::vector<std::uint8_t> bytes, std::uint16_t type) {
    // The vector came in by value, so a metafile being copied keeps its own type.
    store_le16(bytes.data(), type);
    return bytes;
}

bool well_formed(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMetafileHeaderSize) return false;
    const std::uint16_t type = load_le16(bytes.data());
    const std::uint16_t version = load_le16(bytes.data() + 4);
    if ((type != kMemoryMetafile && type != kDiskMetafile) || load_le16(bytes.data() + 2) != 9 ||
        (version != 0x100 && version != 0x300)) {
        return false;
    }
    std::size_t at = kMetafileHeaderSize;
    while (at + 6 <= bytes.size()) {
        const std::span<const std::uint8_t> record = bytes.subspan(at);
        // Widened to 64 bits before doubling: a size of 0x80000000 words would wrap to 0 in 32
        // bits.
        const std::uint64_t length = std::uint64_t{meta_record_words(record)} * 2;
        // Six bytes hold just the size and the function. A smaller length must be refused, since a
        // length of 0 would keep the walk at the same place for ever.
        if (length < 6 || length > record.size()) return false;
        if (meta_record_function(record) == meta_function::kEof) return true;
        at += static_cast<std::size_t>(length);
    }
    // Without an end record the last record must stop exactly at the end: the 18-byte header alone
    // passes, but four stray bytes after it fail.
    return at == bytes.size();
}

}  // namespace

std::uint32_t meta_record_words(std::span<const std::uint8_t> record) {
    return load_le32(record.data());
}
std::uint16_t meta_record_function(std::span<const std::uint8_t> record) {
    return load_le16(record.data() + 4);
}
// Parameters follow the 4-byte size and 2-byte function, so parameter 3 is at byte 12. None of
// these three readers checks the length; the caller must know that the record reaches that far.
std::uint16_t meta_record_param(std::span<const std::uint8_t> record, std::size_t index) {
    return load_le16(record.data() + 6 + 2 * index);
}

Result<DeviceContext> create_metafile(std::string_view path) {
    detail::GdiLock state;
    detail::DcData dc = detail::surface_context(*state, detail::DcKind::kMetafile,
                                                std::make_shared<detail::Surface>(1, 1, 32));
    // A non-null recording is what marks a metafile context for close_metafile, metafile_comment
    // and is_metafile_dc. The path is only stored here, so one that cannot be written shows its
    // error at closing.
    dc.metafile = std::make_shared<detail::MetafileRecording>();
    dc.metafile->path = std::string(path);
    const DeviceContext handle = detail::add_context(*state, std::move(dc));
    log_gdi_call("CreateMetaFile", {handle_number(handle)});
    return handle;
}

Result<Metafile> close_metafile(DeviceContext handle) {
    log_gdi_call("CloseMetaFile", {handle_number(handle)});
    std::shared_ptr<detail::MetafileRecording> recording;
    {
        detail::GdiLock state;
        detail::DcData* dc = detail::find_dc(*state, handle);
        if (dc == nullptr || dc->metafile == nullptr) return detail::invalid_handle("CloseMetaFile");
        // The recording is shared out before the context is erased, as the bytes are still to be
        // built from it. The context is gone from here on, even if writing the file then fails.
        recording = dc->metafile;
        state->contexts.erase(static_cast<std::uint32_t>(handle));
    }
    const bool disk = !recording->path.empty();
    std::vector<std::uint8_t> bytes =
        detail::finished_metafile(*recording, disk ? kDiskMetafile : kMemoryMetafile);
    if (disk) {
        const Win32Error written = write_file(recording->path, bytes);
        if (written != Win32Error::kSuccess) return written;
    }
    return add_metafile(std::move(bytes));
}

Result<Metafile> copy_metafile(Metafile metafile, std::string_view path) {
    const auto data = find_metafile(metafile);
    if (data == nullptr) return detail::invalid_handle("CopyMetaFile");
    if (path.empty()) return add_metafile(typed(data->bytes, kMemoryMetafile));
    std::vector<std::uint8_t> bytes = typed(data->bytes, kDiskMetafile);
    const Win32Error written = write_file(path, bytes);
    if (written != Win32Error::kSuccess) return written;
    return add_metafile(std::move(bytes));
}

Win32Error delete_metafile(Metafile metafile) {
    detail::GdiLock state;
    if (state->metafiles.erase(static_cast<std::uint32_t>(metafile)) == 0) {
        return detail::invalid_handle("DeleteMetaFile");
    }
    return Win32Error::kSuccess;
}

Result<Metafile> get_metafile(std::string_view path) {
    auto file = File::open(path, FileAccess::kRead, Disposition::kOpenExisting, kShareRead);
    if (!file.ok()) return file.error();
    const auto size = file.value().size();
    if (!size.ok()) return size.error();
    if (size.value() > kLargestMetafile) return Win32Error::kBadFormat;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.value()));
    const auto read = file.value().read(bytes.data(), bytes.size());
    if (!read.ok()) return read.error();
    // The read may give fewer bytes than the size asked for; the zero-filled rest must not be
    // taken for records.
    bytes.resize(read.value());
    return set_metafile_bits(bytes);
}

Result<std::vector<std::uint8_t>> metafile_bits(Metafile metafile) {
    const auto data = find_metafile(metafile);
    if (data == nullptr) return detail::invalid_handle("GetMetaFileBitsEx");
    return data->bytes;
}

Result<Metafile> set_metafile_bits(std::span<const std::uint8_t> bytes) {
    if (!well_formed(bytes)) return Win32Error::kBadFormat;
    return add_metafile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

Win32Error metafile_comment(DeviceContext handle, std::span<const std::uint8_t> bytes) {
    detail::GdiLock state;
    detail::DcData* dc = detail::find_dc(*state, handle);
    if (dc == nullptr) return detail::invalid_handle("Escape");
    if (dc->metafile == nullptr) return Win32Error::kNotSupported;
    // The byte count is stored in one 16-bit parameter.
    if (bytes.size() > 0xFFFF) return detail::invalid_parameter("Escape", "comment too long");
    std::vector<std::uint16_t> params = {kMfComment, static_cast<std::uint16_t>(bytes.size())};
    // Bytes are packed in pairs, low byte first, and an odd last byte gets a zero above it: 41 42
    // 43 (hex) become the parameters 15, 3, 0x4241, 0x0043. The count stays 3, so a reader can
    // tell the padding from the data.
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint8_t high = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        params.push_back(static_cast<std::uint16_t>(bytes[i] | (high << 8)));
    }
    detail::record_words(*dc, meta_function::kEscape, params);
    return Win32Error::kSuccess;
}

bool is_metafile_dc(DeviceContext handle) {
    detail::GdiLock state;
    const detail::DcData* dc = detail::find_dc(*state, handle);
    return dc != nullptr && dc->metafile != nullptr;
}

}  // namespace platform
