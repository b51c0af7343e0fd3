// quillhost: runs a script against a drawing, with the programs it loads, and writes the drawing
// and the transcript.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/module_path.h"
#include "platform/path.h"
#include "standins/host/dialogs/dialog_link.h"
#include "standins/host/model/drawing_json.h"
#include "standins/host/quillhost/applications.h"
#include "standins/host/quillhost/display_lines.h"
#include "standins/host/quillhost/extension_lines.h"
#include "standins/host/quillhost/script.h"

namespace {

// The raw literal ends at the first closing parenthesis directly followed by a double quote, so
// the text may hold quotes and backslashes as they are, but not that pair. It is printed with
// fputs or through a %s, so a percent sign in it would come out unchanged. It goes to standard
// output for --help and to standard error, with status 2, for an unknown option or a wrong number
// of files.
constexpr const char* kUsage =
    R"(usage: quillhost [options] <drawing.json> <script>

Loads the drawing, runs the script against it line by line and writes the transcript (to
standard output, or --transcript FILE) and, with --out FILE, the drawing as it ends.

options:
  --out FILE          write the drawing to FILE when the script is done
  --transcript FILE   write the transcript to FILE
  --max-sets N        selection sets open at once (default 128)
  --programs DIRS     the folders (separated by ":" or ";") where programs loaded by a plain
                      name are looked for, in order; by default the folder of quillhost
  --support DIRS      the folders (":" or ";") support files are looked for in, after the
                      drawing's folder
  --dialogs DIR       the folder of the dialog files the programs load (default: the
                      drawing's folder)
  --display DRIVER    load the display driver library DRIVER (libplainda.so, libbrisca.so,
                      libvexlist.so: a path, or a name the loader searches for) on a drawing
                      window of 640 x 480 for the run: Vexdi, init_plainda and request 1
                      before the script, request 2 after it
  --display-png FILE  write the drawing window's surface to FILE as PNG when the script is
                      done (before an extension's messages 4 and 2 and the driver's request
                      2); needs --display
  --extension LIBRARY load the runtime extension LIBRARY (librender.so: a path, or a name in
                      the --programs folders) into the host: messages 1 and 3 before the
                      script, 4 and 2 after it; the functions it defines are called from LISP
                      and as typed words like a program's; with --display, the driver
                      serves its display requests too, over viewport 1
  --config NAME=VALUE a configuration value the extension reads (repeatable); LUCFACEDIR
                      is by default a temporary folder of the session
  --break-after N     the extension's user-break poll answers 1 from poll N on (0: the
                      first); without it no poll breaks
  --help              this text

The script: one statement a line.
  # text                       a comment; blank lines are ignored too
  (form ...)                   a LISP form; its value is printed. Numbers, "strings", symbols,
                               'quoted lists, (a . b) pairs, setq, and the functions + - * /
                               list car cdr cons assoc getvar setvar entlast entnext entget
                               entmake entmod entdel handent regapp ssget sslength ssname
                               tblnext tblsearch command trans appload appunload applist;
                               the functions the loaded programs registered, by name
                               ((c:name ...) or plain names)
  WORD WORD ...                a host command as typed on the command line: x,y[,z] points,
                               numbers, "quoted words", "" for Enter, \ for a pause (answered
                               by the next scripted answer), !name for a LISP symbol's value;
                               a word alone that a loaded program defined as C:word runs that
                               command, and its value is printed
  answer KIND [VALUE]          the answer to the next prompt: point x,y[,z], real R, int N,
                               string TEXT, keyword WORD, pick HANDLE x,y[,z], empty, cancel;
                               a pick inside blocks adds "in HANDLE ..." with the block
                               references holding the entity, innermost first; event TYPE
                               VALUE answers a raw input request (a point, number or text);
                               a file dialog takes string FILE (the file chosen), int N (the
                               name will be typed), empty or cancel
  dialog STEP                  a step of the dialogs the programs and the extension run
                               later, in the dialog service's script language: run NAME
                               [OCCURRENCE], set KEY VALUE [REASON], press KEY, pick KEY X Y,
                               dclick KEY ITEM, expect KEY VALUE, expect_mode KEY MODE,
                               expect_pixel KEY X Y COLOUR, done STATUS; a run whose steps
                               run out, or a failed expectation,
                               is reported with "*** dialog"
  display STEP                 a step to the display driver (--display), in the driver probe's
                               request-script syntax: CODE FIELD ... sends a packet of zeros
                               with CODE at +0 and the fields written, a field being KIND
                               OFFSET=VALUE with KIND b byte, s short, u unsigned short, i
                               int, d double, t text, x hexadecimal bytes ("s2=10",
                               "t14=HELLO", "x12=0a0b"); resize W H gives the window the size
                               W x H and sends request 57. The reply is printed as the code
                               and the bytes the driver changed ("67 +2=40"), or "CODE
                               unchanged". regen sends the drawing's visible entities as a
                               host sends them (viewport 1, vectors and polylines in pixels,
                               then the update), printed "regen REQUESTS"; expose wipes the
                               window and sends the repaint (again when the driver asked for
                               it), printed "expose REPAINTS"
                               "configure STEP" sends the step's packet to the configure
                               entry instead; "stats" shows the driver's statistics box
                               (DlAv_Stats over the frame window) and prints "stats ANSWER";
                               "aerial VP X0 Y0 X1 Y1 FILE" draws viewport VP's aerial view of
                               that world rectangle onto the whole aerial window "Vista aérea"
                               (DlAv_Draw), writes its PNG to FILE, prints "aerial ANSWER"
  ui STEP                      a step of the user-interface script that answers the platform's
                               message boxes, dialogs and file dialogs the drivers show:
                               answer BUTTON [TEXT] with BUTTON IDOK, IDCANCEL, IDABORT,
                               IDRETRY, IDIGNORE, IDYES or IDNO and TEXT, when given, the
                               box's text (\n a line break); run TEMPLATE [N] then set ID
                               TEXT, click ID, scroll ID POS, expect ID TEXT, expect_check ID
                               0|1, expect_enabled ID 0|1, wait MS, png FILE, done RESULT,
                               drag ID[/ID...] X Y X Y ... (the left button down on the item
                               at the first point, moved, up at the last); file
                               PATH or file cancel; before an answer or among a dialog's
                               steps, png FILE (the box's or dialog's picture) and clipboard
                               CF_TEXT|CF_DIB FILE. What they showed is recorded in
                               [brackets]; a step that fails, or UI no step fits, is reported
                               with "*** ui"
  menu CLASS [ID]              chooses the command ID of the menu of quillhost's window of the
                               class CLASS (an extension's, such as QmrkRenderFrame) as the
                               user does, the modal UI it opens taking the ui steps; without
                               ID prints the menu's items, "ID TEXT" after each pop-up's text
  extension reconfigure|end    sends the extension message 6 (reconfigured) or 7 (end)
  = TEXT                       expected output: the next line the statement before printed
                               must be TEXT

The transcript shows "Command: ", "Answer: ", "Dialog: ", "Display: ", "Menu: " or "UI: "
and each statement, then what it printed; "*** " lines report expectations not met and
statements that could not run. What the host's display and help would show is recorded in
[brackets]: the text screen, redraws, vectors, help topics, file dialogs and message boxes.

Exit status: 0 when every expectation was met, 1 when one was not, 2 for bad arguments, a
display driver that cannot be loaded, or files that cannot be read or written.
)";

// "a:b;c" as its folders.
std::vector<std::string> folders_of(const std::string& list) {
    std::vector<std::string> folders;
    std::size_t start = 0;
    // Each turn takes the text up to the next separator and drops it when empty: "a:;b" gives "a",
    // then nothing, then "b". At the last folder end is npos, and substr cuts the huge length down
    // to the rest of the list. A trailing separator leaves start at the list's size, which substr
    // still accepts and which yields an empty, dropped folder. Because ":" separates, a folder
    // name cannot contain one.
    for (;;) {
        const std::size_t end = list.find_first_of(":;", start);
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty()) folders.push_back(folder);
        if (end == std::string::npos) return folders;
        start = end + 1;
    }
}

