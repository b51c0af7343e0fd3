// The server side of the Win32s channel (client/win32s.h): the server block's start and the
// serving of request blocks, inside the server window's procedure.
#pragma once

#include "sqldriver/service/ipc/client/win32s.h"

// Opens the server block and fills it for the window chosen by KuvSetServerWindow. Raises the
// start-up error after recording it in the block.
void KuvStartWin32sServer(KuvChannel& channel);

// Serves one request block (the window procedure's WM_USER); failures go to its error word.
// Returns 1, or 0 when it failed.
int KuvWin32sServe(KuvWin32sRequest* request);
