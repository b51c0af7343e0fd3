// Whole-file reads, atomic replacement and undoable appends, over the standard streams.
#include "tools/xmxc/file_io.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace xmx {
namespace {

// Closes the file before testing it, because buffered bytes may not be written until then and a
// full disk would otherwise go unnoticed. The stream is closed on return, so callers can go on to
// rename, remove or resize the file.
bool write_all(std::ofstream& file, std::span<const std::uint8_t> bytes) {
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return bytes;
}

std::string write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    // The temporary file lies in the directory of `path`, so the rename does not have to cross
    // file systems, and `path` keeps its old content until then.
    const std::string temporary = path + ".xmxc-partial";
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    std::error_code error;
    if (!file || !write_all(file, bytes)) {
        std::filesystem::remove(temporary, error);
        return "cannot write " + temporary;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return "cannot rename " + temporary + " to " + path + ": " + error.message();
    }
    return {};
}

std::string append_to_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::error_code error;
    // Taken before the file is opened for two reasons: it is the size to cut back to, and it fails
    // for a missing file, which opening in append mode would create.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return "cannot append to " + path + ": " + error.message();
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (!file) return "cannot open " + path + " for appending";
    if (!write_all(file, bytes)) {
        // From here on `error` tells whether the cut succeeded, which decides the wording of the
        // message.
        std::filesystem::resize_file(path, size, error);
        return "cannot append to " + path + (error ? "; it may hold a partial block" : "");
    }
    return {};
}

}  // namespace xmx
