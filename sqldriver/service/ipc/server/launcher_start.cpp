// The launcher's server side: starting the listener, or the Win32s server block, on the server
// name of the program's command line.
#include <string>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/client/launcher.h"
#include "sqldriver/service/ipc/client/launcher_body.h"
#include "sqldriver/service/ipc/server/listener.h"
#include "sqldriver/service/ipc/server/win32s_serving.h"

int CKuvLauncher::Start(const CKuvUcStr& command_line) {
    Body& body = TheBody();
    KuvChannel* channel = KuvNewChannel();
    char path[260];
    command_line.ToNative(path, sizeof path);
    const std::string name = KuvServerName(path);
    name.copy(channel->server_name, kKuvServerNameSize - 1);
    if (!KuvTry([&] {
            if (body.win32s) {
                KuvStartWin32sServer(*channel);
            } else {
                KuvStartListener(*channel);
            }
        })) {
        KuvReleaseChannel(channel);
        KuvRaise(KuvErrorCode());
    }
    KuvReleaseChannel(body.channel);
    body.channel = channel;
    return 1;
}
