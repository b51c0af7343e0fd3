// Profile files read and written whole, line by line.
#include "platform/profile_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/case_blind.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/file_stream.h"
#include "platform/os_failure.h"
#include "platform/path.h"
#include "platform/syscalls.h"

namespace platform {
namespace {

// Reads the profile file afresh on every call and answers from its lines, so nothing is cached and
// an outside edit shows at the next call. The line parsers decide what is a heading, a key or a
// value; the section and key searches give line indexes, which the public functions read from,
// replace, erase or insert at. A write edits the lines in memory, then puts the whole file in
// place through a temporary neighbour. Lines that are neither headings nor keys are carried
// through unless their section is deleted.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The section a "[name]" line opens; nullopt for another line.
std::optional<std::string_view> section_of_line(std::string_view line) {
    line = trimmed(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after the bracket is ignored, so "[ a ] x" opens section "a", and "[]" opens one with
    // an empty name.
    return trimmed(line.substr(1, close - 1));
}

// The key of a "key=value" line; nullopt for another line.
std::optional<std::string_view> key_of_line(std::string_view line) {
    const std::size_t equals = line.find('=');
    // The heading test keeps "[a=b]" from being taken for a key.
    if (equals == std::string_view::npos || section_of_line(line)) return std::nullopt;
    return trimmed(line.substr(0, equals));
}

std::string_view value_of_line(std::string_view line) {
    std::string_view value = trimmed(line.substr(line.find('=') + 1));
    // One pair of quotes is removed after trimming, so blanks inside the quotes survive. The
    // length test keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::FILE* stream = open_stream(path.c_str(), "r");
    // A file that cannot be opened reads as empty: lookups fall back to their defaults, and a
    // write starts from no lines.
    if (stream == nullptr) return lines;
    std::string line;
    for (int c; (c = std::fgetc(stream)) != EOF;) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    // Keeps a last line that has no newline; a file that ends with one gains no extra empty line.
    if (!line.empty()) lines.push_back(std::move(line));
    std::fclose(stream);
    return lines;
}

// The lines of `section`: [first, end) after its heading; first == npos when there is none.
struct SectionSpan {
    std::size_t heading = std::string::npos;
    std::size_t end = 0;
};

SectionSpan find_section(const std::vector<std::string>& lines, std::string_view section) {
    SectionSpan span;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = section_of_line(lines[i]);
        if (!name) continue;
        // The next heading of any name ends the span, so only the first section of a given name is
        // used. For "[a]", "x=1", "[b]", looking for "a" gives heading 0 and end 2.
        if (span.heading != std::string::npos) return {span.heading, i};
        if (equal_case_blind(*name, trimmed(section))) span.heading = i;
    }
    span.end = lines.size();
    return span;
}

std::optional<std::size_t> find_key(const std::vector<std::string>& lines, SectionSpan span,
                                    std::string_view key) {
    // Without this test npos + 1 would wrap to 0 and the search would run from the first line of
    // the file.
    if (span.heading == std::string::npos) return std::nullopt;
    for (std::size_t i = span.heading + 1; i < span.end; ++i) {
        const auto name = key_of_line(lines[i]);
        // The first of several equal keys wins.
        if (name && equal_case_blind(*name, trimmed(key))) return i;
    }
    return std::nullopt;
}

// Copies `text` cut to `size` - 1 bytes with its zero; the bytes copied.
std::uint32_t copy_cut(std::string_view text, char* buffer, std::uint32_t size) {
    if (size == 0) return 0;
    // One byte is reserved for the zero: "hello" into 4 bytes stores "hel" and returns 3.
    const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
    if (copied > 0) std::memcpy(buffer, text.data(), copied);  // an empty value may have no data
    buffer[copied] = '\0';
    return static_cast<std::uint32_t>(copied);
}

// Copies a list of zero-ended names ended with a second zero, cut as GetPrivateProfileString
// cuts it.
std::uint32_t copy_list(const std::vector<std::string_view>& names, char* buffer,
                        std::uint32_t size) {
    if (size == 0) return 0;
    std::string list;
    for (const std::string_view name : names) (list += name) += '\0';
    // The names "a" and "bc" make 5 bytes with their zeros, so 6 are needed for the closing zero,
    // and 5 is returned.
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<std::uint32_t>(list.size());
    }
    // One byte cannot hold both zeros, and size - 2 would wrap below.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    // The list has at least `size` bytes here, so the copy stays inside it. "a" and "bc" into 5
    // bytes keep "a", a zero and "b", then two zeros, and 3 is returned.
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

std::string profile_directory() {
    if (const char* set = environment_variable("QUILL_PROFILE_DIR"); set != nullptr && *set) {
        return set;
    }
    const char* home = environment_variable("HOME");
    return std::string(home != nullptr ? home : ".") + "/.config/quill";
}

Win32Error make_directory(const std::string& path) {
    if (is_directory(path)) return Win32Error::kSuccess;
    // EEXIST is accepted because another process may create the directory between the test and
    // this call. Only the last level is made; its parent must exist.
    if (syscalls().mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return detail::record_errno_failure("mkdir", path, errno);
    }
    return Win32Error::kSuccess;
}

Win32Error write_lines(const std::string& path, const std::vector<std::string>& lines) {
    // The new text goes to a neighbour in the same directory and is moved over the old file only
    // when complete, so a failed write leaves the old contents in place.
    const std::string fresh = path + ".new";
    std::FILE* stream = open_stream(fresh.c_str(), "w");
    if (stream == nullptr) return last_error();
    bool written = true;
    for (const std::string& line : lines) {
        // After the first failure the remaining lines are skipped.
        written =
            written && std::fputs(line.c_str(), stream) >= 0 && std::fputc('\n', stream) != EOF;
    }
    // fclose comes first in the condition so that the stream is closed even after a failed write.
    // It also flushes, which may be where a full disk first shows.
    if (std::fclose(stream) != 0 || !written) {
        delete_file(fresh);
        return detail::record_failure("WritePrivateProfileString", path, Win32Error::kDiskFull,
                                      "the file could not be written");
    }
    const Win32Error moved = move_file(fresh, path, true);
    if (moved != Win32Error::kSuccess) delete_file(fresh);
    return moved;
}

}  // namespace

std::string profile_file_path(std::string_view file) {
    const std::string slashed = with_forward_slashes(file);
    // A name with any separator is used as a path; only a bare name goes to the profile directory.
    if (slashed.find('/') != std::string::npos) return native_path(slashed);
    return native_path(profile_directory() + "/" + slashed);
}

std::uint32_t get_private_profile_string(std::string_view section, const char* key,
                                         std::string_view default_value, char* buffer,
                                         std::uint32_t size, std::string_view file) {
    const std::vector<std::string> lines = read_lines(profile_file_path(file));
    const SectionSpan span = find_section(lines, section);
    if (key == nullptr) {
        // These are views into `lines`, which stays alive until the list is copied.
        std::vector<std::string_view> keys;
        // When the section is absent, heading + 1 wraps to 0, so the npos test is what keeps the
        // loop from running.
        for (std::size_t i = span.heading + 1; span.heading != std::string::npos && i < span.end;
             ++i) {
            if (const auto name = key_of_line(lines[i])) keys.push_back(*name);
        }
        return copy_list(keys, buffer, size);
    }
    if (const auto at = find_key(lines, span, key)) {
        return copy_cut(value_of_line(lines[*at]), buffer, size);
    }
    // Only trailing spaces are cut from the default: "ab  " has its last other character at 1, so
    // 2 bytes are kept. An empty or all-space default gives npos and becomes empty.
    const std::size_t kept = default_value.find_last_not_of(' ');
    return copy_cut(default_value.substr(0, kept == std::string_view::npos ? 0 : kept + 1), buffer,
                    size);
}

int get_private_profile_int(std::string_view section, std::string_view key, int default_value,
                            std::string_view file) {
    const std::vector<std::string> lines = read_lines(profile_file_path(file));
    const auto at = find_key(lines, find_section(lines, section), key);
    if (!at) return default_value;
    std::string_view value = value_of_line(lines[*at]);
    // The sign is handled by hand because from_chars accepts none for an unsigned number.
    const bool negative = !value.empty() && value.front() == '-';
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) value.remove_prefix(1);
    unsigned number = 0;
    // Parsing stops at the first non-digit, so "12abc" gives 12. With no digits, or a number too
    // large for unsigned, `number` keeps its 0.
    std::from_chars(value.data(), value.data() + value.size(), number);
    // Negation is done in unsigned arithmetic, where wrapping is defined: "-12" becomes 0u - 12,
    // which converts to -12.
    return static_cast<int>(negative ? 0u - number : number);
}

