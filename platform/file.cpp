// File over a POSIX descriptor, and the free functions on file names.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// The open(2) flags of an access and a creation disposition.
int open_flags(FileAccess access, Disposition disposition) {
    int flags = O_CLOEXEC;  // Not inherited by programs the process starts, as the original's
                            // handles are not by default.
    flags |= access == FileAccess::kReadWrite ? O_RDWR : O_RDONLY;
    switch (disposition) {
        case Disposition::kOpenExisting:
            break;  // Neither create nor truncate: a missing file fails.
        case Disposition::kCreateAlways:
            flags |= O_CREAT | O_TRUNC;  // Create if missing; empty it if it exists.
            break;
        case Disposition::kCreateNew:
            flags |= O_CREAT | O_EXCL;  // Create; fail if it exists.
            break;
        case Disposition::kOpenAlways:
            flags |= O_CREAT;  // Create if missing; keep it as it is if it exists.
            break;
        case Disposition::kTruncateExisting:
            flags |= O_TRUNC;  // Empty it; a missing file fails.
            break;
    }
    return flags;
}

constexpr mode_t kCreateMode = 0666;  // less the umask: a normal file

int open_descriptor(const std::string& path, int flags) {
    return retry_on_eintr([&] { return syscalls().open(path.c_str(), flags, kCreateMode); });
}

// Opens with `flags`; `existed` tells whether the file was there. A disposition that may create
// opens the existing file first and creates exclusively only when it is missing, so the answer
// is exact even while another process creates or deletes the file.
int open_reporting_existence(const std::string& path, int flags, bool& existed) {
    if ((flags & O_CREAT) == 0 || (flags & O_EXCL) != 0) {
        existed = (flags & O_CREAT) == 0;
        return open_descriptor(path, flags);
    }
    for (;;) {
        int fd = open_descriptor(path, flags & ~O_CREAT);
        if (fd >= 0 || errno != ENOENT) {
            existed = true;
            return fd;
        }
        fd = open_descriptor(path, flags | O_EXCL);
        if (fd >= 0 || errno != EEXIST) {
            existed = false;
            return fd;
        }
    }
}

// The share mode's write part, kept between all openers of a file through an
// open-file-description lock on one byte past every range file_lock.h can lock: an open that
// denies writing holds a read lock on it for as long as it is open, and an open for writing is
// refused while another description holds one.
constexpr off_t kShareByte = INT64_MAX;

struct flock share_byte(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kShareByte;
    range.l_len = 1;
    range.l_pid = 0;  // required for open-file-description locks
    return range;
}

// Whether another opener of the file denies writing; errno set when the question fails.
Result<bool> writing_denied(int fd) {
    struct flock range = share_byte(F_WRLCK);
    if (retry_on_eintr([&] { return syscalls().fcntl_lock(fd, F_OFD_GETLK, &range); }) != 0) {
        return Win32Error::kGenFailure;
    }
    return range.l_type != F_UNLCK;
}

int deny_writing(int fd) {
    struct flock range = share_byte(F_RDLCK);
    return retry_on_eintr([&] { return syscalls().fcntl_lock(fd, F_OFD_SETLK, &range); });
}

}  // namespace

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, kInvalidDescriptor)),
      path_(std::move(other.path_)),
      access_(other.access_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (is_open()) close();
        fd_ = std::exchange(other.fd_, kInvalidDescriptor);
        path_ = std::move(other.path_);
        access_ = other.access_;
    }
    return *this;
}

File::~File() {
    if (is_open()) close();
}

Result<File> File::open(std::string_view name, FileAccess access, Disposition disposition,
                        unsigned share) {
    std::string path = native_path(name);
    if (disposition == Disposition::kTruncateExisting && access != FileAccess::kReadWrite) {
        return detail::record_failure("open", path, Win32Error::kInvalidParameter,
                                      "truncating needs write access");
    }
    // A file opened for writing is emptied only once no other opener is found to deny writing
    // to it (a reader empties it as it opens, as before).
    const int flags = open_flags(access, disposition);
    const bool truncate_later = access == FileAccess::kReadWrite && (flags & O_TRUNC) != 0;
    bool existed = false;
    const int fd =
        open_reporting_existence(path, truncate_later ? flags & ~O_TRUNC : flags, existed);
    if (fd < 0) return detail::record_errno_failure("open", path, errno);
    File file(fd, std::move(path), access);

    struct stat status {};
    if (syscalls().fstat(fd, &status) != 0) {
        return detail::record_errno_failure("fstat", file.path_, errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return detail::record_failure("open", file.path_, Win32Error::kAccessDenied,
                                      "is a directory");
    }
    if (access == FileAccess::kReadWrite) {
        const Result<bool> denied = writing_denied(fd);
        if (!denied) return detail::record_errno_failure("fcntl", file.path_, errno);
        if (*denied) {
            return detail::record_failure("open", file.path_, Win32Error::kSharingViolation,
                                          "another opener denies writing");
        }
    }
    if (truncate_later && existed && syscalls().ftruncate(fd, 0) != 0) {
        return detail::record_errno_failure("ftruncate", file.path_, errno);
    }
    if ((share & kShareWrite) == 0 && deny_writing(fd) != 0) {
        return detail::record_errno_failure("fcntl", file.path_, errno);
    }
    const bool reports_existence =
        disposition == Disposition::kCreateAlways || disposition == Disposition::kOpenAlways;
    set_last_error(reports_existence && existed ? Win32Error::kAlreadyExists
                                                : Win32Error::kSuccess);
    return file;
}

Result<std::size_t> File::read(void* buffer, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            retry_on_eintr([&] { return syscalls().read(fd_, bytes + done, count - done); });
        if (got < 0) return detail::record_errno_failure("read", path_, errno);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

Result<std::size_t> File::write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put =
            retry_on_eintr([&] { return syscalls().write(fd_, bytes + done, count - done); });
        if (put < 0) return detail::record_errno_failure("write", path_, errno);
        done += static_cast<std::size_t>(put);
    }
    return done;
}

