// The message compiler's file access: whole-file reads, and the two ways a compiled block
// reaches its file, neither of which leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace xmx {

// The whole file, or nullopt when it cannot be read.
std::optional<std::vector<std::uint8_t>> read_whole_file(const std::string& path);

// Writes `bytes` as the file `path`: into a temporary file beside it, renamed over `path` once
// complete. Returns an error text, empty on success.
std::string write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Appends `bytes` to the existing file `path`; when the write fails the file is cut back to its
// earlier size. Returns an error text, empty on success.
std::string append_to_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace xmx
