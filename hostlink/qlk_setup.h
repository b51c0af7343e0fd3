// The process entry of an extension program and the attach to the host: the registered window
// message, the hidden window, the four handshake messages, the shared buffer, and the two
// wake-up modes (slot-bit polling, events) through which the buffer changes hands.
//
// Handshake (every message carries the registered id "qmrk_qel_" + the program's upper-cased
// base name; answers are thread messages to the host thread):
//   1  host -> hidden window (class kWindowClass), or the program's first thread
//      wParam 0, lParam host thread id; taken only while no host thread is recorded
//   2  program -> host thread    wParam 1, lParam the program's thread id
//   3  host -> program thread    wParam 2, lParam buffer number (bits 0-14) | slot << 16;
//      lParam 0 forgets the host thread
//   4  program -> host thread    wParam 3, lParam ~thread id, or 0 when the attach failed
// Steps 1 and 3 are taken only when posted by the process that started the program (its
// parent), of the same user; others are dropped.
//
// The buffer "qm_com_buf_%04d" (at least 580 bytes): owner word at 0, slot bit mask at 4
// (slot s: bit (s-1)%32 of word (s-1)/32), request area at 68. The host fills the attach fields
// of the area before step 3: text at +196 (195 bytes) and a u32 at +392 (copied, unused), the
// answer and request event tokens at +396 and +400 (0 at +396: polling), its process id at
// +404; the program writes its thread id at +408. An event token t names the event
// qlk_event_name(number, t), which the host created; the program opens it and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostlink/qlk_area.h"

// The program's main, called with (1, {program path, null}).
using QelMain = int (*)(int argc, char** argv);

// The process entry: attaches to the host, then runs `main` and returns its result; 0 without
// running it when the message cannot be registered, the window cannot be made, the program path
// does not fit the platform's path length, or the message loop ends before an attach (a quit
// request, or a quit message posted by the host).
int qlk_winmain(QelMain main);

// The process entry of a program that answers --help: with "--help" as its first argument it
// prints `usage` on the standard output and gives 0 without waiting for a host; otherwise
// qlk_winmain(main).
int qlk_program_entry(int argc, char** argv, const char* usage, QelMain main);

// The registered message's name for a program path: "qmrk_qel_" + the base name (after the last
// '/', ':' or '\', up to its first '.'), upper-cased, cut at 90 characters.
std::string qlk_message_name(std::string_view program_path);

// The buffer's name: "qm_com_buf_" + the number printed with "%04d".
std::string qlk_buffer_name(int number);

// The name of the event that token `token` of buffer `number` stands for.
std::string qlk_event_name(int number, std::uint32_t token);

namespace qlk {

// The hidden window's class, by which the host finds the window (platform::find_window).
inline constexpr const char* kWindowClass = "qmrk_wserver_class";

// Mapping offsets and attach fields (request-area offsets).
inline constexpr std::size_t kOwnerOffset = 0;
inline constexpr std::size_t kSlotMaskOffset = 4;
inline constexpr std::size_t kAreaOffset = 68;
inline constexpr std::size_t kBufferSize = 580;
inline constexpr std::size_t kHostTextOffset = 196;
inline constexpr std::size_t kHostTextSize = 195;
inline constexpr std::size_t kHostValueOffset = 392;
inline constexpr std::size_t kAnswerEventOffset = 396;
inline constexpr std::size_t kRequestEventOffset = 400;
inline constexpr std::size_t kHostProcessOffset = 404;
inline constexpr std::size_t kProgramThreadOffset = 408;
inline constexpr int kMaxSlot = 512;
inline constexpr int kMaxBufferNumber = 0x7FFF;

// Handshake steps (wParam).
inline constexpr std::uint32_t kStepHello = 0;
inline constexpr std::uint32_t kStepProgramThread = 1;
inline constexpr std::uint32_t kStepAttach = 2;
inline constexpr std::uint32_t kStepAttached = 3;

// The slot's bit in the mask at `mapping` + 4, changed atomically: each gives -1 when the owner
// word differs from `owner`; set and clear give 1 when they changed the bit, else 0; test gives
// the bit.
int slot_set(std::uint8_t* mapping, std::uint32_t owner, int slot);
int slot_clear(std::uint8_t* mapping, std::uint32_t owner, int slot);
int slot_test(std::uint8_t* mapping, std::uint32_t owner, int slot);

}  // namespace qlk
