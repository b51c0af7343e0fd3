// The two file-access sets (C streams of platform::open_stream; the Windows calls over
// platform::File), their selection by the platform's version word, and the reads that turn
// little-endian numbers into host order.
#include <cstdio>
#include <cstring>
#include <new>

#include "msgfile/xmf_state.h"
#include "platform/endian.h"
#include "platform/file.h"
#include "platform/file_stream.h"
#include "platform/os_version.h"
#include "platform/path.h"

namespace xmf_detail {

// The extern gives the constant external linkage; a const at namespace scope would otherwise be
// visible in this source file only.
extern const char kBioId[] = "$Id: xmf_bio.cpp 1.5 2026/12/16 18:45:00 quill Exp $";

namespace {

// ---- C streams, the set of Windows NT ----

std::FILE* stream(XmfFile* file) {
    // XmfFile has no definition here, so a handle is just a disguised pointer. This cast is valid
    // only for handles that stream_open made.
    return reinterpret_cast<std::FILE*>(file);
}

// A null stream stays null through the cast, and xmf_open turns it into error 1.
XmfFile* stream_open(const char* path) {
    return reinterpret_cast<XmfFile*>(
        platform::open_stream(platform::native_path(path).c_str(), "rb"));
}
int stream_close(XmfFile* file) {
    return std::fclose(stream(file));
}
// Size comes before count, as in fread; xmf_read_array takes the two the other way round.
std::size_t stream_read(XmfFile* file, void* buffer, std::size_t size, std::size_t count) {
    return std::fread(buffer, size, count, stream(file));
}
int stream_seek(XmfFile* file, std::int64_t offset, int whence) {
    return fseeko(stream(file), static_cast<off_t>(offset), whence);
}
std::int64_t stream_tell(XmfFile* file) {
    return ftello(stream(file));
}

// ---- Windows calls (OpenFile, _lclose, _lread, _llseek), the set of Windows 95 and Win32s ----

// The handle record xmf_lopen allocates.
struct WindowsHandle {
    // The file is an object rather than a pointer, so it needs a heap record whose address can
    // serve as the XmfFile handle.
    platform::File file;
};

platform::File& windows_file(XmfFile* file) {
    return reinterpret_cast<WindowsHandle*>(file)->file;
}

// Null stands for a refused open as well as for a failed allocation, so the caller reports both as
// error 1.
XmfFile* xmf_lopen(const char* path) {
    auto opened = platform::File::open(path, platform::FileAccess::kRead,
                                       platform::Disposition::kOpenExisting);
    if (!opened) return nullptr;
    auto* handle = new (std::nothrow) WindowsHandle{std::move(opened.value())};
    return reinterpret_cast<XmfFile*>(handle);
}

// The close result is taken before the record is deleted, and the record goes even when closing
// fails, so the handle must not be used again either way.
int xmf_lclose(XmfFile* file) {
    auto* handle = reinterpret_cast<WindowsHandle*>(file);
    const platform::Win32Error closed = handle->file.close();
    delete handle;
    return closed == platform::Win32Error::kSuccess ? 0 : -1;
}

std::size_t xmf_lread(XmfFile* file, void* buffer, std::size_t size, std::size_t count) {
    // Keeps the division below from dividing by zero.
    if (size == 0) return 0;
    const auto read = windows_file(file).read(buffer, size * count);
    // Turns bytes into whole items, as fread does: 10 bytes read at size 4 give 2, though the file
    // position has also passed the 2 left-over bytes. A failed read counts as 0 items.
    return read ? read.value() / size : 0;
}

int xmf_lseek(XmfFile* file, std::int64_t offset, int whence) {
    // A whence other than SEEK_END and SEEK_CUR is taken as SEEK_SET.
    const platform::SeekOrigin origin = whence == SEEK_END   ? platform::SeekOrigin::kEnd
                                        : whence == SEEK_CUR ? platform::SeekOrigin::kCurrent
                                                             : platform::SeekOrigin::kBegin;
    return windows_file(file).seek(offset, origin) ? 0 : -1;
}

std::int64_t xmf_ltell(XmfFile* file) {
    // Moving by 0 from the current position leaves the file where it is and yields that position.
    const auto position = windows_file(file).seek(0, platform::SeekOrigin::kCurrent);
    return position ? static_cast<std::int64_t>(position.value()) : -1;
}

const XmfFileAccess& stream_file_access() {
    static constexpr XmfFileAccess kSet{stream_open, stream_close, stream_read, stream_seek,
                                        stream_tell};
    return kSet;
}

const XmfFileAccess& windows_file_access() {
    static constexpr XmfFileAccess kSet{xmf_lopen, xmf_lclose, xmf_lread, xmf_lseek, xmf_ltell};
    return kSet;
}

}  // namespace

}  // namespace xmf_detail

