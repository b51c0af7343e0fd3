// The product texts of the banner and the information dialog, and the key wait on the command
// line.
#include <cstdio>

#include "render/frame/rnd.h"

namespace {
constexpr const char* kBuildCode = "R1.0";
constexpr std::size_t kProductTextSize = 60;
}  // namespace

void rnd_product_text(char* years, char* release) {
    std::snprintf(years, kProductTextSize, "%s", rnd_message(47, 1));
    std::snprintf(release, kProductTextSize, "%s %s", rnd_message(47, 2), kBuildCode);
}

int ui_ask_char(short* key) {
    char text[8] = "";
    qel_askstring(1, "", text, sizeof text);
    *key = static_cast<short>(static_cast<unsigned char>(text[0]));
    return 1;
}
