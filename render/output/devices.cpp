// The device table, the null device and the render window device.
#include <cstring>

#include "render/frame/rnd.h"
#include "render/output/rout.h"

namespace {
constexpr std::size_t kDeviceNameAt = 18;
constexpr std::size_t kDeviceNameSize = kDeviceRequestSize - kDeviceNameAt;

int put_device_name(unsigned char* request, const char* name) {
    std::strncpy(reinterpret_cast<char*>(request + kDeviceNameAt), name, kDeviceNameSize - 1);
    request[kDeviceRequestSize - 1] = 0;
    return static_cast<int>(std::strlen(reinterpret_cast<const char*>(request + kDeviceNameAt)));
}
}  // namespace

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
        drq_set_word(request, 2, drq_word(request, 2) | kDeviceNamed);
        drq_set_word(request, 4, 640);
        drq_set_word(request, 6, 480);
        drq_set_word(request, 8, 1);
        drq_set_word(request, 10, 1);
        drq_set_word(request, 12, 256);
        drq_set_word(request, 14, 255);
        drq_set_word(request, 16, 256);
        return put_device_name(request, rnd_message(67, 3)) + 1;
    }
    if ((opcode >= DRQ_BEGIN_IMAGE && opcode <= DRQ_PALETTE_GET) || opcode == DRQ_INFO) {
        drq_set_long(request, 14, 0);
    }
    return 0;
}

// Until the render window exists its device opens as a display of no depth (flags 0x50 and
// its name), so the layer refuses it as the hard copy; DRQ_INFO reports no capabilities.
int mdidev_request(unsigned char* request) {
    const int opcode = drq_word(request, 0);
    if (opcode == DRQ_OPEN || opcode == DRQ_SIZE) {
        drq_set_word(request, 2, 0x50);
        for (std::size_t at = 4; at <= 16; at += 2) {
            drq_set_word(request, at, 0);
        }
        drq_set_word(request, 8, 1);
        drq_set_word(request, 10, 1);
        put_device_name(request, "Windows MDI Rendering driver");
    } else if (opcode == DRQ_INFO) {
        drq_set_long(request, 14, 0);
    }
    return 0;
}
