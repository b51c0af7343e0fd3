// The channel record, the names of a server's objects and the object wrappers that raise.
#include "sqldriver/service/ipc/client/channel.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/wait_scale.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/raise.h"

// A null from KuvNew becomes std::bad_alloc, because an operator new that may throw must not
// return null; KuvNewChannel turns the exception into 40968.
void* KuvChannel::operator new(std::size_t size) {
    void* storage = KuvNew(size);
    if (!storage) throw std::bad_alloc();
    return storage;
}

void KuvChannel::operator delete(void* pointer) {
    KuvDelete(pointer);
}

KuvChannel* KuvNewChannel() {
    try {
        return new KuvChannel;
    } catch (const std::bad_alloc&) {
        KuvRaise(kKuvErrInsufficientMemory);
        return nullptr;
    }
}

KuvChannel* KuvShareChannel(KuvChannel* channel) {
    if (channel) ++channel->references;
    return channel;
}

void KuvReleaseChannel(KuvChannel* channel) {
    // Decrement and test are one atomic step, so when two threads drop the last two references,
    // exactly one sees 0 and deletes the record.
    if (channel && --channel->references == 0) delete channel;
}

namespace {

// The first 31 characters of the file name of `path`.
std::string LeadingName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') base = p + 1;
    }
    // The cut to 31 characters comes before any search for a dot, so an extension that starts
    // later is not seen by either caller.
    return std::string(base, strnlen(base, kKuvServerNameSize - 1));
}

}  // namespace

bool KuvNameHasDot(const char* path) {
    return LeadingName(path).find('.') != std::string::npos;
}

std::string KuvServerName(const char* path) {
    std::string name = LeadingName(path);
    // A name without a dot stays whole; one whose only dot comes first, such as ".exe", becomes
    // empty.
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

std::string KuvObjectName(const char* server_name, const char* suffix) {
    std::string name = std::string(server_name) + suffix;
    for (char& c : name) {
        // Only A to Z change, whatever the locale, so client and server get identical names; other
        // bytes pass through.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

std::string KuvConnectionObjectName(const char* server_name, const char* kind, long number) {
    char suffix[48];
    // For server "Db" and number 7, kind "dxs" gives "db.dxs.7.shm" and "dx1" gives
    // "db.dx1.7.sem".
    std::snprintf(suffix, sizeof suffix, ".%s.%ld.%s", kind, number,
                  std::strcmp(kind, "dxs") == 0 ? "shm" : "sem");
    return KuvObjectName(server_name, suffix);
}

platform::NamedSemaphore KuvCreateSemaphore(std::uint32_t maximum, const std::string& name) {
    // A semaphore created here starts with no units, so a take blocks until some side releases
    // one.
    auto semaphore = platform::NamedSemaphore::create_or_open(name, 0, maximum);
    if (!semaphore) KuvRaise(kKuvErrCommBuffer);
    return std::move(semaphore).value();
}

platform::SharedMemory KuvCreateSharedMemory(std::size_t size, const std::string& name) {
    auto memory = platform::SharedMemory::create_or_open(name, size);
    if (!memory) KuvRaise(kKuvErrCommBuffer);
    return std::move(memory).value();
}

std::uint32_t KuvProtocolWait() {
    return platform::scaled_wait(kKuvProtocolWait);
}

platform::Result<std::size_t> KuvWaitRepeated(std::span<const platform::Waitable> objects) {
    for (;;) {
        auto fired = platform::wait_any(objects, KuvProtocolWait());
        // Only a time-out starts another round; a fired index or any other error goes back to the
        // caller.
        if (fired || fired.error() != platform::Win32Error::kWaitTimeout) return fired;
    }
}

platform::Result<std::size_t> KuvWaitWatchingPeer(std::span<const platform::Waitable> objects) {
    // Without a limit there is no time-out to repeat after, hence no loop.
    return platform::wait_any(objects, platform::kInfinite);
}
