// Units as the host formats, parses and converts them.
//
// Distances (LUNITS modes), a value of 15.5 with precision 2:
//   1 scientific     "1.55E+01"        4 architectural  "1'-3 1/2\""  (precision: 1/2^p inch)
//   2 decimal        "15.50"           5 fractional     "15 1/2"
//   3 engineering    "1'-3.50\""
// Angles (AUNITS modes), 45.5 degrees with precision 4:
//   0 degrees "45.5000"   1 d/m/s "45d30'"   2 grads "50.5556g"   3 radians "0.7941r"
//   4 surveyor's units "N 44d30' E"
// Unit conversion uses a table of our own: lengths (inch, foot, yard, mile, millimeter,
// centimeter, meter, kilometer), their squares ("sq" or "square" before the name) and cubes
// ("cubic"), angles (degree, radian, grad), time (second, minute, hour, day), mass (gram,
// kilogram, pound) and temperature (celsius, fahrenheit, kelvin). Names are case-blind;
// plurals and the usual short forms are accepted.
#pragma once

#include <optional>
#include <string>

namespace quillhost::model {

// Nothing for a mode out of range or a precision outside 0 to 8.
std::optional<std::string> format_distance(double value, int mode, int precision);
std::optional<std::string> format_angle(double radians, int mode, int precision);

// The value of a distance or angle text in any of the forms above (angles in radians).
// Nothing for text of no such form or a mode out of range (distances 1-5, angles 0-4).
std::optional<double> parse_distance(const std::string& text, int mode);
std::optional<double> parse_angle(const std::string& text, int mode);

// Nothing for unknown units or units of different kinds.
std::optional<double> convert_unit(double value, const std::string& from, const std::string& to);

}  // namespace quillhost::model
