// The errno mapping, the per-thread last error and the failure records.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// Turns errno values into Win32 errors and keeps, for each thread, the last error with a text
// describing the failure. A failing system call goes through record_errno_failure, which maps the
// errno with error_from_errno and passes the result to record_failure; failures found without an
// errno enter at record_failure directly. Both store the error and hand it back, so a caller can
// record and return in one statement. The state is one LastError per thread, so no lock is needed,
// and one thread's failure is invisible to the others.
struct LastError {
    Win32Error error = Win32Error::kSuccess;
    std::string text;
};

LastError& this_thread_last_error() {
    // Created on the thread's first use, starting as kSuccess with no text. The reference is to
    // the calling thread's own copy.
    thread_local LastError last;
    return last;
}

// True when the directory part of `path` names an existing directory ("." for a bare name).
bool directory_of_exists(std::string_view path) {
    const auto slash = path.rfind('/');
    // A bare name lies in the current directory, which is taken to exist without asking the
    // system.
    if (slash == std::string_view::npos) return true;
    // For "/a.ini" the slash is at 0 and the part before it would be empty, so the root is named
    // outright; "/tmp/x/a.ini" gives "/tmp/x".
    const std::string directory(slash == 0 ? "/" : std::string(path.substr(0, slash)));
    struct stat status {};
    return syscalls().stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Searched from the top by error_name. An error added to the enum without a row here still gets a
// name, but the numeric one.
constexpr struct {
    Win32Error error;
    const char* name;
} kErrorNames[] = {
    {Win32Error::kSuccess, "ERROR_SUCCESS"},
    {Win32Error::kFileNotFound, "ERROR_FILE_NOT_FOUND"},
    {Win32Error::kPathNotFound, "ERROR_PATH_NOT_FOUND"},
    {Win32Error::kTooManyOpenFiles, "ERROR_TOO_MANY_OPEN_FILES"},
    {Win32Error::kAccessDenied, "ERROR_ACCESS_DENIED"},
    {Win32Error::kInvalidHandle, "ERROR_INVALID_HANDLE"},
    {Win32Error::kNotEnoughMemory, "ERROR_NOT_ENOUGH_MEMORY"},
    {Win32Error::kBadEnvironment, "ERROR_BAD_ENVIRONMENT"},
    {Win32Error::kBadFormat, "ERROR_BAD_FORMAT"},
    {Win32Error::kNotSameDevice, "ERROR_NOT_SAME_DEVICE"},
    {Win32Error::kNoMoreFiles, "ERROR_NO_MORE_FILES"},
    {Win32Error::kGenFailure, "ERROR_GEN_FAILURE"},
    {Win32Error::kSharingViolation, "ERROR_SHARING_VIOLATION"},
    {Win32Error::kLockViolation, "ERROR_LOCK_VIOLATION"},
    {Win32Error::kHandleEof, "ERROR_HANDLE_EOF"},
    {Win32Error::kNotSupported, "ERROR_NOT_SUPPORTED"},
    {Win32Error::kFileExists, "ERROR_FILE_EXISTS"},
    {Win32Error::kInvalidParameter, "ERROR_INVALID_PARAMETER"},
    {Win32Error::kDiskFull, "ERROR_DISK_FULL"},
    {Win32Error::kInvalidName, "ERROR_INVALID_NAME"},
    {Win32Error::kModNotFound, "ERROR_MOD_NOT_FOUND"},
    {Win32Error::kProcNotFound, "ERROR_PROC_NOT_FOUND"},
    {Win32Error::kDirNotEmpty, "ERROR_DIR_NOT_EMPTY"},
    {Win32Error::kAlreadyExists, "ERROR_ALREADY_EXISTS"},
    {Win32Error::kFilenameExcedRange, "ERROR_FILENAME_EXCED_RANGE"},
    {Win32Error::kFileTooLarge, "ERROR_FILE_TOO_LARGE"},
    {Win32Error::kWaitTimeout, "WAIT_TIMEOUT"},
    {Win32Error::kNoMoreItems, "ERROR_NO_MORE_ITEMS"},
    {Win32Error::kTooManyPosts, "ERROR_TOO_MANY_POSTS"},
    {Win32Error::kInvalidMessageBoxStyle, "ERROR_INVALID_MSGBOX_STYLE"},
    {Win32Error::kInvalidWindowHandle, "ERROR_INVALID_WINDOW_HANDLE"},
    {Win32Error::kClassAlreadyExists, "ERROR_CLASS_ALREADY_EXISTS"},
    {Win32Error::kClassDoesNotExist, "ERROR_CLASS_DOES_NOT_EXIST"},
    {Win32Error::kClassHasWindows, "ERROR_CLASS_HAS_WINDOWS"},
    {Win32Error::kClipboardNotOpen, "ERROR_CLIPBOARD_NOT_OPEN"},
    {Win32Error::kControlIdNotFound, "ERROR_CONTROL_ID_NOT_FOUND"},
    {Win32Error::kInvalidThreadId, "ERROR_INVALID_THREAD_ID"},
    {Win32Error::kResourceTypeNotFound, "ERROR_RESOURCE_TYPE_NOT_FOUND"},
    {Win32Error::kResourceNameNotFound, "ERROR_RESOURCE_NAME_NOT_FOUND"},
    {Win32Error::kNotEnoughQuota, "ERROR_NOT_ENOUGH_QUOTA"},
};

}  // namespace