// The dialog service behind the script's "dialog" lines: each adds a step to its script.
class ServiceDialogs : public quillhost::ScriptDialogs {
  public:
    // Only a reference is kept, so the service must outlive this object; main declares the service
    // first for that reason.
    explicit ServiceDialogs(quillhost::dialogs::DialogService& service) : service_(service) {}

    // Returns an empty string when the step was taken and the parser's error when it was not.
    std::string add_step(const std::string& step) override {
        std::string error;
        // The candidate is the whole text so far plus the new step, parsed as one script, so a
        // step is judged in the context of the steps before it and the service is handed a
        // complete script each time.
        auto script = quillhost::dialogs::parse_script(text_ + step + "\n", error);
        if (!script) return error;
        // The text grows only after the parse succeeded. A rejected step therefore leaves no
        // trace, and the steps after it are parsed as if it had not been given.
        text_ += step + "\n";
        service_.set_script(std::move(*script));
        return {};
    }

    // Hands out only the failures added since the last call. With three failures in the service
    // and one already seen, it returns the second and third; a call straight after returns
    // nothing. This relies on the service's list growing at its end and not being cleared between
    // calls.
    std::vector<std::string> take_failures() override {
        const auto& failures = service_.failures();
        std::vector<std::string> out(failures.begin() + static_cast<std::ptrdiff_t>(seen_),
                                     failures.end());
        seen_ = failures.size();
        return out;
    }

