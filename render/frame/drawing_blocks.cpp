// Blocks the library defines, points moved between coordinate systems, the arbitrary axis of a
// normal, and blank texts by the message file's character classes.
#include <cmath>

#include "msgfile/xmf.h"
#include "msgfile/xmx_format.h"
#include "render/frame/rnd.h"

namespace {
QelItem short_item(int value) {
    QelItem item{};
    item.type = RV_SHORT;
    item.value.int16 = static_cast<std::int16_t>(value);
    return item;
}
}  // namespace

int pt_trans(const double* point, int from, int to, int displacement, double* result) {
    const QelItem from_item = short_item(from);
    const QelItem to_item = short_item(to);
    if (qel_transform(point, &from_item, &to_item, displacement, result) != RTNORM) {
        rnd_report_errno();
        rnd_fatal("pt_trans() failed");
    }
    return RTNORM;
}

void pt_trans_0_1(double* result) {
    const double origin[3] = {0.0, 0.0, 0.0};
    pt_trans(origin, 0, 1, 0, result);
}

void blk_define(const char* name) {
    if (tbl_exists("BLOCK", name)) {
        return;
    }
    double base[3];
    pt_trans_0_1(base);
    QelItem* begin =
        qel_buildlist(RV_GROUP0, "BLOCK", 2, name, 8, "UMBREL", 70, 0, 10, base, RTEMPTY);
    const int begun = begin != nullptr ? qel_entmake(begin) : RTFAULT;
    qel_freelist(begin);
    if (begun != RTNORM) {
        rnd_report_errno();
        rnd_fatal("qel_entmake(block_list) != RTNORM\n");
    }
    QelItem* end = qel_buildlist(RV_GROUP0, "ENDBLK", 8, "0", RTEMPTY);
    const int ended = end != nullptr ? qel_entmake(end) : RTFAULT;
    qel_freelist(end);
    // The host answers the end of a named block with RTNORM, of an anonymous one with RTKWORD.
    if (ended != RTKWORD && ended != RTNORM) {
        rnd_report_errno();
        rnd_print("qel_entmake(block_list) != RTKWORD");
    }
}

void geo_arbitrary_x(const double* normal, double* axis) {
    constexpr double kNearAxis = 1.0 / 64.0;
    if (std::fabs(normal[0]) < kNearAxis && std::fabs(normal[1]) < kNearAxis) {
        axis[0] = normal[2];
        axis[1] = 0.0;
        axis[2] = -normal[0];
    } else {
        axis[0] = -normal[1];
        axis[1] = normal[0];
        axis[2] = 0.0;
    }
}

int text_is_blank(const char* text) {
    constexpr int kVisibleClasses = 0x117;
    if (text == nullptr) {
        return 1;
    }
    const bool two_byte = xmf_alpha_mode() >= 2;
    for (const char* c = text; *c != '\0'; ++c) {
        const int byte = static_cast<unsigned char>(*c);
        if (two_byte && c[1] != '\0' && (xmf_char_type(byte) & xmx::kCharLeadByte) != 0) {
            return 0;  // a lead byte and its second byte: one visible character
        }
        if ((xmf_char_type(byte) & kVisibleClasses) != 0) {
            return 0;
        }
    }
    return 1;
}
