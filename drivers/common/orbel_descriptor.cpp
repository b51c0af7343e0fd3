// The fixed fields of a driver descriptor.
#include "drivers/common/orbel_descriptor.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies `text` into a zero-filled field, keeping the last byte for the terminating zero.
template <std::size_t N>
void copy_text(char (&field)[N], std::string_view text) {
    // Clearing the whole field first supplies both the padding and the terminating zero, since the
    // copy below writes at most N - 1 bytes: a version of 20 characters keeps its first 16.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

OrbelDriverDescriptor make_orbel_descriptor(std::string_view description,
                                            DescriptionPadding padding, OrbelEntry configure,
                                            OrbelEntry request, std::string_view version) {
    OrbelDriverDescriptor descriptor{};
    // Must come before the description is copied, which then overwrites the front. A text of 20
    // characters is followed by 389 blanks, and the last byte keeps the zero from the
    // initialisation above.
    if (padding == DescriptionPadding::kBlanks) {
        std::memset(descriptor.description, ' ', sizeof descriptor.description - 1);
    }
    std::memcpy(descriptor.description, description.data(),
                std::min(description.size(), sizeof descriptor.description - 1));
    descriptor.configure_entry = configure;
    descriptor.request_entry = request;
    descriptor.value_96 = 96;
    descriptor.value_8 = 8;
    copy_text(descriptor.product_name, "$QMRKDSNAME$");
    copy_text(descriptor.platform_name, "Microsoft Windows Win32");
    copy_text(descriptor.version, version);
    return descriptor;
}
