// The display driver behind the host's shared display request buffer, as the extension host
// uses it: entry 114 reports the render capability the driver gives in request 75 (+20) and
// lends the buffer; entry 116 hands each queued packet to the driver, its reply in place.
#pragma once

#include <cstddef>

namespace quillhost {

class ExtensionDisplay {
  public:
    virtual ~ExtensionDisplay() = default;
    // Sends the `length` request bytes to the driver; its reply replaces them.
    virtual void send_request(unsigned char* request, std::size_t length) = 0;
    virtual void reinitialize() = 0;  // request 57, when the extension sets RE-INIT to 8
};

}  // namespace quillhost
