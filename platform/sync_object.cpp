// Named semaphore and event state in shared memory, with holders marked by byte-range locks.
#include "platform/sync_object.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/futex.h"
#include "platform/object_name.h"
#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform::detail {
namespace {

constexpr mode_t kObjectMode = 0600;
constexpr std::size_t kObjectSize = 4096;
constexpr off_t kHolderByte = 0;
constexpr off_t kGateByte = 1;

// Sets (F_RDLCK, F_WRLCK) or clears (F_UNLCK) the lock on one byte; `wait` blocks for it.
int lock_byte(int fd, off_t byte, short type, bool wait) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return retry_on_eintr(
        [&] { return syscalls().fcntl_lock(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range); });
}

bool held_by_another(int error) {
    return error == EAGAIN || error == EACCES;
}

// Holds the gate of a descriptor for one scope.
class Gate {
  public:
    explicit Gate(int fd) : fd_(fd), held_(lock_byte(fd, kGateByte, F_WRLCK, true) == 0) {}
    ~Gate() { release(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    bool held() const { return held_; }
    // False when the gate stays held (the descriptor must then be closed to free it).
    bool release() {
        return !std::exchange(held_, false) || lock_byte(fd_, kGateByte, F_UNLCK, false) == 0;
    }

  private:
    int fd_;
    bool held_;
};

}  // namespace

SyncObject::SyncObject(SyncObject&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)),
      fd_(std::exchange(other.fd_, -1)),
      existed_(other.existed_),
      name_(std::move(other.name_)) {}

SyncObject& SyncObject::operator=(SyncObject&& other) noexcept {
    if (this != &other) {
        close();
        words_ = std::exchange(other.words_, nullptr);
        fd_ = std::exchange(other.fd_, -1);
        existed_ = other.existed_;
        name_ = std::move(other.name_);
    }
    return *this;
}

SyncObject::~SyncObject() {
    close();
}

Result<SyncObject> SyncObject::open(std::string_view name, std::uint32_t kind, Missing missing,
                                    std::uint32_t value, std::uint32_t limit) {
    SyncObject object;
    object.name_ = "/" + object_name(name) + ".sync";
    if (name.empty()) {
        return record_failure("shm_open", object.name_, Win32Error::kInvalidName, "empty name");
    }
    for (;;) {
        const int flags = O_RDWR | O_CLOEXEC | (missing == Missing::kCreate ? O_CREAT : 0);
        const int fd = retry_on_eintr(
            [&] { return syscalls().shm_open(object.name_.c_str(), flags, kObjectMode); });
        if (fd < 0) return record_errno_failure("shm_open", object.name_, errno);
        object.fd_ = fd;  // closed by object's destructor on every failure below
        Gate gate(fd);
        if (!gate.held()) return record_errno_failure("fcntl", object.name_, errno);
        struct stat status {};
        if (syscalls().fstat(fd, &status) != 0) {
            return record_errno_failure("fstat", object.name_, errno);
        }
        if (status.st_nlink == 0) {
            // The last holder removed this object between our open and our gate: start over.
            gate.release();
            syscalls().close(std::exchange(object.fd_, -1));
            continue;
        }
        const bool alone = lock_byte(fd, kHolderByte, F_WRLCK, false) == 0;
        if (!alone && !held_by_another(errno)) {
            return record_errno_failure("fcntl", object.name_, errno);
        }
        if (alone && missing == Missing::kFail) {
            // Only a stale object of holders that are gone: as good as none.
            syscalls().shm_unlink(object.name_.c_str());
            return record_failure("shm_open", object.name_, Win32Error::kFileNotFound,
                                  "no live holder");
        }
        if (alone) {
            // New, or left by holders that are gone: start from a zeroed page.
            if (retry_on_eintr([&] { return syscalls().ftruncate(fd, 0); }) != 0 ||
                retry_on_eintr([&] { return syscalls().ftruncate(fd, kObjectSize); }) != 0) {
                return record_errno_failure("ftruncate", object.name_, errno);
            }
        } else if (static_cast<std::size_t>(status.st_size) != kObjectSize) {
            return record_failure("shm_open", object.name_, Win32Error::kInvalidHandle,
                                  "not a synchronisation object");
        }
        void* page =
            syscalls().mmap(nullptr, kObjectSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (page == MAP_FAILED) return record_errno_failure("mmap", object.name_, errno);
        object.words_ = static_cast<std::uint32_t*>(page);
        if (alone) {
            object.words_[1] = value;
            object.words_[2] = limit;
            std::atomic_ref<std::uint32_t>(object.words_[0]).store(kind);
        } else if (std::atomic_ref<std::uint32_t>(object.words_[0]).load() != kind) {
            return record_failure("shm_open", object.name_, Win32Error::kInvalidHandle,
                                  "an object of another kind has this name");
        }
        // Hold the object: a shared lock beside the other holders' (for a new object this
        // turns the exclusive lock of the test above into a shared one).
        if (lock_byte(fd, kHolderByte, F_RDLCK, false) != 0) {
            return record_errno_failure("fcntl", object.name_, errno);
        }
        if (!gate.release()) return record_errno_failure("fcntl", object.name_, errno);
        object.existed_ = !alone;
        set_last_error(alone ? Win32Error::kSuccess : Win32Error::kAlreadyExists);
        return object;
    }
}

void SyncObject::wake_sleepers() const {
    futex_wake_counted(value_word(), sleepers_word());
}

void SyncObject::close() {
    if (fd_ < 0) return;
    {
        const Gate gate(fd_);
        // The last holder takes the name away, as the original's last handle does. Another
        // holder lets go of the object before the gate, so that a holder closing after it finds
        // itself the last even while this descriptor is still open.
        if (gate.held() && lock_byte(fd_, kHolderByte, F_WRLCK, false) == 0) {
            syscalls().shm_unlink(name_.c_str());
        } else if (gate.held()) {
            lock_byte(fd_, kHolderByte, F_UNLCK, false);
        }
    }
    if (words_ != nullptr) syscalls().munmap(std::exchange(words_, nullptr), kObjectSize);
    syscalls().close(std::exchange(fd_, -1));
}

}  // namespace platform::detail
