// The link's user texts: message numbers of module kLinkModule in the program's message file
// (source hostlink/qel_link.msg, appended with every program's own messages), and the message
// box the link shows when it cannot go on.
#pragma once

namespace qlk {

inline constexpr int kLinkModule = 9;

enum LinkText : int {
    kTextRejected = 1,         // "Quillmark rejected function"
    kTextInvalidLink = 2,      // "Invalid qel_link() call"
    kTextNoHandlerMemory = 3,  // "Insufficient memory for function handler block"
    kTextBadListValue = 4,     // "bad %s list value"
    kTextBadArgumentType = 5,  // "bad argument type"
    kTextHandshakeFailed = 6,  // "LISP/QMRK handshaking failed"
    kTextOutOfMemory = 7,      // "Internal Error: Out of memory\n"
    kTextNoResultMemory = 8,   // "Insufficient memory for result buffer."
    kTextNoStringSpace = 9,    // "Insufficient string space."
    kTextAbortCaption = 10,    // "QEL Error Aborting"
    kTextExitFailed = 11,      // "QEL link failed in qel_exit() -- status %d"
    kTextNoBuffer = 12,        // "QEL communication buffer not established"
    kTextBuildListType = 13,   // "Invalid type in qel_buildlist() arg #%d"
    kTextAppError = 14,        // "Application %s ERROR: %s\n"
    kTextAppFatal = 15,        // "Application %s FATAL ERROR: %s\n"
    kTextStringTooLong = 16,   // "string too long"
    kTextBadValue = 17,        // "bad value from Quillmark" (a malformed slot of the host)
    kTextConsoleBreak = 18,    // "console break"
    kTextBadPoint = 19,        // "bad point argument"
    kTextBadConversion = 20,   // "bad conversion code"
    kTextBadEntityPoint = 21,  // "invalid entity/point list."
    kTextCommandType = 22,     // "Invalid type in qel_command() arg #%d"
    kTextCancelled = 23,       // "Function cancelled"
    kTextCommandAnswer = 24,   // "incorrect request for command list data"
    kTextBadPointList = 25,    // "bad point list"
    kTextBadSetName = 26,      // "bad selection set name"
    kTextExpectedPoint = 27,   // "\n Expected a point.\n"
    kTextExpectedName = 28,    // "\n Expected an entity name.\n"
    kTextBadCallback = 29,     // "bad dialog callback from Quillmark"
};

// The text of `number`; the empty text while no message file is open.
const char* link_text(int number);

// Shows `text` in the platform's message box (MB_OK) captioned "QEL Error Aborting".
void abort_box(const char* text);

}  // namespace qlk
