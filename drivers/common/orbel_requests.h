// OrbelRequest: the request codes of the display-driver interface, the short at +0 of every
// packet. Each line says what the request asks; orbel_fields.h lays out the fields the drivers
// read and the replies they write, and the lines below give the fields of the requests no
// driver reads yet. "vp" is a viewport number 0-63 (0 = the whole graphics area). Coordinates
// are screen pixels with y counted up from the bottom of the drawing area unless said
// otherwise.
//
// Colour numbers in packets: 0-255 palette indices, -1 the exclusive-or (erase) colour, -18..-2
// the special colours (colour_numbers.h). Drawing-flag bits: 0x1 dotted or hatched, 0x2
// temporary, 0x4 transparent text background, 0x8 transparent dotted line (or, in request 31,
// pixel coordinates); exactly 0x8002 is an overlay.
//
// A driver that does not handle a code returns 1 and leaves the packet as it was. Of the codes
// that carry their number in their name, nothing is known but how the drivers answer them:
// 7, 8, 98 and 99 are answered with 0 at +2, 19 too by plainda, 47 and 105 with nothing, and
// no driver handles 46.
#pragma once

#include <cstdint>

enum OrbelRequest : std::int16_t {
    OREQ_INITIALIZE = 1,                   // lay the screen out (as 57) for a new session
    OREQ_TERMINATE = 2,                    // end the session
    OREQ_CLEAR_VIEWPORT = 3,               // clear a viewport
    OREQ_DOT = 4,                          // one pixel in the exclusive-or colour
    OREQ_VECTOR = 5,                       // a vector
    OREQ_FILL_POLYGON = 6,                 // a filled polygon of short points
    OREQ_QUERY_7 = 7,                      // reply +2 = 0
    OREQ_QUERY_8 = 8,                      // reply +2 = 0
    OREQ_TEXT_CHAR = 9,                    // one character into the text line
    OREQ_TEXT_FLUSH = 10,                  // draw the text line
    OREQ_TEXT_STRING_INVERSE = 11,         // a string at the text position, colours swapped
    OREQ_TEXT_STRING = 12,                 // a string at the text position
    OREQ_TEXT_LINE = 13,                   // select and clear a row of the text area
    OREQ_QUERY_19 = 19,                    // plainda: reply +2 = 0
    OREQ_VIEWPORT_EVENT = 23,              // something happened to a viewport (sub-code)
    OREQ_REGEN_VIEWPORT = 24,              // redraw (or discard) viewports' recorded drawing
    OREQ_DRIVER_COMMAND = 25,              // +6 text (+7 after a quote character); reply +2
    OREQ_TEXT = 31,                        // text anywhere
    OREQ_VIEWPORT_VECTOR = 32,             // a vector in a viewport
    OREQ_SET_VIEWPORT = 38,                // a viewport's rectangle and window size, in shorts
    OREQ_FREE_VIEWPORT = 39,               // forget a viewport
    OREQ_VIEWPORT_WINDOW_SHORTS = 40,      // a viewport's window, in shorts (103 in ints)
    OREQ_VIEW_MARGINS = 42,                // +2, +4, +6, +8 unsigned shorts
    OREQ_VIEWPORT_VIEW = 44,               // +2 vp, +6 short, +8 +16 +24 +32 doubles, +40 short
    OREQ_QUERY_46 = 46,                    // no driver handles it
    OREQ_NOTIFY_47 = 47,                   // -
    OREQ_REINITIALIZE = 57,                // lay the screen out again (after a size change)
    OREQ_SETTINGS = 59,                    // +2 sub-code, ints +5 +9 +13 +17
    OREQ_CONFIGURE = 60,                   // configure entry: answer a configuration block
    OREQ_CONFIGURE_ADVANCED = 61,          // configure entry
    OREQ_CONFIG_REPORT = 62,               // configure entry
    OREQ_MOVE_VIEWPORT = 66,               // a viewport's new rectangle
    OREQ_VIEWPORT_LIMIT = 67,              // reply +2 = 64, the number of viewports
    OREQ_GRID = 73,                        // a row of grid dots in a viewport
    OREQ_DEVICE_INFO = 75,                 // describe the device
    OREQ_PALETTE_SAVE = 77,                // save, restore or delete a copy of the host palette
    OREQ_WIDE_VECTOR = 96,                 // a vector of int points in a viewport
    OREQ_VECTOR_BATCH = 97,                // vectors of int points, each in its viewport
    OREQ_QUERY_98 = 98,                    // reply +2 = 0
    OREQ_QUERY_99 = 99,                    // reply +2 = 0
    OREQ_VIEWPORT_OVERLAY = 100,           // ints +2 +6 +10 +14, +18, +20 sub-code, +22 vp
    OREQ_WIDE_FILL_POLYGON = 101,          // a filled polygon of int points in a viewport
    OREQ_CREATE_VIEWPORT = 102,            // a new viewport's rectangle (and window size, in ints)
    OREQ_VIEWPORT_WINDOW = 103,            // a viewport's window, in ints
    OREQ_NOTIFY_105 = 105,                 // -
    OREQ_VIEWPORT_3D_VIEW = 113,           // +2 vp, +4 nine ints, +40 four groups of 24 bytes,
                                           // +136 16 ints
    OREQ_POLYLINE = 133,                   // a polyline of int points
    OREQ_SAVE_SCREEN = 135,                // copy a window into the backing store
    OREQ_REPAINT = 136,                    // copy the backing store into a device context
    OREQ_RENDER_OPEN = 2001,               // the renderer opens the screen: answer its pixel format
    OREQ_RENDER_QUERY = 2005,              // as 2001
    OREQ_RENDER_END_VIEWPORT = 2006,       // the renderer has finished a viewport's image
    OREQ_RENDER_BEGIN_PALETTE = 2007,      // palette entries follow (2008), then 2009
    OREQ_RENDER_SET_PALETTE_ENTRY = 2008,  // set an entry of the host palette
    OREQ_RENDER_REALIZE_PALETTE = 2009,    // realise the host palette
    OREQ_RENDER_FILL_POLYGON = 2010,       // a polygon in a palette colour
    OREQ_RENDER_FILL_POLYGON_RGB = 2013,   // a polygon in an RGB colour
    OREQ_RENDER_WRITE_SCANLINE = 2014,     // write a row of pixels
    OREQ_RENDER_READ_SCANLINE = 2015,      // read a row of pixels back
    OREQ_RENDER_GET_PALETTE_ENTRY = 2016,  // read an entry of the host palette
    OREQ_RENDER_CAPABILITIES = 2057,       // answer the device's capabilities
};

// The number of viewports a driver offers (request 67's reply): numbers 0-63.
inline constexpr int kOrbelViewportCount = 64;

// Most points of a polygon in requests 6 and 101 (the fields before the viewport number) and
// in requests 2010 and 2013.
inline constexpr int kOrbelPolygonPoints = 12;
inline constexpr int kOrbelRenderPolygonPoints = 10;
