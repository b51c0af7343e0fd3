// OrbelRequest: the request codes of the display-driver interface, the short at +0 of every
// packet. Each line gives the packet fields (byte offsets) and what a driver writes back;
// "vp" is a viewport number 0-63 (0 = the whole graphics area). Coordinates are screen pixels
// with y counted up from the bottom of the drawing area unless said otherwise.
//
// Colour numbers in packets: 0-255 palette indices, -1 the exclusive-or (erase) colour, -18..-2
// the special colours (colour_numbers.h). Drawing-flag bits: 0x1 dotted or hatched, 0x2
// temporary, 0x4 transparent text background, 0x8 transparent dotted line (or, in request 31,
// pixel coordinates); exactly 0x8002 is an overlay.
//
// A driver that does not handle a code returns 1 and leaves the packet as it was.
#pragma once

#include <cstdint>

enum OrbelRequest : std::int16_t {
    OREQ_INITIALIZE = 1,            // reply as 57
    OREQ_TERMINATE = 2,             // -
    OREQ_CLEAR_VIEWPORT = 3,        // +4 vp; reply +2
    OREQ_DOT = 4,                   // +2 x, +4 y
    OREQ_VECTOR = 5,                // +2 x1, +4 y1, +6 x2, +8 y2, +10 colour, +12 flags
    OREQ_FILL_POLYGON = 6,          // +2 colour, +4 flags, +6 n, +8 n short pairs, +56 vp
    OREQ_QUERY_7 = 7,               // reply +2 = 0
    OREQ_QUERY_8 = 8,               // reply +2 = 0
    OREQ_TEXT_CHAR = 9,             // +2 character
    OREQ_TEXT_FLUSH = 10,           // -
    OREQ_TEXT_STRING_INVERSE = 11,  // +4 length, +6 characters
    OREQ_TEXT_STRING = 12,          // +4 length, +6 characters
    OREQ_TEXT_LINE = 13,            // +2 row
    OREQ_QUERY_19 = 19,             // reply +2 = 0
    OREQ_VIEWPORT_EVENT = 23,       // +6 vp, +10 sub-code
    OREQ_REGEN_VIEWPORT = 24,       // +4 flags, +6 vp (0 = all); reply +2
    OREQ_DRIVER_COMMAND = 25,       // +6 text (+7 after a quote character); reply +2
    OREQ_TEXT = 31,                 // +2 x, +4 y, +6 flags, +8 length, +10 background colour,
                                    // +12 text colour, +14 characters
    OREQ_VIEWPORT_VECTOR = 32,      // +2 x1, +4 y1, +6 x2, +8 y2, +10 colour, +12 flags, +14 vp
    OREQ_SET_VIEWPORT = 38,         // +2 vp, +4 x0, +6 y0, +8 x1, +10 y1, +12 window width,
                                    // +14 window height
    OREQ_FREE_VIEWPORT = 39,        // +2 vp
    OREQ_CAPABILITY_40 = 40,        // byte +14; brisca: +2 vp, +4 x0, +6 y0, +8 x1, +10 y1
    OREQ_VIEW_MARGINS = 42,         // +2, +4, +6, +8 unsigned shorts
    OREQ_VIEWPORT_VIEW = 44,        // +2 vp, +6 short, +8 +16 +24 +32 doubles, +40 short
    OREQ_QUERY_46 = 46,             // reply +2 = 0
    OREQ_NOTIFY_47 = 47,            // -
    OREQ_REINITIALIZE = 57,         // reply: the layout of the screen (see the drivers)
    OREQ_SETTINGS = 59,             // +2 sub-code, ints +5 +9 +13 +17
    OREQ_CONFIGURE = 60,            // configure entry; answer +2 length, +4 bytes
    OREQ_CONFIGURE_ADVANCED = 61,   // configure entry
    OREQ_CONFIG_REPORT = 62,        // configure entry
    OREQ_MOVE_VIEWPORT = 66,        // +2 vp, +4 x0, +6 y0, +8 x1, +10 y1
    OREQ_VIEWPORT_LIMIT = 67,       // reply +2 = 64
    OREQ_GRID = 73,                 // ints +2 x0, +6 y0, +10 x step, +14 y step, +18 count;
                                    // +22 vp, +24 flags
    OREQ_DEVICE_INFO = 75,          // reply: the device (see the drivers)
    OREQ_PALETTE_SAVE = 77,         // +2 sub-code, int +4 saved palette, +8 reply 0
    OREQ_WIDE_VECTOR = 96,          // +4 colour, +6 flags, ints +8 x1 +12 y1 +16 x2 +20 y2,
                                    // +24 vp
    OREQ_VECTOR_BATCH = 97,         // +4 count, from +6 entries of 22 bytes {short colour,
                                    // short flags, int x1, y1, x2, y2, short vp}
    OREQ_QUERY_98 = 98,             // reply +2 = 0
    OREQ_QUERY_99 = 99,             // reply +2 = 0
    OREQ_VIEWPORT_OVERLAY = 100,    // ints +2 +6 +10 +14, +18, +20 sub-code, +22 vp
    OREQ_WIDE_FILL_POLYGON = 101,   // +2 colour, +4 flags, +6 n, +8 n int pairs, +104 vp
    OREQ_CREATE_VIEWPORT = 102,     // +2 vp, +4 x0, +6 y0, +8 x1, +10 y1; brisca also ints
                                    // +12, +16 window width and height
    OREQ_VIEWPORT_WINDOW = 103,     // +2 vp, ints +4 x0, +8 y0, +12 x1, +16 y1
    OREQ_NOTIFY_105 = 105,          // -
    OREQ_VIEWPORT_3D_VIEW = 113,    // +2 vp, +4 nine ints, +40 four groups of 24 bytes,
                                    // +136 16 ints
    OREQ_POLYLINE = 133,            // +2 vp, +4 colour, +6 flags, +8 n, +10 n int pairs
    OREQ_SAVE_SCREEN = 135,         // int +2 window handle token (handle_tokens.h)
    OREQ_REPAINT = 136,             // int +2 device context token (handle_tokens.h)
    OREQ_RENDER_OPEN = 2001,        // reply: pixel format and size
    OREQ_RENDER_QUERY = 2005,       // as 2001
    OREQ_RENDER_2006 = 2006,        // -
    OREQ_RENDER_2007 = 2007,        // -
    OREQ_RENDER_SET_PALETTE_ENTRY = 2008,  // +2 index, +4 red, +6 green, +8 blue
    OREQ_RENDER_REALIZE_PALETTE = 2009,    // -
    OREQ_RENDER_FILL_POLYGON = 2010,       // +4 colour, +8 n, +10 n x shorts, +30 n y shorts
    OREQ_RENDER_FILL_POLYGON_RGB = 2013,   // doubles +4 red, +12 green, +20 blue (0-1), +52
                                           // intensity; +60 n, +62 n x shorts, +82 n y shorts
    OREQ_RENDER_WRITE_SCANLINE = 2014,     // +4 x, +6 y, +8 repeat, +10 length (unsigned),
                                           // +12 pixels
    OREQ_RENDER_READ_SCANLINE = 2015,      // +4 x, +6 y, +10 length; reply +12 pixels
    OREQ_RENDER_GET_PALETTE_ENTRY = 2016,  // +2 index; reply +4 red, +6 green, +8 blue
    OREQ_RENDER_CAPABILITIES = 2057,       // reply
};

// The number of viewports a driver offers (request 67's reply): numbers 0-63.
inline constexpr int kOrbelViewportCount = 64;

// Most points of a polygon in requests 6 and 101 (the fields before the viewport number) and
// in requests 2010 and 2013.
inline constexpr int kOrbelPolygonPoints = 12;
inline constexpr int kOrbelRenderPolygonPoints = 10;
