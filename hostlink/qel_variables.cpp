// The qel_ functions of system variables and conversions: set and get a variable, ERRNO, reals
// to text and back, units, coordinate systems, and the distance and angle computed here.
#include <cmath>
#include <cstring>
#include <numbers>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_request.h"
#include "hostlink/qlk_texts.h"

namespace {

using namespace qlk;

constexpr int kRequestSetVar = 5;
constexpr int kRequestGetVar = 6;
constexpr int kRequestRealToStr = 23;
constexpr int kRequestStrToDist = 71;
constexpr int kRequestStrToAngle = 72;
constexpr int kRequestConvertUnit = 62;
constexpr int kRequestTransform = 54;
// Both limits count characters without the terminator. qel_setvar applies them before the request
// begins, since the value and the name travel in the same one.
constexpr std::size_t kLongestValue = 465;
constexpr std::size_t kLongestName = 20;

// A short at `slot`, or type 0 for -1 (the host's current setting).
void put_mode(int slot, int mode) {
    // Because -1 stands for the current setting, it can't be sent as an ordinary mode number.
    if (mode == -1) {
        put_empty(slot);
    } else {
        put_short(slot, mode);
    }
}

// The real of answer slot 0 after `status`: RTNORM, or RTFAULT when it holds none.
int real_answer(int status, double* value) {
    // A failed status is passed on as it is, and the value is written only on RTNORM, so callers
    // keep their old number after a failure.
    if (status != RTNORM) return status;
    if (slot_type(current_area(), 0) != kSlotReal) return RTFAULT;
    *value = load_real(current_area(), value_offset(0));
    return RTNORM;
}

int text_to_real(int code, const char* text, int mode, int lowest, int highest, double* value) {
    if (text == nullptr || value == nullptr) return RTFAULT;
    // The range is checked before a request is begun, with -1 let through beside it. Distances
    // take 1 to 5 and angles 0 to 4, so mode 0 is refused by qel_strtodist but accepted by
    // qel_strtoangle.
    if (mode != -1 && (mode < lowest || mode > highest)) return RTFAULT;
    begin_request(code);
    put_mode(0, mode);
    if (!put_inline_text(text, 1)) return RTFAULT;
    return real_answer(transact_status(code), value);
}

// A coordinate system of qel_transform at `slot`: a short, an entity name or a 3-D point.
bool put_system(const QelItem* system, int slot) {
    // A null system or an item of another type writes nothing and gives false, which qel_transform
    // turns into an error before sending.
    if (system == nullptr) return false;
    switch (system->type) {
        case RV_SHORT:
            put_short(slot, system->value.int16);
            return true;
        case RV_ENTITY:
            qlk_put_name(system->value.name, slot, kSlotEntity);
            return true;
        case RV_POINT3D:
            qlk_put_point(system->value.point, slot);
            return true;
        default:
            return false;
    }
}

}  // namespace

int qel_setvar(const char* name, const QelItem* value) {
    if (name == nullptr) return RTFAULT;
    const bool string = value != nullptr && value->type == RV_STRING;
    const std::size_t length =
        string && value->value.string != nullptr ? std::strlen(value->value.string) : 0;
    if (length > kLongestValue || std::strlen(name) > kLongestName) {
        print_error(kTextStringTooLong);
        return RTFAULT;
    }
    begin_request(kRequestSetVar);
    if (qlk_put_value(value, 0) < 0) return RTFAULT;
    // The name goes right behind the value. A string may fill several slots from slot 0, so the
    // name's place is worked out from its length; other values count as one slot.
    const int name_slot = string ? slots_for_bytes(length) : 1;
    if (!put_inline_text(name, name_slot)) return RTFAULT;
    return transact_status(kRequestSetVar);
}

int qel_getvar(const char* name, QelItem* value) {
    if (name == nullptr || value == nullptr) return RTFAULT;
    begin_request(kRequestGetVar);
    if (!put_inline_text(name, 0)) return RTFAULT;
    const int status = transact_status(kRequestGetVar);
    if (status != RTNORM) return status;
    return answer_value(value) ? RTNORM : RTFAULT;
}

