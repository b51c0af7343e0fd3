// The test's temporary directory: making it, the files a test writes, the check and the removal.
#include "testing/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quill::testing {
namespace {

namespace fs = std::filesystem;

// `name` in one spelling: "/" separators, no "." components, no trailing separator.
std::string normal_name(std::string_view name) {
    // Works on the text alone, so the name need not exist yet: "a/./b/" becomes "a/b/" and then
    // "a/b", the spelling unexpected() compares with.
    std::string normal = fs::path(name).lexically_normal().generic_string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

// The separator check keeps "ab" from counting as inside "a"; a name is not within itself.
bool is_within(const std::string& inner, const std::string& outer) {
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           inner[outer.size()] == '/';
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quill-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so `pattern` then holds the real path. On failure path_
    // stays empty, which tells the destructor to do nothing.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
        return;
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    // Must look before remove_all below; the failure it reports is not fatal, so the directory is
    // still removed.
    const std::vector<std::string> left = unexpected();
    if (!left.empty()) {
        std::string list;
        for (const std::string& entry : left) list += "\n  " + entry;
        ADD_FAILURE() << "the test left in " << path_ << " what it did not name:" << list;
    }
    std::error_code error;
    fs::remove_all(path_, error);
    if (error) ADD_FAILURE() << "cannot remove " << path_ << ": " << error.message();
}

std::string TempDir::path(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) {
    const fs::path file = path(name);
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    // A directory that could not be made shows there as well, as the file does not open.
    out.close();
    if (!out) ADD_FAILURE() << "cannot write " << file;
    // A file the test wrote itself counts as named and is not reported at the end.
    leave(name);
    return file.string();
}

std::string TempDir::write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    return write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string TempDir::read(std::string_view name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void TempDir::leave(std::string_view name) {
    std::string normal = normal_name(name);
    if (std::find(named_.begin(), named_.end(), normal) == named_.end()) {
        named_.push_back(std::move(normal));
    }
}

std::vector<std::string> TempDir::unexpected() const {
    std::vector<std::string> left;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(path_, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().lexically_relative(path_).generic_string();
        std::error_code kind_error;
        // is_directory follows links, so a link to a directory is ruled out here and treated as a
        // plain entry.
        const bool directory = entry->is_directory(kind_error) && !entry->is_symlink(kind_error);
        // After leave("a/b"), these pass: "a/b" itself, "a/b/c" inside it, and the directory "a"
        // that leads to it. "a/x" is reported.
        const bool named = std::any_of(named_.begin(), named_.end(), [&](const std::string& n) {
            return name == n || is_within(name, n) || (directory && is_within(n, name));
        });
        if (named) continue;
        // A directory nobody named is reported once, not with each of its entries.
        if (directory) entry.disable_recursion_pending();
        left.push_back(directory ? name + "/" : name);
    }
    // A listing that failed is itself an entry, so it cannot pass for an empty directory.
    if (error) left.push_back("(cannot list the directory: " + error.message() + ")");
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(left.begin(), left.end());
    return left;
}

}  // namespace quill::testing
