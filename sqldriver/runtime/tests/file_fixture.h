// Shared pieces of the tests of files, message-file readers, the profile and start-up: compiled
// message files, the code a piece of code raises, and a scoped environment variable.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sqldriver/runtime/raise.h"

class CKuvUcStr;

namespace kuv_test {

// The code `body` raises under a handler frame, 0 when it runs to its end.
template <class Body>
EKuvErrorCode RaisedBy(Body&& body) {
    return KuvTry(std::forward<Body>(body)) ? 0 : KuvErrorCode();
}

// The text of a string in the default character set (at most 255 bytes).
std::string Native(const CKuvUcStr& text);

// The compiled block and trailer of message source `source`; the test fails when it does not
// compile.
std::vector<std::uint8_t> CompileMessages(std::string_view source);

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace kuv_test
