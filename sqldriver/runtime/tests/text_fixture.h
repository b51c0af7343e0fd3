// Shared pieces of the text services' tests: the data files of the build tree and the state
// of the process-wide Unicode tables for the length of a test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sqldriver/runtime/request_context.h"

class CKuvProfile;

namespace kuv_text_test {

// The path of a compiled data file (or the test kuv.ini) in the build tree.
std::string DataFile(const std::string& name);

// Makes the Unicode tables loaded (from the build tree's kuvloc.xmx) or unloaded for its
// lifetime, and puts back the state it found.
class UnicodeTablesState {
  public:
    explicit UnicodeTablesState(bool loaded);
    ~UnicodeTablesState();
    UnicodeTablesState(const UnicodeTablesState&) = delete;
    UnicodeTablesState& operator=(const UnicodeTablesState&) = delete;

  private:
    bool was_loaded_;
};

// What `load` gives on eight threads started at once, each under a handler frame with a profile
// of the build tree's kuv.ini of its own (null where it raised).
std::vector<const void*> FromThreads(const std::function<const void*(CKuvProfile&)>& load);

// A request context made current on the calling thread for its lifetime.
class CurrentContext {
  public:
    CurrentContext();
    ~CurrentContext();
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;

    // The code and text of the newest condition (0 and "" when there is none).
    EKuvErrorCode LastCode() const;
    std::string LastText() const;

  private:
    CKuvRequestContextBase context_;
};

}  // namespace kuv_text_test
