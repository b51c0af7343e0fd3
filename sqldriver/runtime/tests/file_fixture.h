// Shared pieces of the tests of files, message-file readers, the profile and start-up: a unique
// temporary directory per test that must be empty again at teardown, compiled message files,
// and the code a piece of code raises.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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

// A directory of its own for one test; it removes what the test wrote and expects nothing else
// left in it at teardown.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` in the directory, as text.
    std::string At(const std::string& name) const;
    // Writes `bytes` as file `name` (sub-directories made as needed) and returns its path.
    std::string Write(const std::string& name, std::string_view bytes);
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes);
    // The bytes of file `name`.
    std::string Read(const std::string& name) const;
    // Marks a file or directory the test made some other way, so teardown removes it.
    void Adopt(const std::string& name);

  private:
    std::filesystem::path path_;
    std::vector<std::filesystem::path> made_;
};

}  // namespace kuv_test
