// The request protocol of a client connection: request types, the items of requests and
// replies, and the reply writers and reader both sides share.
//
// A request is one typed packet (sqldriver/runtime/packet.h) written from the start of the
// connection buffer:
//   item 0  protocol version 65537 (type 7)
//   item 3  request type (type 7)
//   the request's own items, below; the server reads them in one pass, in any order, except
//   that in Execute and OpenCursor item 11 must come before the item 4 block.
// The reply is written over the request in the same buffer:
//   item 11 (type 8)  the result: a new handle, or an information value
//   item 4 (type 7, value 0) and the request context's nested block
//   item 2 (type 7)   the error code of a failed request, always after item 4
// A failure outside the stub's handlers (an unknown type, a failure before the stub ran, a
// malformed request) is answered with {2: code} alone: KuvWriteReplyError(packet, code, null).
//
// The requests, by type: the items the client writes -> the reply on success. Strings are
// type-12 items; handles and 32-bit values type 7 or 8 (read alike).
//   2  Connect              11 server name, 12 user name, 13 password (each only when not
//                           empty)                                   -> 11 connection, 4
//   3  Disconnect           11 connection, 12 a 32-bit word not read -> 4
//   4  ExecuteImmediate     11 connection, 12 text                   -> 4
//   5  RunConnectionCommand 11 connection, 12 command                -> 4
//   6  ExecuteOnEngine      11 connection, 12 text                   -> 4
//   7  Prepare              11 connection, 12 text                   -> 11 statement, 4
//   8  PrepareOnEngine      11 connection, 12 text                   -> 4, 11 statement
//   9  Execute              11 statement, 4 and the client's context -> 4
//   10 FreeStatement        11 statement                             -> 4
//   11 AllocateCursor       11 statement, 12 and 13 the two options (type 8), 14 (type 7,
//                           value 0) and the cursor name's items when it is not empty
//                                                                    -> 11 cursor, 4
//   12 OpenCursor           11 cursor, 4 and the client's context    -> 4
//   13 CloseCursor          11 cursor                                -> 4
//   14 Fetch                11 cursor, 12 orientation (type 8), 13 offset -> 4 (the row in
//                           the context's row area)
//   15 ConnectionExtra      11 connection                            -> 4
//   18 GetInfo              11 any handle, 12 item (type 8)          -> 4 only for item 7; 11
// Types 0 and 1 belong to the system channel (connect, and the disconnect that ends the
// connection itself) and 17 is its connection-ended message; the stub serves 2 to 15 and 18 and
// refuses every other type with 40973 "function not supported".
//
// Handles are 32-bit tokens of the connection's handle table (sqldriver/service/handle_node.h),
// never addresses; a handle that the connection did not issue, that was freed, or that names the
// wrong kind of object is answered with 40972 and touches nothing.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/error_codes.h"

class CKuvPacket;
class CKuvRequestContext;

inline constexpr std::int32_t kKuvProtocolVersion = 65537;

// Item ids of requests and replies.
inline constexpr std::uint16_t kKuvItemVersion = 0;
inline constexpr std::uint16_t kKuvItemError = 2;
inline constexpr std::uint16_t kKuvItemType = 3;
inline constexpr std::uint16_t kKuvItemContext = 4;
inline constexpr std::uint16_t kKuvItemHandle = 11;  // also the result of a reply
inline constexpr std::uint16_t kKuvItemArg1 = 12;
inline constexpr std::uint16_t kKuvItemArg2 = 13;
inline constexpr std::uint16_t kKuvItemArg3 = 14;

enum EKuvRequestType : std::int32_t {
    kKuvRequestChannelConnect = 0,     // system channel only
    kKuvRequestChannelDisconnect = 1,  // system channel; on a connection ends its thread
    kKuvRequestConnect = 2,
    kKuvRequestDisconnect = 3,
    kKuvRequestExecuteImmediate = 4,
    kKuvRequestRunConnectionCommand = 5,
    kKuvRequestExecuteOnEngine = 6,
    kKuvRequestPrepare = 7,
    kKuvRequestPrepareOnEngine = 8,
    kKuvRequestExecute = 9,
    kKuvRequestFreeStatement = 10,
    kKuvRequestAllocateCursor = 11,
    kKuvRequestOpenCursor = 12,
    kKuvRequestCloseCursor = 13,
    kKuvRequestFetch = 14,
    kKuvRequestConnectionExtra = 15,
    kKuvRequestConnectionEnded = 17,  // system channel: a connection's client died
    kKuvRequestGetInfo = 18,
};

// The GetInfo item whose reply also carries the context block.
inline constexpr std::int32_t kKuvInfoItemWithContext = 7;

// Item 4 and the context's block, when there is a context. Returns 1.
int KuvWriteReplyContext(CKuvPacket& packet, CKuvRequestContext* context);

// The same, then item 2 with `code`. Returns 1.
int KuvWriteReplyError(CKuvPacket& packet, EKuvErrorCode code, CKuvRequestContext* context);

// The client's handling of a reply item other than the result, the packet standing on it:
// id 2 raises its code when it is not 0; id 4 lets `context` (when given) read the block that
// follows; other ids are ignored. Returns 1.
int KuvReadReplyItem(std::uint16_t id, CKuvPacket& packet, CKuvRequestContext* context);
