// The driver's service of a connection: every request needs the driver's back end, which this
// build does not have yet, so each is answered with 40975.
#include "sqldriver/runtime/raise.h"
#include "sqldriver/service/ipc/channel.h"
#include "sqldriver/service/ipc/connection_service.h"

namespace {

class KuvDriverService : public KuvConnectionService {
  public:
    void Initialize() override {}
    const std::uint8_t* Serve(std::uint8_t*, std::size_t, std::uint8_t*, std::size_t,
                              std::int32_t) override {
        KuvRaise(kKuvErrOperationNotSupported);
        return nullptr;
    }
    void Terminate() override {}
};

}  // namespace

KuvConnectionService* KuvNewDriverService() {
    return new KuvDriverService;
}
