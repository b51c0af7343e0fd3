// CKuvMsgTransport, the transport of Win32s: every request is a request block sent by address
// with WM_USER (first parameter 0x71C3) to the server window, whose procedure serves it at
// once; the reply is the buffer the server's service keeps until the next request.
//
// The last client to disconnect from a server that a client started sends WM_DESTROY to the
// server window.
#pragma once

#include "platform/messages.h"
#include "sqldriver/service/ipc/client/transport.h"
#include "sqldriver/service/ipc/client/win32s.h"

class CKuvMsgTransport : public CKuvTransport {
  public:
    CKuvMsgTransport() = default;
    // Shares other's channel and copies its request block (the same server-side service).
    explicit CKuvMsgTransport(const CKuvMsgTransport* other);
    ~CKuvMsgTransport() override;

    CKuvTransport* Clone() const override;

    int OpenConnection() override;
    int CloseConnection() override;
    std::uint8_t* RequestBuffer(std::uint32_t size) override;  // any size, from the own heap
    void ReleaseRequestBuffer() override;
    std::uint8_t* ReplyBuffer(std::uint32_t* capacity) override;
    void ReleaseReplyBuffer() override { request_.reply = nullptr; }
    int Signal() override;
    int WaitReply() override { return 1; }

  private:
    // The server window after the common checks (40972 without channel or block, 45079 when
    // the server has no window).
    platform::WindowHandle Window();
    // Sends the block for request `type`; raises 45079 when the call fails and the block's
    // error when it is set.
    void Send(std::int32_t type);

    KuvWin32sRequest request_;
};