Result<std::uint64_t> File::seek(std::int64_t distance, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::kBegin     ? SEEK_SET
                       : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                        : SEEK_END;
    const off_t position = syscalls().lseek(fd_, distance, whence);
    if (position < 0) return detail::record_errno_failure("lseek", path_, errno);
    return static_cast<std::uint64_t>(position);
}

Result<std::uint64_t> File::tell() const {
    const off_t position = syscalls().lseek(fd_, 0, SEEK_CUR);
    if (position < 0) return detail::record_errno_failure("lseek", path_, errno);
    return static_cast<std::uint64_t>(position);
}

Result<std::uint64_t> File::size() const {
    struct stat status {};
    if (syscalls().fstat(fd_, &status) != 0)
        return detail::record_errno_failure("fstat", path_, errno);
    return static_cast<std::uint64_t>(status.st_size);
}

Win32Error File::truncate(std::uint64_t length) {
    if (length > static_cast<std::uint64_t>(INT64_MAX)) {
        return detail::record_failure("ftruncate", path_, Win32Error::kInvalidParameter,
                                      "length beyond the largest offset");
    }
    const auto offset = static_cast<off_t>(length);
    if (retry_on_eintr([&] { return syscalls().ftruncate(fd_, offset); }) != 0) {
        return detail::record_errno_failure("ftruncate", path_, errno);
    }
    if (syscalls().lseek(fd_, offset, SEEK_SET) < 0) {
        return detail::record_errno_failure("lseek", path_, errno);
    }
    return Win32Error::kSuccess;
}

Result<FileTime> File::last_write_time() const {
    struct stat status {};
    if (syscalls().fstat(fd_, &status) != 0)
        return detail::record_errno_failure("fstat", path_, errno);
    return file_time_from_unix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
}

Win32Error File::close() {
    if (!is_open()) {
        return detail::record_failure("close", path_, Win32Error::kInvalidHandle, "not open");
    }
    const int fd = std::exchange(fd_, kInvalidDescriptor);
    // Not retried on EINTR: the descriptor is released whatever close answers.
    if (syscalls().close(fd) != 0 && errno != EINTR) {
        return detail::record_errno_failure("close", path_, errno);
    }
    return Win32Error::kSuccess;
}

Result<std::uint32_t> file_attributes(std::string_view name) {
    const std::string path = native_path(name);
    struct stat status {};
    if (syscalls().stat(path.c_str(), &status) != 0) {
        return detail::record_errno_failure("stat", path, errno);
    }
    std::uint32_t attributes = 0;
    if (S_ISDIR(status.st_mode)) attributes |= kAttributeDirectory;
    if ((status.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
    return attributes == 0 ? kAttributeNormal : attributes;
}

bool file_exists(std::string_view path) {
    return file_attributes(path).ok();
}

bool is_directory(std::string_view path) {
    const auto attributes = file_attributes(path);
    return attributes && (*attributes & kAttributeDirectory) != 0;
}

bool is_read_only(std::string_view path) {
    const auto attributes = file_attributes(path);
    return attributes && (*attributes & kAttributeReadOnly) != 0;
}

Win32Error delete_file(std::string_view name) {
    const std::string path = native_path(name);
    if (syscalls().unlink(path.c_str()) != 0)
        return detail::record_errno_failure("unlink", path, errno);
    return Win32Error::kSuccess;
}

Win32Error move_file(std::string_view from, std::string_view to, bool replace_existing) {
    const std::string source = native_path(from);
    const std::string target = native_path(to);
    const unsigned flags = replace_existing ? 0 : RENAME_NOREPLACE;
    if (syscalls().rename(source.c_str(), target.c_str(), flags) != 0) {
        return detail::record_errno_failure("rename", source, errno, FailedCall::kMove);
    }
    return Win32Error::kSuccess;
}

}  // namespace platform
