// A platform call's value, or a fallback when the call failed: the GDI drivers report no
// GDI failure, they go on with a neutral value.
#pragma once

#include "platform/error.h"

namespace drivers {

template <typename T>
T value_or(const platform::Result<T>& result, T fallback) {
    return result.ok() ? result.value() : fallback;
}

}  // namespace drivers
