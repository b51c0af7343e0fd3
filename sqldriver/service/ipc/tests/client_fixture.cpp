// The client's part of the channel's test fixtures.
#include "sqldriver/service/ipc/tests/client_fixture.h"

#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/client/launcher.h"

void AttachTo(const std::string& name, CKuvShmTransport& transport) {
    KuvChannel& channel = transport.Channel();
    name.copy(channel.server_name, kKuvServerNameSize - 1);
    KuvAttachServer("/nonexistent/" + name, channel);
}
