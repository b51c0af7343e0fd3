// Files: File, an open file over a descriptor, with the original's open modes, reads, writes,
// position, size, truncation and last-write time; and the free functions on names (delete, move,
// attributes). Byte-range locks are in file_lock.h, directory listings in directory_search.h.
//
// Names go through native_path (path.h): "\" or "/", found case-blind. Failures follow
// error.h: the Win32 error is returned and also kept as the thread's last error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/file_time.h"
#include "platform/path.h"

namespace platform {

enum class FileAccess {
    kRead,       // GENERIC_READ
    kReadWrite,  // GENERIC_READ | GENERIC_WRITE
};

// What open does with a file that exists or not (the original's creation disposition).
enum class Disposition {
    kOpenExisting,      // open it; missing: kFileNotFound
    kCreateAlways,      // create it, or empty the existing one (then last error kAlreadyExists)
    kCreateNew,         // create it; existing: kFileExists
    kOpenAlways,        // open it, or create it when missing (existing: last error kAlreadyExists)
    kTruncateExisting,  // open and empty it; missing: kFileNotFound; needs kReadWrite
};

// Share-mode bits. Their write part is kept between the Files of every thread and process: while
// a File opened without kShareWrite is open, another open of the file for writing (kReadWrite)
// fails with kSharingViolation and leaves the file as it was (nothing created, nothing
// emptied). Reading is never refused, and an open denying writing is not refused for a writer
// that is already open. Files opened by other means than File are not held back.
enum ShareMode : unsigned {
    kShareNone = 0,
    kShareRead = 1,
    kShareWrite = 2,
    kShareDelete = 4,
};

enum class SeekOrigin { kBegin, kCurrent, kEnd };

// An open file, or no file (the invalid value). Move-only; the destructor closes it.
class File {
  public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Opens `path` (CreateFile). On success the last error is kAlreadyExists when kCreateAlways
    // or kOpenAlways found the file there, else kSuccess. A directory cannot be opened
    // (kAccessDenied). The descriptor is not inherited by programs the process starts.
    static Result<File> open(std::string_view path, FileAccess access, Disposition disposition,
                             unsigned share = kShareRead | kShareWrite);

    bool is_open() const { return fd_ != kInvalidDescriptor; }

    // The host path it was opened under (after native_path), and the access it was opened with.
    const std::string& path() const { return path_; }
    FileAccess access() const { return access_; }

    // Reads up to `count` bytes at the position and advances it; fewer only at the end of the
    // file, 0 there.
    Result<std::size_t> read(void* buffer, std::size_t count);

    // Writes all `count` bytes at the position and advances it.
    Result<std::size_t> write(const void* buffer, std::size_t count);

    // Moves the position by `distance` from `origin`; returns the new position from the start.
    // A position before the start gives kInvalidParameter and leaves the position alone.
    Result<std::uint64_t> seek(std::int64_t distance, SeekOrigin origin);
    Result<std::uint64_t> tell() const;
    Result<std::uint64_t> size() const;

    // Moves the position to `length` and ends the file there (SetFilePointer + SetEndOfFile):
    // shortens it, or lengthens it with zero bytes.
    Win32Error truncate(std::uint64_t length);

    Result<FileTime> last_write_time() const;

    // Closes the file; it is then not open. Closing a file that is not open gives
    // kInvalidHandle.
    Win32Error close();

    // The descriptor, for the layer's own services (locks, mappings); kInvalidDescriptor when
    // not open. Code outside platform/ does not use it.
    int native_handle() const { return fd_; }
    static constexpr int kInvalidDescriptor = -1;

  private:
    File(int fd, std::string path, FileAccess access)
        : fd_(fd), path_(std::move(path)), access_(access) {}

    int fd_ = kInvalidDescriptor;
    std::string path_;
    FileAccess access_ = FileAccess::kRead;
};

// File attribute bits, with the original's values.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;  // no write permission for the owner
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeNormal = 0x80;  // a file with no other attribute

// The attributes of an existing file or directory (GetFileAttributes); kFileNotFound or
// kPathNotFound when there is none.
Result<std::uint32_t> file_attributes(std::string_view path);

// Shorthands of file_attributes; false when the name does not exist. They leave the last error
// as file_attributes sets it.
bool file_exists(std::string_view path);  // a file or a directory
bool is_directory(std::string_view path);
bool is_read_only(std::string_view path);

// Deletes a file (DeleteFile); a directory gives kAccessDenied.
Win32Error delete_file(std::string_view path);

// Renames or moves a file (MoveFileEx). An existing target gives kAlreadyExists unless
// `replace_existing`.
Win32Error move_file(std::string_view from, std::string_view to, bool replace_existing = false);

}  // namespace platform
