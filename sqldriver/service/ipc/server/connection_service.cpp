// The choice of the factory that makes each connection's service.
#include "sqldriver/service/ipc/server/connection_service.h"

#include <atomic>

#include "sqldriver/runtime/raise.h"

namespace {
std::atomic<KuvConnectionServiceFactory> chosen{nullptr};
}  // namespace

void KuvSetConnectionServiceFactory(KuvConnectionServiceFactory factory) {
    chosen.store(factory);
}

KuvConnectionService* KuvNewConnectionService() {
    const KuvConnectionServiceFactory factory = chosen.load();
    if (!factory) {
        KuvRefuseOperation();
        return nullptr;
    }
    return factory();
}
