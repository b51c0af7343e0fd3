// The named objects through which a database driver server and its clients meet, and the
// channel record (KuvChannel) that holds one side's handles to them.
//
// Every name is the server name plus a suffix, lower-cased in the ASCII range, made per user and
// per QUILL_NAMESPACE by the platform (mode 0600, so no other user can open a buffer that
// carries SQL text or a password):
//   <name>.sys.sem   semaphore, max 255   attachment units; each attached client holds one
//   <name>.sww.sem   semaphore, max 1     writer lock of the system channel
//   <name>.sdr.sem   semaphore, max 1     request ready in the system buffer
//   <name>.cdr.sem   semaphore, max 1     reply ready in the system buffer
//   <name>.sys.shm   4,096 bytes          the system buffer (Win32s: the KuvWin32sBlock)
//   <name>.dx1.<n>.sem, <name>.dx2.<n>.sem, <name>.dxs.<n>.shm
//                                          connection n: request ready, reply ready, and its
//                                          65,536-byte buffer
// The server name is derived from the driver executable's path (KuvServerName) by the server
// from its command line and by the client from the path it starts, so both arrive at the same
// name.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include <span>

#include "platform/named_semaphore.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "platform/thread.h"
#include "platform/wait.h"
#include "sqldriver/driver/request_protocol.h"
#include "sqldriver/runtime/error_codes.h"

// The codes of the inter-process protocol.
inline constexpr EKuvErrorCode kKuvErrDriverFile = 45057;
inline constexpr EKuvErrorCode kKuvErrDriverFormat = 45059;
inline constexpr EKuvErrorCode kKuvErrTooManyFiles = 45060;
inline constexpr EKuvErrorCode kKuvErrAccessDenied = 45061;
inline constexpr EKuvErrorCode kKuvErrVirtualMemory = 45072;
inline constexpr EKuvErrorCode kKuvErrNoEnvironment = 45076;
inline constexpr EKuvErrorCode kKuvErrIncompatible = 45077;
inline constexpr EKuvErrorCode kKuvErrNoDriverPath = 45078;
inline constexpr EKuvErrorCode kKuvErrServerDied = 45079;
inline constexpr EKuvErrorCode kKuvErrNotADriver = 45082;
inline constexpr EKuvErrorCode kKuvErrBadEnvironment = 45083;
inline constexpr EKuvErrorCode kKuvErrCommBuffer = 45086;
inline constexpr EKuvErrorCode kKuvErrNoDriver = 45088;

inline constexpr std::size_t kKuvSystemBufferSize = 4096;
inline constexpr std::size_t kKuvConnectionBufferSize = 65536;
inline constexpr std::uint32_t kKuvAttachUnits = 255;
// Every wait of the protocol; repeated after a time-out (tests shorten it: wait_scale.h).
inline constexpr std::uint32_t kKuvProtocolWait = 5000;
inline constexpr int kKuvServerNameSize = 32;  // at most 31 characters and the terminator

// The record of one side of a channel; copies of a client transport share it by count.
struct KuvChannel {
    std::atomic<int> references{1};          // shared with the listener thread on the server
    platform::Thread listener;               // server: the listener thread
    platform::Process server;                // client: the server process, watched for its end
    platform::NamedSemaphore attach;         // .sys.sem
    platform::NamedSemaphore request_ready;  // .sdr.sem
    platform::NamedSemaphore writer_lock;    // .sww.sem
    platform::NamedSemaphore reply_ready;    // .cdr.sem
    platform::SharedMemory system;           // .sys.shm
    platform::NamedSemaphore dx1;            // client: the connection's request ready
    platform::NamedSemaphore dx2;            // client: the connection's reply ready
    platform::SharedMemory buffer;           // client: the connection's buffer
    std::uint32_t connection = 0;            // client: the handle the listener returned
    char server_name[kKuvServerNameSize] = {};

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer);
};

// A new record with count 1 (40968 when the heap has no room).
KuvChannel* KuvNewChannel();
// One more reference.
KuvChannel* KuvShareChannel(KuvChannel* channel);
// Drops a reference; the last closes every handle and frees the record. Null is ignored.
void KuvReleaseChannel(KuvChannel* channel);

// The server name of an executable path: the text after its last "\" or "/" (all of it when
// there is none), its first 31 characters, cut at the last dot among them.
//   "C:\kuv\Db.Main.exe" -> "Db.Main"      "querrin" -> "querrin"
std::string KuvServerName(const char* path);
// Whether those 31 characters hold a dot (a client appends ".exe" to a path whose do not).
bool KuvNameHasDot(const char* path);
// The server name followed by `suffix`, lower-cased: ("Db.Main", ".sys.sem") -> "db.main.sys.sem".
std::string KuvObjectName(const char* server_name, const char* suffix);
// A connection's object name: `kind` "dx1", "dx2" or "dxs", its number, and ".sem" or ".shm".
std::string KuvConnectionObjectName(const char* server_name, const char* kind, long number);

// Create or open a named object; 45086 when the system refuses.
platform::NamedSemaphore KuvCreateSemaphore(std::uint32_t maximum, const std::string& name);
platform::SharedMemory KuvCreateSharedMemory(std::size_t size, const std::string& name);

// The protocol wait, as scaled for tests.
std::uint32_t KuvProtocolWait();

// Where the listener keeps its process id in the system buffer (32 bits, little-endian), past
// any system message, so that a client waiting for a connect reply can watch the server.
inline constexpr std::size_t kKuvListenerIdOffset = kKuvSystemBufferSize - 4;

// Repeats a wait of the protocol until it is not a time-out: the index that fired, or the
// failure.
platform::Result<std::size_t> KuvWaitRepeated(std::span<const platform::Waitable> objects);
// The same for a wait that watches the peer's process too (a request's reply, the next
// request): made as one wait without a limit, since such a wait looks at the process, and its
// words again, after every short slice of its sleep, which finds a unit whose waker died before
// waking it sooner than a time-out would. A request then reads neither the environment
// (QUILL_WAIT_SCALE) nor the clock for a deadline.
platform::Result<std::size_t> KuvWaitWatchingPeer(std::span<const platform::Waitable> objects);
