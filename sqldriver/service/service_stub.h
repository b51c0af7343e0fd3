// CKuvServiceStub, the server end of a client connection: it turns one request packet into a
// call of the connection's service (its CKuvDriverEntry) and the call's outcome into the reply
// packet (sqldriver/driver/request_protocol.h).
//
// How a connection uses it:
//   stub.Bind(entry, root);                        // root: the connection's handle-tree root
//   stub.SetRequestBuffer(buffer, 65536, 0);       // the shared buffer, not owned
//   stub.SetReplyBuffer(buffer, 65536, 0);         // the same bytes: the reply goes over it
//   stub.Dispatch(type);                           // type: item 3 of the request
// Dispatch raises what escapes its handlers (an unknown type, a malformed request, a forged or
// stale handle); the caller answers that with {2: code} (KuvWriteReplyError with no context).
// Everything the service raises is answered by the stub itself, with the context's conditions.
//
// A reply that does not fit a reply buffer the stub does not own is not written past it: the
// stub answers 40968 "insufficient memory" in a reply that fits, with a handle that the request
// made deleted again. An owned reply buffer (the Win32s form) grows to the reply's size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sqldriver/driver/request_protocol.h"
#include "sqldriver/runtime/object.h"

class CKuvHandleNode;
class CKuvPacket;
class CKuvRequestContext;
class CKuvService;

class CKuvServiceStub : public CKuvObject {
  public:
    CKuvServiceStub() = default;
    CKuvServiceStub(const CKuvServiceStub&) = delete;
    CKuvServiceStub& operator=(const CKuvServiceStub&) = delete;
    ~CKuvServiceStub() override;  // frees the buffers it owns

    // A reply buffer of at least `size` bytes: an owned or smaller one is released and `size`
    // bytes are taken from the own heap (owned).
    virtual std::uint8_t* ReplyBuffer(std::uint32_t size);
    virtual void ReleaseReplyBuffer();
    virtual std::uint8_t* RequestBuffer();
    virtual void ReleaseRequestBuffer();
    // Called before each pass of writing a reply; writes nothing here. Returns 1.
    virtual int BeforeReply(CKuvPacket& packet);
    // `capacity` bounds the reading of the request.
    virtual void SetRequestBuffer(std::uint8_t* buffer, std::size_t capacity, int owned);
    virtual void SetReplyBuffer(std::uint8_t* buffer, std::uint32_t size, int owned);
    virtual std::uint8_t* ReplyData();
    virtual std::uint32_t ReplySize();

    // The connection's service (not owned) and the root of its handle tree (not owned).
    void Bind(CKuvService* service, CKuvHandleNode* root);
    // Serves one request of type `type` from the request buffer. Returns 1.
    int Dispatch(std::int32_t type);

  protected:
    CKuvHandleNode* Root() const { return root_; }

  private:
    // Writes a reply in two passes (size, then bytes); 0 when it did not fit and the overflow
    // reply went out. With `once`, a reply that fits the peer's buffer is written into it in one
    // pass: only for replies whose context has no conditions, the part a context cuts to fit.
    template <class Items>
    int WriteReply(Items&& items, bool once = false);
    // The reply 40968 with a condition of its own, which always fits.
    void WriteOverflowReply();

    CKuvService* service_ = nullptr;
    CKuvHandleNode* root_ = nullptr;
    std::uint8_t* request_ = nullptr;
    std::size_t request_capacity_ = 0;
    int request_owned_ = 1;
    std::uint8_t* reply_ = nullptr;
    std::uint32_t reply_size_ = 0;
    int reply_owned_ = 1;
};

// Gives a statement's new context what its connection's context knows of the back end (its
// data, capabilities and driver id), as the stub does for every request below a connection.
void KuvTakeConnectionData(CKuvRequestContext& to, CKuvRequestContext& from);
