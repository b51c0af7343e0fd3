// The calculator's expression language: evaluation of one-line geometric expressions over
// vectors, reals and integers, the error reporter, the overflow check, the registry of the
// functions an expression may call and the argument area through which they are called.
//
//   2+3 -> 5      2/4 -> 0.5      [1,2,3]*[4,5,6] -> 32.0     [2<45] -> (1.414 1.414 0)
//   5'6" -> 66.0  45d30' -> 45.5  100g -> 90.0                A=2*PI stores A and gives 6.28...
//
// Angles inside the language are degrees. All state is process-global: one evaluation at a time.
// Texts are messages of module 23 of the program's message file; errors are printed on the
// host's command line as they are recorded, and only the first error of an evaluation counts.
#pragma once

#include "programs/calvex/cal_value.h"

inline constexpr int kCalErrorModule = 23;
inline constexpr int kCalErrorHeading = 65;     // printed before every error message
inline constexpr int kCalErrorOverflow = 23;    // "Numeric overflow"
inline constexpr int kCalSilentFailure = -999;  // recorded by cal_error(0)
inline constexpr int kCalMaxArguments = 20;
inline constexpr int kCalMaxFunctions = 200;
inline constexpr int kCalMaxName = 32;

// The error numbers the calculator records: message 23:number is the error's text.
enum CalErrorNumber : int {
    kWrongReal = 1,
    kIllegalCharacter = 2,
    kIntegerRange = 3,
    kOneArgument = 4,
    kMissingParen = 5,
    kComponentNotScalar = 6,
    kVectorComma = 7,
    kVectorBracket = 8,
    kUnexpectedEnd = 9,
    kSyntax = 10,
    kVectorArgument = 11,
    kRealArgument = 12,
    kArcRange = 13,
    kRoundRange = 14,
    kNegativeRoot = 15,
    kPowerOperands = 16,
    kNegativeBase = 17,
    kDivisionByZero = 18,
    kDivideOperands = 19,
    kCrossOperands = 20,
    kSameTypes = 21,
    kFeetInches = 22,
    kTangentPole = 24,
    kNoArguments = 25,
    kUse = 26,
    kNotString = 27,
    kAssignFailed = 29,
    kNorZero = 30,
    kQuotedTooLong = 31,
    kUnknownVariable = 32,
    kVariableType = 33,
    kDegreesMinutesSeconds = 34,
    kPointSyntax = 35,
    kPlaneSide = 36,
    kAngCoincide = 37,
    kPositiveArgument = 38,
    kAng2Coincide = 39,
    kLinePoints = 40,
    kExpressionRange = 41,
    kNotIdentifier = 42,
    kSymbolType = 43,
    kTooManyFunctions = 44,
    kNoValue = 45,
    kNullFunction = 46,
    kNameTooLong = 47,
    kOnAxis = 48,
    kComma = 49,
    kTooManyArguments = 50,
    kNorCollinear = 51,
    kRotAxis = 53,
    kNoIntersection = 54,
    kParallel = 55,
    kAngZero = 56,
    kAng3Coincide = 57,
    kPldCoincide = 58,
    kNoPlane = 59,
    kAlreadyRegistered = 60,
    kLine2dCoincide = 61,
    kOnPlane = 62,
    kCvunitUse = 63,
    kCvunitFailed = 64,
};

// Evaluates `text`: 1 with the value in *result, 0 when an error was recorded (and printed).
int cal_evaluate(const char* text, CalValue* result);

// Records an error and prints it, unless one is recorded already (the first error wins); either
// way the reading of the expression stops. Number 0 records a failure without a message of its
// own: nothing is printed without a text, and with one the heading and the text. Numbers 1 to 64
// print the heading and message 23:number with `text` (null as "") as its argument, then ".\n\n";
// any other number prints itself.
void cal_error(int number, const char* text = nullptr);

// The recorded error: 0 none, 1 to 64 a message number, kCalSilentFailure.
int cal_error_number();
void cal_clear_error();

// 1 when the value is fine; 0 when an error is already recorded, and 0 with error `number` (0
// for 23) recorded when errno holds a domain or range error or the value (a vector: any
// component) is infinite or not a number.
int cal_check_overflow(const CalValue& value, int number = 0);

// A function an expression may call: it reads the argument area and writes its result there,
// reporting failures through cal_error.
using CalFunction = void (*)();

// Appends a function to the registry under its upper-cased name; nothing when an error is
// recorded. Errors: 44 the registry is full, 46 no name or function, 47 a name over 32
// characters, 42 a name that is not an identifier, 60 a name registered already.
void cal_register_function(const char* name, CalFunction function);

// The registered function of that (upper-case) name, or null.
CalFunction cal_find_function(const char* name);

// The argument area of the call in progress.
struct CalArguments {
    int count = 0;
    CalValue values[kCalMaxArguments];
    CalValue result;
};
CalArguments& cal_arguments();
