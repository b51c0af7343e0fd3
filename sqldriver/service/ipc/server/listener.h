// The server side of the system channel: the listener thread, which answers connects and
// disconnects and starts one thread per connection, and the server's stop when it is idle.
//
// The listener stops the server at the first time-out of its wait at which a first connect
// has been answered (successfully or not), no connection is active and all 255 attachment
// units can be taken at once: it then sends WM_DESTROY to the server window and ends. A server
// that never received a connect does not stop by itself.
#pragma once

#include "platform/messages.h"

struct KuvChannel;

// Creates the system objects named after the channel's server name and starts the listener
// on them; returns once the listener runs, with the handles in `channel`. Raises 45086 when an
// object or the thread cannot be made, 40972 when the listener ended during its start, 45090
// when the wait failed.
void KuvStartListener(KuvChannel& channel);

// The window to which the listener sends WM_DESTROY when the server is idle; 0 (the default)
// lets the listener end without.
void KuvSetServerWindow(platform::WindowHandle window);
platform::WindowHandle KuvServerWindow();

// Waits until every connection thread has ended (its service terminated and freed), so that
// what the services share, such as the back end, can be stopped.
void KuvWaitForConnectionThreads();
