// The device table and the null device.
#include <cstring>

#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
// Lists the drivers that can be chosen for display and for hard copy, and implements the null
// device, which answers requests like a driver but draws nothing. A row's function is the entry
// that rdev_open takes, and its replies use the request layout that rdev_open reads.
constexpr std::size_t kDeviceNameAt = 18;
constexpr std::size_t kDeviceNameSize = kDeviceRequestSize - kDeviceNameAt;
}  // namespace

// Returns the stored length, which is shorter than the name if it had to be cut to the end of the
// block.
int rdev_put_device_name(unsigned char* request, const char* name) {
    std::strncpy(reinterpret_cast<char*>(request + kDeviceNameAt), name, kDeviceNameSize - 1);
    // strncpy adds no zero when the name fills the space, so the last byte is set by hand.
    request[kDeviceRequestSize - 1] = 0;
    return static_cast<int>(std::strlen(reinterpret_cast<const char*>(request + kDeviceNameAt)));
}

const DeviceRow kDisplayDevices[kDisplayDeviceCount] = {
    {"Quillmark's configured WIN Orbel display/rendering driver", 8, hostdrv_request},
    {"Windows MDI Rendering driver", 9, mdidev_request},
    {"None (Null rendering device)", 4, nulldev_request},
};
const DeviceRow kHardcopyDevices[kHardcopyDeviceCount] = {
    {"None (Null rendering device)", 4, nulldev_request},
    {"Windows MDI Rendering driver", 9, mdidev_request},
};

// A 640 x 480 image of no colour depth: the layer allocates no scan-line buffer for it and
// writes no line to it.
int nulldev_request(unsigned char* request) {
    const int opcode = drq_word(request, 0);
    if (opcode == DRQ_OPEN) {
        // The incoming flags are kept, so the hard-copy bit comes back as it was asked and the
        // null device passes rdev_open's check on every side.
        drq_set_word(request, 2, drq_word(request, 2) | kDeviceNamed);
        drq_set_word(request, 4, 640);
        drq_set_word(request, 6, 480);
        drq_set_word(request, 8, 1);
        drq_set_word(request, 10, 1);
        drq_set_word(request, 12, 256);
        drq_set_word(request, 14, 255);
        drq_set_word(request, 16, 256);
        return rdev_put_device_name(request, rnd_message(67, 3)) + 1;
    }
    if ((opcode >= DRQ_BEGIN_IMAGE && opcode <= DRQ_PALETTE_GET) || opcode == DRQ_INFO) {
        // The capability is read from here, where DRQ_OPEN left 255 and 256; without the clearing
        // those would pass for capability bits.
        drq_set_long(request, 14, 0);
    }
    return 0;
}
