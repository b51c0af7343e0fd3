// quillhost starts calvex on a drawing fixture and evaluates a table of expressions twice: from
// LISP, (cal "expression"), and from the command line, CAL with the expression typed at its
// prompt. Each case's value is worked out here by hand (or with <cmath>) and compared with what
// the host printed: its type by the printed form (3, 3.0, (1.0 2.0 0.0)), its value within the
// six digits the host prints; an error by its heading and message; a cancelled prompt by nil
// without a message. Typed expressions that fail are asked again (a cancel ends the command).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace calvex::testing {
namespace {

// Runs the whole table of expressions through one host session and checks what the host printed.
// The test writes a script with every row as a LISP call and then nearly every row again as a
// typed command, runs the host once, and cuts the transcript into one block per statement. An
// index then walks the blocks in step with the rows, so the script loop and the checking loop must
// skip and add exactly the same statements. Rows share the session's variables, last point and
// coordinate system, so their order matters.
constexpr double kPi = 3.141592653589793;
// [2<45] is (2 cos 45, 2 sin 45), and both components equal the root of 2.
const double kRoot2 = std::sqrt(2.0);
// [2<0<30] is (2 cos 30, 0, 2 sin 30) = (root of 3, 0, 1). The tangent row uses it too: its point
// is (5 + 2 cos 60, 3 + 2 sin 60) = (6, 3 + root of 3).
const double kRoot3 = std::sqrt(3.0);

// What a row should print. A scalar uses only value[0], a point all three numbers, an error only
// the message; a silent row expects nil and no error heading.
struct Expected {
    enum class Kind { kInteger, kReal, kPoint, kError, kSilent } kind;
    double value[3] = {0, 0, 0};
    std::string message;  // an error's message, without its final "."
};

// The number is held as a double, like a real's. Only the kind tells 3 from 3.0, and expect_case
// checks that on the printed form.
Expected integer(double v) {
    return {Expected::Kind::kInteger, {v, 0, 0}, {}};
}
Expected real(double v) {
    return {Expected::Kind::kReal, {v, 0, 0}, {}};
}
Expected point(double x, double y, double z) {
    return {Expected::Kind::kPoint, {x, y, z}, {}};
}
// Takes the message text alone; expect_case looks for the heading and adds the final "." itself.
Expected error(std::string message) {
    return {Expected::Kind::kError, {0, 0, 0}, std::move(message)};
}
// For rows in which the user cancels a pick: the evaluation fails, yet no error may be printed.
Expected silent() {
    return {Expected::Kind::kSilent, {0, 0, 0}, {}};
}

// One row of the table. The defaults suit a row that needs no picks and no preparation, so most
// rows give just the expression and the expected result.
struct Case {
    std::string expression;
    Expected expected;
    std::vector<std::string> answers = {};  // script answers for the function's own prompts
    std::string also_printed = {};          // a text the case must print besides
    bool typed = true;                      // also typed at the CAL prompt
    std::vector<std::string> before = {};   // script statements run first
};

// The fixture's entities: two lines meeting at (10,0), a circle, a point, a text.
constexpr const char* kDrawing = R"({
  "format": "quill-drawing", "version": 1,
  "entities": [
    { "handle": "A1", "groups": [[0, "LINE"], [8, "0"], [10, [0, 0, 0]], [11, [10, 0, 0]]] },
    { "handle": "A2", "groups": [[0, "LINE"], [8, "0"], [10, [10, 0, 0]], [11, [10, 6, 0]]] },
    { "handle": "A3", "groups": [[0, "CIRCLE"], [8, "0"], [10, [5, 3, 0]], [40, 2.0]] },
    { "handle": "A4", "groups": [[0, "POINT"], [8, "0"], [10, [7, 7, 0]]] },
    { "handle": "A5", "groups": [[0, "TEXT"], [8, "0"], [10, [1, 8, 0]], [40, 0.5], [1, "x"]] }
  ]
})";

// Run before each pass: the world UCS, the last point and LISP variables of other types.
const std::vector<std::string> kSetUp = {
    "UCS _W",
    R"((setvar "LASTPOINT" '(1.0 2.0 3.0)))",
    R"((setq lv 2.5 lp '(1.0 0.0 0.0) ls "text"))",
};

// 1 plus 99 more ones is 100. The text is 199 characters long, more than the 133-byte buffer of
// the typed prompt holds, so its row runs from LISP only.
std::string many_ones() {
    std::string text = "1";
    for (int i = 0; i < 99; ++i) text += "+1";
    return text;
}

