// The Win32s variant of the channel, where client and server share one address space and the
// server has no threads: a client sends WM_USER with first parameter 0x71C3 and the address of
// its request block to the server window, whose procedure serves the request (KuvWin32sServe,
// sqldriver/service/ipc/server/win32s_serving.h). This holds what both sides share and the
// client's attach.
//
// The server block, the first six 32-bit little-endian words of <name>.sys.shm:
//   0 connected clients   1 1 when the server made the block itself (started without a client)
//   2 reserved (0)        3 the server window (0 once the server was told to stop)
//   4 reserved (0)        5 the server's start-up error code (0 when its runtime started)
// The request block lives in the client's transport and is handed over by address, so it keeps
// natural types: it is only ever read inside the one address space it was made in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class KuvConnectionService;
struct KuvChannel;

inline constexpr std::uintptr_t kKuvWin32sServe = 0x71C3;  // WM_USER's first parameter

// Words of the server block.
enum EKuvWin32sWord {
    kKuvW32sClients = 0,
    kKuvW32sSelfStarted = 1,
    kKuvW32sWindow = 3,
    kKuvW32sStartupError = 5
};

struct KuvWin32sRequest {
    const std::uint8_t* reply = nullptr;      // set by the server
    std::uint8_t* request = nullptr;          // set by the client
    std::uint32_t request_size = 0;           // set by the client: the request's bytes
    KuvConnectionService* service = nullptr;  // set by the server at connect
    std::int32_t version = 0;                 // 65537
    std::int32_t type = 0;                    // 0 connect, 1 disconnect, else the request type
    std::int32_t error = 0;  // preset 45079 by the client; the server's failure code
};

// Word `word` of the server block of `channel` (its .sys.shm mapped).
std::uint32_t KuvWin32sWord(const KuvChannel& channel, int word);
void KuvSetWin32sWord(KuvChannel& channel, int word, std::uint32_t value);

// Client: opens the server block of the executable `path`, starting the program (without
// waiting) when the block is new. Raises the server's start-up error, 45082 when it has no
// window, and the start errors as KuvAttachServer.
void KuvAttachServerWin32s(const std::string& path, KuvChannel& channel);
