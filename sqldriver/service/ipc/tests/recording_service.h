// A connection service for the channel's tests: it records the items of every request it
// serves and answers with item 11 holding the request type (for GetInfo the serving thread), or,
// for a RunConnectionCommand whose text is "reply N", with a reply of exactly N bytes; a Fetch
// with orientation kRefusedFetch is refused as a fetch past the last row is: the context block
// with the condition kRefusedFetchCode, then that code in item 2.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sqldriver/service/ipc/server/connection_service.h"

inline constexpr std::uint32_t kRefusedFetch = 99;
inline constexpr std::int32_t kRefusedFetchCode = 515;

// What the recording services of this process saw, in order.
struct RecordedRequest {
    std::int32_t type = 0;
    std::vector<std::uint16_t> ids;  // the item ids after items 0 and 3, up to an end item
    std::u16string text;             // item 12 as text, when it was a string
    std::uint32_t handle = 0;        // item 11 as a 32-bit value
    std::uint32_t second = 0;        // item 12 as a 32-bit value, when it was one
    std::uint32_t thread = 0;        // the serving thread
};

class RecordingService : public KuvConnectionService {
  public:
    void Initialize() override;
    const std::uint8_t* Serve(std::uint8_t* request, std::size_t request_size, std::uint8_t* reply,
                              std::size_t reply_size, std::int32_t type) override;
    void Terminate() override;
    ~RecordingService() override;

    // The process-wide record.
    static std::vector<RecordedRequest> Requests();
    static int Initialized();
    static int Terminated();
    // Waits, for up to five seconds, until every service recorded but `open` ones has terminated.
    static void WaitForEnds(int open);
    // Clears the record once the services already recorded have terminated: an earlier test's
    // connections end on their threads after it, and must not count in the next.
    static void Reset();
    static KuvConnectionService* Make() { return new RecordingService; }

  private:
    std::vector<std::uint8_t> owned_reply_;  // the Win32s reply, kept until the next request
};
