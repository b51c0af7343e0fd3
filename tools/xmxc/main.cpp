// xmxc, the message compiler: compiles a message source into an XMX block written as a file or
// appended to a program, and lists the block at the end of a file.
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/xmxc/block_decoder.h"
#include "tools/xmxc/dump_listing.h"
#include "tools/xmxc/file_io.h"
#include "tools/xmxc/xmx_compiler.h"

namespace {

constexpr std::string_view kUsage =
    "usage: xmxc SOURCE -o FILE        write the compiled block as a file of its own\n"
    "       xmxc --append FILE SOURCE  append the compiled block to FILE (a program or library)\n"
    "       xmxc --dump FILE           list the block at the end of FILE, descrambled\n"
    "       xmxc --help                show this text\n"
    "The source format is described in tools/xmxc/README.md.\n";

// Returns the exit status 1 so that callers can write `return report(...)`. The text passes
// through "%s", so a percent sign in a path or message is printed as it is.
int report(const std::string& text) {
    std::fprintf(stderr, "xmxc: %s\n", text.c_str());
    return 1;
}

// Compiles the source file into `bytes`; reports and returns false on error.
bool compile_file(const std::string& source_path, std::vector<std::uint8_t>& bytes) {
    const auto source = xmx::read_whole_file(source_path);
    if (!source) {
        report("cannot read " + source_path);
        return false;
    }
    // The view borrows the bytes held by `source`, which stay alive for the whole call.
    xmx::CompileResult result = xmx::compile(
        std::string_view(reinterpret_cast<const char*>(source->data()), source->size()));
    if (!result.ok()) {
        report(source_path + ": " + result.error);
        return false;
    }
    bytes = std::move(result.bytes);
    return true;
}

int dump(const std::string& path) {
    const auto file = xmx::read_whole_file(path);
    if (!file) return report("cannot read " + path);
    const xmx::DecodeResult decoded = xmx::decode_file(*file);
    if (!decoded.ok()) return report(path + ": " + decoded.error);
    // fputs stops at the first NUL; a NUL inside a listed string is spelled \x00, so it does not
    // cut the output short.
    std::fputs(xmx::dump_listing(decoded.block).c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        // data() can serve as a C string here because kUsage views a whole literal, whose
        // terminating NUL follows the last character.
        std::fputs(kUsage.data(), stdout);
        return 0;
    }
    if (args.size() == 2 && args[0] == "--dump") return dump(args[1]);
    std::vector<std::uint8_t> bytes;
    if (args.size() == 3 && args[0] == "--append") {
        // The source is compiled in full before the target file is touched, so an error in the
        // source leaves the program as it was.
        if (!compile_file(args[2], bytes)) return 1;
        const std::string error = xmx::append_to_file(args[1], bytes);
        return error.empty() ? 0 : report(error);
    }
    // A first argument that starts with "-" is not taken as a source name, so a mistyped option
    // ends at the usage text and exit status 1 instead of a failed read.
    if (args.size() == 3 && args[1] == "-o" && !args[0].starts_with("-")) {
        if (!compile_file(args[0], bytes)) return 1;
        const std::string error = xmx::write_whole_file(args[2], bytes);
        return error.empty() ? 0 : report(error);
    }
    std::fputs(kUsage.data(), stderr);
    return 1;
}
