// The shared pieces of the message-file library's tests.
#include "msgfile/tests/xmf_fixture.h"

#include <cstdio>

#include "msgfile/xmx_format.h"
#include "platform/endian.h"
#include "tools/xmxc/xmx_compiler.h"

namespace xmf_test {

// EXPECT is used because ASSERT cannot return from a function with a result. After a failed
// compile the test is marked as failed but goes on with whatever bytes there are.
Bytes compile(std::string_view source) {
    xmx::CompileResult result = xmx::compile(source);
    EXPECT_TRUE(result.ok()) << result.error;
    return result.bytes;
}

std::uint32_t header_number(const Bytes& file, std::size_t n) {
    return platform::load_le32(file.data() + xmx::kNumbersOffset + 4 * n);
}

void set_header_number(Bytes& file, std::size_t n, std::uint32_t value) {
    platform::store_le32(file.data() + xmx::kNumbersOffset + 4 * n, value);
}

std::size_t module_entry_at(const Bytes& file, std::size_t module) {
    return header_number(file, xmx::kN7ModuleTableOffset) + xmx::kModuleEntrySize * module;
}

// The message table follows the module table directly, so its start is that table's offset plus
// its size in bytes.
std::size_t message_entry_at(const Bytes& file, std::size_t entry) {
    return header_number(file, xmx::kN7ModuleTableOffset) +
           header_number(file, xmx::kN5ModuleTableSize) + xmx::kMessageEntrySize * entry;
}

std::size_t record_at(const Bytes& file, std::size_t entry) {
    return platform::load_le32(file.data() + message_entry_at(file, entry) + 4);
}

// One list serves the whole test program and outlives each test, so it has to be cleared before a
// test counts its texts.
std::vector<std::string>& recorded_texts() {
    static std::vector<std::string> texts;
    return texts;
}

int record_error(const char* text) {
    recorded_texts().emplace_back(text);
    return 0;
}

std::vector<int> recorded_codes() {
    std::vector<int> codes;
    for (const std::string& text : recorded_texts()) {
        int code = 0;
        // "%d" skips the padding blank, so " 7" and "12" both parse. A text without the prefix
        // gives -1 instead of being dropped, which keeps codes and texts in step.
        codes.push_back(std::sscanf(text.c_str(), "XMFLIB :%d", &code) == 1 ? code : -1);
    }
    return codes;
}

void XmfTest::SetUp() {
    platform::set_os_flavour(GetParam());
    recorded_texts().clear();
    // The mode outlives a closed file, and an open keeps it when the file's own is out of range,
    // so an earlier test could otherwise leak into this one.
    xmf_set_alpha_mode(xmx::kDefaultAlphaMode);
}

void XmfTest::TearDown() {
    // The file is closed before dir_ is destroyed, and the next test starts with the library
    // closed.
    xmf_close();
    platform::set_os_flavour(platform::OsFlavour::kWindowsNT);
}

std::int32_t XmfTest::open(const Bytes& file) {
    return xmf_open(dir_.write("messages.xmx", file).c_str(), record_error);
}

std::string flavour_name(const ::testing::TestParamInfo<platform::OsFlavour>& info) {
    return info.param == platform::OsFlavour::kWindowsNT ? "Streams" : "WindowsCalls";
}

}  // namespace xmf_test
