// What the test doubles did, in order, and the one call a test makes fail; the driver parts
// made of the doubles.
#pragma once

#include <string>
#include <vector>

#include "sqldriver/runtime/raise.h"

class CKuvParserBase;
struct KuvDriverParts;

struct TestDoubles {
    std::vector<std::string> log;  // one line per call, e.g. "prepare SELECT * FROM T"
    std::string fail_call;         // the first word of a logged call that raises
    EKuvErrorCode fail_code = 0;
    std::string digits = "13013";  // the back end's five version digits
    std::string identification;    // when set, the whole identification text instead
    int warnings = 0;              // conditions Connect and RunCommand add, for large replies
    int capabilities = 0;          // the connection's information item 0
    int plan_rows = 2;             // rows a cursor plan delivers
};

TestDoubles& Doubles();

// The parts of the tests' driver entries: the recording back end (recording_backend.h), the
// fixed parser (fixed_parser.cpp) and an outgoing service that logs its start and end.
const KuvDriverParts& TestParts();
CKuvParserBase* NewFixedParser();

// Logs `line`; raises the failure code when the line's first word is `fail_call`.
void Record(const std::string& line);

// Clears the log and the settings.
void ResetDoubles();

// The number of log lines that start with `prefix`.
int Count(const std::string& prefix);

// The code `body` raised under a frame, 0 when it ran to its end.
template <class Body>
EKuvErrorCode RaisedBy(Body&& body) {
    return KuvTry(body) ? 0 : KuvErrorCode();
}