using namespace xmf_detail;

// The two sets make handles of different types, so the selection must not change while a file is
// open; xmf_open closes the old file before it calls this.
int xmf_init_io() {
    State& s = state();
    const bool windows_calls = (platform::version_word() & platform::kVersionNotNT) != 0;
    s.io = windows_calls ? windows_file_access() : stream_file_access();
    // The numbers are decoded byte by byte whatever the host's order; an order that is neither
    // little- nor big-endian is still refused, as the file's readers promise.
    const std::uint16_t probe = 0x1234;
    std::uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0x34 || first == 0x12 ? 0 : -1;
}

const XmfFileAccess& xmf_file_access() {
    return state().io;
}

// On a result other than 1 the value must not be used: it may be untouched or hold part of the
// bytes.
std::size_t xmf_read_u16(XmfFile* file, std::uint16_t* value) {
    return xmf_read_array(file, value, 1, sizeof *value);
}

std::size_t xmf_read_u32(XmfFile* file, std::uint32_t* value) {
    return xmf_read_array(file, value, 1, sizeof *value);
}

// Converts in place, so the buffer needs room for count times item_size bytes but no alignment,
// since values are stored with memcpy. Only the whole items read are converted: the bytes 34 12
// become the number 0x1234. Single bytes need no conversion, and any other unsupported size gives
// 0 before the file is touched.
std::size_t xmf_read_array(XmfFile* file, void* items, std::size_t count, std::size_t item_size) {
    if (item_size != 1 && item_size != 2 && item_size != 4 && item_size != 8) return 0;
    const std::size_t read = state().io.read(file, items, item_size, count);
    auto* bytes = static_cast<std::uint8_t*>(items);
    for (std::size_t i = 0; i < read && item_size > 1; ++i) {
        std::uint8_t* item = bytes + i * item_size;
        if (item_size == 2) {
            const std::uint16_t v = platform::load_le16(item);
            std::memcpy(item, &v, sizeof v);
        } else if (item_size == 4) {
            const std::uint32_t v = platform::load_le32(item);
            std::memcpy(item, &v, sizeof v);
        } else {
            const std::uint64_t v = platform::load_le64(item);
            std::memcpy(item, &v, sizeof v);
        }
    }
    return read;
}

// Works backwards from the end of the file, where a length and a tag follow the block. With a
// 7-byte trailer, a 1007-byte file and a length of 600, the block may take up to 1000 bytes and
// starts at 1007 - 7 - 600 = 400. s.path must already be set, because error 4 quotes it.
int xmf_find_block(XmfFile* file, std::int64_t* base) {
    State& s = state();
    const XmfFileAccess& io = s.io;
    // Stays -1 when the seek fails, so the size test below rejects the file without another read.
    std::int64_t size = -1;
    if (io.seek(file, 0, SEEK_END) == 0) size = io.tell(file);
    const auto trailer = static_cast<std::int64_t>(xmx::kTrailerSize);
    std::uint32_t length = 0;
    std::uint8_t tag[sizeof xmx::kTag] = {};
    bool found = size >= trailer && io.seek(file, size - trailer, SEEK_SET) == 0 &&
                 xmf_read_u32(file, &length) == 1 &&
                 xmf_read_array(file, tag, sizeof tag, 1) == sizeof tag && length > 0 &&
                 length <= size - trailer;
    for (std::size_t i = 0; found && i < sizeof tag; ++i) {
        found = xmx::tag_decode(tag[i]) == static_cast<std::uint8_t>(xmx::kTag[i]);
    }
    if (!found) {
        xmf_error(4, s.path.c_str());
        return -1;
    }
    // xmf_read_header checks the table bounds against this length, so this step has to come first.
    s.block_length = length;
    *base = size - trailer - length;
    return 0;
}

