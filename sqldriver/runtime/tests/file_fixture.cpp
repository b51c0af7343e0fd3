// The shared test pieces: compiled message files and the scoped environment variable.
#include "sqldriver/runtime/tests/file_fixture.h"

#include <cstdlib>

#include "sqldriver/runtime/ucstr.h"
#include "tools/xmxc/xmx_compiler.h"

namespace kuv_test {

std::string Native(const CKuvUcStr& text) {
    char bytes[256];
    text.ToNative(bytes, sizeof bytes);
    return bytes;
}

std::vector<std::uint8_t> CompileMessages(std::string_view source) {
    xmx::CompileResult result = xmx::compile(source);
    EXPECT_TRUE(result.ok()) << result.error;
    return result.bytes;
}

// Keeps the pointer to the name, which must outlive the scope, but copies the old value, because
// setenv may invalidate what getenv returned.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
}

// An empty old_ means the variable did not exist, so it is removed again rather than set to an
// empty value.
ScopedEnv::~ScopedEnv() {
    if (old_) {
        setenv(name_, old_->c_str(), 1);
    } else {
        unsetenv(name_);
    }
}

}  // namespace kuv_test
