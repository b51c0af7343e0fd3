// The older shading program's CAMERA references turned into named views: each camera's target,
// lens, clipping offsets, twist and view mode read from its attributes, its position from the
// insertion point, set as the view through DVIEW and saved under the camera's name.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/data/lights.h"
#include "render/data/rdata.h"
#include "render/data/render_data_init.h"
#include "render/data/render_records.h"

namespace {
// Replaces each selected camera reference with a named view. For each member of the set,
// camera_convert fills a CameraRecord with defaults, overwrites what the attributes supply,
// deletes the reference and drives the DVIEW and VIEW commands from the record. The user's view is
// kept as TEMPVIEW meanwhile, because DVIEW changes the current one.
constexpr char kUnnamedCamera[] = "NAME__ME";
// Eight characters and the terminator, matching the "%.8s" in read_camera.
constexpr int kNameSize = 9;

// The initial values stand for whatever a camera's attributes leave out.
struct CameraRecord {
    char name[kNameSize] = {};
    double target[3] = {0.0, 0.0, 0.0};
    double position[3] = {0.0, 0.0, 1.0};
    double lens = 50.0;
    double front = 0.0;
    double back = 0.0;
    double twist = 0.0;
    std::int16_t mode = 1;
    double height = 1.0;
    double aspect = 1.3;
};

void camera_rec_init(CameraRecord& camera) {
    camera = CameraRecord{};
    std::snprintf(camera.name, sizeof camera.name, "%s", kUnnamedCamera);
}

void read_camera(const HostName* reference, CameraRecord& camera) {
    QelItem* data = qel_entget(reference);
    const QelItem* insertion = data != nullptr ? gtval(10, data) : nullptr;
    if (insertion != nullptr) ref_point_to_world(reference, insertion->value.point, camera.position);
    qel_freelist(data);
    // The texts are taken by position: 0 the name, 1 to 3 the target, 4 lens, 5 front, 6 back, 7
    // twist, 8 mode, 9 aspect and height together.
    const std::vector<std::string> texts = ref_attribute_texts(reference);
    // A name the host's command line could misread keeps the camera unnamed.
    if (!texts.empty()) {
        char name[256];
        std::snprintf(name, sizeof name, "%s", texts[0].c_str());
        if (name_valid8(name)) std::snprintf(camera.name, sizeof camera.name, "%.8s", name);
    }
    // A short list is allowed: with three texts, x and y of the target are set and z keeps its
    // default.
    for (std::size_t axis = 0; axis < 3 && axis + 1 < texts.size(); ++axis) {
        camera.target[axis] = attribute_real(texts[axis + 1], camera.target[axis]);
    }
    if (texts.size() > 4) {
        double* values[] = {&camera.lens, &camera.front, &camera.back, &camera.twist};
        for (std::size_t k = 0; k < 4 && k + 4 < texts.size(); ++k) {
            *values[k] = attribute_real(texts[k + 4], *values[k]);
        }
        if (texts.size() > 8) std::sscanf(texts[8].c_str(), "%hd", &camera.mode);
        if (texts.size() > 9) {
            // sscanf leaves alone what it cannot read, so "1.5" sets the aspect and the height
            // stays 1.0.
            std::sscanf(texts[9].c_str(), "%lf %lf", &camera.aspect, &camera.height);
        }
    }
}

bool same_point(const double* a, const double* b) {
    return std::fabs(a[0] - b[0]) < 1e-6 && std::fabs(a[1] - b[1]) < 1e-6 &&
           std::fabs(a[2] - b[2]) < 1e-6;
}

int camera_to_view(const CameraRecord& camera) {
    HostName preferences[2] = {}, set[2] = {};
    if (rrec_find(1, preferences, set) == 0) return RTFAULT;
    // Only the entity name is needed for DVIEW, so the set goes at once.
    qel_ssrelease(set);
    // The order matters: _OFF ends a perspective left from before, _DI switches perspective on,
    // and only then does _ZO ask for a lens length. The empty answer to _DI accepts the offered
    // distance.
    const int status = qel_command(
        RV_STRING, "_.DVIEW", RV_ENTITY, preferences, RV_STRING, "", RV_STRING, "_OFF",
        RV_STRING, "_PO", RV_POINT3D, camera.target, RV_POINT3D, camera.position, RV_STRING,
        "_TW", RV_REAL, camera.twist, RV_STRING, "_DI", RV_STRING, "", RV_STRING, "_ZO", RV_REAL,
        camera.lens, RV_STRING, "", 0);
    if (status != RTNORM) return status;
    return qel_command(RV_STRING, "_.VIEW", RV_STRING, "_SA", RV_STRING, camera.name, 0);
}
}  // namespace

int camera_convert(const HostName* set) {
    qel_command(RV_STRING, "_.VIEW", RV_STRING, "_SAVE", RV_STRING, "TEMPVIEW", 0);
    std::int32_t count = 0;
    qel_sscount(set, &count);
    for (std::int32_t n = count - 1; n >= 0; --n) {
        HostName reference[2] = {};
        if (qel_ssentity(set, n, reference) != RTNORM) continue;
        CameraRecord camera;
        camera_rec_init(camera);
        read_camera(reference, camera);
        // Equal points give no viewing direction, so the target is put one unit below: a camera at
        // {2, 3, 5} looks straight down at {2, 3, 4}.
        if (same_point(camera.position, camera.target)) {
            rnd_print(rnd_message(97, 14));
            camera.target[0] = camera.position[0];
            camera.target[1] = camera.position[1];
            camera.target[2] = camera.position[2] - 1.0;
        }
        if (qel_entdel(reference) != RTNORM) {
            rnd_report_errno();
            rnd_fatal(rnd_message(97, 16));
        }
        if (camera_to_view(camera) != RTNORM) rnd_fatal(rnd_message(97, 17));
    }
    qel_command(RV_STRING, "_.VIEW", RV_STRING, "_RESTORE", RV_STRING, "TEMPVIEW", 0);
    qel_command(RV_STRING, "_.VIEW", RV_STRING, "_DELETE", RV_STRING, "TEMPVIEW", 0);
    return RTNORM;
}
