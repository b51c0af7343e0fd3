// Test fixture: a unique temporary directory per test, removed with its content at teardown,
// and small helpers to put files in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace platform::testing {

class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "platform-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        EXPECT_FALSE(std::filesystem::exists(dir_));
    }

    // The absolute path of `name` inside the directory.
    std::string path(std::string_view name) const { return dir_ + "/" + std::string(name); }

    // Writes `content` to `name` inside the directory (creating it) and returns its path.
    std::string put(std::string_view name, std::string_view content) const {
        const std::string file = path(name);
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    std::string dir_;
};

}  // namespace platform::testing
