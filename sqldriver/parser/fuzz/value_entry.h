// The value expressions' fuzzing entry, with its oracle: a text that parses as a whole value
// expression prints a text that parses again and prints the same. The deterministic corpus loop
// of the tests and the libFuzzer target both run it.
#pragma once

#include <string>

#include "sqldriver/runtime/error_codes.h"

class CKuvUcStr;

struct KuvValueRoundTrip {
    EKuvErrorCode error = 0;  // what parsing the text raised; 14152 when text was left over
    std::string printed;      // the tree's text, when the text parsed
    std::string reprinted;    // the text the printed text parses to
    EKuvErrorCode reparse_error = 0;

    // The oracle: the text was refused, or its print read back as the same print.
    bool Holds() const { return error != 0 || (reparse_error == 0 && printed == reprinted); }
};

KuvValueRoundTrip KuvRoundTripValue(const CKuvUcStr& text);

// Whether a value expression's parse may end with `code`: the lexer's codes, the value, name
// and data-type rules' codes, the nesting limit, and 2560 for the query and condition grammar.
bool KuvIsValueErrorCode(EKuvErrorCode code);
