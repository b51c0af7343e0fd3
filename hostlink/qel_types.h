// The result lists, status codes and dialog handles that the host and everything it serves share:
// the host's own services, the extension programs' link (hostlink/qel.h) and the rendering
// library's host function table (render/frame/). Types and constants only, so a library can use
// them without linking the link.
#pragma once

#include <cstdint>

// Status codes of every host service and of the qel_ functions.
inline constexpr int RTNORM = 5100;     // success
inline constexpr int RTEMPTY = 5000;    // an empty answer, or no value
inline constexpr int RTFAULT = -5001;   // failure: bad argument, lost link, refused list
inline constexpr int RTCANCEL = -5002;  // the user cancelled
inline constexpr int RTREJECT = -5003;  // the host rejected the request
inline constexpr int RTKWORD = -5005;   // the user typed a keyword instead of the asked value

// Item type codes: a value type 5000 to 5021, or a group code below 5000.
inline constexpr int RV_REAL = 5001;
inline constexpr int RV_POINT2D = 5002;  // x, y and z = 0.0
inline constexpr int RV_SHORT = 5003;
inline constexpr int RV_ANGLE = 5004;
inline constexpr int RV_STRING = 5005;
inline constexpr int RV_ENTITY = 5006;
inline constexpr int RV_PICKSET = 5007;
inline constexpr int RV_ORIENT = 5008;
inline constexpr int RV_POINT3D = 5009;
inline constexpr int RV_LONG = 5010;
inline constexpr int RV_QUIET = 5014;      // no printed value
inline constexpr int RV_LISTBEGIN = 5016;  // opens a sub-list
inline constexpr int RV_LISTEND = 5017;    // closes a sub-list
inline constexpr int RV_DOTPAIR = 5018;    // the dot of a dotted pair
inline constexpr int RV_NIL = 5019;
inline constexpr int RV_GROUP0 = 5020;  // group code 0 where 0 would end an argument list
inline constexpr int RV_TRUE = 5021;

// The value of a binary group item (1004, 310-319): the item owns the bytes.
struct QelBinary {
    std::int16_t length;
    char* bytes;
};

// One item's value, by its type:
//   5001, 5004, 5008, reals of group codes     real
//   5002, 5009, points of group codes          point (x, y, z; z = 0.0 for 5002)
//   5003, 5014-5019, 5021, i16 group codes     int16 (-1 for the markers)
//   5010, 90-99, 1071                          int32
//   5005, string group codes, -4               string, owned by the item
//   5006, 5007, name group codes, -1, -2       name
//   1004, 310-319                              binary
union QelValue {
    double real;
    double point[3];
    std::int16_t int16;
    std::int32_t int32;
    char* string;
    std::int32_t name[2];
    QelBinary binary;
};

// One item of a result list. The host builds and reads the same records in-process, so the
// field order is kept; byte offsets are not part of any layout that crosses a process.
struct QelItem {
    QelItem* next;      // null at the end
    std::int16_t type;  // value type or group code
    QelValue value;
};

// ---- Programmable dialogs --------------------------------------------------------------------

using QelDialog = std::int32_t;  // a dialog handle, issued by the host
using QelTile = std::int32_t;    // a tile handle, issued by the host

// What a dialog callback receives. The value is valid during the call (the link's copy holds at
// most 480 characters).
struct QelDlgCallbackPacket {
    QelDialog dialog;
    QelTile tile;
    const char* value;
    void* client_data;
    int reason;  // 1 selected, 2 edit left, 3 slider dragged, 4 double click
    int x;       // an image tile's pick
    int y;
};
using QelDlgCallback = void (*)(const QelDlgCallbackPacket* packet);
