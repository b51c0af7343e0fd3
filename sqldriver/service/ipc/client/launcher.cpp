// The launcher's client side: its shared body, and locating, starting and attaching to a
// driver.
#include "sqldriver/service/ipc/client/launcher.h"

#include <memory>

#include "platform/os_version.h"
#include "platform/wait.h"
#include "sqldriver/runtime/file_search.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/service/ipc/client/driver_start.h"
#include "sqldriver/service/ipc/client/launcher_body.h"
#include "sqldriver/service/ipc/client/msg_transport.h"
#include "sqldriver/service/ipc/client/shm_transport.h"
#include "sqldriver/service/ipc/client/win32s.h"

namespace {

std::string Native(const CKuvUcStr& text) {
    char buffer[260];
    text.ToNative(buffer, sizeof buffer);
    return buffer;
}

// Reads `key` of `section`: the value, or raises `missing` when it is absent or empty.
CKuvUcStr RequiredValue(CKuvConfig& config, const CKuvUcStr& section, const char* key,
                        EKuvErrorCode missing) {
    CKuvUcStr value;
    if (!config.GetValue(section, CKuvUcStr(key), &value) || value.Length() == 0) {
        KuvRaise(missing);
    }
    return value;
}

// Raises `code` after recording it in the current request context with its text followed by
// `detail`, so that the user learns which file or places it concerns.
void RaiseNaming(EKuvErrorCode code, const std::string& detail) {
    if (CKuvRequestContextBase* context = KuvCurrentContext()) {
        CKuvUcStr text;
        KuvErrorText(code, &text);
        text.Append(detail.c_str());
        context->SetConditionCode(code);
        context->SetConditionText(text);
        context->CommitCondition();
    }
    KuvRaise(code);
}

}  // namespace

CKuvLauncher::CKuvLauncher() {
    try {
        body_ = new Body;
        body_->win32s = platform::os_flavour() == platform::OsFlavour::kWin32s;
    } catch (const std::bad_alloc&) {
        body_ = nullptr;
    }
}

CKuvLauncher::CKuvLauncher(const CKuvLauncher& other) : CKuvObject(other), body_(other.body_) {
    if (body_) ++body_->references;
}

CKuvLauncher& CKuvLauncher::operator=(const CKuvLauncher& other) {
    if (other.body_) ++other.body_->references;
    Release(body_);
    body_ = other.body_;
    return *this;
}

CKuvLauncher::~CKuvLauncher() {
    Release(body_);
    body_ = nullptr;
}

void CKuvLauncher::Release(Body* body) {
    if (body && --body->references == 0) {
        KuvReleaseChannel(body->channel);
        delete body;
    }
}

CKuvLauncher::Body& CKuvLauncher::TheBody() const {
    if (!body_) KuvRaise(kKuvErrInsufficientMemory);
    return *body_;
}

CKuvTransport* CKuvLauncher::LocateDriver(const CKuvUcStr& environment) {
    Body& body = TheBody();
    std::unique_ptr<CKuvTransport> transport;
    if (!KuvTry([&] {
            CKuvFileSearch search;
            char profile[260];
            if (!search.Find("kuv.ini", profile, sizeof profile)) {
                RaiseNaming(kKuvErrNoProfile, ": no kuv.ini in " + KuvSearchPlaces());
            }
            CKuvConfig config;
            if (config.FindSection(environment) <= 0) {
                RaiseNaming(kKuvErrNoEnvironment, std::string(" (") + profile + ")");
            }
            const CKuvUcStr driver = RequiredValue(config, environment, "Driver", kKuvErrNoDriver);
            std::string path = Native(RequiredValue(config, driver, "Path", kKuvErrNoDriverPath));
            const std::string server = KuvServerName(path.c_str());
            // Programs here carry no ".exe": the name is also looked for as written.
            const std::string written = path;
            if (!KuvNameHasDot(path.c_str())) path += ".exe";
            char found[260];
            if (!search.Find(path.c_str(), found, sizeof found) &&
                !search.Find(written.c_str(), found, sizeof found)) {
                RaiseNaming(kKuvErrDriverFile,
                            ": " + written + " not found in " + KuvSearchPlaces());
            }
            if (body.win32s) {
                transport = std::make_unique<CKuvMsgTransport>();
            } else {
                transport = std::make_unique<CKuvShmTransport>();
            }
            KuvChannel& channel = transport->Channel();
            server.copy(channel.server_name, kKuvServerNameSize - 1);
            if (body.win32s) {
                KuvAttachServerWin32s(found, channel);
                transport->OpenConnection();
            } else {
                KuvAttachServer(found, channel);
                // A refused connect gives the attachment unit back, so that the server can
                // still stop when it is idle.
                if (!KuvTry([&] { transport->OpenConnection(); })) {
                    (void)channel.attach.release(1);
                    KuvRaise(KuvErrorCode());
                }
            }
        })) {
        transport.reset();
        KuvRaise(KuvErrorCode());
    }
    return transport.release();
}

void KuvAttachServer(const std::string& path, KuvChannel& channel) {
    const char* name = channel.server_name;
    const bool done = KuvTry([&] {
        channel.writer_lock = KuvCreateSemaphore(1, KuvObjectName(name, ".sww.sem"));
        channel.request_ready = KuvCreateSemaphore(1, KuvObjectName(name, ".sdr.sem"));
        channel.reply_ready = KuvCreateSemaphore(1, KuvObjectName(name, ".cdr.sem"));
        const std::string system_name = KuvObjectName(name, ".sys.shm");
        for (;;) {
            channel.attach = KuvCreateSemaphore(kKuvAttachUnits, KuvObjectName(name, ".sys.sem"));
            if (!channel.attach.existed()) {
                // No server holds the channel: a system buffer left by one that was killed is
                // removed, and the server about to start finds this one.
                (void)platform::SharedMemory::remove(system_name);
                channel.system = KuvCreateSharedMemory(kKuvSystemBufferSize, system_name);
                const platform::Process server = KuvStartDriver(path);
                const platform::Waitable started[] = {channel.attach, server};
                auto fired = platform::wait_any(started, platform::kInfinite);
                if (!fired) KuvRaise(kKuvErrOperatingSystem);
                // The program ended before its listener ran: whatever it was, it is gone.
                if (*fired == 1) KuvRaise(kKuvErrServerDied);
                return;
            }
            const platform::Win32Error taken = channel.attach.take(KuvProtocolWait());
            if (taken == platform::Win32Error::kSuccess) {
                // A unit is only given by a running server, whose system buffer is the one
                // the name holds now.
                channel.system = KuvCreateSharedMemory(kKuvSystemBufferSize, system_name);
                return;
            }
            if (taken != platform::Win32Error::kWaitTimeout) KuvRaise(kKuvErrOperatingSystem);
            channel.attach = platform::NamedSemaphore();  // its server may be gone: ask again
        }
    });
    if (!done) {
        channel.attach = platform::NamedSemaphore();
        channel.writer_lock = platform::NamedSemaphore();
        channel.request_ready = platform::NamedSemaphore();
        channel.reply_ready = platform::NamedSemaphore();
        channel.system = platform::SharedMemory();
        KuvRaise(KuvErrorCode());
    }
}
