// The host table of the calling thread: set by _SetzulpPtp on the host's thread, read by every
// qel_ wrapper.
#include <cstdio>
#include <cstdlib>

#include "render/frame/rnd.h"

namespace {
thread_local const HostFunctionTable* thread_host_table = nullptr;
}  // namespace

void rnd_bind_host_table(const HostFunctionTable* table) {
    thread_host_table = table;
    hostclass_forget();
}

const HostFunctionTable* rnd_host_table() {
    return thread_host_table;
}