Win32Error write_private_profile_string(std::string_view section, const char* key,
                                        const char* value, std::string_view file) {
    const std::string path = profile_file_path(file);
    // Only a bare name lands in the profile directory, so only then is it made, before write_lines
    // needs to create a file there.
    if (with_forward_slashes(file).find('/') == std::string::npos) {
        const Win32Error made = make_directory(profile_directory());
        if (made != Win32Error::kSuccess) return made;
    }
    std::vector<std::string> lines = read_lines(path);
    SectionSpan span = find_section(lines, section);
    if (key == nullptr) {
        if (span.heading == std::string::npos) return Win32Error::kSuccess;
        // Erases from the heading up to the next heading, taking the section's blank lines and
        // remarks along.
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(span.heading),
                    lines.begin() + static_cast<std::ptrdiff_t>(span.end));
        return write_lines(path, lines);
    }
    const auto at = find_key(lines, span, key);
    if (value == nullptr) {
        // Deleting a key that is not there succeeds without rewriting the file.
        if (!at) return Win32Error::kSuccess;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
        return write_lines(path, lines);
    }
    const std::string line = std::string(trimmed(key)) + "=" + value;
    if (at) {
        // find_key accepted this line as a key line, so key_of_line has a value here.
        lines[*at] = std::string(*key_of_line(lines[*at])) + "=" + value;  // its spelling kept
    } else if (span.heading == std::string::npos) {
        lines.push_back("[" + std::string(trimmed(section)) + "]");
        lines.push_back(line);
    } else {
        // After the section's last key, before the blank lines that part it from the next.
        std::size_t end = span.end;
        while (end > span.heading + 1 && trimmed(lines[end - 1]).empty()) --end;
        // Given "[a]", "x=1", a blank line and "[b]", `end` steps back from 3 to 2, and the new
        // key goes right after "x=1". The loop stops at the heading, so in an empty section the
        // key follows it directly.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), line);
    }
    return write_lines(path, lines);
}

}  // namespace platform
