// The quillhost script language: one statement a line, run against a host model. The transcript
// shows each statement after its prompt and the output it produced.
//
//   # a comment                        ignored, as are blank lines
//   (setq n (entlast))                 a LISP form: its value is printed
//   LINE 0,0 3,4 ""                    a host command and its words, as typed on the command
//                                      line: x,y[,z] points, numbers, "quoted" words, "" for
//                                      Enter, \ for a pause, !name for a LISP symbol's value
//   answer point 1,2 | real 2.5 | int 3 | string some text | keyword Yes
//          | pick 2A 1,2 [in 3F ...] | event 3 1,2 | empty | cancel
//                                      (a nested pick names the block references holding the
//                                      entity, innermost first)
//                                      the answer to the next prompt
//   dialog run main | dialog press ok  a scripted step of the host's dialogs (the dialog
//                                      service's script language), for dialogs the programs
//                                      run later
//   display 5 s2=10 s4=10 s6=20 s8=10  a request to the display driver, in the request-script
//                                      syntax (request_script.h); its reply is printed
//   menu QmrkRenderFrame 101           chooses the command of the menu of this process's window
//                                      of that class, as the user does (modal UI it opens is
//                                      answered by the "ui" steps); with the class alone the
//                                      menu's items are printed, "ID TEXT" after each pop-up's
//   extension reconfigure | end        a message to the loaded extension's entry point: 6
//                                      (the configuration changed) or 7 (the session ends)
//   = "WALLS"                          expected output: the next output line of the statement
//                                      before must read so
#pragma once

#include <string>
#include <vector>

#include "platform/menus.h"
#include "standins/host/model/host_model.h"
#include "standins/host/model/lisp.h"

namespace quillhost {

// The host's dialogs as a script reaches them.
class ScriptDialogs {
  public:
    virtual ~ScriptDialogs() = default;
    // Takes the step of a "dialog" line; what is wrong with it, or empty.
    virtual std::string add_step(const std::string& step) = 0;
    // The failures of dialog runs since the last call.
    virtual std::vector<std::string> take_failures() = 0;
};

// The display driver as a script reaches it.
class ScriptDisplay {
  public:
    virtual ~ScriptDisplay() = default;
    // Sends the request (or resize) of a "display" line and adds its reply lines to
    // `replies`; what is wrong with the line, or empty.
    virtual std::string send(const std::string& step, std::vector<std::string>& replies) = 0;
};

// The loaded extension as a script reaches it.
class ScriptExtension {
  public:
    virtual ~ScriptExtension() = default;
    // Sends the message of an "extension" line's word; what is wrong with it, or empty.
    virtual std::string send(const std::string& word) = 0;
};

class ScriptRunner {
  public:
    explicit ScriptRunner(model::HostModel& model);

    // Without dialogs, "dialog" lines cannot run.
    void set_dialogs(ScriptDialogs* dialogs) { dialogs_ = dialogs; }
    // Without a display, "display" lines cannot run.
    void set_display(ScriptDisplay* display) { display_ = display; }
    // Without an extension, "extension" lines cannot run.
    void set_extension(ScriptExtension* extension) { extension_ = extension; }

    // Runs one line. Errors of the line (a LISP error, a bad answer) are written to the
    // transcript and do not stop the script.
    void run_line(const std::string& line);
    void run(const std::string& script);

    // The script's LISP, which also answers the programs' requests for symbols and calls.
    model::LispEvaluator& lisp() { return lisp_; }

    const std::vector<std::string>& transcript() const { return transcript_; }
    // Expected output lines that did not match, and lines that could not run.
    int failures() const { return failures_; }

  private:
    void run_lisp(const std::string& line);
    void run_command(const std::string& line);
    void run_answer(const std::string& rest);
    void run_pick(const std::string& value);
    void run_event(const std::string& value);
    void run_menu(const std::string& step);
    void print_menu(platform::MenuHandle menu);
    void run_display(const std::string& step);
    void check(const std::string& expected);
    void note_output();  // moves what the model printed into the transcript
    void note_ui();      // the new lines of the UI log, in [brackets], and the script's failures
    void fail(const std::string& text);

    model::HostModel& model_;
    model::LispEvaluator lisp_;
    ScriptDialogs* dialogs_ = nullptr;
    ScriptDisplay* display_ = nullptr;
    ScriptExtension* extension_ = nullptr;
    std::vector<std::string> transcript_;
    std::vector<std::string> statement_output_;  // the last statement's output, to check
    std::size_t checked_ = 0;                    // of statement_output_
    std::size_t printed_seen_ = 0;               // of the model's output
    std::size_t ui_logged_ = 0;                  // lines of the UI log in the transcript
    int failures_ = 0;
};

}  // namespace quillhost
