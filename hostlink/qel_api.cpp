// The qel_ functions of start-up, the main loop, function definitions and handlers, results,
// printing and leaving.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostlink/qel.h"
#include "hostlink/qlk_heap.h"
#include "hostlink/qlk_link.h"
#include "hostlink/qlk_request.h"
#include "hostlink/qlk_texts.h"
#include "platform/process.h"

namespace {

using namespace qlk;

// Carries the program's side of the exchange with the host, from first contact to leaving. A call
// typically fills slots of the current area, sends a numbered request and maps the answer code to
// RTNORM or RTFAULT. qel_init makes the first contact, so it precedes the other requests. Single
// results pass through qel_retval, lists through qel_retlist. The program path, the handler list
// and the flags for interruption and exit live in the shared LinkState.
constexpr int kLibraryVersion = 13;
constexpr int kFirstAnswer = 10;
constexpr int kPrintBuffer = 136;
constexpr int kProgramSlot = 3;  // the path in the first answer, the name of request 100

// Request codes sent here.
constexpr int kRequestFirstContact = -1;
constexpr int kRequestInitDone = 103;
constexpr int kRequestPrint = 4;
constexpr int kRequestFatal = 500;
constexpr int kRequestLeave = 1000;
constexpr int kRequestDefineName = 119;
constexpr int kRequestDefineCode = 100;

// Sends `text`, cut to 135 characters, at area offset 2 with request 4.
int send_text(const char* text) {
    char buffer[kPrintBuffer];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    write_string(current_area(), kTextOffset, buffer);
    return qlk_request(kRequestPrint) == 4 ? RTNORM : RTFAULT;
}

// Path and text share the 135 characters that send_text lets through, so a long path can shorten
// the message.
int send_application_text(int format, const char* text) {
    const std::string line = format_text(format, qel_program_path(), text != nullptr ? text : "");
    return send_text(line.c_str());
}

void end_with_fatal() {
    qlk_request(kRequestFatal);
}

}  // namespace

// Takes two round trips: request -1 must be answered 10, then request 103 must be answered 4. A
// failure before the second sends request 500 and returns RTFAULT; a wrong answer to the second
// leaves through qel_exit.
int qel_init(int argc, char** argv) {
    LinkState& state = link();
    release_call_state();
    clear_host_texts();
    // Fallback path, replaced below when slot 3 of the answer holds a readable string.
    if (argc > 0 && argv != nullptr && argv[0] != nullptr) state.program_path = argv[0];
    if (qlk_request(kRequestFirstContact) != kFirstAnswer) {
        end_with_fatal();
        return RTFAULT;
    }
    Area area = current_area();
    // An answer of 12 in slot 0 is refused, 13 or 14 is accepted.
    if (load_i16(area, value_offset(0)) < kLibraryVersion) {
        end_with_fatal();
        return RTFAULT;
    }
    if (slot_type(area, kProgramSlot) == kSlotString) {
        if (const auto path = read_string(area, value_offset(kProgramSlot))) {
            state.program_path.assign(*path);
        }
    }
    store_i16(area, value_offset(0), kLibraryVersion);
    if (qlk_request(kRequestInitDone) != 4) qel_exit(1);
    return RTNORM;
}

// The sign is dropped, so -3 and 3 both send request 3. A status such as 0 or 2 sends nothing and
// gives RTFAULT.
int qel_link(int status) {
    LinkState& state = link();
    if (state.interrupted) {
        // Cleared on reading, so the saved code is handed out once and the next call sends a
        // request again.
        state.interrupted = false;
        return state.saved_host_code;
    }
    const int magnitude = std::abs(status);
    if (magnitude != 1 && magnitude != 3) {
        print_error(kTextInvalidLink);
        return RTFAULT;
    }
    return qlk_request(magnitude);
}

// The pointer reaches into the stored string and holds only until the path is assigned again, as
// qel_init does.
const char* qel_program_path() {
    return link().program_path.c_str();
}

int qel_definefunc(const char* name, int function_code) {
    if (name == nullptr) return RTFAULT;
    const std::size_t length = std::strlen(name);
    // Tested before either request goes out; the added 1 is the terminating zero.
    if (!fits_inline(kProgramSlot, length + 1)) return RTFAULT;  // request 100 needs it inline
    Area area = current_area();
    link().cursor = 0;
    qlk_put_string(name, 0);
    set_slot_type(area, slots_for_bytes(length), kSlotEnd);
    const int named = qlk_request(kRequestDefineName);
    if (link_ended(named)) return RTFAULT;
    set_slot_type(area, 0, kSlotShort);
    store_i16(area, value_offset(0), static_cast<std::int16_t>(function_code));
    qlk_put_string(name, kProgramSlot);
    return qlk_request(kRequestDefineCode) == 3 ? RTNORM : RTFAULT;
}