  private:
    quillhost::dialogs::DialogService& service_;
    std::string text_;  // the steps so far
    // The number of the service's failures already handed out, which is also the index of the
    // first new one.
    std::size_t seen_ = 0;
};

// The extension library: a name with a folder as given, a plain name in the programs' folders.
std::string find_extension(const std::string& name, const std::vector<std::string>& folders) {
    // Either kind of slash counts as a folder, so "./librender.so" skips the search and is used as
    // typed.
    if (name.find_first_of("/\\") != std::string::npos) return name;
    for (const std::string& folder : folders) {
        // The folders are tried in order and the first that holds a file that can be opened for
        // reading wins. The stream is a temporary, closed again before the library is loaded.
        const std::string path = folder + "/" + name;
        if (std::ifstream(platform::native_path(path))) return path;
    }
    // Not found in the folders, or no folders at all: the plain name goes on unchanged, and
    // opening it decides whether the run can continue.
    return name;
}

// Returns false, with text untouched, when the file cannot be opened. An empty file is a success
// with empty text. Binary mode keeps the line ends as they are in the file.
bool read_file(const std::string& path, std::string& text) {
    std::ifstream file(platform::native_path(path), std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

// Replaces what the file held before. A failed open leaves the stream in its failed state, where
// the output does nothing, so the one test at the end covers opening, writing and flushing. The
// flush has to be explicit: left to the destructor, a failure to write the buffered bytes could
// not be reported.
bool write_file(const std::string& path, const std::string& text) {
    std::ofstream file(platform::native_path(path), std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}

}  // namespace

// Everything the script can reach is attached to the runner before it runs, and the output files
// are written only after the programs and the extension have ended. Problems with arguments,
// libraries or files return 2 on the spot; 0 and 1 are decided at the very end.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string out_path, transcript_path;
    std::vector<std::string> files;
    std::size_t max_sets = 128;
    std::vector<std::string> program_folders, support_folders;
    std::string dialog_folder, display_driver, display_png, extension_library;
    std::map<std::string, std::string> extension_config;
    int break_after_polls = -1;  // the extension's user-break polls all answer 0
    // Set when closing the extension reports a fault. It is kept apart from the runner's failures
    // because the closing happens after the script has run.
    bool extension_faults = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but stands last matches none of its branches and is
        // reported as unknown by the dash test below. The value itself is not inspected: in "--out
        // --help" the drawing's file is named "--help".
        const bool has_value = i + 1 < args.size();
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--out" && has_value) {
            out_path = args[++i];
        } else if (arg == "--transcript" && has_value) {
            transcript_path = args[++i];
        } else if (arg == "--max-sets" && has_value) {
            // Text without digits reads as 0, which the lower bound of 1 then refuses.
            const long value = std::strtol(args[++i].c_str(), nullptr, 10);
            if (value < 1 || value > 100000) {
                std::fprintf(stderr, "quillhost: --max-sets takes 1 to 100000\n");
                return 2;
            }
            max_sets = static_cast<std::size_t>(value);
        } else if (arg == "--programs" && has_value) {
            // Given twice, the later list replaces the earlier one; the folders are not joined.
            program_folders = folders_of(args[++i]);
        } else if (arg == "--support" && has_value) {
            support_folders = folders_of(args[++i]);
        } else if (arg == "--dialogs" && has_value) {
            dialog_folder = args[++i];
        } else if (arg == "--display" && has_value) {
            display_driver = args[++i];
        } else if (arg == "--display-png" && has_value) {
            display_png = args[++i];
        } else if (arg == "--extension" && has_value) {
            extension_library = args[++i];
        } else if (arg == "--break-after" && has_value) {
            char* end = nullptr;
            const long value = std::strtol(args[++i].c_str(), &end, 10);
            // The index already stands on the value here. An end that did not move means there
            // were no digits, and a character left at end means trailing text, so both "" and "5x"
            // are refused. Negative numbers are refused too, which keeps -1 free to mean that no
            // poll breaks. The upper bound lets the value fit a 32-bit int.
            if (end == args[i].c_str() || *end != '\0' || value < 0 || value > 1000000000) {
                std::fprintf(stderr, "quillhost: --break-after takes 0 to 1000000000\n");
                return 2;
            }
            break_after_polls = static_cast<int>(value);
        } else if (arg == "--config" && has_value) {
            const std::string setting = args[++i];
            // The split is at the first equals sign: "A=b=c" sets A to "b=c", and "A=" sets it to
            // an empty value. "=x" has no name and is refused.
            const std::size_t equals = setting.find('=');
            if (equals == std::string::npos || equals == 0) {
                std::fprintf(stderr, "quillhost: --config takes NAME=VALUE\n");
                return 2;
            }
            // A name given again overwrites its earlier value.
            extension_config[setting.substr(0, equals)] = setting.substr(equals + 1);
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "quillhost: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            // Anything not starting with a dash is a file, in the order given, first the drawing
            // and then the script. An empty argument counts as one too.
            files.push_back(arg);
        }
    }
    // Tested after the loop because the two options may come in either order. It also guarantees
    // that display is not null where the picture is written after the run.
    if (!display_png.empty() && display_driver.empty()) {
        std::fprintf(stderr, "quillhost: --display-png needs --display\n");
        return 2;
    }
    if (files.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string drawing_text, script;
    if (!read_file(files[0], drawing_text) || !read_file(files[1], script)) {
        std::fprintf(stderr, "quillhost: cannot read %s\n",
                     drawing_text.empty() ? files[0].c_str() : files[1].c_str());
        return 2;
    }
    std::string error;
    // max_sets goes in with the reading because the limit belongs to the model being built.
    // Without a model, error holds the reason that is printed.
    auto model = quillhost::model::read_drawing(drawing_text, error, {max_sets});
    if (!model) {
        std::fprintf(stderr, "quillhost: %s: %s\n", files[0].c_str(), error.c_str());
        return 2;
    }
    // The drawing's folder and name, as the host keeps them for the drawing it opened.
    if (const auto drawing_path = platform::full_path(files[0]); drawing_path.ok()) {
        // Split after the last slash: "/work/plan.json" gives "/work/" as DWGPREFIX and
        // "plan.json" as DWGNAME. The prefix keeps its slash. If the full path cannot be found,
        // both variables stay as the model has them.
        const std::size_t slash = drawing_path->rfind('/');
        model->variables().update("DWGPREFIX", drawing_path->substr(0, slash + 1));
        model->variables().update("DWGNAME", drawing_path->substr(slash + 1));
    }
    model->set_support_path(support_folders);
    // The default has to be in place before the programs and the extension are set up, since both
    // use this list. The folder is cut without its final slash because find_extension adds one.
    if (program_folders.empty()) {
        const auto self = platform::executable_path();
        if (self.ok()) program_folders.push_back(self->substr(0, self->rfind('/')));
    }
    // Reads the variable set from the drawing's path above, so this must stay after that update.
    if (dialog_folder.empty()) dialog_folder = model->variables().text("DWGPREFIX");
    // The service is declared before the link, the script's dialogs and the block with the
    // extension, all of which are given it, so it is destroyed after them.
    quillhost::dialogs::DialogService dialog_service(dialog_folder);
    quillhost::dialogs::DialogLink dialog_link(dialog_service);
    ServiceDialogs script_dialogs(dialog_service);
    quillhost::ScriptRunner runner(*model);
    runner.set_dialogs(&script_dialogs);
    // Stays null without --display; later code tests the pointer to know whether there is a
    // driver.
    std::unique_ptr<quillhost::DisplayLines> display;
    if (!display_driver.empty()) {
        display = quillhost::DisplayLines::open(display_driver, *model, error);
        if (display == nullptr) {
            std::fprintf(stderr, "quillhost: %s\n", error.c_str());
            return 2;
        }
        runner.set_display(display.get());
    }
    {
        // The inner block ends the extension first and then the programs, in reverse order of
        // declaration, before the transcript is collected and the drawing written. Whatever their
        // ending changes in the model is thus in the output.
        quillhost::Applications programs(*model, runner.lisp(),
                                         {program_folders, 30000, &dialog_link});
        std::unique_ptr<quillhost::ExtensionLines> extension;
        if (!extension_library.empty()) {
            // The display driver of the run serves the extension's display requests too.
            if (display != nullptr) display->session().make_viewport_current();
            // The library is searched for in the programs' folders, which by now hold at least the
            // default when it could be found. The extension shares the display session and the
            // dialog service with the rest of the run; without a display it gets a null session.
            extension = quillhost::ExtensionLines::open(
                *model, runner.lisp(), find_extension(extension_library, program_folders),
                {extension_config, break_after_polls,
                 display != nullptr ? &display->session() : nullptr, &dialog_service},
                error);
            if (extension == nullptr) {
                std::fprintf(stderr, "quillhost: %s\n", error.c_str());
                return 2;
            }
            runner.set_extension(extension.get());
            // The extension's functions first, then the programs'.
            runner.lisp().set_external(
                [&](const std::string& name, const std::vector<quillhost::model::LispValue>& a) {
                    // An empty result passes the same name and arguments on to the programs, so a
                    // function both define is the extension's. The lambda holds references to
                    // objects of this block and must not be called after it ends.
                    auto value = extension->call(name, a);
                    return value ? value : programs.call(name, a);
                });
        }
        runner.run(script);
        // The window as the script left it: an extension's unload may clear it.
        if (!display_png.empty() && !display->write_png(display_png)) {
            std::fprintf(stderr, "quillhost: cannot write %s\n", display_png.c_str());
            return 2;
        }
        if (extension != nullptr) {
            // Closed by hand rather than left to the destructor, which could not return the
            // faults. They go to standard error, not into the transcript, and turn the exit status
            // to 1.
            for (const std::string& fault : extension->close()) {
                std::fprintf(stderr, "quillhost: extension: %s\n", fault.c_str());
                extension_faults = true;
            }
        }
    }
    std::string transcript;
    // Collected only now, after the block, with a line end after each line including the last.
    for (const std::string& line : runner.transcript()) transcript += line + "\n";
    if (transcript_path.empty()) {
        std::fputs(transcript.c_str(), stdout);
    } else if (!write_file(transcript_path, transcript)) {
        std::fprintf(stderr, "quillhost: cannot write %s\n", transcript_path.c_str());
        return 2;
    }
    // Without --out the drawing is not even turned into text. It is written last, so a transcript
    // that cannot be written returns before this and leaves the drawing's file as it was.
    if (!out_path.empty() && !write_file(out_path, quillhost::model::write_drawing(*model))) {
        std::fprintf(stderr, "quillhost: cannot write %s\n", out_path.c_str());
        return 2;
    }
    // One unmet expectation or one extension fault is enough for 1. The condition groups as both
    // tests together before the question mark.
    return runner.failures() == 0 && !extension_faults ? 0 : 1;
}
