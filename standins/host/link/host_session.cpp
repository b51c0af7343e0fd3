// The protocol state of the host side of one link, and the table of answers.
#include "standins/host/link/host_session.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "hostlink/qel.h"

namespace quillhost {
namespace {

// Program requests the session serves itself.
constexpr int kFirstContact = -1;
constexpr int kInitDone = 103;
constexpr int kPrint = 4;
constexpr int kDefineName = 119;
constexpr int kDefineCode = 100;
constexpr int kResult = 105;
constexpr int kLeave = 1000;
constexpr int kFatal = 500;
constexpr int kArgumentsRead = -18;
constexpr int kNoRoom = -5;
constexpr int kInvoke = 104;
constexpr int kInvokeResult = 1;
constexpr int kPutSym = 110;
constexpr int kAppList = 106;
constexpr int kGetSym = 109;
constexpr int kCommand = 19;
constexpr int kSelection = 25;
constexpr int kPromptRefused = -3;
constexpr int kDialogRequest = 81;
constexpr int kDialogCallbackDone = 82;

// Host codes; those of the program's main loop are named in hostlink/qel.h (QEL_LOAD ...).
constexpr int kHostDone = 4;
constexpr int kHostDefined = 3;
constexpr int kHostFailure = 5;
constexpr int kHostCharTable = 18;
constexpr int kHostTerminate = 0;
constexpr int kHostInvokeEnded = 103;

// Requests whose data is a list the session assembles before the answer runs.
constexpr int kListRequests[] = {7, 79, 19, 28, 36, 60, 87, 121};

// Sixteen entries of 8 bytes each, starting at offset 2, fill the area up to offset 130.
constexpr std::size_t kCharBatch = 16;
// Slot 3 carries the program path in the first answer and is also where kDefineCode's name is
// read.
constexpr int kPathSlot = 3;

// Whether request 25's values so far are the whole request: slot 0 the mode (a string: three
// fields follow; a short: two fields, or for F, CP and WP a point list), then the filter list.
bool selection_complete(const HostList& values) {
    // Needs at least one value, since the mode is read without a check.
    const HostValue& mode = values.front();
    // The short holds two letters, the first in the low byte: "CP" is 0x5043, so its top four bits
    // are 5, as they are for "WP", 0x5057. 'F' is tested in the low byte alone.
    const bool point_list =
        mode.type == 5003 && ((mode.integer & 0xFF) == 'F' || (mode.integer & 0xF000) == 0x5000);
    const std::size_t fields = mode.type == 5005 ? 3 : point_list ? 0 : 2;
    int lists = point_list ? 2 : 1;
    // Empty slots among the fixed fields are skipped and end no list. After a string mode the
    // search starts at index 4, so five values with an empty fifth are complete. A point list
    // starts at index 1 and needs two empty slots. The closing one must be the last value, or the
    // request does not count as complete.
    for (std::size_t i = 1 + fields; i < values.size(); ++i) {
        if (values[i].type == kEmptySlot && --lists == 0) return i + 1 == values.size();
    }
    return false;
}

// After a command is answered with one of these codes, a following -3 means that the prompt was
// refused, not that a turn has come.
bool is_command_prompt(int code) {
    return code == 14 || code == 15 || code == 16;
}

// Three of these numbers have a second meaning: -1 is also first contact and list fetch, 1 asks
// for an invoke result, and -3 refuses a prompt. at_turn tells them apart by the session's state.
bool is_turn(int code) {
    return code == 1 || code == 3 || code == -1 || code == -3;
}

}  // namespace

HostSession::HostSession(Options options) : options_(std::move(options)) {}

// Actions run in the order added, one for each turn; a turn that finds the queue empty terminates
// the program.
void HostSession::add_action(HostAction action) {
    actions_.push_back(std::move(action));
}

// A second call for the same code replaces the earlier answer.
void HostSession::set_answer(int code, Answer answer, bool takes_list) {
    table_[code] = {std::move(answer), takes_list};
}

bool HostSession::takes_list(int code) const {
    // These two are acknowledged in dispatch without a table entry, but their lists must still be
    // read to the end first.
    if (code == kResult || code == kDefineName) return true;
    if (std::find(std::begin(kListRequests), std::end(kListRequests), code) !=
        std::end(kListRequests)) {
        return true;
    }
    const auto entry = table_.find(code);
    return entry != table_.end() && entry->second.takes_list;
}

void HostSession::answer_first_contact(qlk::Area area) {
    qlk::set_code(area, kHostDone);
    qlk::set_slot_type(area, 0, qlk::kSlotShort);
    qlk::store_i16(area, qlk::value_offset(0), static_cast<std::int16_t>(options_.version));
    qlk::set_slot_type(area, kPathSlot, qlk::kSlotString);
    qlk::write_string(area, qlk::value_offset(kPathSlot), options_.program_path);
}

void HostSession::send_char_batch(qlk::Area area) {
    // The table must not be empty, or size() - 1 below would wrap around; serve checks this before
    // the first batch. With 20 entries the second batch starts at 16, sends entries 16 to 19 and
    // then repeats entry 19 twelve times.
    const std::size_t first = char_batches_sent_++ * kCharBatch;
    qlk::set_code(area, kHostCharTable);
    for (std::size_t i = 0; i < kCharBatch; ++i) {
        // A short last batch repeats its final entry, which stores the same values again.
        const HostCharEntry& entry =
            options_.char_table[std::min(first + i, options_.char_table.size() - 1)];
        const std::size_t at = 2 + 8 * i;
        qlk::store_i16(area, at, entry.character);
        qlk::store_i16(area, at + 2, entry.flags);
        qlk::store_i16(area, at + 4, entry.mapped);
        qlk::store_i16(area, at + 6, entry.other);
    }
}

void HostSession::next_action(qlk::Area area) {
    HostAction action = HostAction::terminate();
    if (!actions_.empty()) {
        action = std::move(actions_.front());
        actions_.pop_front();
    }
    switch (action.kind) {
        case HostAction::Kind::kLoad:
            qlk::set_code(area, QEL_LOAD);
            break;
        case HostAction::Kind::kUnload:
            qlk::set_code(area, QEL_UNLOAD);
            break;
        case HostAction::Kind::kTerminate:
            qlk::set_code(area, kHostTerminate);
            break;
        case HostAction::Kind::kCall:
            qlk::set_code(area, QEL_CALL);
            qlk::set_slot_type(area, 0, qlk::kSlotShort);
            qlk::store_i16(area, qlk::value_offset(0),
                           static_cast<std::int16_t>(action.function_code));
            // This answer carries just the function code. The arguments wait until the program
            // asks for them with -1.
            pending_fetch_.emplace(action.arguments);
            state_ = State::kFetchPending;
            break;
    }
}

void HostSession::reply(qlk::Area area, const HostReply& reply) {
    outgoing_.emplace(reply.values);
    // The first batch travels with the reply code. What remains stays in `outgoing_`, and while
    // that is set, serve treats further requests as calls for the next batch.
    outgoing_->write_next(area);
    if (outgoing_->done()) outgoing_.reset();
    qlk::set_code(area, static_cast<std::int16_t>(reply.code));
}

void HostSession::reply_for_fetch(qlk::Area area, const HostReply& reply) {
    // Unlike reply, this sends the code alone and keeps the values for a later -1. With a code
    // other than kHostDone the values are dropped and no fetch is awaited.
    qlk::set_code(area, static_cast<std::int16_t>(reply.code));
    if (reply.code != kHostDone) return;
    pending_fetch_.emplace(reply.values);
    state_ = State::kFetchPending;
}

void HostSession::start_incoming(qlk::Area area, int code) {
    opening_.emplace();
    // The opening request is copied because the batches that follow arrive in the same area. It is
    // not itself part of the list, which starts with the next request.
    std::copy(area.begin(), area.end(), opening_->begin());
    incoming_.emplace();
    incoming_code_ = code;
    qlk::set_code(area, kHostDone);
}

// `code` is what the answer gets to see and `entry_code` picks the table entry. They differ for a
// refused prompt, where the answer set for kCommand is run with code -3.
void HostSession::dispatch(qlk::Area area, int code, const HostList& values, int entry_code) {
    switch (code) {
        case kDefineName:
            qlk::set_code(area, kHostDone);
            return;
        case kResult:
            results_.push_back(values);
            qlk::set_code(area, kHostDone);
            return;
        default:
            break;
    }
    const auto entry = table_.find(entry_code);
    if (entry == table_.end()) {
        opening_.reset();
        qlk::set_code(area, kHostFailure);
        return;
    }
    qlk::AreaBytes shown{};
    std::copy(area.begin(), area.end(), shown.begin());
    // For a list begun by start_incoming the area now holds the last batch, so the answer is shown
    // the saved opening request instead.
    if (opening_) shown = *opening_;
    opening_.reset();
    const HostReply answer = entry->second.answer(HostRequest{code, shown, values});
    switch (code) {
        case kInvoke:
            // The answer is held back: the program first learns that the invocation ended, then
            // asks for the outcome with request 1.
            invoke_reply_ = answer;
            qlk::set_code(area, kHostInvokeEnded);
            state_ = State::kInvokeResult;
            return;
        case kAppList:
        case kGetSym:
            reply_for_fetch(area, answer);
            return;
        case kCommand:
            prompt_refused_next_ = is_command_prompt(answer.code);
            break;
        default:
            break;
    }
    reply(area, answer);
}

bool HostSession::serve_incoming(qlk::Area area) {
    switch (incoming_->take(area)) {
        case IncomingList::Step::kMore:
            qlk::set_code(area, kHostDone);
            return true;
        case IncomingList::Step::kMalformed:
            incoming_.reset();
            qlk::set_code(area, kHostFailure);
            return true;
        case IncomingList::Step::kDone:
            break;
    }
    // The list is moved out and `incoming_` cleared before the dispatch, so that the next request
    // is not taken for another batch.
    const IncomingList list = std::move(*incoming_);
    incoming_.reset();
    dispatch(area, incoming_code_, list.values(), incoming_code_);
    return true;
}

bool HostSession::at_turn(qlk::ConstArea area) const {
    const int code = qlk::code(area);
    // While a list is under way in either direction, these codes belong to the transfer.
    if (!is_turn(code) || outgoing_ || incoming_) return false;
    switch (state_) {
        case State::kFirstContact:
        case State::kInit:
        case State::kCharTable:
            return false;
        case State::kFetchPending:  // -1 fetches the list; a turn means the call was refused
            return code != kFirstContact;
        case State::kInvokeResult:
            return code != kInvokeResult;
        case State::kReady:
            break;
    }
    return !(prompt_refused_next_ && code == kPromptRefused);
}

bool HostSession::serve(qlk::Area area) {
    // The observer runs first, while the area still holds the program's request; the answers below
    // overwrite it.
    if (observer_) observer_(area);
    const int code = qlk::code(area);
    if (at_turn(area)) {
        pending_fetch_.reset();  // a list the program did not fetch (it refused a call)
        // The state is reset before next_action, which sets kFetchPending when the action is a
        // call.
        state_ = State::kReady;
        prompt_refused_next_ = false;
        // Each turn records its code, including the first one, which comes before any action has
        // run.
        outcomes_.push_back(code);
        next_action(area);
        return true;
    }
    // The one case that returns false: the program is leaving, and the area gets no answer.
    if (code == kLeave || code == kFatal) {
        left_code_ = code;
        return false;
    }
    if (code == kPrint) {  // also in the middle of a transfer: the program reports a fault
        if (const auto text = qlk::read_string(area, qlk::kTextOffset)) {
            printed_.emplace_back(*text);
        }
        qlk::set_code(area, kHostDone);
        return true;
    }
    if ((code == kDialogRequest || code == kDialogCallbackDone) && dialogs_ != nullptr &&
        !outgoing_ && !incoming_) {
        dialogs_->serve(area);
        return true;
    }
    if (code == kNoRoom) {  // the program cannot take the long string being sent
        outgoing_.reset();
        qlk::set_code(area, kHostDone);
        return true;
    }
    if (outgoing_) {  // every other request of the program asks for the next batch or chunk
        outgoing_->write_next(area);
        if (outgoing_->done()) outgoing_.reset();
        qlk::set_code(area, kHostDone);
        return true;
    }
    if (incoming_) return serve_incoming(area);
    switch (state_) {
        // Any code that gets this far is accepted as the first contact; at_turn has already
        // declined to read -1 as a turn in this state.
        case State::kFirstContact:
            answer_first_contact(area);
            state_ = State::kInit;
            return true;
        case State::kInit:
            if (code == kInitDone && !options_.char_table.empty()) {
                send_char_batch(area);
                state_ = State::kCharTable;
            } else {
                qlk::set_code(area, code == kInitDone ? kHostDone : kHostFailure);
                state_ = State::kReady;
            }
            return true;
        case State::kCharTable:
            // The count includes batches already sent. With 256 entries, 16 batches give 16 * 16 =
            // 256, so the request after the sixteenth gets kHostDone.
            if (char_batches_sent_ * kCharBatch < options_.char_table.size()) {
                send_char_batch(area);
            } else {
                qlk::set_code(area, kHostDone);
                state_ = State::kReady;
            }
            return true;
        case State::kFetchPending:
            if (code == kFirstContact) {  // the program fetches the list
                outgoing_ = std::move(pending_fetch_);
                pending_fetch_.reset();
                outgoing_->write_next(area);
                if (outgoing_->done()) outgoing_.reset();
                qlk::set_code(area, kHostDone);
                state_ = State::kReady;
                return true;
            }
            pending_fetch_.reset();  // the program did not fetch it (it refused a call)
            state_ = State::kReady;
            break;
        case State::kInvokeResult:
            // Set before reply_for_fetch, which may move the state on to kFetchPending. Any other
            // request gives up the result and is served below as usual.
            state_ = State::kReady;
            if (code == kInvokeResult) {
                reply_for_fetch(area, invoke_reply_);
                return true;
            }
            break;
        case State::kReady:
            break;
    }
    // The flag is read before it is cleared, since it covers one request. Prints, dialogs and
    // further batches return earlier and leave it set.
    const bool prompt_refused = prompt_refused_next_ && code == kPromptRefused;
    prompt_refused_next_ = false;
    if (prompt_refused) {
        dispatch(area, code, {}, kCommand);
    } else if (code == kArgumentsRead) {
        qlk::set_code(area, kHostDone);
    } else if ((code == kInvoke || code == kPutSym) && table_.count(code) != 0) {
        start_incoming(area, code);
    } else if (code == kDefineCode) {
        const auto name = qlk::read_string(area, qlk::value_offset(kPathSlot));
        // Both the short in slot 0 and the name must be there, or nothing is recorded. The name is
        // copied into its own string because the area is reused.
        if (qlk::slot_type(area, 0) == qlk::kSlotShort && name) {
            functions_.push_back({qlk::load_i16(area, qlk::value_offset(0)), std::string(*name)});
            qlk::set_code(area, kHostDefined);
        } else {
            qlk::set_code(area, kHostFailure);
        }
    } else if (code == kSelection) {
        // This request's area already holds the first values, so it is taken at once, unlike in
        // start_incoming. The predicate decides where the list ends.
        incoming_.emplace(selection_complete);
        incoming_code_ = code;
        return serve_incoming(area);
    } else if (takes_list(code)) {
        incoming_.emplace();
        incoming_code_ = code;
        return serve_incoming(area);
    } else {
        dispatch(area, code, {}, code);
    }
    return true;
}

}  // namespace quillhost