// One argument and 20 more make 21, one above kCalMaxArguments, which provokes the error about too
// many arguments.
std::string twenty_one_arguments() {
    std::string text = "max(1";
    for (int i = 0; i < 20; ++i) text += ",1";
    return text + ")";
}

// Rows depend on earlier ones: A, N and P are assigned before they are used, "end" moves the last
// point that the next row reads, "tan" starts from the point "cur" left and "per" from the one
// "tan" left. Insert or move rows with that in mind. Q must stay unassigned for its error row.
// Some rows fix rules of the language: 2^3^2 is (2^3)^2 = 64, -2^2 is (-2)^2 = 4, and halves round
// upward, so 2.5 gives 3 and -2.5 gives -2.
const std::vector<Case>& cases() {
    static const std::vector<Case> kCases = {
        // Numbers and the operators.
        {"2+3", integer(5)},
        {"2-5", integer(-3)},
        {"7*3", integer(21)},
        {"2*1.5", real(3.0)},
        {"1.0+2", real(3.0)},
        {"2/4", real(0.5)},
        {"+5", integer(5)},
        {"1.5e2", real(150.0)},
        {"2E-1", real(0.2)},
        {"PI", real(kPi)},
        {"2^3^2", real(64.0)},
        {"-2^2", real(4.0)},
        {"2^-1", real(0.5)},
        {"0^0", real(0.0)},
        {"0^-1", real(0.0)},
        {"5^0", real(1.0)},
        {"(-2)^3", real(-8.0)},
        {"(1+2)*3", integer(9)},
        {"[1,2,3]+[1,1,1]", point(2, 3, 4)},
        {"[1,2,3]-[1,1,1]", point(0, 1, 2)},
        {"[1,2,3]*[4,5,6]", real(32.0)},
        {"2*[1,2,3]", point(2, 4, 6)},
        {"[1,2,3]*2", point(2, 4, 6)},
        {"[2,4,6]/2", point(1, 2, 3)},
        {"[1,0,0]&[0,1,0]", point(0, 0, 1)},
        {"-[1,2,3]", point(-1, -2, -3)},
        {many_ones(), integer(100), {}, {}, false},
        // Unit-bearing literals.
        {"5'6\"", real(66.0)},
        {"5'-6\"", real(66.0)},
        {"5'", real(60.0)},
        {"6\"", real(6.0)},
        {"45d30'", real(45.5)},
        {"45d30'36\"", real(45.51)},
        {"10d36\"", real(10.01)},
        {"30d", real(30.0)},
        {"100g", real(90.0)},
        {"1r", real(180.0 / kPi)},
        // Vector literals.
        {"[1,2]", point(1, 2, 0)},
        {"[,,5]", point(0, 0, 5)},
        {"[]", point(0, 0, 0)},
        {"[2<45]", point(kRoot2, kRoot2, 0)},
        {"[1<0,5]", point(1, 0, 5)},
        {"[2<90<90]", point(0, 0, 2)},
        {"[2<0<30]", point(kRoot3, 0, 1)},
        {"@", point(1, 2, 3)},
        {"[@1,0]", point(2, 2, 3)},
        {"[@*1,0]", point(2, 2, 3)},
        {"[*1,2,3]", point(1, 2, 3)},
        {"@+[1,1,1]", point(2, 3, 4)},
        // Variables and assignment.
        {"A=2*PI", real(2 * kPi)},
        {"A", real(2 * kPi)},
        {"A+1", real(2 * kPi + 1)},
        {"N=7", integer(7)},
        {"n*2", integer(14)},
        {"P=[1,2,3]", point(1, 2, 3)},
        {"P+[1,1,1]", point(2, 3, 4)},
        {"lv*2", real(5.0)},
        {"lp*2", point(2, 0, 0)},
        {"'lv'+1", real(3.5)},
        // System variables and units.
        {"getvar(aperture)", real(10.0)},
        {"getvar(pickbox)", integer(3)},
        {"getvar(lastpoint)", point(1, 2, 3)},
        {"cvunit(1,inch,cm)", real(2.54)},
        {"cvunit([1,2,3],ft,in)", point(12, 24, 36)},
        {"cvunit(1,sq meter,sq cm)", real(10000.0)},
        // Scalar functions.
        {"sin(30)", real(0.5)},
        {"cos(60)", real(0.5)},
        {"tang(45)", real(1.0)},
        {"asin(1.05)", real(90.0)},
        {"acos(0.5)", real(60.0)},
        {"atan(1)", real(45.0)},
        {"abs(-3)", real(3.0)},
        {"abs([3,4])", real(5.0)},
        {"ln(exp(2))", real(2.0)},
        {"log(1000)", real(3.0)},
        {"exp(1)", real(std::exp(1.0))},
        {"exp10(2)", real(100.0)},
        {"sqr(3)", real(9.0)},
        {"sqrt(16)", real(4.0)},
        {"sqrt(-1e-11)", real(0.0)},
        {"xof([1,2,3])", point(1, 0, 0)},
        {"yof(5)", point(0, 5, 0)},
        {"zof([1,2,3])", point(0, 0, 3)},
        {"rxof([1,2,3])", real(1.0)},
        {"ryof([1,2,3])", real(2.0)},
        {"rzof([1,2,3])", real(3.0)},
        {"xyof([1,2,3])", point(1, 2, 0)},
        {"yzof([1,2,3])", point(0, 2, 3)},
        {"xzof([1,2,3])", point(1, 0, 3)},
        {"r2d(pi)", real(180.0)},
        {"d2r(180)", real(kPi)},
        {"round(2.5)", integer(3)},
        {"round(-2.5)", integer(-2)},
        {"trunc(-2.7)", integer(-2)},
        {"u2w([1,2,3])", point(1, 2, 3)},
        {"w2u([1,2,3])", point(1, 2, 3)},
        // Vector geometry.
        {"ang([0,1])", real(90.0)},
        {"ang([1,0],[0,1])", real(135.0)},
        {"ang([0,0],[1,0],[0,1])", real(90.0)},
        {"ang([0,0],[0,1],[1,0])", real(270.0)},
        {"ang([0,0,0],[1,0,0],[0,1,0],[0,0,5])", real(90.0)},
        {"ang([0,0,0],[1,0,0],[0,1,0],[0,0,-5])", real(270.0)},
        {"ang([0,0,0],[1,0,0],[2,0,0],[0,0,1])", real(0.0)},
        {"ang([0,0,0],[1,0,0],[-1,0,0],[0,0,1])", real(180.0)},
        {"nor([1,0])", point(0, 1, 0)},
        {"nor([0,0],[0,1])", point(-1, 0, 0)},
        {"nor([0,0,0],[1,0,0],[0,1,0])", point(0, 0, 1)},
        {"ill([0,0],[1,1],[0,1],[1,0])", point(0.5, 0.5, 0)},
        {"ilp([0,0,5],[0,0,4],[0,0,0],[1,0,0],[0,1,0])", point(0, 0, 0)},
        {"dpl([0,5],[0,0],[1,0])", real(5.0)},
        {"dpp([0,0,7],[0,0,0],[1,0,0],[0,1,0])", real(7.0)},
        {"plt([0,0],[10,0],0.3)", point(3, 0, 0)},
        {"pld([0,0],[10,0],4)", point(4, 0, 0)},
        {"dist([0,0],[3,4])", real(5.0)},
        {"vec([1,1],[4,5])", point(3, 4, 0)},
        {"vec1([1,1],[4,5])", point(0.6, 0.8, 0)},
        {"vec1([1,1],[1,1])", point(0, 0, 0)},
        {"rot([1,0,0],[0,0,0],90)", point(0, 1, 0)},
        {"rot([1,0,0],[0,0,0],[0,0,-1],90)", point(0, -1, 0)},
        {"max(1,2)", integer(2)},
        {"max(1,2.5)", real(2.5)},
        {"max(-5,-3)", integer(-3)},
        {"max(-1e31,-2e31)", real(-1e31)},
        {"nor()", point(0, 0, 1), {"pick A3 7,3"}},
        // What the user picks: snaps on the fixture, radii, end points, the cursor.
        {"end", point(10, 0, 0), {"point 9.99,0.01"}},
        {"getvar(lastpoint)", point(10, 0, 0)},
        {"mid", point(5, 0, 0), {"point 5.02,0.01"}},
        {"cen", point(5, 3, 0), {"point 5,5.01"}},
        {"int", point(10, 0, 0), {"point 10.01,0.01"}},
        {"nea", point(3, 0, 0), {"point 3,0.02"}},
        {"nod", point(7, 7, 0), {"point 7.01,7"}},
        {"qua", point(7, 3, 0), {"point 7.01,3"}},
        {"ins", point(1, 8, 0), {"point 1,8.01"}},
        {"cur", point(9, 3, 0), {"point 9,3"}},
        // Tangent from the last point (9,3) to the circle of radius 2 about (5,3): 60 degrees.
        {"tan", point(6, 3 + kRoot3, 0), {"point 6,4.73"}},
        // Perpendicular from the last point (6,4.73) onto the first line.
        {"per", point(6, 0, 0), {"point 6,0.01"}},
        {"rad", real(2.0), {"pick A3 7,3"}},
        {"mee", point(5, 0, 0), {"point 0.01,0", "point 9.99,0"}},
        {"dee",
         real(10.0),
         {"point 0,0.01", "point 0.01,0", "point 0,0", "point 10,0"},
         "The two end points coincide; select them again."},
        {"vee", point(10, 0, 0), {"point 0,0", "point 10,0"}},
        {"vee1", point(0, 1, 0), {"point 10,0", "point 10,6"}},
        {"nee", point(0, 1, 0), {"point 0,0", "point 10,0"}},
        {"pltee(0.25)", point(2.5, 0, 0), {"point 0,0", "point 10,0"}},
        {"pldee(4)", point(10, 4, 0), {"point 10,0", "point 10,6"}},
        {"ille", point(10, 0, 0), {"point 0,0", "point 10.01,0", "point 10,6", "point 10,0.01"}},
        {"end", silent(), {"cancel"}},
        {"nee", silent(), {"point 0,0", "cancel"}},
        {"cen", silent(), {"point 20,20", "cancel"}, "There is nothing to snap to at that point."},
        // Errors, by number.
        {"1e", error("Wrong real number ''")},
        {"1e400", error("Wrong real number '1E400'")},
        {".", error("Wrong real number '.'")},
        {"1#", error("Illegal character '#'")},
        {"40000", error("Integer numbers must be between -32768 and 32767")},
        {"-32768", error("Integer numbers must be between -32768 and 32767")},
        {"abs(1,2)", error("Function ABS requires one argument")},
        {"sin", error("Function SIN requires one argument")},
        {"xof(1,2)", error("Function Xof requires one argument")},
        {"(1", error("Right parenthesis ')' missing")},
        {"getvar(pickbox", error("Right parenthesis ')' missing")},
        {"[1,[1,2]]", error("Vector components must be real numbers")},
        {"[1 2]", error("Wrong syntax of vector, maybe ',' missing")},
        {"[1,2,3,4]", error("Wrong syntax of vector, maybe ']' missing")},
        {"   ", error("Unexpected end of expression"), {}, {}, false},
        {"A=", error("Unexpected end of expression")},
        {"'abc", error("Unexpected end of expression")},
        {"1 2", error("Wrong syntax of expression")},
        {"5 D", error("Wrong syntax of expression")},
        {"1=2", error("Wrong syntax of expression")},
        {"rxof(5)", error("Function rXof requires vector argument")},
        {"u2w(1)", error("Function U2W requires vector argument")},
        {"sin([1,2])", error("Function SIN requires real argument")},
        {"asin(1.2)", error("Argument to ASIN, ACOS must be between -1 and 1")},
        {"round(40000.0)", error("Argument to ROUND and TRUNC must be between -32768 and 32767")},
        {"trunc(32767.5)", error("Argument to ROUND and TRUNC must be between -32768 and 32767")},
        {"sqrt(-1)", error("Argument to SQRT cannot be negative")},
        {"[1,0,0]^2", error("Power operator '^' requires real operands")},
        {"(-8)^(1/3)", error("Negative numbers cannot be raised to real exponent")},
        {"1/0", error("Division by 0")},
        {"[1,1,1]/1e-11", error("Division by 0")},
        {"2/[1,1,1]", error("Operator '/' requires real-real or vector-real operands")},
        {"[1,1,1]/[1,1,1]", error("Operator '/' requires real-real or vector-real operands")},
        {"1&[1,0,0]", error("Operator '&' requires vector operands")},
        {"[1,2]+3", error("Operators '+', '-' require operands of the same type")},
        {"5'6", error("Invalid feet'-inches\" format")},
        {"10^400", error("Numeric overflow")},
        {"1e308*10", error("Numeric overflow")},
        {"-1e308*10", error("Numeric overflow")},
        {"exp(1000)", error("Numeric overflow")},
        {"tang(90)", error("Function TANG does not accept arguments 90+k*180 degrees")},
        {"tang(-270)", error("Function TANG does not accept arguments 90+k*180 degrees")},
        {"end(1)", error("Function _END takes no arguments")},
        {"mee(1)", error("Function MEE takes no arguments")},
        {"rad(1)", error("Function RAD takes no arguments")},
        {"cur(1)", error("Function CUR takes no arguments")},
        {"getvar", error("Use GETVAR(Quillmark_system_variable)")},
        {"getvar(1)", error("Use GETVAR(Quillmark_system_variable)")},
        {"ang(1)", error("Use ANG(v), ANG(p1,p2), ANG(apex,p1,p2), ANG(apex,p1,p2,p)")},
        {"nor(1)", error("Use NOR, NOR(v), NOR(p1,p2), NOR(p1,p2,p3)")},
        {"ill([0,0])", error("Use ILL(p1,p2,p3,p4)")},
        {"ilp([0,0])", error("Use ILP(p1,p2,p3,p4,p5)")},
        {"dpl(1)", error("Use DPL(p,p1,p2)")},
        {"dpp(1)", error("Use DPP(p,p1,p2,p3)")},
        {"plt(1,2,3)", error("Use PLT(p1,p2,t)")},
        {"pld([0,0],[1,0],[1,1])", error("Use PLD(p1,p2,dist)")},
        {"pltee([1,2])", error("Use PLTEE(t)")},
        {"pldee()", error("Use PLDEE(dist)")},
        {"dist(1)", error("Use DIST(p1,p2)")},
        {"vec(1,2)", error("Use VEC(FromPt,ToPt)")},
        {"vec1(1,2)", error("Use VEC1(FromPt,ToPt)")},
        {"rot(1)", error("Use ROT(p,origin,angle) or ROT(p,p1ax,p2ax,angle)")},
        {"'my var'=5", error("Failed to assign the value of the expression to variable MY VAR")},
        {"nor([0,0])", error("The 2D vector for NOR(v) function has zero length")},
        {"'abcdefghijklmnopqrstuvwxyzabcdefgh'",
         error("Vetch symbol 'ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF ...' is too long")},
        {"getvar(nosuch)", error("Unknown Quillmark system variable NOSUCH")},
        {"getvar(clayer)",
         error("Only real, integer or point Quillmark system variables accepted")},
        {"45d30x", error("Angles should be written in <deg>d<min>'<sec>\" format")},
        {"45d30'15", error("Angles should be written in <deg>d<min>'<sec>\" format")},
        {"[1,2<3]", error("Wrong syntax of point (vector)")},
        {"ang([0,0,0],[1,0,0],[0,1,0],[1,1,0])",
         error("Point 'p' in ANG(apex,p1,p2,p) function lies on plane (apex,p1,p2)")},
        {"ang([0,0,0],[0,0,0],[1,0,0],[0,0,1])",
         error("Points in ANG(apex,p1,p2,p) function coincide")},
        {"ln(0)", error("Function LN requires positive argument")},
        {"log(-1)", error("Function LOG requires positive argument")},
        {"ang([1,1],[1,1,5])", error("The 2D points in ANG(p1,p2) function coincide")},
        {"ill([0,0],[0,0],[0,1],[1,0])",
         error("The two points defining line in function ILL coincide")},
        {"ilp([1,1,1],[1,1,1],[0,0,0],[1,0,0],[0,1,0])",
         error("The two points defining line in function ILP coincide")},
        {"dpl([0,5],[1,1],[1,1])", error("The two points defining line in function DPL coincide")},
        {"32767+1", error("Integer value of expression is not between -32768 and 32767")},
        {"ls", error("Value of Vetch variable LS must be a point, real or integer")},
        {"Q+1", error("Vetch variable Q has no value")},
        {"rot([0,0,5],[0,0,0],[0,0,1],45)",
         error("The point to be rotated lies on the axis of rotation")},
        {"sin(30 40)", error("Comma expected in argument list of function SIN")},
        {"max(1,2", error("Comma expected in argument list of function MAX")},
        {twenty_one_arguments(), error("Too many arguments to function MAX")},
        {"nor([0,0,0],[1,0,0],[2,0,0])",
         error("The points in NOR(p1,p2,p3) function coincide or are collinear")},
        {"rot([1,0,0],[0,0,0],[0,0,0],45)",
         error("The points 'p1ax' and 'p2ax' in ROT(p,p1ax,p2ax,angle) coincide")},
        {"ill([0,0],[1,0],[0,1],[1,1])",
         error("The two lines in function ILL do not intersect or are collinear")},
        {"ilp([0,0,1],[1,0,1],[0,0,0],[1,0,0],[0,1,0])",
         error("The line is parallel to the plane")},
        {"ang([0,0])", error("The 2D vector in ANG(v) function is zero length")},
        {"ang([0,0],[0,0],[1,0])", error("The 2D points in ANG(apex,p1,p2) function coincide")},
        {"pld([1,1],[1,1],4)",
         error("The points 'p1' and 'p2' in function PLD(dist,p1,p2) coincide")},
        {"ilp([0,0,0],[1,0,0],[0,0,0],[1,0,0],[2,0,0])",
         error("The three points defining the plane are coincident or collinear")},
        {"dpp([0,0,7],[0,0,0],[1,0,0],[2,0,0])",
         error("The three points defining the plane are coincident or collinear")},
        {"nor([1,1],[1,1])",
         error("The two 2D points defining line in NOR(p1,p2) function coincide")},
        {"ilp([0,0,0],[1,0,0],[0,0,0],[1,0,0],[0,1,0])", error("The line lies on the plane")},
        {"cvunit(1,inch)", error("Use CVUNIT(value,from_units,to_units)")},
        {"cvunit(1 inch,cm)", error("Use CVUNIT(value,from_units,to_units)")},
        {"cvunit(1,inch,kg)", error("CVUNIT failed to convert units")},
        {"max(1)", error("MAX requires at least two arguments")},
        // A UCS at (1,1,0) turned by 90 degrees: its X axis is the world's Y, its Y the world's -X.
        {"u2w([1,0,0])",
         point(1, 2, 0),
         {},
         {},
         true,
         {R"((setvar "LASTPOINT" '(1.0 2.0 3.0)))", "UCS _3 1,1,0 1,2,0 0,1,0"}},
        {"u2w([0,1,0])", point(0, 1, 0)},
        {"w2u([1,1,0])", point(0, 0, 0)},
        {"[*1,1,0]", point(0, 0, 0)},
        {"[@1,0]", point(2, 2, 3)},
        {"[@*1,0]", point(1, 1, 3)},
        {"max(1,[1,2])", error("MAX requires real or integer arguments")},
    };
    // The closing rows share the UCS set before the first of them. U2W of (1,0,0) is the origin
    // (1,1,0) plus the X axis (0,1,0), so (1,2,0). In [@*1,0] the world step (1,0,0) is (0,-1,0)
    // in that UCS, and added to the last point (1,2,3) it gives (1,1,3). The UCS stays in force
    // until kSetUp returns to the world system for the second pass, so rows added after these are
    // evaluated in it.
    return kCases;
}

