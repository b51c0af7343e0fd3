// The host's PostScript application "qmrkps", as a stand-in: it defines the function psgen,
// which draws a figure into the block definition in progress and answers what it drew.
//   (psgen figure-name quality) -> (0 (llx lly 0) (urx ury 0))
// The figure is the file's bounding box ("%%BoundingBox:" with four numbers), drawn as a frame
// of four LINEs. A file not found, or one without a bounding box, answers status -1.
// The LISP symbol QMRKPS_REPLY, when set, makes it answer otherwise: the string "cancel"
// answers status -6 (the user cancelled the rendering), an integer answers that status, and
// the string "shape" answers a list of another shape (the status alone).
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hostlink/qel.h"
#include "hostlink/qlk_setup.h"

namespace {

constexpr int kPsgenFunction = 0;
constexpr int kStatusCancelled = -6;
constexpr int kStatusFailed = -1;

using Box = std::array<double, 4>;  // llx, lly, urx, ury

std::optional<Box> bounding_box(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return std::nullopt;
    std::optional<Box> box;
    char line[512];
    while (!box && std::fgets(line, sizeof line, file) != nullptr) {
        Box values{};
        if (std::sscanf(line, "%%%%BoundingBox: %lg %lg %lg %lg", &values[0], &values[1],
                        &values[2], &values[3]) == 4) {
            box = values;
        }
    }
    std::fclose(file);
    return box;
}

// The frame of the box as four LINEs of the block in progress.
bool draw_frame(const Box& box) {
    const double corners[4][3] = {
        {box[0], box[1], 0}, {box[0], box[3], 0}, {box[2], box[3], 0}, {box[2], box[1], 0}};
    for (int side = 0; side < 4; ++side) {
        QelItem* line =
            qel_buildlist(RV_GROUP0, "LINE", 10, corners[side], 11, corners[(side + 1) % 4], 0);
        const int status = line ? qel_entmake(line) : RTFAULT;
        qel_freelist(line);
        if (status != RTNORM) return false;
    }
    return true;
}

// A status without a figure: its extents are zero.
int answer_status(int status) {
    const double none[3] = {0, 0, 0};
    QelItem* reply = qel_buildlist(RV_SHORT, status, RV_POINT3D, none, RV_POINT3D, none, 0);
    const int sent = reply ? qel_retlist(reply) : RTFAULT;
    qel_freelist(reply);
    return sent;
}

// The reply the script asked for through QMRKPS_REPLY, when it asked for one.
std::optional<int> scripted_reply() {
    QelItem* value = nullptr;
    if (qel_getsym("QMRKPS_REPLY", &value) != RTNORM || value == nullptr) return std::nullopt;
    std::optional<int> sent;
    if (value->type == RV_STRING && std::strcmp(value->value.string, "cancel") == 0) {
        sent = answer_status(kStatusCancelled);
    } else if (value->type == RV_STRING && std::strcmp(value->value.string, "shape") == 0) {
        sent = qel_retint(0);
    } else if (value->type == RV_SHORT) {
        sent = answer_status(value->value.int16);
    } else if (value->type == RV_LONG) {
        sent = answer_status(value->value.int32);
    }
    qel_freelist(value);
    return sent;
}

int answer_psgen() {
    if (const auto sent = scripted_reply()) return *sent == RTNORM ? 1 : 3;
    const QelItem* name = qel_callargs();
    char path[1024];
    std::optional<Box> box;
    if (name != nullptr && name->type == RV_STRING &&
        qel_locatefile(name->value.string, path, sizeof path) == RTNORM) {
        box = bounding_box(path);
    }
    if (!box || !draw_frame(*box)) return answer_status(kStatusFailed) == RTNORM ? 1 : 3;
    const double low[3] = {(*box)[0], (*box)[1], 0};
    const double high[3] = {(*box)[2], (*box)[3], 0};
    QelItem* reply = qel_buildlist(RV_SHORT, 0, RV_POINT3D, low, RV_POINT3D, high, 0);
    const int sent = reply ? qel_retlist(reply) : RTFAULT;
    qel_freelist(reply);
    return sent == RTNORM ? 1 : 3;
}

int define_psgen() {
    return qel_definefunc("psgen", kPsgenFunction) == RTNORM &&
                   qel_sethandler(answer_psgen, kPsgenFunction) == RTNORM
               ? -1
               : -3;
}

void hold_nothing() {}

// Every call has the handler, so a call the loop sees is not psgen.
int unknown_call() {
    return 3;
}

void report_lost_link(int code) {
    std::printf("qmrkps: the link to the host was lost (code %d).\n", code);
}

int qmrkps_main(int argc, char** argv) {
    qel_init(argc, argv);
    qel_serve({define_psgen, hold_nothing, unknown_call, report_lost_link});
}

constexpr const char* kUsage =
    "usage: qmrkps\n\n"
    "The host's PostScript application as a stand-in: it adds the function psgen, which draws\n"
    "an EPS file's bounding box as a frame into the block in progress and answers its corners.\n"
    "Run alone it waits for a host.\n\n"
    "options:\n  --help   this text\n";

}  // namespace

int main(int argc, char** argv) {
    return qlk_program_entry(argc, argv, kUsage, qmrkps_main);
}
