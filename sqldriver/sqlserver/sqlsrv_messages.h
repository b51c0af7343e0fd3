// The SQL Server back end's conditions: its own messages (group 1 of its message file
// "kuvssrv.xmx", with built-in texts when the file is not available) and the driver's codes,
// recorded in the current request context, and the copying of server texts into the fixed
// fields of the connection record.
#pragma once

#include <cstddef>

#include "sqldriver/runtime/error_codes.h"

// The back end's messages, by their number in the message file.
enum EKuvSqlSrvMessage : int {
    kKuvSqlSrvMsgInitFailed = 1,
    kKuvSqlSrvMsgInvalidUser = 2,
    kKuvSqlSrvMsgNoLoginRecord = 3,
    kKuvSqlSrvMsgCannotConnect = 4,
    kKuvSqlSrvMsgBusy = 5,
    kKuvSqlSrvMsgTableMissing = 6,
    kKuvSqlSrvMsgOtherContext = 7,
    kKuvSqlSrvMsgTableAltered = 8,
    kKuvSqlSrvMsgNullName = 9,
    kKuvSqlSrvMsgNotInformationSchema = 10,
    kKuvSqlSrvMsgPreviousFatal = 11,
    kKuvSqlSrvMsgSetTransactionIgnored = 12,
    kKuvSqlSrvMsgCommittedBeforeDdl = 13,
    kKuvSqlSrvMsgReopened = 14,
};

// The group of the back end's messages in its message file.
inline constexpr int kKuvSqlSrvMessageGroup = 1;
// The code of every server error and back-end message (SQLSTATE CF000).
inline constexpr EKuvErrorCode kKuvErrDbmsDriver = 52992;

// Records message `number` as a condition 52992 of the current request context: the file's
// text, the not-found text when the open file lacks it, the built-in text when the file is not
// available. Nothing without a current context.
void KuvSqlSrvAddMessage(int number);
// KuvSqlSrvAddMessage, then raises 52992.
int KuvSqlSrvRaiseMessage(int number);
// Records a condition `code` (SQLSTATE and text from the code table) without raising.
void KuvSqlSrvAddCondition(EKuvErrorCode code);
// Records a condition `code` and raises it.
int KuvSqlSrvRaiseCondition(EKuvErrorCode code);

// Copies a text the server or the client library gave into `field` of `size` bytes: at most
// size - 1 bytes, cut before a character that does not fit whole, control characters as
// blanks, ended with NUL; null gives the empty text.
void KuvSqlSrvCopyServerText(char* field, std::size_t size, const char* text);
