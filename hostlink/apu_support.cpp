// The utility functions' shared helpers.
#include "hostlink/apu_support.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "msgfile/xmf.h"

namespace apu {
namespace {

// Gives a pointer into the list itself, so it lasts only as long as the list; an empty (null) list
// gives null like an absent group.
const QelItem* find_group(const QelItem* data, int code) {
    for (const QelItem* item = data; item != nullptr; item = item->next) {
        if (item->type == code) return item;
    }
    return nullptr;
}

// The type is checked before the int16 member is read, because a variable of another type fills a
// different member of the value.
std::optional<std::int16_t> short_variable(const char* name) {
    QelItem value{};
    if (qel_getvar(name, &value) != RTNORM || value.type != RV_SHORT) return std::nullopt;
    return value.value.int16;
}

void set_short_variable(const char* name, std::int16_t value) {
    QelItem item{};
    item.type = RV_SHORT;
    item.value.int16 = value;
    qel_setvar(name, &item);
}

}  // namespace

// Unlike the getters that copy, this gives the item's own string: use it before the list is
// released.
const char* group_string(const QelItem* data, int code) {
    const QelItem* item = find_group(data, code);
    return item != nullptr ? item->value.string : nullptr;
}

// The item's type is the group code, so nothing here checks the kind of value: the caller must ask
// for a code that carries a real.
std::optional<double> group_real(const QelItem* data, int code) {
    const QelItem* item = find_group(data, code);
    if (item == nullptr) return std::nullopt;
    return item->value.real;
}

std::optional<int> group_int(const QelItem* data, int code) {
    const QelItem* item = find_group(data, code);
    if (item == nullptr) return std::nullopt;
    return item->value.int16;
}

// On false, `point` is left as it was.
bool group_point(const QelItem* data, int code, double* point) {
    const QelItem* item = find_group(data, code);
    if (item == nullptr) return false;
    std::memcpy(point, item->value.point, sizeof item->value.point);
    return true;
}

bool group_name(const QelItem* data, int code, std::int32_t* name) {
    const QelItem* item = find_group(data, code);
    if (item == nullptr) return false;
    std::memcpy(name, item->value.name, sizeof item->value.name);
    return true;
}

bool print_message(int module, int number) {
    // A missing text still goes out as "", so the result tells whether the host answers, not
    // whether the message exists.
    const char* text = xmf_get_message(module, number, nullptr);
    return qel_printf("%s", text != nullptr ? text : "") == RTNORM;
}

bool print_message_with(int module, int number, const char* argument) {
    const char* format = xmf_get_message(module, number, nullptr);
    // The format comes from our own message file and takes one %s.
    return qel_printf(format != nullptr ? format : "%s", argument != nullptr ? argument : "") ==
           RTNORM;
}

PickboxAsAperture::PickboxAsAperture() {
    const auto aperture = short_variable("APERTURE");
    const auto pickbox = short_variable("PICKBOX");
    // Both variables must be read before anything changes. With PICKBOX 3 and APERTURE 10, 3 is
    // kept, PICKBOX becomes 10, and the destructor sets 3 again.
    if (!aperture || !pickbox) return;
    pickbox_ = *pickbox;
    saved_ = true;
    set_short_variable("PICKBOX", *aperture);
}

PickboxAsAperture::~PickboxAsAperture() {
    if (saved_) set_short_variable("PICKBOX", pickbox_);
}

}  // namespace apu