// Keeps one node per function code. A null handler removes the node, or gives RTFAULT when the
// code is unknown.
int qel_sethandler(QelHandler handler, int function_code) {
    // Walking the links instead of the nodes gives the head, a middle node and an empty list one
    // path: with codes 1, 2, 3, removing 2 points node 1 at node 3.
    HandlerNode** link_to = &link().handlers;
    while (*link_to != nullptr && (*link_to)->function_code != function_code) {
        link_to = &(*link_to)->next;
    }
    if (HandlerNode* node = *link_to) {
        if (handler != nullptr) {
            node->handler = handler;
        } else {
            *link_to = node->next;
            std::free(node);
        }
        return RTNORM;
    }
    if (handler == nullptr) return RTFAULT;
    auto* node = static_cast<HandlerNode*>(allocate(sizeof(HandlerNode)));
    if (node == nullptr) {
        print_error(kTextNoHandlerMemory);
        return RTFAULT;
    }
    *node = {nullptr, function_code, handler};
    *link_to = node;
    return RTNORM;
}

int qel_funccode() {
    return link().function_code;
}

QelItem* qel_callargs() {
    return link().call_args;
}

int qel_retlist(const QelItem* list) {
    LinkState& state = link();
    set_slot_type(current_area(), 0, kSlotListFollows);
    state.continuation = kRequestResult;
    // Slot 0 holds the list marker, so the items start at slot 1.
    if (qlk_send_list("qel_retlist", list, 1) < 0) return RTFAULT;
    return qlk_status(qlk_transact(kRequestResult));
}

// A null item is allowed: qel_retnil passes one.
int qel_retval(const QelItem* item) {
    begin_request(kRequestResult);
    if (!put_alone(item)) return RTFAULT;
    return transact_status(kRequestResult);
}

namespace {

int return_item(int type, const QelValue& value) {
    QelItem item{nullptr, static_cast<std::int16_t>(type), value};
    return qel_retval(&item);
}

}  // namespace

int qel_retname(const std::int32_t* name, int type) {
    if (name == nullptr) return RTFAULT;
    QelValue value{};
    std::memcpy(value.name, name, sizeof value.name);
    return return_item(type, value);
}

int qel_retint(int number) {
    QelValue value{};
    // Only the low 16 bits are kept, so 70000 is returned as 4464.
    value.int16 = static_cast<std::int16_t>(number);
    return return_item(RV_SHORT, value);
}

int qel_retreal(double number) {
    if (link_lost()) return RTREJECT;
    QelValue value{};
    value.real = number;
    return return_item(RV_REAL, value);
}

int qel_retpoint(const double* point) {
    // Tested before the pointer, so a lost link gives RTREJECT even for a null point.
    if (link_lost()) return RTREJECT;
    if (point == nullptr) return RTFAULT;
    QelValue value{};
    std::memcpy(value.point, point, sizeof value.point);
    return return_item(RV_POINT3D, value);
}

int qel_rettrue() {
    return return_item(RV_TRUE, {});
}

int qel_retnil() {
    return qel_retval(nullptr);
}

int qel_retquiet() {
    return return_item(RV_QUIET, {});
}

int qel_printf(const char* format, ...) {
    char buffer[kPrintBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return send_text(buffer);
}

int qel_apperror(const char* text) {
    return send_application_text(kTextAppError, text);
}

// Returns RTFAULT whether or not the text could be printed, and does not end the process itself.
int qel_appfatal(const char* text) {
    send_application_text(kTextAppFatal, text);
    end_with_fatal();
    return RTFAULT;
}

void qel_exit(int /*status*/) {
    LinkState& state = link();
    // The flag lets the leaving steps run once; a nested call goes straight to ending the process.
    if (!state.exiting) {
        state.exiting = true;
        std::string text;
        if (state.open) {
            const int result = qlk_request(kRequestLeave);
            // An ended link is the expected answer to request 1000, and it leaves the text empty
            // so that no box appears.
            if (result != QEL_LINK_ENDED) text = format_text(kTextExitFailed, result);
        } else {
            text = link_text(kTextNoBuffer);
        }
        if (!text.empty()) abort_box(text.c_str());
    }
    end_process(1);
    platform::end_program(1);
}
