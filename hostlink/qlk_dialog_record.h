// The record of request 81 (programmable dialogs) and of host code 84 (a tile's callback), at
// area offset 2, shared by the program side and the host stand-in. Numbers are i32; texts are
// zero-terminated and cut to the stated number of characters, so that every record ends inside
// the 512-byte area.
//
//   sub-code  member          record after the sub-code (offset 0)             answer record
//   1         load            4 file name (479)                                0 file id
//   26        unload          4 file id                                        -
//   2         new at          4 file id, 8 default callback, 12 x, 16 y,       0 dialog handle
//                             20 dialog name (479)
//   3         start           4 dialog handle                                  0 status
//   4         done at         4 dialog handle, 8 status                        0 x, 4 y
//   6         mode tile       4 handle, 8 mode (i16 sign-extended), 12 key     0 flag
//   7         set tile        4 handle, 8 key (223), 256 value (253)           0 flag
//   8         get tile        4 handle, 8 buffer length, 12 key                0 flag, 4 value
//   10        action          4 handle, 8 callback, 12 key                     0 flag
//   11        client data     4 handle, 8 client data, 12 key                  0 flag
//   13        get attribute   4 handle, 8 key (223), 256 attribute (253)       0 text
//   23        get attr. tile  4 tile handle, 8 attribute (479)                 0 text
//   14        list start      4 handle, 8 operation (i16), 12 index (i16),     0 flag
//                             16 key
//   15        list add        4 text (479)                                     0 flag
//   16        list end        -                                                -
//   17        tile size       4 handle, 8 key                                  0 width, 4 height,
//                                                                              8 flag
//   19        image start     4 handle, 8 key                                  -
//   27        vector batch    4 count (1-25), 8 entries {x1, y1, x2, y2, colour} of 20 bytes
//   22        image fill      4 x, 8 y, 12 width, 16 height, 20 colour (i16 sign-extended)
//   24        image slide     4 x, 8 y, 12 width, 16 height (i16), 20 slide name (479)
//   20        image end       -
// Keys, names and texts without a stated length take 479 characters.
//
// Callback record (host code 84): 0 callback, 4 dialog handle, 8 tile handle, 12 client data,
// 16 reason, 20 x, 24 y, 28 value text (480). Callbacks and client data are 32-bit tokens that
// the program registered (0: none); the program answers 82 when the callback has run.
#pragma once

#include <cstddef>

namespace qlk::dialog {

inline constexpr int kRequest = 81;
inline constexpr int kHostCallback = 84;
inline constexpr int kCallbackDone = 82;
inline constexpr std::size_t kRecordOffset = 2;  // in the area

enum SubCode : int {
    kLoad = 1,
    kNewAt = 2,
    kStart = 3,
    kDoneAt = 4,
    kModeTile = 6,
    kSetTile = 7,
    kGetTile = 8,
    kAction = 10,
    kClientData = 11,
    kGetAttribute = 13,
    kListStart = 14,
    kListAdd = 15,
    kListEnd = 16,
    kTileSize = 17,
    kImageStart = 19,
    kImageEnd = 20,
    kImageFill = 22,
    kGetTileAttribute = 23,
    kImageSlide = 24,
    kUnload = 26,
    kVectorBatch = 27,
};

inline constexpr std::size_t kTextLimit = 479;
inline constexpr std::size_t kKeyLimit = 223;        // the key at offset 8 of 7 and 13
inline constexpr std::size_t kLateTextOffset = 256;  // the value of 7, the attribute of 13
inline constexpr std::size_t kLateTextLimit = 253;   // what fits from 256 with its zero
inline constexpr int kBatchLimit = 25;
inline constexpr std::size_t kVectorSize = 20;
inline constexpr std::size_t kVectorsOffset = 8;

// The callback record.
inline constexpr std::size_t kCallbackToken = 0;
inline constexpr std::size_t kCallbackDialog = 4;
inline constexpr std::size_t kCallbackTile = 8;
inline constexpr std::size_t kCallbackClientData = 12;
inline constexpr std::size_t kCallbackReason = 16;
inline constexpr std::size_t kCallbackX = 20;
inline constexpr std::size_t kCallbackY = 24;
inline constexpr std::size_t kCallbackValue = 28;
inline constexpr std::size_t kCallbackValueLimit = 480;

}  // namespace qlk::dialog