// The reads follow the order of the fields in the file, and the first short one stops the chain.
// The description and second name are read only to move past them. The numbers go straight into
// the state, while the two names wait in locals until the checks pass.
int xmf_read_header(XmfFile* file) {
    State& s = state();
    char description[xmx::kDescriptionSize];
    char second_name[xmx::kSecondNameSize];
    char charset[xmx::kCharSetNameSize];
    char language[xmx::kLanguageSize];
    std::uint16_t version = 0;
    if (xmf_read_array(file, description, sizeof description, 1) != sizeof description ||
        xmf_read_array(file, second_name, sizeof second_name, 1) != sizeof second_name ||
        xmf_read_array(file, charset, sizeof charset, 1) != sizeof charset ||
        xmf_read_array(file, language, sizeof language, 1) != sizeof language ||
        xmf_read_u16(file, &version) != 1 ||
        xmf_read_array(file, s.numbers.data(), s.numbers.size(), sizeof s.numbers[0]) !=
            s.numbers.size()) {
        xmf_error(11);
        return -1;
    }
    // The tables the library allocates must lie inside the block, so a damaged count cannot
    // ask for more memory than the file holds.
    const std::uint64_t table_bytes =
        std::uint64_t{s.numbers[xmx::kN6ModuleCount]} * xmx::kModuleEntrySize +
        std::uint64_t{s.numbers[xmx::kN9EntryCount]} * xmx::kMessageEntrySize;
    // The names need their NUL because xmf_file_info hands them out as C strings, and
    // xmf_get_message divides by the messages per entry.
    const bool sound = version == xmx::kFormatVersion &&
                       std::memchr(charset, 0, sizeof charset) != nullptr &&
                       std::memchr(language, 0, sizeof language) != nullptr &&
                       s.numbers[xmx::kN8MessagesPerEntry] != 0 &&
                       s.numbers[xmx::kN7ModuleTableOffset] + table_bytes <=
                           static_cast<std::uint64_t>(s.block_length);
    if (!sound) {
        xmf_error(15);
        return -1;
    }
    std::memcpy(s.charset, charset, sizeof charset);
    std::memcpy(s.language, language, sizeof language);
    return 0;
}

// Both vectors must already have their final sizes, which decide how much is read. An entry's
// block and block_size are left alone, so on a budget flush pinned entries keep their copies until
// xmf_restore_pinned marks them loaded again. After an error nothing more is touched, since the
// callback may have closed the library.
int xmf_read_tables(XmfFile* file) {
    State& s = state();
    std::vector<std::uint8_t> bytes(s.modules.size() * xmx::kModuleEntrySize);
    if (xmf_read_array(file, bytes.data(), bytes.size(), 1) != bytes.size()) {
        xmf_error(12);
        return -1;
    }
    for (std::size_t i = 0; i < s.modules.size(); ++i) {
        const std::uint8_t* field = bytes.data() + i * xmx::kModuleEntrySize;
        // A count with the top bit set becomes negative, and xmf_get_message then answers every
        // positive number with error 7.
        s.modules[i].count = static_cast<std::int16_t>(platform::load_le16(field));
        s.modules[i].first_entry = platform::load_le32(field + 2);
    }
    // The message table directly follows the module table, so no seek is needed. By now the module
    // table is already replaced, even if this read fails.
    bytes.resize(s.entries.size() * xmx::kMessageEntrySize);
    if (xmf_read_array(file, bytes.data(), bytes.size(), 1) != bytes.size()) {
        xmf_error(13);
        return -1;
    }
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        const std::uint8_t* field = bytes.data() + i * xmx::kMessageEntrySize;
        XmxMessageEntry& entry = s.entries[i];
        // A loaded bit taken from the file would claim a copy that is not in memory, and the
        // lookup would then search a null block.
        entry.flags = platform::load_le16(field) & static_cast<std::uint16_t>(~xmx::kEntryLoaded);
        // Read as signed, so 0xFFFF becomes -1 and load_entry refuses it with error 15.
        entry.length = static_cast<std::int16_t>(platform::load_le16(field + 2));
        entry.offset = platform::load_le32(field + 4);
    }
    return 0;
}
