// The Win32s server block's words and the client's attach.
#include "sqldriver/service/ipc/client/win32s.h"

#include "platform/endian.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/client/driver_start.h"

namespace {

std::uint8_t* BlockWord(const KuvChannel& channel, int word) {
    // Words are four bytes each, so word 3, the window, starts at byte 12 and word 5, the start-up
    // error, at byte 20.
    return static_cast<std::uint8_t*>(channel.system.data()) + 4 * word;
}

}  // namespace

std::uint32_t KuvWin32sWord(const KuvChannel& channel, int word) {
    return platform::load_le32(BlockWord(channel, word));
}

void KuvSetWin32sWord(KuvChannel& channel, int word, std::uint32_t value) {
    platform::store_le32(BlockWord(channel, word), value);
}

void KuvAttachServerWin32s(const std::string& path, KuvChannel& channel) {
    channel.system =
        KuvCreateSharedMemory(kKuvSystemBufferSize, KuvObjectName(channel.server_name, ".sys.shm"));
    const bool done = KuvTry([&] {
        // A block that already existed means the program was started before, so it is not started
        // again.
        if (!channel.system.existed()) KuvStartDriver(path);
        // Tested before the window, so that a server whose start-up failed reports its own code
        // and not the general 45082.
        if (const std::uint32_t startup = KuvWin32sWord(channel, kKuvW32sStartupError)) {
            KuvRaise(static_cast<EKuvErrorCode>(startup));
        }
        if (KuvWin32sWord(channel, kKuvW32sWindow) == 0) KuvRaise(kKuvErrNotADriver);
    });
    if (!done) {
        // The mapping is dropped before the code is raised again, so a failed attach leaves no
        // block in the channel.
        channel.system = platform::SharedMemory();
        KuvRaise(KuvErrorCode());
    }
}
