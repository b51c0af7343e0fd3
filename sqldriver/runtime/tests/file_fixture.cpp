// The shared test pieces: the temporary directory and compiled message files.
#include "sqldriver/runtime/tests/file_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        setenv(name_, old_->c_str(), 1);
    } else {
        unsetenv(name_);
    }
}

TempDir::TempDir() {
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("kuv-runtime-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // Deepest first, so directories are empty when their turn comes.
    std::sort(made_.begin(), made_.end(),
              [](const auto& a, const auto& b) { return a.native().size() > b.native().size(); });
    for (const auto& made : made_) std::filesystem::remove(made);
    EXPECT_TRUE(std::filesystem::is_empty(path_)) << path_ << " is left with files";
    std::filesystem::remove_all(path_);
}

std::string TempDir::At(const std::string& name) const {
    return (path_ / name).string();
}

void TempDir::Adopt(const std::string& name) {
    const std::filesystem::path full = path_ / name;
    if (std::find(made_.begin(), made_.end(), full) == made_.end()) made_.push_back(full);
}

std::string TempDir::Write(const std::string& name, std::string_view bytes) {
    const std::filesystem::path full = path_ / name;
    for (auto parent = full.parent_path(); parent != path_; parent = parent.parent_path()) {
        if (!std::filesystem::exists(parent)) {
            std::filesystem::create_directories(parent);
        }
        Adopt(std::filesystem::relative(parent, path_).string());
    }
    std::ofstream(full, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Adopt(name);
    return full.string();
}

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace kuv_test