// The result of qel_setvar is dropped: a failure to record the code does not change what the
// caller reports. The item lives on the stack and holds a short, so there is nothing to release.
void qlk_set_errno(int code) {
    QelItem value{nullptr, static_cast<std::int16_t>(RV_SHORT), {}};
    value.value.int16 = static_cast<std::int16_t>(code);
    qel_setvar("ERRNO", &value);
}

int qel_realtostr(double value, int unit_mode, int precision, char* buffer, int size) {
    // Clearing the buffer first means every failure below leaves it empty. Any host status but
    // RTNORM is reduced to RTFAULT.
    copy_text("", buffer, size);
    begin_request(kRequestRealToStr);
    put_real(0, value);
    put_mode(1, unit_mode);
    put_mode(2, precision);
    if (transact_status(kRequestRealToStr) != RTNORM) return RTFAULT;
    const auto text = answer_text(0);
    if (!text) return RTFAULT;
    copy_text(*text, buffer, size);
    return RTNORM;
}

int qel_strtodist(const char* text, int unit_mode, double* value) {
    return text_to_real(kRequestStrToDist, text, unit_mode, 1, 5, value);
}

int qel_strtoangle(const char* text, int unit_mode, double* value) {
    return text_to_real(kRequestStrToAngle, text, unit_mode, 0, 4, value);
}

int qel_cvunit(double value, const char* from_unit, const char* to_unit, double* result) {
    // Both unit names are measured before the request begins, then written one after the other
    // from slot 1, behind the real in slot 0, and closed with put_end.
    if (result == nullptr || !texts_fit(1, {from_unit, to_unit})) return RTFAULT;
    begin_request(kRequestConvertUnit);
    put_real(0, value);
    link().cursor = 1;
    if (!put_next_text(from_unit) || !put_next_text(to_unit) || !put_end()) return RTFAULT;
    return real_answer(transact_status(kRequestConvertUnit), result);
}

int qel_transform(const double* point, const QelItem* from, const QelItem* to, int displacement,
                  double* result) {
    begin_request(kRequestTransform);
    // Unlike qlk_put_value, which signals failure with a negative result, qlk_put_point is tested
    // against 0 here.
    if (qlk_put_point(point, 0) == 0) {
        print_error(kTextBadPoint);
        return RTFAULT;
    }
    put_short(1, displacement);
    // The source system goes in slot 2 and the target in slot 3, after the point and the
    // displacement short.
    if (!put_system(from, 2) || !put_system(to, 3)) {
        print_error(kTextBadConversion);
        return RTFAULT;
    }
    const int status = transact_status(kRequestTransform);
    if (status != RTNORM) return status;
    return result != nullptr && qlk_get_point(0, result) ? RTNORM : RTFAULT;
}

// Computed here without a request, so it needs no link. Both pointers must lead to three reals:
// (0,0,0) and (3,4,0) give 5.
double qel_distance(const double* a, const double* b) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double qlk_atan2(double y, double x) {
    // A vertical direction is handled apart to avoid dividing by zero, and two zeros give 0.
    if (x == 0.0) {
        if (y == 0.0) return 0.0;
        return y < 0.0 ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    }
    const double angle = std::atan(y / x);
    if (x > 0.0) return angle;
    // atan covers only the right half plane, so the left half is shifted by half a turn. For y =
    // 1, x = -1 it gives -π/4, and adding π makes 3π/4. With y = 0 and x negative the result is π.
    return y < 0.0 ? angle - std::numbers::pi : angle + std::numbers::pi;
}

double qel_angle(const double* a, const double* b) {
    // The direction runs from a to b in the XY plane; z plays no part. Negative angles gain a full
    // turn, so a point straight below gives -π/2 + 2π = 3π/2, and equal points give 0.
    const double angle = qlk_atan2(b[1] - a[1], b[0] - a[0]);
    return angle < 0.0 ? angle + 2 * std::numbers::pi : angle;
}
