// The root class's heap, the serial counter and the dither matrix.
#include "graphics/counted.h"

#include <cstdlib>

// Puts ZT_Object's allocation on the plain heap, with a countdown that can make a chosen
// allocation fail, and defines the serial counter and the dither matrix. Both globals are
// constant-initialised, so objects built during other files' static initialisation already find
// them ready.
int ZD_Allocation_Countdown = 0;

void* ZD_Allocate(std::size_t size) noexcept {
    // At 0 the first test skips the decrement. Set to 2, the first call succeeds, the second
    // returns null and later ones succeed again.
    if (ZD_Allocation_Countdown > 0 && --ZD_Allocation_Countdown == 0) return nullptr;
    return std::malloc(size);
}

void* ZT_Object::operator new(std::size_t size) noexcept {
    return ZD_Allocate(size);
}

void ZT_Object::operator delete(void* pointer) noexcept {
    std::free(pointer);
}

constinit Zephane_Global ZEPHANE;

namespace {

// The thresholds divided by 256, row by row.
constexpr std::uint16_t kDitherSteps[64] = {
    254, 62,  206, 14,  242, 50,  194, 2,    //
    126, 190, 78,  142, 114, 178, 66,  130,  //
    222, 30,  238, 46,  210, 18,  226, 34,   //
    94,  158, 110, 174, 82,  146, 98,  162,  //
    246, 54,  198, 6,   250, 58,  202, 10,   //
    118, 182, 70,  134, 122, 186, 74,  138,  //
    214, 22,  230, 38,  218, 26,  234, 42,   //
    86,  150, 102, 166, 90,  154, 106, 170,  //
};

constexpr Zephane_Shared make_shared_constants() {
    Zephane_Shared shared{};
    // The largest step, 254 x 256 = 65024, still fits 16 bits.
    for (int i = 0; i < 64; ++i)
        shared.dither[i] = static_cast<std::uint16_t>(kDitherSteps[i] * 256);
    return shared;
}

}  // namespace

constinit const Zephane_Shared SHARED = make_shared_constants();
