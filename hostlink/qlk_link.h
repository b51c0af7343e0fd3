// The link's process state and the seam through which it hands the buffer to the host: inside
// the library, and for the set-up code and the tests that play the host on the program's thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostlink/qel.h"
#include "hostlink/qlk_area.h"

namespace qlk {

// How the buffer changes hands: slot-bit polling (mode 3) or events (mode 5) between two
// processes, or a host played on the same thread by a test.
class Wakeup {
  public:
    virtual ~Wakeup() = default;
    // Hands the buffer to the host. False when that failed.
    virtual bool signal_host() = 0;
    // Waits until the buffer is the program's again. False when the host is lost.
    virtual bool wait_host() = 0;
    // Closes the buffer (unmaps it); the area is not used afterwards.
    virtual void close_buffer() = 0;
    // Ends the process with `exit_code`.
    [[noreturn]] virtual void end_process(int exit_code) = 0;
};

// One entry of the host's character table (host code 18).
struct CharEntry {
    std::uint16_t flags = 0;
    std::uint8_t mapped = 0;
    std::uint16_t other = 0;  // the host's fourth value, low 8 bits kept
};

// A node of the handler list.
struct HandlerNode {
    HandlerNode* next;
    int function_code;
    QelHandler handler;
};

// The link's state: one record per process.
struct LinkState {
    std::array<std::uint8_t, kAreaSize> scratch{};  // the area while there is no link
    std::uint8_t* area = scratch.data();            // the current request area
    Wakeup* wakeup = nullptr;                       // null: no wake-up mode set
    bool open = false;
    bool closed = false;
    bool owed = false;             // the program holds the buffer and hands it over before it waits
    bool answered = false;         // the first answer after start-up has arrived
    bool exiting = false;          // qel_exit has run
    int cursor = 0;                // the next slot to write or read
    int continuation = 0;          // the code sent for the next batch of a transfer
    std::int32_t nesting = 0;      // requests 104 outstanding
    int function_code = -1;        // of the call being served
    QelItem* call_args = nullptr;  // of the call being served, owned here
    HandlerNode* handlers = nullptr;
    const char* pending_text = nullptr;  // the long string waiting in slot 0 (type 25)
    char* carried_text = nullptr;        // the long string assembled from the host (type 26)
    std::array<CharEntry, 256> char_table{};
    std::string program_path;
    std::string last_string;  // the text qlk_get_value read last
    // A load asked for inside qel_command: every request gives -3 (RTREJECT) until qel_link
    // gives the saved host code.
    bool interrupted = false;
    int saved_host_code = 0;
    std::array<std::string, 15> host_texts{};  // qel_hostmessage's ring, oldest replaced first
    std::size_t next_host_text = 0;
    // Programmable dialogs: the callbacks and client data registered as tokens (index + 1), and
    // the image lines queued for the next batch (the batch record as it is sent).
    std::vector<QelDlgCallback> dialog_callbacks;
    std::vector<void*> dialog_client_data;
    std::array<std::uint8_t, 8 + 20 * 25> vector_batch{};
    int queued_vectors = 0;
    // qel_ssget's mode words in the host's language, fetched at its first call.
    std::array<std::string, 20> local_modes{};
    bool local_modes_fetched = false;
};

LinkState& link();

Area current_area();

// Makes `area` the current request area with `wakeup` as its mode, and sets owed and open: the
// first request is handed over at once. The set-up calls it after the attach; tests call it
// with a host of their own.
void use_area(std::uint8_t* area, Wakeup* wakeup);

// Test hook: releases what the link holds and puts every field back as at process start, so
// each test starts from a fresh process state.
void reset_link();

// One wait step of the cycle: hands the buffer over when owed and waits for the answer.
// 0 on an answer (a negative host code negated in place), -7 after request 1000, -1 when the
// host is lost. Request 500 ends the process with exit code -1.
int wait_reply();

// Closes the link: hands over what is owed, marks it closed and closes the buffer. A link that
// is already closed ends the process with `exit_code`.
void disconnect(int exit_code);

// Ends the process with `exit_code` when a wake-up mode is set; returns otherwise.
void end_process(int exit_code);

// Releases the call's argument list and the whole handler list (host code QEL_UNLOAD).
void release_call_state();

// Empties qel_hostmessage's ring (at qel_init and when the host terminates the link).
void clear_host_texts();

// The request code of a function's result (qel_retval and the others).
inline constexpr int kRequestResult = 105;

// Whether an answer of qlk_request says that the link is over: lost (negative) or ended.
inline bool link_ended(int answer) {
    return answer < 0 || answer == QEL_LINK_ENDED;
}

// The mapping of qlk_transact for an answer already received: 4 -> 100, 13 -> -2, 26 -> -6,
// negative unchanged, any other prints "Quillmark rejected function" and gives -3.
int map_answer(int answer);

// The text of the link's message `number` (qlk_texts.h), formatted with the arguments.
std::string format_text(int number, ...);

// Prints the link's message `number` with qel_apperror.
void print_error(int number);

}  // namespace qlk
