// The fuzzing entries of value expressions and of whole statements, with their oracle: a text
// that parses whole prints a text that parses again and prints the same. The deterministic
// corpus loops of the tests and the libFuzzer targets run them.
#pragma once

#include <string>

#include "sqldriver/runtime/error_codes.h"

class CKuvUcStr;

struct KuvRoundTrip {
    EKuvErrorCode error = 0;  // what parsing the text raised; 14152 when text was left over
    std::string printed;      // the tree's text, when the text parsed
    std::string reprinted;    // the text the printed text parses to
    EKuvErrorCode reparse_error = 0;

    // The oracle: the text was refused, or its print read back as the same print.
    bool Holds() const { return error != 0 || (reparse_error == 0 && printed == reprinted); }
};

KuvRoundTrip KuvRoundTripValue(const CKuvUcStr& text);
KuvRoundTrip KuvRoundTripStatement(const CKuvUcStr& text);

// Whether a parse may end with `code`: the lexer's codes, the codes of the value, name,
// data-type, query and condition rules, the nesting limit, and 2560 for the statements whose
// rules are still to come.
bool KuvIsParserErrorCode(EKuvErrorCode code);
