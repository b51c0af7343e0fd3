// Constructors of host values.
#include "standins/host/link/host_value.h"

#include <utility>

namespace quillhost {

// Builds each value from a default HostValue by setting its type code and, save for group items,
// the one field that goes with it. The other fields keep their zero or empty defaults, which
// matters because HostValue's comparison covers every field, including those the type does not
// use.
HostValue HostValue::make_real(double value) {
    HostValue v;
    v.type = 5001;
    v.real = value;
    return v;
}

// Cuts the value to 16 bits before widening it again, so 40000 is kept as -25536.
HostValue HostValue::make_short(int value) {
    HostValue v;
    v.type = 5003;
    v.integer = static_cast<std::int16_t>(value);
    return v;
}

HostValue HostValue::make_long(std::int32_t value) {
    HostValue v;
    v.type = 5010;
    v.integer = value;
    return v;
}

HostValue HostValue::make_string(std::string value) {
    HostValue v;
    v.type = 5005;
    v.text = std::move(value);
    return v;
}

HostValue HostValue::make_point(double x, double y, double z) {
    HostValue v;
    v.type = 5009;
    v.point = {x, y, z};
    return v;
}

HostValue HostValue::make_name(int type, std::int32_t first, std::int32_t second) {
    HostValue v;
    v.type = type;
    v.name = {first, second};
    return v;
}

HostValue HostValue::make_marker(int type) {
    HostValue v;
    v.type = type;
    v.integer = -1;
    return v;
}

HostValue HostValue::make_group(int group_code) {
    HostValue v;
    v.type = group_code;
    return v;
}

}  // namespace quillhost
