// CKuvTransport, the client's end of one connection to a database driver server: it opens the
// connection over the server's system channel, carries each request to the server and brings
// its reply back, and closes the connection. Two transports share this base:
// CKuvShmTransport over shared memory and semaphores (shm_transport.h) and CKuvMsgTransport
// over window messages for Win32s (msg_transport.h).
//
// Copies of a transport (Clone) share one channel record; the last to go closes the connection.
//
// Every sender writes items 0 (protocol version) and 3 (request type) and the request's items
// into a bufferless packet to size it, writes them again into the request buffer, signals the
// server, waits and reads the reply: item 11 is the result, item 4 the request context's block
// (read into `context`), item 2 an error code that is raised after the context has received
// the conditions. Strings are sent only when not empty. On failure both buffers are released
// and the code is raised again.
#pragma once

#include <cstdint>
#include <functional>

#include "sqldriver/driver/request_protocol.h"
#include "sqldriver/runtime/object.h"

class CKuvIdentifier;
class CKuvPacket;
class CKuvRequestContext;
class CKuvUcStr;
struct KuvChannel;

class CKuvTransport : public CKuvObject {
  public:
    CKuvTransport();                                     // a new channel record
    explicit CKuvTransport(const CKuvTransport* other);  // shares other's record (new when null)
    CKuvTransport(const CKuvTransport& other);
    CKuvTransport& operator=(const CKuvTransport& other);
    ~CKuvTransport() override;

    // A new transport of the same kind sharing the channel, owned by the caller.
    CKuvTransport* Clone() const override = 0;

    // The request senders; each returns its result (a handle or value), or 1.
    std::uint32_t SendConnect(CKuvRequestContext& context, const CKuvUcStr& server,
                              const CKuvUcStr& user, const CKuvUcStr& password);
    std::uint32_t SendDisconnect(CKuvRequestContext& context, std::uint32_t connection,
                                 std::int32_t flag);
    std::uint32_t SendExecuteImmediate(CKuvRequestContext& context, std::uint32_t connection,
                                       const CKuvUcStr& text);
    std::uint32_t SendRunConnectionCommand(CKuvRequestContext& context, std::uint32_t connection,
                                           const CKuvUcStr& text);
    std::uint32_t SendExecuteOnEngine(CKuvRequestContext& context, std::uint32_t connection,
                                      const CKuvUcStr& text);
    std::uint32_t SendPrepare(CKuvRequestContext& context, std::uint32_t connection,
                              const CKuvUcStr& text);
    std::uint32_t SendPrepareOnEngine(CKuvRequestContext& context, std::uint32_t connection,
                                      const CKuvUcStr& text);
    std::uint32_t SendExecute(CKuvRequestContext& context, std::uint32_t statement);
    std::uint32_t SendFreeStatement(CKuvRequestContext& context, std::uint32_t statement);
    std::uint32_t SendAllocateCursor(CKuvRequestContext& context, std::uint32_t statement,
                                     CKuvIdentifier& name, std::uint32_t option1,
                                     std::uint32_t option2);
    std::uint32_t SendOpenCursor(CKuvRequestContext& context, std::uint32_t cursor);
    std::uint32_t SendCloseCursor(CKuvRequestContext& context, std::uint32_t cursor);
    // With `refused`, a code the reply carries in item 2 is stored there instead of raised.
    std::uint32_t SendFetch(CKuvRequestContext& context, std::uint32_t cursor,
                            std::uint32_t orientation, std::int32_t offset,
                            EKuvErrorCode* refused = nullptr);
    std::uint32_t SendConnectionExtra(CKuvRequestContext& context, std::uint32_t connection);
    std::uint32_t SendGetInfo(CKuvRequestContext& context, std::uint32_t handle,
                              std::uint32_t item);

    // The channel operations of each transport.
    virtual int OpenConnection() = 0;
    // Records trouble as a condition of the current request context instead of raising; 0
    // when the connection could not be closed cleanly.
    virtual int CloseConnection() = 0;
    virtual std::uint8_t* RequestBuffer(std::uint32_t size) = 0;
    virtual void ReleaseRequestBuffer() = 0;
    // The reply and its capacity in bytes.
    virtual std::uint8_t* ReplyBuffer(std::uint32_t* capacity) = 0;
    virtual void ReleaseReplyBuffer() = 0;
    // A hook after item 0 of each request; writes nothing.
    virtual int BeforeRequest(CKuvPacket& packet);
    virtual int Signal() = 0;
    virtual int WaitReply() = 0;

    // The channel record; 40968 when the transport has none.
    KuvChannel& Channel() const;
    // True when this transport holds the record's last reference.
    bool LastReference() const;

  private:
    // One request: `items` writes the request's items after items 0 and 3. With `refused`, the
    // code of item 2 is stored there (the rest of the reply still read) instead of raised.
    std::uint32_t Send(CKuvRequestContext& context, std::int32_t type,
                       const std::function<void(CKuvPacket&)>& items,
                       EKuvErrorCode* refused = nullptr);
    // A request of a handle and a text, or of a handle alone.
    std::uint32_t SendText(CKuvRequestContext& context, std::int32_t type, std::uint32_t handle,
                           const CKuvUcStr& text);
    std::uint32_t SendHandle(CKuvRequestContext& context, std::int32_t type, std::uint32_t handle);

    KuvChannel* channel_ = nullptr;
};

// Adds `code` as a condition of the calling thread's current request context, when it has one.
void KuvRecordCondition(std::int32_t code);
