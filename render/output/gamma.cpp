// The power function of the output layer and the gamma tables of the replay palettes.
#include <cmath>

#include "render/frame/rnd.h"
#include "render/output/rout.h"

// Powers are taken with the cases where std::pow would give infinity or NaN handled first;
// gamma_table turns them into byte ramps, and gamma_build_tables makes the forward and inverse
// pair of these.
double mth_pow(double base, double exponent) {
    if (base == 0.0) {
        return exponent == 0.0 ? 1.0 : 0.0;
    }
    if (base > 0.0) {
        return std::pow(base, exponent);
    }
    if (exponent != std::floor(exponent)) {
        rnd_fatalf("!HMATH 4 %g %g", base, exponent);
    }
    const double magnitude = std::pow(-base, exponent);
    return std::fmod(exponent, 2.0) != 0.0 ? -magnitude : magnitude;
}

void gamma_table(unsigned char* table, int n, double gamma) {
    // A single entry would divide 0 by 0 below.
    if (n == 1) {
        table[0] = 255;
        return;
    }
    for (int i = 0; i < n; ++i) {
        // Adding 0.5 makes the cast round; the last entry is 255.5, cut to 255.
        const double v = mth_pow(static_cast<double>(i) / (n - 1), 1.0 / gamma) * 255.0 + 0.5;
        table[i] = static_cast<unsigned char>(v);
    }
}

void gamma_build_tables(GammaTables& tables) {
    gamma_table(tables.forward, 256, kReplayGamma);
    gamma_table(tables.inverse, 249, 1.0 / kReplayGamma);
    for (int i = 248; i < 256; ++i) {
        tables.inverse[i] = 255;
    }
}
