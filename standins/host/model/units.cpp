// Formatting, parsing and converting units.
#include "standins/host/model/units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/case_blind.h"

namespace quillhost::model {
namespace {

// Turns distances and angles into text and back, and converts values between named units.
// Formatting picks a form by mode and builds it from helpers that expect a non-negative value, so
// the distance formatter splits off the sign first where they are used. Parsing trims the text,
// cuts it at its unit marks and hands the numbers to strtod or to the shared fraction reader.
// Conversion looks both names up in one constant table and goes through the base unit of their
// kind. Bad input gives an empty optional, not an exception.
constexpr double kDegree = std::numbers::pi / 180.0;

std::string fixed(double value, int precision) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    return text;
}

// "w n/d" of a non-negative value to the nearest 1/2^precision, reduced; "w" alone when whole.
std::string fraction(double value, int precision) {
    const long denominator = 1L << precision;
    // Rounding comes before the split into whole and numerator, so a carry reaches the whole:
    // 15.99 at precision 2 is 63.96 quarters, rounded to 64, which gives "16".
    long units = std::lround(value * denominator);
    long whole = units / denominator;
    long numerator = units % denominator;
    long shown = denominator;
    // Halves the fraction while it can: 15.5 at precision 3 is 124 eighths, so 15 and 4/8, shown
    // as 1/2. The test for zero is needed, since zero stays even and the loop would not end.
    while (numerator != 0 && numerator % 2 == 0) {
        numerator /= 2;
        shown /= 2;
    }
    std::string out = std::to_string(whole);
    if (numerator != 0) out += " " + std::to_string(numerator) + "/" + std::to_string(shown);
    return out;
}

// Feet and inches of a non-negative number of inches; the inches by `inches`.
template <typename Inches>
std::string feet_inches(double value, Inches inches) {
    double feet = std::floor(value / 12.0);
    double rest = value - feet * 12.0;
    std::string text = inches(rest);
    // The rest is below 12, so a text of 12 can only come from rounding: 11.999 at two decimals
    // gives "12.00", which becomes one more foot and "0.00".
    if (text.rfind("12", 0) == 0 && (text.size() == 2 || text[2] == '.' || text[2] == ' ')) {
        feet += 1;  // the inches rounded up to a whole foot
        text = inches(0.0);
    }
    return fixed(feet, 0) + "'-" + text + "\"";
}

std::string dms(double degrees, int precision) {
    // Rounds the whole angle in seconds before splitting it, with decimals of a second only from
    // precision 5 up. This also absorbs floating-point error: 29.9999999999 degrees becomes 108000
    // seconds and so 30d, where a plain floor would give 29d.
    const double total = std::round(degrees * 3600.0 * std::pow(10.0, std::max(0, precision - 4))) /
                         std::pow(10.0, std::max(0, precision - 4));
    const long whole = static_cast<long>(std::floor(total / 3600.0));
    const long minutes = static_cast<long>(std::floor((total - whole * 3600.0) / 60.0));
    const double seconds = total - whole * 3600.0 - minutes * 60.0;
    std::string out = std::to_string(whole) + "d";
    // Precision 0 shows degrees alone, 1 and 2 add minutes, and 3 and up add seconds.
    if (precision >= 1) out += std::to_string(minutes) + "'";
    if (precision >= 3) out += fixed(seconds, std::max(0, precision - 4)) + "\"";
    return out;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Text of blanks alone must leave here, because substr throws when its start is npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A plain number, or "w n/d", or "n/d".
std::optional<double> number_or_fraction(const std::string& raw) {
    const std::string text = trim(raw);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double first = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it reads no number; otherwise the character at end
    // decides which form this is.
    if (end == text.c_str()) return std::nullopt;
    if (*end == '\0') return first;
    if (*end == '/') {
        const char* denominator_text = end + 1;
        const double denominator = std::strtod(denominator_text, &end);
        if (*end != '\0' || denominator == 0.0 || end == denominator_text) return std::nullopt;
        return first / denominator;
    }
    if (*end != ' ') return std::nullopt;
    // Reads what follows the blank by calling itself: "15 1/2" gives 15 and then 0.5. The slash is
    // required, so "3 1" is refused.
    const auto rest = number_or_fraction(end);
    const bool is_fraction = std::string(end).find('/') != std::string::npos;
    if (!rest || !is_fraction || *rest < 0) return std::nullopt;
    // The sign stands before the whole number but holds for the fraction too: "-3 1/2" is -3.5,
    // not -2.5.
    return first < 0 ? first - *rest : first + *rest;
}

struct Unit {
    std::vector<const char*> names;
    // Only units of the same kind convert into each other.
    int kind;       // 1 length, 2 angle, 3 time, 4 mass, 5 temperature
    double factor;  // to the base unit: meter, radian, second, kilogram, kelvin
    // Added after the factor to reach the base unit: 100 celsius is 100 * 1 + 273.15 kelvin. It
    // stays zero for units whose scale starts at the base unit's zero.
    double offset = 0.0;
};

const std::vector<Unit>& units() {
    // Built once, on the first call, and constant after that, so pointers to its entries stay
    // valid for later use.
    static const std::vector<Unit> kUnits = {
        {{"inch", "inches", "in"}, 1, 0.0254},
        {{"foot", "feet", "ft"}, 1, 0.3048},
        {{"yard", "yards", "yd"}, 1, 0.9144},
        {{"mile", "miles", "mi"}, 1, 1609.344},
        {{"millimeter", "millimeters", "mm"}, 1, 0.001},
        {{"centimeter", "centimeters", "cm"}, 1, 0.01},
        {{"meter", "meters", "m"}, 1, 1.0},
        {{"kilometer", "kilometers", "km"}, 1, 1000.0},
        {{"degree", "degrees", "deg"}, 2, kDegree},
        {{"radian", "radians", "rad"}, 2, 1.0},
        {{"grad", "grads", "gon"}, 2, std::numbers::pi / 200.0},
        {{"second", "seconds", "sec"}, 3, 1.0},
        {{"minute", "minutes", "min"}, 3, 60.0},
        {{"hour", "hours", "hr"}, 3, 3600.0},
        {{"day", "days"}, 3, 86400.0},
        {{"gram", "grams", "g"}, 4, 0.001},
        {{"kilogram", "kilograms", "kg"}, 4, 1.0},
        {{"pound", "pounds", "lb"}, 4, 0.45359237},
        {{"kelvin"}, 5, 1.0},
        {{"celsius", "centigrade"}, 5, 1.0, 273.15},
        {{"fahrenheit"}, 5, 5.0 / 9.0, 459.67 * 5.0 / 9.0},
    };
    return kUnits;
}

// A unit with its power: "sq meter" is meter squared, "cubic feet" feet cubed.
struct Measure {
    // Points into the table of units(); it is not owned.
    const Unit* unit;
    int power;
};

std::optional<Measure> measure(const std::string& raw) {
    std::string name = trim(raw);
    int power = 1;
    for (const auto& [prefix, raised] : {std::pair{"sq ", 2}, {"square ", 2}, {"cubic ", 3}}) {
        const std::string p = prefix;
        // The name must be longer than the prefix, so that something is left to look up. Each
        // prefix ends in a blank, so "sqmeter" is not split.
        if (name.size() > p.size() && platform::equal_case_blind(name.substr(0, p.size()), p)) {
            name = trim(name.substr(p.size()));
            power = raised;
        }
    }
    for (const Unit& unit : units()) {
        for (const char* candidate : unit.names) {
            if (platform::equal_case_blind(candidate, name)) {
                // Powers are for lengths only. This also means that a unit with an offset is never
                // raised to a power.
                if (power != 1 && unit.kind != 1) return std::nullopt;
                return Measure{&unit, power};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> format_distance(double value, int mode, int precision) {
    // The limit also bounds the shift in fraction(): precision 8 means 1/256.
    if (precision < 0 || precision > 8) return std::nullopt;
    // Feet and fractions are worked out on the magnitude, because floor would take -15.5 inches
    // down to -2 feet. With the sign set apart it reads -1'-3 1/2". Modes 1 and 2 leave the sign
    // to printf.
    const std::string sign = value < 0 ? "-" : "";
    const double magnitude = std::fabs(value);
    switch (mode) {
        case 1: {
            char text[64];
            std::snprintf(text, sizeof text, "%.*E", precision, value);
            return text;
        }
        case 2:
            return fixed(value, precision);
        case 3:
            return sign +
                   feet_inches(magnitude, [&](double inches) { return fixed(inches, precision); });
        case 4:
            return sign + feet_inches(magnitude,
                                      [&](double inches) { return fraction(inches, precision); });
        case 5:
            return sign + fraction(magnitude, precision);
        default:
            return std::nullopt;
    }
}

std::optional<std::string> format_angle(double radians, int mode, int precision) {
    if (precision < 0 || precision > 8) return std::nullopt;
    const double degrees = radians / kDegree;
    switch (mode) {
        case 0:
            return fixed(degrees, precision);
        case 1:
            return dms(degrees, precision);
        case 2:
            return fixed(radians / (std::numbers::pi / 200.0), precision) + "g";
        case 3:
            return fixed(radians, precision) + "r";
        case 4: {
            // fmod keeps the sign of its first operand, so -60 comes out as -60 and needs the full
            // turn added to become 300.
            double a = std::fmod(degrees, 360.0);
            if (a < 0) a += 360.0;
            if (a == 0.0) return std::string("E");
            if (a == 90.0) return std::string("N");
            if (a == 180.0) return std::string("W");
            if (a == 270.0) return std::string("S");
            const bool north = a < 180.0;
            // A bearing is measured from north or south, whichever half the angle lies in, towards
            // east or west. 135 is 45 from 90 and gives N 45 W; 300 is 30 from 270 and gives S 30
            // E.
            const double from_axis = north ? std::fabs(90.0 - a) : std::fabs(270.0 - a);
            const bool east = a < 90.0 || a > 270.0;
            return std::string(north ? "N " : "S ") + dms(from_axis, precision) +
                   (east ? " E" : " W");
        }
        default:
            return std::nullopt;
    }
}

std::optional<double> parse_distance(const std::string& raw, int mode) {
    if (mode < 1 || mode > 5) return std::nullopt;
    const std::string text = trim(raw);
    const std::size_t foot = text.find('\'');
    if (foot == std::string::npos) {
        if (!text.empty() && text.back() == '"') {
            // Feet and inch marks belong to the engineering and architectural modes; the others
            // take bare numbers.
            if (mode != 3 && mode != 4) return std::nullopt;
            return number_or_fraction(text.substr(0, text.size() - 1));
        }
        return number_or_fraction(text);
    }
    if (mode != 3 && mode != 4) return std::nullopt;
    const auto feet = number_or_fraction(text.substr(0, foot));
    if (!feet) return std::nullopt;
    std::string rest = trim(text.substr(foot + 1));
    // The dash after the foot mark separates feet from inches and is no minus: 1'-3.50" is 12 +
    // 3.5. A second dash would make the inches negative, which is refused below.
    if (!rest.empty() && rest.front() == '-') rest = trim(rest.substr(1));
    if (rest.empty()) return *feet * 12.0;
    if (rest.back() == '"') rest.pop_back();
    const auto inches = number_or_fraction(rest);
    if (!inches || *inches < 0) return std::nullopt;
    // Inches count away from zero, in the direction of the feet: -1'-3 1/2" is -12 - 3.5, or
    // -15.5.
    return *feet * 12.0 + (*feet < 0 ? -*inches : *inches);
}

std::optional<double> parse_angle(const std::string& raw, int mode) {
    if (mode < 0 || mode > 4) return std::nullopt;
    std::string text = trim(raw);
    if (text.empty()) return std::nullopt;
    const char last = static_cast<char>(platform::ascii_lower(text.back()));
    // The closing letter, not the mode, marks radians or grads, in either case.
    if (last == 'r' || last == 'g') {
        const auto value = number_or_fraction(text.substr(0, text.size() - 1));
        if (!value) return std::nullopt;
        return last == 'r' ? *value : *value * std::numbers::pi / 200.0;
    }
    // Degrees, with optional d, ' and " parts: 45d30'15".
    double degrees = 0.0;
    // The largest weight the next part may have, in degrees. It shrinks to a sixtieth of each part
    // read, which forces the order d, ' and " and refuses repeats.
    double scale = 1.0;
    std::size_t at = 0;
    bool any = false;
    while (at < text.size()) {
        char* end = nullptr;
        const double part = std::strtod(text.c_str() + at, &end);
        if (end == text.c_str() + at) return std::nullopt;
        at = static_cast<std::size_t>(end - text.c_str());
        const char unit =
            at < text.size() ? static_cast<char>(platform::ascii_lower(text[at])) : '\0';
        const double weight = unit == 'd'    ? 1.0
                              : unit == '\'' ? 1.0 / 60.0
                              : unit == '"'  ? 1.0 / 3600.0
                                             : scale;
        if (unit != '\0' && unit != 'd' && unit != '\'' && unit != '"') return std::nullopt;
        // After 30' the scale is 1/3600, so a part in d is too large. A number without a mark is
        // taken as degrees, but only when it stands alone.
        if (weight > scale || (any && unit == '\0')) return std::nullopt;
        // For 45d30'45" this adds 45, 30/60 and 45/3600, which makes 45.5125.
        degrees += part * weight;
        scale = weight / 60.0;
        any = true;
        // Steps over the mark, so that strtod starts at the next number.
        if (unit != '\0') ++at;
    }
    return degrees * kDegree;
}

std::optional<double> convert_unit(double value, const std::string& from, const std::string& to) {
    const auto source = measure(from);
    const auto target = measure(to);
    if (!source || !target || source->unit->kind != target->unit->kind ||
        source->power != target->power) {
        return std::nullopt;
    }
    // Into the base unit and out again: 2 square meters to sq cm is 2 / 0.01^2, or 20000. For
    // temperatures the offset is added on the way in and taken off before dividing: 100 celsius is
    // 373.15 kelvin, then 212 fahrenheit.
    const double base =
        value * std::pow(source->unit->factor, source->power) + source->unit->offset;
    return (base - target->unit->offset) / std::pow(target->unit->factor, target->power);
}

}  // namespace quillhost::model