std::string error_name(Win32Error error) {
    for (const auto& entry : kErrorNames) {
        if (entry.error == error) return entry.name;
    }
    // A number without a row, such as 1500, becomes "ERROR_1500".
    return "ERROR_" + std::to_string(static_cast<std::uint32_t>(error));
}

Win32Error error_from_errno(int errno_value, std::string_view path, FailedCall call) {
    // The call-specific meanings are settled before the switch, which holds the general ones.
    // EEXIST from a move gives kAlreadyExists here; from other calls it reaches the switch and
    // gives kFileExists.
    if (call == FailedCall::kMove && errno_value == EEXIST) {
        return Win32Error::kAlreadyExists;
    }
    // E2BIG has no case below, so from any other kind of call it ends as kGenFailure.
    if (call == FailedCall::kStart && errno_value == E2BIG) return Win32Error::kBadEnvironment;
    if (call == FailedCall::kRangeLock && (errno_value == EAGAIN || errno_value == EACCES)) {
        return Win32Error::kLockViolation;
    }
    switch (errno_value) {
        case 0:
            return Win32Error::kSuccess;
        case ENOENT:
            // The path is tested for emptiness first, so the directory is looked up only when
            // there is one. For "/tmp/x/a.ini" the answer is kFileNotFound if /tmp/x is a
            // directory, else kPathNotFound. That lookup is a system call of its own and may
            // change errno, which is why the value arrives as a parameter.
            return path.empty() || directory_of_exists(path) ? Win32Error::kFileNotFound
                                                             : Win32Error::kPathNotFound;
        case ENOTDIR:
        case ELOOP:
            return Win32Error::kPathNotFound;
        case EMFILE:
        case ENFILE:
            return Win32Error::kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return Win32Error::kAccessDenied;
        case EBADF:
            return Win32Error::kInvalidHandle;
        case ENOMEM:
        // Reached only for calls other than a range lock, whose EAGAIN has already returned
        // kLockViolation.
        case EAGAIN:
            return Win32Error::kNotEnoughMemory;
        case ENOEXEC:
            return Win32Error::kBadFormat;
        case EXDEV:
            return Win32Error::kNotSameDevice;
        case EBUSY:
        case ETXTBSY:
            return Win32Error::kSharingViolation;
        case EEXIST:
            return Win32Error::kFileExists;
        case EINVAL:
        case ESPIPE:
            return Win32Error::kInvalidParameter;
        case ENOSPC:
        case EDQUOT:
            return Win32Error::kDiskFull;
        case ENAMETOOLONG:
            return Win32Error::kFilenameExcedRange;
        case EFBIG:
            return Win32Error::kFileTooLarge;
        case ENOTEMPTY:
            return Win32Error::kDirNotEmpty;
        case ENOSYS:
        case EOPNOTSUPP:
            return Win32Error::kNotSupported;
        default:
            return Win32Error::kGenFailure;
    }
}

Win32Error last_error() {
    return this_thread_last_error().error;
}

// Returns a copy, so a later failure on the thread does not alter a text already fetched.
std::string last_error_text() {
    return this_thread_last_error().text;
}

void set_last_error(Win32Error error) {
    LastError& last = this_thread_last_error();
    last.error = error;
    // Without this the text of an earlier failure would stand beside an error it does not
    // describe.
    last.text.clear();
}

namespace detail {

// Replaces the previous error and text whole; nothing accumulates. The text is built in place, so
// path and detail must not be views into the thread's stored text, which the first assign
// overwrites. An empty path still shows its quotes, as in `set_event(""): not open`.
Win32Error record_failure(std::string_view call, std::string_view path, Win32Error error,
                          std::string_view detail) {
    LastError& last = this_thread_last_error();
    last.error = error;
    last.text.assign(call);
    last.text += "(\"";
    last.text += path;
    last.text += "\"): ";
    last.text += detail;
    return error;
}

Win32Error record_errno_failure(std::string_view call, std::string_view path, int errno_value,
                                FailedCall kind) {
    const Win32Error error = error_from_errno(errno_value, path, kind);
    char buffer[128];
    // The returned pointer is used, not buffer: the GNU strerror_r may answer with a fixed string
    // and leave buffer untouched. The message is copied into a std::string before more is
    // appended.
    const std::string detail = std::string(strerror_r(errno_value, buffer, sizeof buffer)) +
                               " (errno " + std::to_string(errno_value) + ")";
    return record_failure(call, path, error, detail);
}

}  // namespace detail
}  // namespace platform
