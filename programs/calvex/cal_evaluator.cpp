// The calculator's grammar and operators, evaluated while the text is read:
//   statement  = [name "="] expression end
//   expression = term {("+" | "-") term}
//   term       = power {("*" | "/" | "&") power}
//   power      = unary {"^" unary}            (left to right: 2^3^2 is 64)
//   unary      = ["-" | "+"] primary          (the sign binds tighter than "^": -2^2 is 4)
//   primary    = number | PI | name | function ["(" arguments ")"] | GETVAR "(" name ")"
//              | CVUNIT "(" expression "," unit "," unit ")" | "@" | vector | "(" expression ")"
//   vector     = "[" ["@"] ["*"] [c1] [sep [c2] [sep [c3]]] "]"   sep "," or "<"
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>

#include "hostlink/apu.h"
#include "hostlink/qel.h"
#include "programs/calvex/cal_language.h"
#include "programs/calvex/cal_lexer.h"

namespace {

// Divisors smaller than this in magnitude count as zero.
constexpr double kTiny = 1e-10;
// Radians per degree, for the angles written in vector literals.
constexpr double kDegree = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

// Errors travel through the shared error number, not through return values. After an error the
// functions here still return some value, so callers must ask failed() before they use it.
bool failed() {
    return cal_error_number() != 0;
}

bool is(CalToken token) {
    return cal_token() == token;
}

// An integer result needs two integer operands: 2+3 stays an integer, 2+3.0 becomes a real.
CalValue scalar_result(const CalValue& a, const CalValue& b, double value) {
    return a.kind == kCalReal || b.kind == kCalReal ? CalValue::real(value)
                                                    : CalValue::integer(value);
}

CalValue scaled(const CalValue& vector, double factor) {
    return CalValue::vector(vector.x * factor, vector.y * factor, vector.z * factor);
}

CalValue negated(const CalValue& value) {
    if (value.is_vector()) return scaled(value, -1.0);
    // Copying the operand first keeps its kind, so the negative of an integer is still an integer.
    CalValue out = value;
    out.v = -value.v;
    return out;
}

CalValue vector_of(const double* p) {
    return CalValue::vector(p[0], p[1], p[2]);
}

// Serves both operators: `sign` is 1 for plus and -1 for minus. A vector and a scalar cannot be
// mixed, and the returned `a` is then only a filler beside the recorded error.
CalValue add(const CalValue& a, const CalValue& b, double sign) {
    if (a.is_vector() != b.is_vector()) {
        cal_error(kSameTypes);
        return a;
    }
    if (a.is_vector())
        return CalValue::vector(a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z);
    return scalar_result(a, b, a.v + sign * b.v);
}

CalValue multiply(const CalValue& a, const CalValue& b) {
    // Two vectors give their dot product, a real: [1,2,3]*[4,5,6] is 4+10+18, so 32. A vector and
    // a scalar, in either order, give the scaled vector.
    if (a.is_vector() && b.is_vector()) return CalValue::real(a.x * b.x + a.y * b.y + a.z * b.z);
    if (a.is_vector()) return scaled(a, b.v);
    if (b.is_vector()) return scaled(b, a.v);
    return scalar_result(a, b, a.v * b.v);
}

CalValue divide(const CalValue& a, const CalValue& b) {
    if (b.is_vector()) {
        cal_error(kDivideOperands);
        return a;
    }
    // The divisor is tested against kTiny and not against exact zero, so 1/1e-11 is also reported
    // as a division by zero.
    if (std::fabs(b.v) < kTiny) {
        cal_error(kDivisionByZero);
        return a;
    }
    if (a.is_vector()) return CalValue::vector(a.x / b.v, a.y / b.v, a.z / b.v);
    // The quotient of two scalars is a real even for two integers: 7/2 is 3.5, and 6/2 is the real
    // 3.
    return CalValue::real(a.v / b.v);
}

CalValue cross(const CalValue& a, const CalValue& b) {
    if (!a.is_vector() || !b.is_vector()) {
        cal_error(kCrossOperands);
        return a;
    }
    // The order of the operands matters: [1,0,0]&[0,1,0] is [0,0,1], and swapping them reverses
    // the sign.
    return CalValue::vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

CalValue power(const CalValue& base, const CalValue& exponent) {
    if (base.is_vector() || exponent.is_vector()) {
        cal_error(kPowerOperands);
        return base;
    }
    // The zero base is tested before the zero exponent, so 0^0 gives 0.
    if (base.v == 0.0) return CalValue::real(0.0);
    if (exponent.v == 0.0) return CalValue::real(1.0);
    // A negative base needs a whole exponent: (-8)^2 is 64, but (-8)^0.5 has no real value and is
    // reported here before std::pow can return NaN.
    if (base.v < 0.0 && exponent.v != std::floor(exponent.v)) {
        cal_error(kNegativeBase);
        return base;
    }
    return CalValue::real(std::pow(base.v, exponent.v));
}

// Declared early because the grammar is recursive: parentheses, function arguments, vector
// components and CVUNIT each contain a full expression.
CalValue expression();

// The symbol's value: a real, an integer, or a point as a vector.
CalValue variable(const char* name) {
    QelItem* list = nullptr;
    if (qel_getsym(name, &list) != RTNORM || list == nullptr) {
        qel_freelist(list);
        cal_error(kNoValue, name);
        return {};
    }
    CalValue value;
    switch (list->type) {
        case RV_REAL:
            value = CalValue::real(list->value.real);
            break;
        case RV_POINT2D:
        case RV_POINT3D:
            value = vector_of(list->value.point);
            break;
        case RV_SHORT:
            value = CalValue::integer(list->value.int16);
            break;
        default:
            cal_error(kSymbolType, name);
            break;
    }
    // Reached from each case of the switch, the type error included, so the list is freed once its
    // value has been copied out.
    qel_freelist(list);
    return value;
}

// A host system variable's value, by the item the host answers.
CalValue system_variable(const char* name) {
    // The item lives on the stack and is filled by the host, so unlike the list in variable()
    // there is nothing to release here.
    QelItem item{};
    if (qel_getvar(name, &item) != RTNORM) {
        cal_error(kUnknownVariable, name);
        return {};
    }
    switch (item.type) {
        case RV_REAL:
        case RV_ANGLE:
        case RV_ORIENT:
            return CalValue::real(item.value.real);
        case RV_POINT2D:
        case RV_POINT3D:
            return vector_of(item.value.point);
        case RV_SHORT:
            return CalValue::integer(item.value.int16);
        case RV_LONG:
            return CalValue::integer(item.value.int32);
        default:  // a string points into the library's memory and is not ours to free
            cal_error(kVariableType);
            return {};
    }
}

CalValue last_point() {
    return system_variable("LASTPOINT");
}

// GETVAR(name)
CalValue getvar() {
    // On entry the current token is GETVAR itself. On success the token after the closing
    // parenthesis is current, as primary() expects.
    cal_next_token();
    if (!is(kTokenOpenParen)) {
        cal_error(kUse, "GETVAR(Quillmark_system_variable)");
        return {};
    }
    cal_next_token();
    if (!is(kTokenName)) {
        cal_error(kUse, "GETVAR(Quillmark_system_variable)");
        return {};
    }
    // The variable is read while its name is still the current token; advancing first would
    // replace the name.
    const CalValue value = system_variable(cal_token_name());
    if (failed()) return value;
    cal_next_token();
    if (!is(kTokenCloseParen)) {
        cal_error(kMissingParen);
        return value;
    }
    cal_next_token();
    return value;
}

// One or two names in a row, joined by a blank.
bool unit_name(std::string& unit) {
    // Returns false without recording an error, unlike expect(), so the caller has to report it.
    // The tokens sq and ft become the single unit "sq ft".
    if (!is(kTokenName)) return false;
    unit = cal_token_name();
    cal_next_token();
    if (is(kTokenName)) {
        unit += " ";
        unit += cal_token_name();
        cal_next_token();
    }
    return true;
}

// Moves past the token only when it matches. On a mismatch the error is recorded here, and the
// caller just has to stop.
bool expect(CalToken token, int error) {
    if (is(token)) {
        cal_next_token();
        return true;
    }
    cal_error(error);
    return false;
}

// CVUNIT(value, from, to)
CalValue cvunit() {
    cal_next_token();
    if (!expect(kTokenOpenParen, kCvunitUse)) return {};
    // The expression ends by itself at the comma, because no operator loop accepts that token.
    const CalValue value = expression();
    if (failed() || !expect(kTokenComma, kCvunitUse)) return value;
    std::string from, to;
    if (!unit_name(from) || !expect(kTokenComma, kCvunitUse) || !unit_name(to) ||
        !expect(kTokenCloseParen, kCvunitUse)) {
        // A mismatch in expect() has already recorded its error; this covers a missing unit name,
        // which unit_name() does not report.
        if (!failed()) cal_error(kCvunitUse);
        return value;
    }
    const auto convert = [&](double in, double& out) {
        return qel_cvunit(in, from.c_str(), to.c_str(), &out) == RTNORM;
    };
    // For a vector the copy supplies the kind, and its components are then overwritten one by one.
    // A scalar comes back as a real even if it was an integer: 1 inch in centimetres is 2.54.
    CalValue converted = value.is_vector() ? value : CalValue::real(0.0);
    const bool done = value.is_vector()
                          ? convert(value.x, converted.x) && convert(value.y, converted.y) &&
                                convert(value.z, converted.z)
                          : convert(value.v, converted.v);
    if (!done) cal_error(kCvunitFailed);
    return converted;
}

// A registered function's call: its arguments into the argument area, its result out of it.
CalValue function_call() {
    // The function and its name are copied before the lexer moves on, since the arguments may hold
    // calls of their own that change the current token.
    const CalFunction function = cal_token_function();
    const std::string name = cal_token_name();
    // Arguments are collected locally because all calls share one argument area. In F(1,SIN(30))
    // the inner call sets the count to 1 and puts 30 in the first slot, which would overwrite the
    // 1 if it were already there.
    CalValue arguments[kCalMaxArguments];
    int count = 0;
    cal_next_token();
    if (is(kTokenOpenParen)) {
        cal_next_token();
        // "F()" is a call without arguments, as "F" is.
        if (is(kTokenCloseParen)) {
            cal_next_token();
        } else {
            for (;;) {
                // Tested before the next argument is evaluated, so the array cannot be overrun and
                // a surplus argument is not evaluated at all.
                if (count == kCalMaxArguments) {
                    cal_error(kTooManyArguments, name.c_str());
                    return {};
                }
                arguments[count++] = expression();
                if (failed()) return {};
                if (is(kTokenComma)) {
                    cal_next_token();
                } else if (is(kTokenCloseParen)) {
                    cal_next_token();
                    break;
                } else {
                    cal_error(kComma, name.c_str());
                    return {};
                }
            }
        }
    }
    // Filled only now that the nested calls are finished, so nothing overwrites it before the
    // function reads it.
    CalArguments& area = cal_arguments();
    area.count = count;
    for (int i = 0; i < count; ++i) area.values[i] = arguments[i];
    // Clears the result of an earlier call, so that a function which fails without setting one
    // returns an empty value and not a stale one.
    area.result = CalValue{};
    function();
    return area.result;
}

// The base point and the world flag of a vector literal, and its components.
CalValue vector_literal() {
    cal_next_token();
    const bool relative = is(kTokenLastPoint);
    if (relative) cal_next_token();
    const bool world = is(kTokenTimes);
    if (world) cal_next_token();
    double c[3] = {0.0, 0.0, 0.0};
    // Remembers which separator followed the first and the second component; kTokenEnd means there
    // was none. The pair later selects Cartesian, polar, cylindrical or spherical coordinates.
    CalToken separators[2] = {kTokenEnd, kTokenEnd};
    for (int i = 0; i < 3; ++i) {
        // A separator or bracket in place of a component means it was left out and stays 0: [,2]
        // is (0,2,0).
        if (!is(kTokenComma) && !is(kTokenAngle) && !is(kTokenCloseBracket)) {
            const CalValue component = expression();
            if (failed()) return {};
            if (!component.is_scalar()) {
                cal_error(kComponentNotScalar);
                return {};
            }
            c[i] = component.v;
        }
        // A literal may stop early: [1,2] leaves the loop with the third component still 0 and the
        // second separator unset.
        if (i == 2 || is(kTokenCloseBracket)) break;
        if (!is(kTokenComma) && !is(kTokenAngle)) {
            cal_error(kVectorComma);
            return {};
        }
        separators[i] = cal_token();
        cal_next_token();
    }
    if (!expect(kTokenCloseBracket, kVectorBracket)) return {};

    double base[3] = {0.0, 0.0, 0.0};
    if (relative) {
        const CalValue last = last_point();
        if (failed()) return {};
        base[0] = last.x, base[1] = last.y, base[2] = last.z;
        // Without the star the whole sum is done in the UCS. With it, the components are world
        // values, so the base point must be brought into the world system before they are added.
        if (world && apu_ucs_to_wcs(base, base) != RTNORM) {
            cal_error(0);
            return {};
        }
    }
    double offset[3] = {c[0], c[1], c[2]};
    // Spherical form: distance, angle in the XY plane, angle from that plane. [2<0<90] gives
    // (0,0,2), apart from rounding.
    if (separators[0] == kTokenAngle && separators[1] == kTokenAngle) {
        offset[0] = c[0] * std::cos(c[1] * kDegree) * std::cos(c[2] * kDegree);
        offset[1] = c[0] * std::sin(c[1] * kDegree) * std::cos(c[2] * kDegree);
        offset[2] = c[0] * std::sin(c[2] * kDegree);
    } else if (separators[0] == kTokenAngle) {
        // Polar or cylindrical form: the third component stays the height, so [5<90,3] gives
        // (0,5,3), apart from rounding, and [5<90] has height 0.
        offset[0] = c[0] * std::cos(c[1] * kDegree);
        offset[1] = c[0] * std::sin(c[1] * kDegree);
    } else if (separators[1] == kTokenAngle) {
        // An angle after a comma, as in [1,2<30], matches none of the supported forms.
        cal_error(kPointSyntax);
        return {};
    }
    double point[3] = {base[0] + offset[0], base[1] + offset[1], base[2] + offset[2]};
    // Results are UCS points, so a sum made in world coordinates is converted back after the base
    // has been added.
    if (world && apu_wcs_to_ucs(point, point) != RTNORM) {
        cal_error(0);
        return {};
    }
    const CalValue value = vector_of(point);
    // The return value can be ignored, because a failure is recorded in the error state that
    // callers test.
    cal_check_overflow(value);
    return value;
}

CalValue primary() {
    CalValue value;
    // The current token on entry is the first one of the operand. After success it is the first
    // one behind it, which the operator loops test next. The cases that call a parsing function
    // leave the advancing to it; the others advance here.
    switch (cal_token()) {
        case kTokenInteger:
            value = CalValue::integer(cal_token_number());
            cal_next_token();
            break;
        case kTokenReal:
            value = CalValue::real(cal_token_number());
            cal_next_token();
            break;
        case kTokenPi:
            value = CalValue::real(kPi);
            cal_next_token();
            break;
        case kTokenName: {
            // The name is copied because it is needed as a stable string for the lookup and any
            // message about it.
            const std::string name = cal_token_name();
            value = variable(name.c_str());
            cal_next_token();
            break;
        }
        case kTokenFunction:
            value = function_call();
            break;
        case kTokenGetvar:
            value = getvar();
            break;
        case kTokenCvunit:
            value = cvunit();
            break;
        case kTokenLastPoint:
            value = last_point();
            cal_next_token();
            break;
        case kTokenOpenBracket:
            value = vector_literal();
            break;
        case kTokenOpenParen:
            cal_next_token();
            value = expression();
            if (!failed()) expect(kTokenCloseParen, kMissingParen);
            break;
        case kTokenEnd:
            // Kept apart from the general syntax error so that an unfinished input such as "2+"
            // gets its own message.
            cal_error(kUnexpectedEnd);
            break;
        default:
            cal_error(kSyntax);
            break;
    }
    return value;
}

CalValue unary() {
    const bool negative = is(kTokenMinus);
    // At most one sign is taken. In "--2" the second minus reaches primary(), which reports a
    // syntax error.
    if (negative || is(kTokenPlus)) cal_next_token();
    const CalValue value = primary();
    // The operand itself is checked before any operator uses it, which also covers literals,
    // variables and function results.
    if (failed() || !cal_check_overflow(value)) return value;
    return negative ? negated(value) : value;
}

// The result of each operator goes through the overflow check.
CalValue checked(const CalValue& value) {
    cal_check_overflow(value);
    return value;
}

CalValue power_level() {
    CalValue value = unary();
    while (!failed() && is(kTokenPower)) {
        cal_next_token();
        // Each exponent is a single unary operand and is folded into the value at once, which
        // makes the operator group from the left: 2^3^2 is computed as 8^2.
        const CalValue right = unary();
        if (failed()) break;
        value = checked(power(value, right));
    }
    return value;
}

CalValue term() {
    CalValue value = power_level();
    while (!failed() && (is(kTokenTimes) || is(kTokenDivide) || is(kTokenCross))) {
        // The operator is saved before the lexer advances, since parsing the right operand
        // replaces the current token.
        const CalToken op = cal_token();
        cal_next_token();
        const CalValue right = power_level();
        // A failed right operand must not reach the operator; the value so far is returned and the
        // caller sees the recorded error.
        if (failed()) break;
        value = checked(op == kTokenTimes    ? multiply(value, right)
                        : op == kTokenDivide ? divide(value, right)
                                             : cross(value, right));
    }
    return value;
}

CalValue expression() {
    CalValue value = term();
    while (!failed() && (is(kTokenPlus) || is(kTokenMinus))) {
        // The sign is fixed before the lexer advances. Applying each term at once groups from the
        // left, so 10-3-2 is 5.
        const double sign = is(kTokenPlus) ? 1.0 : -1.0;
        cal_next_token();
        const CalValue right = term();
        if (failed()) break;
        value = checked(add(value, right, sign));
    }
    return value;
}

// Stores the value in the LISP symbol: a real, an integer as a short, a vector as a 3-D point.
void assign(const std::string& target, const CalValue& value) {
    QelItem* item = qel_newitem(value.is_vector()        ? RV_POINT3D
                                : value.kind == kCalReal ? RV_REAL
                                                         : RV_SHORT);
    if (item == nullptr) {
        cal_error(kAssignFailed, target.c_str());
        return;
    }
    if (value.is_vector()) {
        item->value.point[0] = value.x, item->value.point[1] = value.y;
        item->value.point[2] = value.z;
    } else if (value.kind == kCalReal) {
        item->value.real = value.v;
    } else {
        // The value fits in 16 bits, because cal_evaluate refuses integers outside that range
        // before it calls assign.
        item->value.int16 = static_cast<std::int16_t>(value.v);
    }
    const int stored = qel_putsym(target.c_str(), item);
    // The item remains ours after qel_putsym, so it is freed whether or not the store succeeded.
    qel_freelist(item);
    if (stored != RTNORM) cal_error(kAssignFailed, target.c_str());
}

}  // namespace

// Returns 1 and fills `result` on success. On failure it returns 0 and leaves `result` untouched;
// the reason stays in the error state.
int cal_evaluate(const char* text, CalValue* result) {
    cal_clear_error();
    // cal_check_overflow treats EDOM and ERANGE in errno as a failure, so a value left over from
    // earlier work would make a correct expression fail.
    errno = 0;
    cal_lexer_start(text);
    std::string target;
    // A leading name may be a target or just an operand, and only the next token tells which. For
    // "a=2" the name is kept and evaluation goes on behind the equals sign.
    if (is(kTokenName)) {
        target = cal_token_name();
        cal_next_token();
        if (is(kTokenAssign)) {
            cal_next_token();
        } else {
            target.clear();
            // Without an equals sign the name belongs to the expression, so "a+1" is read again
            // from its start.
            if (!failed()) cal_lexer_start(text);
        }
    }
    const CalValue value = expression();
    // The expression stops at the first token it cannot use, so anything left over, such as the
    // second number in "2 3", is an error.
    if (!failed() && !is(kTokenEnd)) cal_error(kSyntax);
    // Only the final integer is limited, since integers are calculated as doubles:
    // 30000+30000-40000 gives 20000 and passes, while 30000+10000 is refused. Reals are not
    // limited here.
    if (!failed() && value.kind == kCalInteger && (value.v < -32768.0 || value.v > 32767.0)) {
        cal_error(kExpressionRange);
    }
    // The symbol is written last, after the syntax and range checks, so a failed expression leaves
    // it unchanged. A failed store also counts as an error and makes the function return 0.
    if (!failed() && !target.empty()) assign(target, value);
    if (failed()) return 0;
    *result = value;
    return 1;
}