// A LISP string literal of the text.
std::string lisp_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Quotes and backslashes need a backslash in front inside a LISP string: 5'6" is sent as
        // "5'6\"". Without it the inch mark would end the string early.
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// What one statement printed: the lines after its "Command: " line.
struct Block {
    std::string statement;
    // Non-empty lines in printed order, so the last one is the value the statement answered.
    std::vector<std::string> lines;
};

// A "Command: " line opens a new block and an "Answer: " line closes the current one. Whatever
// follows an answer line, up to the next command, belongs to no block, and neither does anything
// before the first command. Script answers therefore add no blocks, which the index arithmetic of
// the test relies on.
std::vector<Block> commands_of(const std::string& transcript) {
    std::vector<Block> blocks;
    std::istringstream lines(transcript);
    std::string line;
    bool in_command = false;
    while (std::getline(lines, line)) {
        if (line.rfind("Command: ", 0) == 0) {
            // "Command: " is nine characters long; the rest of the line is the statement.
            blocks.push_back({line.substr(9), {}});
            in_command = true;
        } else if (line.rfind("Answer: ", 0) == 0) {
            // Clearing the flag keeps later lines out of the previous statement's block, whose
            // last line has to stay its value.
            in_command = false;
        } else if (in_command && !line.empty()) {
            // Blank lines are left out, so the empty line that ends an error message cannot be
            // mistaken for the value.
            blocks.back().lines.push_back(line);
        }
    }
    return blocks;
}

