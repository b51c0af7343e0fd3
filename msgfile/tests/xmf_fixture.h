// Shared pieces of the message-file library's tests: compiled fixtures made with the message
// compiler, field access for patching them, a recording error callback, and a fixture that runs
// each test on both file-access sets in a temporary directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgfile/xmf.h"
#include "platform/os_version.h"
#include "testing/temp_dir.h"

namespace xmf_test {

using Bytes = std::vector<std::uint8_t>;

// The block of `source` with its trailer; the test fails when the source does not compile.
Bytes compile(std::string_view source);

// Fields of a compiled file whose block starts at byte 0 (a file of its own).
std::uint32_t header_number(const Bytes& file, std::size_t n);
void set_header_number(Bytes& file, std::size_t n, std::uint32_t value);
std::size_t module_entry_at(const Bytes& file, std::size_t module);  // byte offset
std::size_t message_entry_at(const Bytes& file, std::size_t entry);  // byte offset
std::size_t record_at(const Bytes& file, std::size_t entry);         // of the entry's first record

// The error callback of the tests: keeps each text and returns.
int record_error(const char* text);
std::vector<std::string>& recorded_texts();
// The codes of the recorded texts ("XMFLIB :%2d ..."), in order.
std::vector<int> recorded_codes();

// Runs a test with the file-access set of the parameter's operating-system flavour: the C
// streams of Windows NT, or the Windows calls of Windows 95.
class XmfTest : public ::testing::TestWithParam<platform::OsFlavour> {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `file` as messages.xmx and opens it with the recording callback.
    std::int32_t open(const Bytes& file);

    quill::testing::TempDir dir_;
};

std::string flavour_name(const ::testing::TestParamInfo<platform::OsFlavour>& info);

}  // namespace xmf_test

// Instantiates the XmfTest-derived suite `suite` for both file-access sets.
#define XMF_ON_BOTH_FILE_SETS(suite)                                                         \
    INSTANTIATE_TEST_SUITE_P(                                                                \
        FileSets, suite,                                                                     \
        ::testing::Values(platform::OsFlavour::kWindowsNT, platform::OsFlavour::kWindows95), \
        ::xmf_test::flavour_name)
