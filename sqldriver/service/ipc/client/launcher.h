// CKuvLauncher: on the server, starts the listener (or the Win32s server) on the server name of
// the program's command line; on a client, finds the driver executable of an environment
// through kuv.ini, starts the server when none runs, attaches to it and returns a connected
// transport.
//
// Copies of a launcher share one body by reference count. A launcher whose body could not be
// allocated raises 40968 from every operation.
//
// Start is the server's: it is built into the server library
// (sqldriver/service/ipc/server/launcher_start.cpp), so a client links none of the server.
#pragma once

#include <string>

#include "sqldriver/runtime/object.h"

class CKuvTransport;
class CKuvUcStr;
struct KuvChannel;

class CKuvLauncher : public CKuvObject {
  public:
    CKuvLauncher();  // records whether the platform is Win32s
    CKuvLauncher(const CKuvLauncher& other);
    CKuvLauncher& operator=(const CKuvLauncher& other);
    ~CKuvLauncher() override;

    // Server: the server name from `command_line` (the program's path), then the listener, or
    // on Win32s the server block for the window set by KuvSetServerWindow. Raises what they
    // raise.
    int Start(const CKuvUcStr& command_line);

    // Client: the connected transport of `environment`, owned by the caller. Reads section
    // `environment` of kuv.ini (45075 naming the places searched when there is no kuv.ini, 45076
    // naming the kuv.ini when the section is missing), its "Driver" (45088), that driver's "Path"
    // (45078 when missing or empty); appends ".exe" when the server name's 31 characters hold
    // no dot; finds the file along the search order (45057 naming it and the places searched);
    // attaches and connects.
    CKuvTransport* LocateDriver(const CKuvUcStr& environment);

  private:
    struct Body;
    Body& TheBody() const;
    // Drops one reference to `body`; the last frees it and releases its channel.
    static void Release(Body* body);
    Body* body_ = nullptr;
};

// Opens the system channel of the server of executable `path` into `channel` (its server name
// set), starting the program when its attachment semaphore is new. Holds one attachment unit
// on success. Raises 45079 when the started program ends before its listener runs, the start
// errors of the program (45057, 45058, 45059, 45060, 45061, 45072, 45083), 45090 for other
// failures, 45086 when an object cannot be made.
void KuvAttachServer(const std::string& path, KuvChannel& channel);
