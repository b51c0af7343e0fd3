// CKuvShmTransport, the transport over named shared memory and semaphores: connects and
// disconnects through the server's system channel, and carries requests and replies through
// the connection's 65,536-byte buffer, dx1 handing it to the server and dx2 back.
//
// Every wait lasts the protocol wait and is repeated after a time-out, watching the server's
// process: a server that dies is noticed within one wait (45079). While it waits for the
// connect reply the client watches the process whose id the listener keeps in the last four
// bytes of the system buffer (kKuvListenerIdOffset).
#pragma once

#include "sqldriver/service/ipc/client/transport.h"

class CKuvShmTransport : public CKuvTransport {
  public:
    CKuvShmTransport() = default;
    explicit CKuvShmTransport(const CKuvTransport* other) : CKuvTransport(other) {}
    // When it holds the channel's last reference: closes the connection (failures dropped).
    ~CKuvShmTransport() override;

    CKuvTransport* Clone() const override;

    int OpenConnection() override;
    int CloseConnection() override;
    std::uint8_t* RequestBuffer(std::uint32_t size) override;  // 40968 above 65,536 bytes
    void ReleaseRequestBuffer() override {}
    std::uint8_t* ReplyBuffer(std::uint32_t* capacity) override;  // the same buffer
    void ReleaseReplyBuffer() override {}
    int Signal() override;
    int WaitReply() override;
};