// The whole text has to be a number: "3.0" gives 3, while "nil" or "3 x" gives nothing.
std::optional<double> number_of(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod stops at once on an empty text with end on the terminator, so without the first test
    // "" would pass as 0.
    if (text.empty() || *end != '\0') return std::nullopt;
    return value;
}

// Tells the printed form of a real from that of an integer: "3" has none of these characters,
// "3.0" has a point and "1e+31" an exponent. The n covers "inf" and "nan".
bool is_real_text(const std::string& text) {
    return text.find_first_of(".eEn") != std::string::npos;
}

// Within the host's six printed digits.
bool close(double got, double expected) {
    // The relative part allows for rounding in print: 57.2957795 printed as 57.2958 is off by
    // about 0.00002, and the limit there is about 0.00057. The absolute part is for an expected 0,
    // where the relative part vanishes and a remainder such as 6e-17 still has to pass.
    return std::fabs(got - expected) <= 1e-9 + 1e-5 * std::fabs(expected);
}

// Looks for the text anywhere within a line, so a message still counts when something else is
// printed beside it.
bool printed(const Block& block, const std::string& text) {
    for (const std::string& line : block.lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Checks one statement's output against the case; `typed` for the CAL command.
void expect_case(const Case& c, const Block& block, bool typed) {
    // Adds the pass and the expression to each failure message below; one test runs all rows, so
    // the test name alone would not tell which one failed.
    SCOPED_TRACE((typed ? "CAL typed: " : "LISP: ") + c.expression);
    // Needed before back() is called. A failed ASSERT leaves this function only, and the caller
    // goes on with the next row.
    ASSERT_FALSE(block.lines.empty());
    const std::string& value = block.lines.back();
    const Expected& e = c.expected;
    // For rows that print a remark and then continue, such as the repeated pick after two
    // coinciding end points.
    if (!c.also_printed.empty()) {
        EXPECT_TRUE(printed(block, c.also_printed));
    }
    switch (e.kind) {
        case Expected::Kind::kInteger:
        case Expected::Kind::kReal: {
            const auto number = number_of(value);
            ASSERT_TRUE(number) << value;
            // The type is part of the result: 2*1.5 has to print 3.0 and not 3, and 2+3 has to
            // print 5 and not 5.0.
            EXPECT_EQ(is_real_text(value), e.kind == Expected::Kind::kReal) << value;
            EXPECT_TRUE(close(*number, e.value[0])) << value << " for " << e.value[0];
            break;
        }
        case Expected::Kind::kPoint: {
            // Checks for the form "(1.0 2.0 0.0)". The length test comes first and also keeps the
            // substr below, which strips the parentheses, within the text.
            ASSERT_TRUE(value.size() > 2 && value.front() == '(' && value.back() == ')') << value;
            std::istringstream words(value.substr(1, value.size() - 2));
            std::string word;
            int k = 0;
            for (; words >> word; ++k) {
                // Stops at a fourth word, before e.value[k] would be read past its three elements.
                ASSERT_LT(k, 3) << value;
                const auto number = number_of(word);
                // Components are printed as reals even when whole, so a bare "1" in a point is a
                // failure.
                ASSERT_TRUE(number && is_real_text(word)) << value;
                EXPECT_TRUE(close(*number, e.value[k])) << value;
            }
            // The loop also ends early when words run out, so a point of two numbers is caught
            // only here.
            EXPECT_EQ(k, 3) << value;
            break;
        }
        case Expected::Kind::kError: {
            // The value line comes last in both passes: the LISP call answers nil after the error,
            // and the typed command answers nil after the cancel.
            EXPECT_EQ(value, "nil");
            std::size_t heading = 0;
            // Finds the first line that is exactly the heading, trailing blank included. Picks and
            // prompts may have printed lines before it, so its position is not fixed.
            while (heading < block.lines.size() && block.lines[heading] != "Calculator error: ")
                ++heading;
            // Covers a heading that is absent as well as one that is the last line, since the next
            // check reads the line after it.
            ASSERT_LT(heading + 1, block.lines.size()) << "no error heading";
            EXPECT_EQ(block.lines[heading + 1], e.message + ".");
            // Only the first error of an evaluation is printed, so a second heading means that a
            // follow-up error got through as well.
            int headings = 0;
            for (const std::string& line : block.lines) headings += line == "Calculator error: ";
            EXPECT_EQ(headings, 1) << "one error printed";
            if (typed) {
                // The first prompt takes the expression and the second takes the cancel that ends
                // the command. One prompt would mean that the command gave up after the error,
                // three that it went on after the cancel.
                int prompts = 0;
                for (const std::string& line : block.lines) prompts += line == ">> Expression: ";
                EXPECT_EQ(prompts, 2) << "the expression is asked again after the error";
            }
            break;
        }
        case Expected::Kind::kSilent:
            EXPECT_EQ(value, "nil");
            // nil alone would not tell a cancel from an error, so the heading must be absent too.
            // A remark such as the one about nothing to snap to is still allowed.
            EXPECT_FALSE(printed(block, "Calculator error"));
            break;
    }
}

// Gives the test a directory for the drawing, the script and the transcript, and one helper that
// runs the host on them.
class ExpressionTableTest : public quill::testing::TempDirTest {
  protected:
    // Runs quillhost with calvex on the fixture: the transcript.
    std::string run_quillhost(const std::string& script) {
        const std::string drawing = dir_.write("drawing.json", kDrawing);
        const std::string commands = dir_.write("table.script", script);
        const std::string transcript = dir_.path("transcript");
        dir_.leave("transcript");
        // Beginning with a std::string makes each + join text; two string literals cannot be
        // added.
        const std::string command = std::string(QUILLHOST) + " --programs " + CALVEX_DIR +
                                    " --transcript " + transcript + " " + drawing + " " + commands;
        // std::system waits for the host to finish, so the transcript is complete when it is read.
        // EXPECT rather than ASSERT lets the transcript be returned after a bad exit code, for the
        // later checks to print.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return dir_.read("transcript");
    }
};

TEST_F(ExpressionTableTest, FromLispAndFromTheCommandLine) {
    // The program is loaded once, ahead of both passes, and its statement becomes block 0 of the
    // transcript.
    std::string script = "(appload \"calvex\")\n";
    for (bool typed : {false, true}) {
        // Repeated for each pass, because the rows of the first one leave the last point and the
        // UCS changed.
        for (const std::string& line : kSetUp) script += line + "\n";
        for (const Case& c : cases()) {
            if (typed && !c.typed) continue;
            for (const std::string& statement : c.before) script += statement + "\n";
            // Answers are queued before the command that uses them, in the order of its prompts:
            // the expression first, then the picks of the function, then the closing cancel. In
            // the LISP pass the expression is part of the call, so only the picks are queued.
            if (typed) script += "answer string " + c.expression + "\n";
            for (const std::string& answer : c.answers) script += "answer " + answer + "\n";
            // A typed expression that fails is asked again: the cancel ends the command.
            const bool fails = c.expected.kind == Expected::Kind::kError ||
                               c.expected.kind == Expected::Kind::kSilent;
            // Silent rows need this cancel too: the first cancel ends the pick, and the expression
            // prompt then comes back. From LISP a failed call returns at once, and an extra answer
            // would be left over for a later row.
            if (typed && fails) script += "answer cancel\n";
            // Each row adds exactly one statement here, and so one block, whichever form it takes.
            script += typed ? "CAL\n" : "(cal " + lisp_string(c.expression) + ")\n";
        }
    }
    const std::string transcript = run_quillhost(script);
    const std::vector<Block> blocks = commands_of(transcript);
    // Index of the next block to check. It has to pass over the loading, set-up and preparation
    // statements, which have blocks but no expected result.
    std::size_t at = 0;
    ASSERT_FALSE(blocks.empty());
    // Loading answers the program's name as a LISP string, quotes included. ASSERT stops here,
    // since no row can succeed when the load failed.
    ASSERT_EQ(blocks[at++].lines, std::vector<std::string>{"\"calvex\""});
    for (bool typed : {false, true}) {
        // kSetUp holds one statement per entry, so its size is the number of blocks to pass over.
        at += kSetUp.size();
        for (const Case& c : cases()) {
            // The same condition as in the script loop; if the two differed, every later row would
            // be compared with another row's block.
            if (typed && !c.typed) continue;
            at += c.before.size();
            // Stops before reading past the last block and prints the whole transcript, which
            // shows where the session broke off.
            ASSERT_LT(at, blocks.size()) << transcript;
            expect_case(c, blocks[at++], typed);
        }
    }
    // Blocks left over would mean that the host ran more statements than the table accounts for,
    // so the pairing of rows and blocks could not be relied on.
    EXPECT_EQ(at, blocks.size());
    EXPECT_EQ(transcript.find("***"), std::string::npos) << transcript;
}

}  // namespace
}  // namespace calvex::testing
