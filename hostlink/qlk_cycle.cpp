// The request cycle: the link's state, one wait step, closing the link, and qlk_request, which
// hands the area over and serves what the host asks of the program before it returns.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "hostlink/qel.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_texts.h"

namespace qlk {

namespace {

// Host codes the cycle serves.
constexpr int kHostTerminate = 0;
constexpr int kHostCharTable = 18;
constexpr int kHostDialogCallback = 84;
constexpr int kHostInvokeEnded = 103;

// Request codes the cycle itself sends.
constexpr int kRequestInvoke = 104;
constexpr int kRequestLeave = 1000;
constexpr int kRequestFatal = 500;
constexpr int kAnswerDone = -1;
constexpr int kAnswerFailed = -3;
constexpr int kAnswerArgumentsRead = -18;
constexpr int kAnswerDialogDone = 82;

constexpr int kCharTableBatch = 16;  // entries of one host code 18

// Built on first use. The record's `area` points at its own `scratch` by default, so it must be
// used by reference: a copy would still point into the original.
LinkState& state() {
    static LinkState the_link;
    return the_link;
}

// Stores the 16 character-table entries of a code-18 batch: four i16 at 2 + 8i each.
void store_char_batch(ConstArea area) {
    for (int i = 0; i < kCharTableBatch; ++i) {
        const std::size_t at = 2 + 8 * static_cast<std::size_t>(i);
        // The cast to one byte keeps the index within the table's 256 entries, whatever the host
        // sends.
        CharEntry& entry = state().char_table[static_cast<std::uint8_t>(load_i16(area, at))];
        entry.flags = static_cast<std::uint16_t>(load_i16(area, at + 2));
        entry.mapped = static_cast<std::uint8_t>(load_i16(area, at + 4));
        entry.other = static_cast<std::uint16_t>(load_i16(area, at + 6) & 0xFF);
    }
}

// The first matching node wins if a function code is in the list more than once.
QelHandler find_handler(int function_code) {
    for (HandlerNode* node = state().handlers; node != nullptr; node = node->next) {
        if (node->function_code == function_code) return node->handler;
    }
    return nullptr;
}

// Host code QEL_CALL. The code to answer with and wait again, or the result to give (`give`).
int serve_call(bool& give) {
    LinkState& link = state();
    Area area = current_area();
    give = true;
    if (slot_type(area, 0) != kSlotShort) return -3;
    link.function_code = load_i16(area, value_offset(0));
    give = false;
    QelItem* previous = link.call_args;
    // Cleared before the old list is freed, so the state never points at released items.
    link.call_args = nullptr;
    qel_freelist(previous);
    if (qlk_fetch_args(&link.call_args) < 0) return kAnswerFailed;
    // A nested run of the cycle: it hands over -18 and returns with the host's next code. If the
    // link ended meanwhile, the handler must not run.
    const int read = qlk_request(kAnswerArgumentsRead);
    if (link_ended(read)) {
        give = true;
        return read;
    }
    if (QelHandler handler = find_handler(link.function_code)) {
        // A handler result of 3 is answered as a failure, every other value as done.
        return handler() == 3 ? kAnswerFailed : kAnswerDone;
    }
    set_code(area, QEL_CALL);
    // Without a handler the call goes to the caller of qlk_request, but just when no request 104
    // is outstanding; otherwise the host is told that it failed.
    if (link.nesting == 0) {
        give = true;
        return QEL_CALL;
    }
    return kAnswerFailed;
}

}  // namespace

LinkState& link() {
    return state();
}

Area current_area() {
    return Area(state().area, kAreaSize);
}

void use_area(std::uint8_t* area, Wakeup* wakeup) {
    LinkState& link = state();
    link.area = area;
    link.wakeup = wakeup;
    link.owed = true;
    link.open = true;
    link.closed = false;
}

void release_call_state() {
    LinkState& link = state();
    QelItem* arguments = link.call_args;
    link.call_args = nullptr;
    qel_freelist(arguments);
    // Each node is unlinked before it is freed, because its `next` cannot be read afterwards.
    while (HandlerNode* node = link.handlers) {
        link.handlers = node->next;
        std::free(node);
    }
}

void clear_host_texts() {
    // Swapping with a temporary gives the memory back, which clear() need not do.
    for (std::string& text : state().host_texts) std::string().swap(text);
    state().next_host_text = 0;
}

void reset_link() {
    // The argument list, handler nodes and carried text are raw pointers that the destructor does
    // not free, so they are released first. The record is then rebuilt in the same storage, and
    // references from link() stay usable.
    release_call_state();
    std::free(state().carried_text);
    state().~LinkState();
    new (&state()) LinkState();
}

void end_process(int exit_code) {
    if (state().wakeup != nullptr) state().wakeup->end_process(exit_code);
}

int wait_reply() {
    LinkState& link = state();
    if (link.closed) {
        end_process(0);
        return -1;
    }
    Area area = current_area();
    if (!link.open) {
        set_code(area, 0);
        return 0;
    }
    // Read before the hand-over, since the host may overwrite the area once it is signalled.
    const int request = code(area);
    if (link.owed) {
        link.owed = false;
        if (!link.wakeup->signal_host()) return -1;
    }
    // The host has been signalled but no reply is awaited; qlk_request turns -7 into
    // QEL_LINK_ENDED.
    if (request == kRequestLeave) return -7;
    if (request == kRequestFatal) end_process(-1);
    if (!link.wakeup->wait_host()) return -1;
    if (code(area) < 0) set_code(area, static_cast<std::int16_t>(-code(area)));
    // The buffer is the program's again, so the next wait step, or disconnect(), must hand it
    // over.
    link.owed = true;
    return 0;
}

void disconnect(int exit_code) {
    LinkState& link = state();
    // Returns if no wake-up mode is set; the code below then just resets the area pointer.
    if (link.closed) end_process(exit_code);
    if (link.open) {
        if (link.owed) {
            link.owed = false;
            // The last hand-over must come before close_buffer(), after which the area cannot be
            // used.
            link.wakeup->signal_host();
        }
        link.open = false;
        link.closed = true;
        link.wakeup->close_buffer();
    }
    // Later calls of current_area() then still get valid memory instead of the closed buffer.
    link.area = link.scratch.data();
}

std::string format_text(int number, ...) {
    va_list args;
    va_start(args, number);
    char buffer[256];
    // Output longer than 255 characters is cut, and the arguments must match the conversions in
    // the message text.
    std::vsnprintf(buffer, sizeof buffer, link_text(number), args);
    va_end(args);
    return buffer;
}

void print_error(int number) {
    const std::string text = link_text(number);
    qel_apperror(text.c_str());
}

}  // namespace qlk

