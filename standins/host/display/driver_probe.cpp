// driver_probe: loads a display driver, drives it through a recorded request stream and writes
// what the drawing window shows as a PNG file.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/draw/display_settings.h"
#include "standins/host/display/display_session.h"

namespace {

// Runs one display driver from the command line and saves what it drew. main reads the options and
// the whole script before it opens a session, so mistakes there end the program before a driver is
// loaded. The session then replays the script, the surface is written as PNG, and only after that
// is the driver closed. The parsing helpers return false on bad input, and main turns that into
// the exit status.
constexpr const char* kUsage =
    R"(usage: driver_probe [options] --driver LIBRARY [--script FILE] [--png FILE]

Loads the display driver LIBRARY (a path, or a name the loader searches for), calls Vexdi with
the host's service table and init_plainda, sends request 1, the requests of the script, then
request 2, and writes the drawing window's surface as it stands before request 2.

options:
  --driver LIBRARY   the driver library (libplainda.so, libbrisca.so, libvexlist.so)
  --script FILE      the requests to send, one a line ("-": standard input); none by default
  --png FILE         write the drawing window's surface to FILE as PNG
  --replies          print each request's code and the bytes the driver changed in its packet
  --width N          the drawing window's width (default 640)
  --height N         and height (default 480)
  --depth 8|24       the display's bits per pixel (default: QUILL_SCREEN_DEPTH, else 24)
  --backing-store    the host asks for a backing store (drivers draw everything twice)
  --no-text-area     the host asks for no text area
  --help             this text

The script: one step a line; "#" starts a comment.
  CODE FIELD ...      a request: a packet of zeros with CODE at +0 and the fields written;
                      a field is KIND OFFSET=VALUE with KIND b byte, s short, u unsigned short,
                      i int, d double, t text, x hexadecimal bytes ("s2=10", "t14=HELLO",
                      "x12=0a0b")
  resize W H          the window takes the size W x H, then request 57 is sent

Exit status: 0 when done, 1 when the driver or the script could not be used, 2 for bad options.
)";

// A depth of 0 leaves the display's setting alone, and an empty script or png means none was asked
// for. An empty driver is refused unless help is wanted.
struct Options {
    std::string driver;
    std::string script;
    std::string png;
    bool replies = false;
    int depth = 0;
    quillhost::DrawingWindowOptions window;
};

bool parse_int(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    // The whole text must be a number: "abc" and "" stop at the start, "640px" stops at the p. A
    // number too large for long comes back as the limit of long and fails the range test. value is
    // left untouched on failure.
    if (end == text || *end != '\0' || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

// Reads the options; false with a message on stderr for bad ones.
bool parse_options(int argc, char** argv, Options& options, bool& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // An option that needs a value but stands last matches no branch and ends in the error
        // message below. Otherwise ++i consumes the value, whatever it looks like: "--png
        // --replies" names a file "--replies".
        const bool has_value = i + 1 < argc;
        if (option == "--help") {
            help = true;
        } else if (option == "--replies") {
            options.replies = true;
        } else if (option == "--backing-store") {
            options.window.backing_store = true;
        } else if (option == "--no-text-area") {
            options.window.no_text_area = true;
        } else if (option == "--driver" && has_value) {
            options.driver = argv[++i];
        } else if (option == "--script" && has_value) {
            options.script = argv[++i];
        } else if (option == "--png" && has_value) {
            options.png = argv[++i];
        } else if (option == "--width" && has_value) {
            // The limit of 16384 keeps the size within the 16-bit fields of the display state. A
            // bad number gets no message of its own; main prints the usage text.
            if (!parse_int(argv[++i], 1, 16384, options.window.width)) return false;
        } else if (option == "--height" && has_value) {
            if (!parse_int(argv[++i], 1, 16384, options.window.height)) return false;
        } else if (option == "--depth" && has_value) {
            // The range test alone would let 16 through; the second test leaves 8, 24 and 32.
            if (!parse_int(argv[++i], 8, 32, options.depth) ||
                (options.depth != 8 && options.depth != 24 && options.depth != 32)) {
                return false;
            }
        } else {
            std::cerr << "driver_probe: unknown option or missing value: " << option << "\n";
            return false;
        }
    }
    // Help needs no driver, but a bad option after --help has already returned false.
    return help || !options.driver.empty();
}

bool read_script(const std::string& name, quillhost::RequestScript& script) {
    // No script is no error: the driver then gets just the opening and closing requests.
    if (name.empty()) return true;
    std::stringstream text;
    if (name == "-") {
        text << std::cin.rdbuf();
    } else {
        // Binary mode hands the file's bytes to the parser unchanged, line ends included.
        std::ifstream file(name, std::ios::binary);
        if (!file) {
            std::cerr << "driver_probe: cannot read " << name << "\n";
            return false;
        }
        // An empty file sets the fail bit on text, but str() still returns the empty string, so it
        // reaches the parser like other input.
        text << file.rdbuf();
    }
    std::string failure;
    if (!quillhost::parse_request_script(text.str(), script, failure)) {
        std::cerr << "driver_probe: " << name << ": " << failure << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!parse_options(argc, argv, options, help)) {
        std::cerr << kUsage;
        return 2;
    }
    if (help) {
        std::cout << kUsage;
        return 0;
    }
    // Has to come before the session opens, since the window and its context are made there. The
    // current settings are read first so that only the depth changes.
    if (options.depth != 0) {
        platform::DisplaySettings settings = platform::display_settings();
        settings.bits_per_pixel = options.depth;
        platform::set_display_settings(settings);
    }
    quillhost::RequestScript script;
    if (!read_script(options.script, script)) return 1;

    std::string failure;
    auto session = quillhost::DisplaySession::open(options.driver, options.window, failure);
    if (session == nullptr) {
        std::cerr << "driver_probe: " << failure << "\n";
        return 1;
    }
    // A null stream makes run skip the reply lines.
    session->run(script, options.replies ? &std::cout : nullptr);
    if (!options.png.empty() &&
        session->window().write_png(options.png) != platform::Win32Error::kSuccess) {
        std::cerr << "driver_probe: cannot write " << options.png << "\n";
        // The session is still open here; its destructor sends the closing request.
        return 1;
    }
    // Comes after the picture is written, so nothing the driver does on closing can show in it.
    session->close();
    return 0;
}
