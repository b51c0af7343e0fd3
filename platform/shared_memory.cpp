// Named shared memory over shm_open and mmap.
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/object_name.h"
#include "platform/os_failure.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// Gives processes a common block of memory under a name. create_or_open and open each start from
// an unmapped SharedMemory, get a descriptor and hand it to map, which takes it over, finds or
// enlarges the size, maps the object and closes the descriptor. From then on the mapping alone is
// owned, and it passes along by move until unmap or the destructor ends it. remove touches only
// the name and needs no mapping.
constexpr mode_t kObjectMode = 0600;

std::string system_name(std::string_view name) {
    return "/" + object_name(name);
}

// Opens or creates the object; `existed` tells which. Retries when the object disappears
// between a failed exclusive create and the open of the existing one.
int open_object(const std::string& name, bool& existed) {
    for (;;) {
        // O_EXCL makes the create fail when the name is taken, which is how a new object is told
        // from an existing one.
        int fd = retry_on_eintr([&] {
            return syscalls().shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                                       kObjectMode);
        });
        if (fd >= 0 || errno != EEXIST) {
            existed = false;
            return fd;
        }
        fd = retry_on_eintr(
            [&] { return syscalls().shm_open(name.c_str(), O_RDWR | O_CLOEXEC, kObjectMode); });
        // ENOENT means the name was removed after the create above found it, so the loop tries to
        // create again.
        if (fd >= 0 || errno != ENOENT) {
            existed = true;
            return fd;
        }
    }
}

// Closes the object's descriptor once the mapping exists or has failed: the mapping does not
// need it.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { syscalls().close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

// Emptying the source's pointer keeps its destructor from unmapping the memory that now belongs
// here.
SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      existed_(other.existed_),
      name_(std::move(other.name_)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        // The old mapping must go before data_ is overwritten, or its address would be lost; name_
        // is still the old one for a failure text.
        if (is_mapped()) unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        existed_ = other.existed_;
        name_ = std::move(other.name_);
    }
    return *this;
}

SharedMemory::~SharedMemory() {
    if (is_mapped()) unmap();
}

Result<SharedMemory> SharedMemory::create_or_open(std::string_view name, std::size_t size) {
    SharedMemory memory;
    memory.name_ = system_name(name);
    // The upper bound keeps the later cast to the signed off_t from turning negative.
    if (size == 0 || size > static_cast<std::size_t>(INT64_MAX)) {
        return detail::record_failure("shm_open", memory.name_, Win32Error::kInvalidParameter,
                                      "size out of range");
    }
    const int fd = open_object(memory.name_, memory.existed_);
    if (fd < 0) return detail::record_errno_failure("shm_open", memory.name_, errno);
    if (auto error = memory.map(fd, size); error != Win32Error::kSuccess) return error;
    set_last_error(memory.existed_ ? Win32Error::kAlreadyExists : Win32Error::kSuccess);
    return memory;
}

Result<SharedMemory> SharedMemory::open(std::string_view name) {
    SharedMemory memory;
    memory.name_ = system_name(name);
    memory.existed_ = true;
    const int fd = retry_on_eintr(
        [&] { return syscalls().shm_open(memory.name_.c_str(), O_RDWR | O_CLOEXEC, kObjectMode); });
    if (fd < 0) return detail::record_errno_failure("shm_open", memory.name_, errno);
    // A minimum of 0 takes the object at its present size, without growing it. mmap refuses a
    // length of 0, so an object not yet sized gives an error.
    if (auto error = memory.map(fd, 0); error != Win32Error::kSuccess) return error;
    return memory;
}

Win32Error SharedMemory::map(int fd, std::size_t minimum_size) {
    // Owns the descriptor from the first line, so the early returns below close it too.
    const Descriptor object(fd);
    struct stat status {};
    if (syscalls().fstat(object.get(), &status) != 0) {
        return detail::record_errno_failure("fstat", name_, errno);
    }
    std::size_t mapped = static_cast<std::size_t>(status.st_size);
    // An object of 4096 bytes with a minimum of 10000 is grown to 10000, the added bytes reading
    // as zero; one of 8192 with a minimum of 100 is mapped at 8192.
    if (mapped < minimum_size) {
        if (retry_on_eintr([&] {
                return syscalls().ftruncate(object.get(), static_cast<off_t>(minimum_size));
            }) != 0) {
            return detail::record_errno_failure("ftruncate", name_, errno);
        }
        mapped = minimum_size;
    }
    void* data =
        syscalls().mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, object.get(), 0);
    if (data == MAP_FAILED) return detail::record_errno_failure("mmap", name_, errno);
    // Set only after mmap succeeded, so after a failure the object still counts as unmapped and
    // its destructor does nothing.
    data_ = data;
    size_ = mapped;
    return Win32Error::kSuccess;
}

Win32Error SharedMemory::remove(std::string_view name) {
    const std::string object = system_name(name);
    if (syscalls().shm_unlink(object.c_str()) != 0) {
        return detail::record_errno_failure("shm_unlink", object, errno);
    }
    return Win32Error::kSuccess;
}

Win32Error SharedMemory::unmap() {
    if (!is_mapped()) {
        return detail::record_failure("munmap", name_, Win32Error::kInvalidHandle, "not mapped");
    }
    // The fields are cleared before the call, so even when munmap fails the object counts as
    // unmapped and the destructor does not try again.
    void* const data = std::exchange(data_, nullptr);
    const std::size_t size = std::exchange(size_, 0);
    if (syscalls().munmap(data, size) != 0)
        return detail::record_errno_failure("munmap", name_, errno);
    return Win32Error::kSuccess;
}

}  // namespace platform
