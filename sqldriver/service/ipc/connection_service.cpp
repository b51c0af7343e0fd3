// The choice of the factory that makes each connection's service.
#include "sqldriver/service/ipc/connection_service.h"

#include <atomic>

namespace {
std::atomic<KuvConnectionServiceFactory> chosen{nullptr};
}  // namespace

void KuvSetConnectionServiceFactory(KuvConnectionServiceFactory factory) {
    chosen.store(factory);
}

KuvConnectionService* KuvNewConnectionService() {
    const KuvConnectionServiceFactory factory = chosen.load();
    return factory ? factory() : KuvNewDriverService();
}
