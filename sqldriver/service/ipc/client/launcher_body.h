// The body that copies of a CKuvLauncher share, for the launcher's two sides: the client's
// (launcher.cpp) and the server's start (sqldriver/service/ipc/server/launcher_start.cpp).
#pragma once

#include <cstddef>

#include "sqldriver/service/ipc/client/launcher.h"

struct KuvChannel;

struct CKuvLauncher::Body {
    int references = 1;
    bool win32s = false;
    KuvChannel* channel = nullptr;  // the server's, once started

    static void* operator new(std::size_t size) { return CKuvObject::operator new(size); }
    static void operator delete(void* pointer) { CKuvObject::operator delete(pointer); }
};
