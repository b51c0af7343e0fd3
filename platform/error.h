// The error contract of the platform layer: Win32-style error numbers, the per-thread last
// error, and Result<T>, the value-or-error that operations return.
//
// Every operation of the layer that fails
//   1. maps the cause to a Win32Error (errno through error_from_errno, the one place that does),
//   2. stores it as the calling thread's last error, with a text naming the call, the path and
//      errno (last_error_text), and
//   3. returns it: as the Win32Error result of an operation without a value, or inside the
//      Result<T> of an operation with one.
// A successful operation leaves the last error alone unless its header says otherwise (an open
// or create that found the object already there reports kAlreadyExists, as the original does).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform {

// Error numbers with the original's values.
enum class Win32Error : std::uint32_t {
    kSuccess = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kNotEnoughMemory = 8,
    kBadEnvironment = 10,
    kBadFormat = 11,
    kNotSameDevice = 17,
    kNoMoreFiles = 18,
    kGenFailure = 31,
    kSharingViolation = 32,
    kLockViolation = 33,
    kHandleEof = 38,
    kNotSupported = 50,
    kFileExists = 80,
    kInvalidParameter = 87,
    kDiskFull = 112,
    kInvalidName = 123,
    kModNotFound = 126,
    kProcNotFound = 127,
    kDirNotEmpty = 145,
    kAlreadyExists = 183,
    kFilenameExcedRange = 206,
    kFileTooLarge = 223,
    kWaitTimeout = 258,
    kNoMoreItems = 259,
    kTooManyPosts = 298,
    kInvalidMessageBoxStyle = 1158,
    kInvalidWindowHandle = 1400,
    kClassAlreadyExists = 1410,
    kClassDoesNotExist = 1411,
    kClassHasWindows = 1412,
    kClipboardNotOpen = 1418,
    kControlIdNotFound = 1421,
    kInvalidThreadId = 1444,
    kResourceTypeNotFound = 1813,
    kResourceNameNotFound = 1814,
    kNotEnoughQuota = 1816,
};

// The symbolic name of an error ("ERROR_FILE_NOT_FOUND"); "ERROR_<number>" for others.
std::string error_name(Win32Error error);

// The kind of call whose errno is mapped, where one errno means different things.
enum class FailedCall {
    kOther,
    kRangeLock,  // a byte-range lock: EAGAIN and EACCES mean another holder has the range
    kMove,       // a move or rename: EEXIST means the target is there (kAlreadyExists)
    kStart,      // starting a program: E2BIG means the environment is too large (kBadEnvironment)
};

// Maps an errno value to its Win32 error:
//   ENOENT                  kFileNotFound, or kPathNotFound when `path` is given and its
//                           directory does not exist
//   ENOTDIR, ELOOP          kPathNotFound
//   EMFILE, ENFILE          kTooManyOpenFiles
//   EACCES, EPERM, EROFS,
//   EISDIR                  kAccessDenied (EACCES of a kRangeLock: kLockViolation)
//   EBADF                   kInvalidHandle
//   ENOMEM, EAGAIN          kNotEnoughMemory (EAGAIN of a kRangeLock: kLockViolation)
//   ENOEXEC                 kBadFormat
//   EXDEV                   kNotSameDevice
//   EBUSY, ETXTBSY          kSharingViolation
//   EEXIST                  kFileExists (of a kMove: kAlreadyExists)
//   EINVAL, ESPIPE          kInvalidParameter
//   ENOSPC, EDQUOT          kDiskFull
//   ENAMETOOLONG            kFilenameExcedRange
//   EFBIG                   kFileTooLarge
//   ENOTEMPTY               kDirNotEmpty
//   ENOSYS, EOPNOTSUPP      kNotSupported
//   E2BIG of a kStart       kBadEnvironment
//   anything else           kGenFailure
Win32Error error_from_errno(int errno_value, std::string_view path = {},
                            FailedCall call = FailedCall::kOther);

// The calling thread's last error (GetLastError) and the text of the failure that set it, e.g.
// `open("/tmp/x/a.ini"): No such file or directory (errno 2)`; empty after set_last_error.
Win32Error last_error();
std::string last_error_text();

// Sets the calling thread's last error (SetLastError) and clears the failure text.
void set_last_error(Win32Error error);

// A value, or the error that prevented it.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Win32Error error) : state_(error) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    // kSuccess when a value is held.
    Win32Error error() const { return ok() ? Win32Error::kSuccess : std::get<Win32Error>(state_); }

    // The value; only while ok().
    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

  private:
    std::variant<T, Win32Error> state_;
};

}  // namespace platform
