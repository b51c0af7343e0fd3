// Exact scaling of a double by a power of ten with a small unsigned big integer, and the
// packed decimal layouts.
#include "sqldriver/runtime/packed_decimal.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// An unsigned integer of 32-bit limbs, least significant first.
class BigUnsigned {
  public:
    // Zero ends up with no limbs at all, as trim drops zero limbs from the top; compare depends on
    // this form.
    explicit BigUnsigned(std::uint64_t value) {
        limbs_ = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
        trim();
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs_) {
            // The largest product plus carry still fits in 64 bits, so nothing is lost between
            // limbs.
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    void multiply_by_power_of_ten(int power) {
        // 10^9 is the largest power of ten that fits a 32-bit factor; a power of 20 takes two such
        // steps and two by 10.
        for (; power >= 9; power -= 9) multiply(1000000000u);
        for (; power > 0; --power) multiply(10);
    }

    void shift_left(int bits) {
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0u);
        const int rest = bits % 32;
        // Stops here because the loop would otherwise shift a 32-bit limb by 32, which is
        // undefined.
        if (rest == 0) return;
        std::uint32_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint32_t next_carry = limb >> (32 - rest);
            limb = (limb << rest) | carry;
            carry = next_carry;
        }
        if (carry) limbs_.push_back(carry);
    }

    int compare(const BigUnsigned& other) const {
        // Without leading zero limbs, the longer number is the larger one.
        if (limbs_.size() != other.limbs_.size())
            return limbs_.size() < other.limbs_.size() ? -1 : 1;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

    void subtract(const BigUnsigned& other) {  // requires other <= *this
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t difference =
                std::int64_t{limbs_[i]} - borrow - (i < other.limbs_.size() ? other.limbs_[i] : 0);
            // A negative difference borrows 2^32 from the next limb: limbs {0, 1} minus {1} give
            // 0xFFFFFFFF and 0, and trim drops the 0.
            borrow = difference < 0;
            limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
        }
        trim();
    }

  private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

// numerator / denominator rounded to nearest, ties to even; the quotient must fit in 64 bits.
std::uint64_t divide_rounded(BigUnsigned numerator, const BigUnsigned& denominator) {
    std::uint64_t quotient = 0;
    // Binary long division: each bit from 63 down is set when the denominator shifted by it still
    // fits in what remains of the numerator.
    for (int bit = 63; bit >= 0; --bit) {
        BigUnsigned shifted = denominator;
        shifted.shift_left(bit);
        if (shifted.compare(numerator) <= 0) {
            numerator.subtract(shifted);
            quotient |= std::uint64_t{1} << bit;
        }
    }
    numerator.shift_left(1);
    // Compares twice the remainder with the denominator: 5 / 2 leaves 1, a tie, and the even 2
    // stays; 7 / 2 also ties, and the odd 3 becomes 4.
    const int half = numerator.compare(denominator);
    if (half > 0 || (half == 0 && (quotient & 1))) ++quotient;
    return quotient;
}

// |x| x 10^scale, rounded.
std::uint64_t scaled_magnitude(double x, int scale) {
    int binary_exponent = 0;
    const double fraction = std::frexp(std::fabs(x), &binary_exponent);
    // The fraction is in [0.5, 1), so 53 bits hold it exactly as an integer. For 1.0 it is 0.5
    // with exponent 1, giving 2^52 and, after the subtraction, -52.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    binary_exponent -= 53;
    BigUnsigned numerator(mantissa), denominator(1);
    // Negative powers go to the denominator, so both sides stay integers and only the final
    // division rounds.
    if (scale >= 0)
        numerator.multiply_by_power_of_ten(scale);
    else
        denominator.multiply_by_power_of_ten(-scale);
    if (binary_exponent >= 0)
        numerator.shift_left(binary_exponent);
    else
        denominator.shift_left(-binary_exponent);
    return divide_rounded(numerator, denominator);
}

}  // namespace

void KuvScaleToBcd(int n, const double* x, std::int32_t* scale, std::uint8_t packed[10]) {
    if (*x == 0 || !std::isfinite(*x)) {
        *scale = n;
        return;
    }
    // Rounding the logarithm may leave one digit too few: with n = 17, 2.5 has r = 0 and gives 25
    // x 10^16 (18 digits), but 5 has r = 1 and gives 5 x 10^16 (17 digits).
    const int r = static_cast<int>(std::nearbyint(std::log10(std::fabs(*x))));
    *scale = n - r;
    std::uint64_t value = scaled_magnitude(*x, *scale);
    for (int i = 0; i < 9; ++i) {
        const int low = static_cast<int>(value % 10);
        value /= 10;
        const int high = static_cast<int>(value % 10);
        value /= 10;
        packed[i] = static_cast<std::uint8_t>((high << 4) | low);
    }
    packed[9] = std::signbit(*x) ? 0x80 : 0;
}

void KuvDoubleToBcd(double x, std::int32_t* exponent, std::int32_t* negative,
                    std::uint8_t digits[10]) {
    // Must start zeroed, since KuvScaleToBcd writes no digits for x = 0.
    std::uint8_t packed[10] = {};
    std::int32_t scale = 0;
    KuvScaleToBcd(17, &x, &scale, packed);
    // A leading zero digit means one digit was lost, so the scaling is repeated one power higher.
    // Zero also comes here and leaves with scale 18, hence exponent 0.
    if ((packed[8] >> 4) == 0) KuvScaleToBcd(18, &x, &scale, packed);
    *exponent = 18 - scale;
    *negative = (packed[9] & 0x80) ? 1 : 0;
    // Reverses the bytes: the sign from packed[9] comes first, then the highest digit pair from
    // packed[8].
    for (int i = 0; i < 10; ++i) digits[i] = packed[9 - i];
}
