// The host's side of one extension program's link, above the wake-up: each hand-over of the
// request area is served by serve(), which reads what the program sent and writes the answer.
//
// The session runs the protocol itself: the start-up handshake (requests -1 and 103, the
// character table in batches of host code 18), function definitions (119, 100), printed texts
// (4), function results (105), the program's leaving (1000, 500), multi-batch lists both ways
// and long strings. When the program's main loop turns (1 or 3, or a handler's -1 or -3) the
// session gives the next scripted action: load (QEL_LOAD), call (QEL_CALL with arguments),
// unload (QEL_UNLOAD) or terminate (0). Every other request goes to the table of answers, which
// later parts of the host fill (drawing database, system variables, commands, LISP, dialogs) and
// tests script.
//
// Requests whose data travels as a list (in batches, with long strings in chunks) reach their
// answer with the whole list: 7, 79 (shown texts), 19 (a command value), 28 (entity and
// application names), 36, 60 (entity data), 87 (matrix or shorts, then vectors), 105, 119, 121
// (a name; a long one ends with request -11). The session runs the sequences of a few requests
// itself and calls the answer once:
//   104   answered 4; the argument list (code 1 batches) goes to the answer, the last batch is
//         answered 103, and request 1 gets the answer's code, its values fetched with -1
//   110   answered 4 when the table has an answer; the list (code 1) goes to the answer, with
//         the area of request 110 (name in slot 3, kind in slot 1)
//   106, 109   an answer 4 gives its values when the program fetches them with -1
//   25    the selection request whole, over its batches: values from slot 0 with each empty
//         slot as a value of type 5000 (the mode, two points or three texts, or a point list
//         and its end, then the filter and its end)
//   -3    after an answer 14, 15 or 16 to request 19 (the program refuses a prompt of a running
//         command): to the answer of 19, with code -3
// An answer with no values gives an empty slot 0 (type 0).
//
// Programmable dialogs (request 81, and 82 when the program has run a callback) carry records
// of their own rather than slots (hostlink/qlk_dialog_record.h): they go whole to the dialog
// service set with set_dialogs, which writes the answer or the next callback (host code 84).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostlink/qlk_area.h"
#include "standins/host/link/host_value.h"
#include "standins/host/link/transfers.h"

namespace quillhost {

// What the host asks of the program at the next turn of its main loop.
struct HostAction {
    enum class Kind { kLoad, kCall, kUnload, kTerminate };
    Kind kind = Kind::kTerminate;
    int function_code = 0;  // kCall
    HostList arguments;     // kCall

    static HostAction load() { return {Kind::kLoad, 0, {}}; }
    static HostAction call(int code, HostList arguments) {
        return {Kind::kCall, code, std::move(arguments)};
    }
    static HostAction unload() { return {Kind::kUnload, 0, {}}; }
    static HostAction terminate() { return {Kind::kTerminate, 0, {}}; }
};

// One request of the program for the table of answers.
struct HostRequest {
    int code;
    qlk::ConstArea area;     // the (last) batch as handed over
    const HostList& values;  // the list it carried, for codes that take one
};

// The answer: its code and the values written from slot 0 (in batches when they need more).
struct HostReply {
    int code = 4;
    HostList values;
};

using Answer = std::function<HostReply(const HostRequest& request)>;

// The host's dialog service as the link reaches it.
class DialogRequests {
  public:
    virtual ~DialogRequests() = default;
    // Serves request 81 or 82 in `area`: writes the answer's code and record.
    virtual void serve(qlk::Area area) = 0;
};

// One entry of the host's character table, sent with host code 18.
struct HostCharEntry {
    std::uint8_t character;
    std::int16_t flags;
    std::int16_t mapped;
    std::int16_t other;
};

struct FunctionDefinition {
    int code;
    std::string name;
};

class HostSession {
  public:
    struct Options {
        int version = 13;                       // sent in slot 0 of the first answer
        std::string program_path;               // sent in slot 3 of the first answer
        std::vector<HostCharEntry> char_table;  // sent in batches of 16 after request 103
    };

    explicit HostSession(Options options);

    // Queues the action for the next main-loop turn; with none queued the host terminates.
    void add_action(HostAction action);

    // Sets the table's answer to `code`; `takes_list` assembles the list the request carries
    // (batches, long strings) before the answer runs.
    void set_answer(int code, Answer answer, bool takes_list = false);

    // The service that answers requests 81 and 82; without one they are refused (5).
    void set_dialogs(DialogRequests* dialogs) { dialogs_ = dialogs; }

    // Sees the area of every hand-over before it is served (tests keep transcripts with it).
    void set_observer(std::function<void(qlk::ConstArea area)> observer) {
        observer_ = std::move(observer);
    }

    // Serves one hand-over. False when the program expects no answer (request 1000 or 500):
    // nothing is handed back.
    bool serve(qlk::Area area);

    // Whether serving the hand-over in `area` would give the program its next action: its
    // main loop turns. The codes of a turn (1, 3, -1, -3) also fetch lists, end calls and refuse
    // a command's prompts; the session's state tells them apart.
    bool at_turn(qlk::ConstArea area) const;

    // What the session has seen.
    const std::vector<FunctionDefinition>& functions() const { return functions_; }
    const std::vector<std::string>& printed() const { return printed_; }
    const std::vector<HostList>& results() const { return results_; }
    const std::vector<int>& outcomes() const { return outcomes_; }  // statuses of each turn
    bool program_left() const { return left_code_ != 0; }
    int left_code() const { return left_code_; }  // 1000 or 500

  private:
    // kFetchPending: the program fetches a list with request -1 next (a call's arguments, or a
    // reply of 104, 106, 109); kInvokeResult: request 1 asks for the result of request 104.
    enum class State { kFirstContact, kInit, kCharTable, kReady, kFetchPending, kInvokeResult };

    void answer_first_contact(qlk::Area area);
    void send_char_batch(qlk::Area area);
    void next_action(qlk::Area area);
    void reply(qlk::Area area, const HostReply& reply);
    void reply_for_fetch(qlk::Area area, const HostReply& reply);
    // Answers request `code` from the table entry of `entry` (the same but for -3).
    void dispatch(qlk::Area area, int code, const HostList& values, int entry);
    bool serve_incoming(qlk::Area area);  // one hand-over of the list the program is sending
    void start_incoming(qlk::Area area, int code);  // answers 4; the list follows
    bool takes_list(int code) const;

    struct TableEntry {
        Answer answer;
        bool takes_list;
    };

    Options options_;
    State state_ = State::kFirstContact;
    std::size_t char_batches_sent_ = 0;
    std::deque<HostAction> actions_;
    std::map<int, TableEntry> table_;
    std::optional<OutgoingList> pending_fetch_;  // until the program asks with -1
    std::optional<qlk::AreaBytes> opening_;      // the request whose list follows
    HostReply invoke_reply_;                     // of request 104, for request 1
    bool prompt_refused_next_ = false;           // a -3 answers a command's prompt
    std::optional<OutgoingList> outgoing_;       // the list the program is reading
    std::optional<IncomingList> incoming_;       // the list the program is sending
    int incoming_code_ = 0;
    std::vector<FunctionDefinition> functions_;
    std::vector<std::string> printed_;
    std::vector<HostList> results_;
    std::vector<int> outcomes_;
    int left_code_ = 0;
    std::function<void(qlk::ConstArea area)> observer_;
    DialogRequests* dialogs_ = nullptr;
};

}  // namespace quillhost