// Sends the request, then serves host codes in a loop until one is meant for the caller. Each
// served case leaves its answer in the area's code field, and the next pass hands it over.
// Handlers and dialog callbacks may call this function again, so the area is fetched anew after
// them.
int qlk_request(int request) {
    qlk::LinkState& link = qlk::state();
    if (link.interrupted) return -3;
    qlk::set_code(qlk::current_area(), static_cast<std::int16_t>(request));
    for (;;) {
        // Counted before the wait, so that a QEL_CALL arriving while the 104 is outstanding sees a
        // nesting above 0. Host code 103 takes the count back.
        if (qlk::code(qlk::current_area()) == qlk::kRequestInvoke) ++link.nesting;
        const int waited = qlk::wait_reply();
        if (waited == -7) return QEL_LINK_ENDED;
        if (waited < 0) return waited;
        qlk::Area area = qlk::current_area();
        if (!link.answered) {
            link.answered = true;
            // The first answer after start-up is replaced by 10 before the switch reads it,
            // whatever code the host sent.
            qlk::set_code(area, 10);
        }
        const int host_code = qlk::code(area);
        if (host_code == qlk::kHostInvokeEnded) --link.nesting;
        switch (host_code) {
            case qlk::kHostTerminate:
                // Set before disconnect(), which hands over the owed buffer, so the host finds
                // 1000 as the last code. A further request would find the link closed and end the
                // process.
                qlk::set_code(area, qlk::kRequestLeave);
                qlk::clear_host_texts();
                qlk::disconnect(0);
                return QEL_LINK_ENDED;
            case qlk::kHostCharTable:
                qlk::store_char_batch(area);
                qlk::set_code(area, qlk::kAnswerDone);
                break;
            case qlk::kHostDialogCallback:
                qlk_dlg_callback();
                qlk::set_code(qlk::current_area(), qlk::kAnswerDialogDone);
                break;
            case QEL_UNLOAD:
                qlk::release_call_state();
                return QEL_UNLOAD;
            case QEL_CALL: {
                bool give = false;
                const int outcome = qlk::serve_call(give);
                if (give) return outcome;
                qlk::set_code(qlk::current_area(), static_cast<std::int16_t>(outcome));
                break;
            }
            default:
                return host_code;
        }
    }
}

int qlk_transact(int request) {
    qlk::LinkState& link = qlk::state();
    if (link.pending_text != nullptr &&
        qlk::slot_type(qlk::current_area(), 0) == qlk::kSlotLongString) {
        // The host would get a pointer's place: refuse rather than send an empty text.
        link.pending_text = nullptr;
        qlk::print_error(qlk::kTextStringTooLong);
        return -1;
    }
    return qlk::map_answer(qlk_request(request));
}

int qlk::map_answer(int answer) {
    switch (answer) {
        case 4:
            return 100;
        case 13:
            return -2;
        case 26:
            return -6;
        default:
            // A negative answer passes through without the rejection message; 0 and the remaining
            // positive codes are reported as rejected.
            if (answer < 0) return answer;
            print_error(kTextRejected);
            return -3;
    }
}
