// The driver's service of a connection: its driver entry, the root of its handle tree and the
// request stub that turns each request into a call of the entry.
#include <memory>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/service/driver_entry.h"
#include "sqldriver/service/handle_node.h"
#include "sqldriver/service/ipc/server/connection_service.h"
#include "sqldriver/service/service_stub.h"

namespace {

// The service's request context is the only kind ever made current.
CKuvRequestContext* CurrentContext() {
    return static_cast<CKuvRequestContext*>(KuvCurrentContext());
}

class KuvDriverService : public KuvConnectionService {
  public:
    explicit KuvDriverService(const KuvDriverParts& parts) : entry_(parts) {}

    void Initialize() override {
        root_ = std::make_unique<CKuvHandleNode>(nullptr);
        entry_.Initialize(CurrentContext());
        stub_.Bind(&entry_, root_.get());
    }

    const std::uint8_t* Serve(std::uint8_t* request, std::size_t request_size, std::uint8_t* reply,
                              std::size_t reply_size, std::int32_t type) override {
        stub_.SetRequestBuffer(request, request_size, 0);
        if (reply) {
            stub_.SetReplyBuffer(reply, static_cast<std::uint32_t>(reply_size), 0);
        } else {
            stub_.ReleaseReplyBuffer();  // the stub allocates the reply it needs
        }
        stub_.Dispatch(type);
        return stub_.ReplyData();
    }

    // Deletes the handle tree (every statement and cursor handle), then ends the entry.
    void Terminate() override {
        root_.reset();
        entry_.Terminate(CurrentContext());
    }

  private:
    CKuvDriverEntry entry_;
    std::unique_ptr<CKuvHandleNode> root_;
    CKuvServiceStub stub_;
};

}  // namespace

KuvConnectionService* KuvNewDriverService(const KuvDriverParts& parts) {
    return new KuvDriverService(parts);
}
