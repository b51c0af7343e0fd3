// The two exports of the shared library render, the only names it offers: the host hands over
// its function table, then sends its messages to the entry point.
#include "render/frame/rnd.h"

extern "C" {

__attribute__((visibility("default"))) int _SetzulpPtp(const HostFunctionTable* table) {
    rnd_bind_host_table(table);
    return 1;
}

__attribute__((visibility("default"))) int zulpEntryPoint(int message) {
    return rnd_entry(message);
}

}  // extern "C"
