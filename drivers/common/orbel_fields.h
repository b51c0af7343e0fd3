// The fields of the request packets (orbel_packet.h) that the drivers read and write: one
// struct a request, or a family of requests with one layout, named after its code in
// orbel_requests.h. Offsets are bytes from the packet's start. A reply is written into the
// packet of its request, over fields the request no longer needs.
//
// Fields that no driver reads are given in comments only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/common/orbel_packet.h"
#include "drivers/common/orbel_requests.h"

// The short at +2 where requests 3, 7, 8, 24, 67, 98 and 99 are answered, and plainda's 19 and
// 23, and requests 1 and 57 say they laid the screen out (1).
inline constexpr OrbelShortField kOrbelReply{2};

// ---- Layout and device ---------------------------------------------------------------------

// The reply of 1 OREQ_INITIALIZE and 57 OREQ_REINITIALIZE: the layout of the screen. The graphics
// area is the screen less the text area on its right; y counts up from its bottom.
struct OrbelLayoutFields {
    static constexpr OrbelIntField kCapabilities{4};
    static constexpr OrbelShortField kBits{8};         // the GDI drivers OR theirs into the host's
    static constexpr OrbelShortField kRightEdge{12};   // of the graphics area
    static constexpr OrbelShortField kTop{14};         // of the graphics area
    static constexpr OrbelShortField kLastColumn{16};  // screen width - 1
    static constexpr OrbelShortField kSampleLength{20};  // of the text area's width sample
    static constexpr OrbelShortField kTextRows{22};      // of the text area; 0 without one
    static constexpr OrbelShortField kPixelsPerInchX{28};
    static constexpr OrbelShortField kPixelsPerInchY{30};
    static constexpr OrbelShortField kTopAgain{34};    // the graphics area's top, again
    static constexpr OrbelShortField kTextWidth{36};   // columns x cell width
    static constexpr OrbelShortField kTextHeight{38};  // rows x cell height
    static constexpr OrbelShortField kColumns{40};     // screen width / cell width
    static constexpr OrbelShortField kRows{42};        // screen height / cell height
    static constexpr OrbelShortField kCellWidth{44};
    static constexpr OrbelShortField kCellHeight{46};
    // Fields every driver answers with the same value.
    static constexpr OrbelFixedField<std::int16_t> kFixedShorts[] = {
        {{18}, 256}, {{24}, 15}, {{48}, 0}};
    static constexpr OrbelFixedField<std::uint8_t> kFixedBytes[] = {
        {{26}, 0}, {{27}, 2}, {{32}, 0}, {{33}, 0}};
    static constexpr OrbelFixedField<std::int32_t> kFixedInt{{50}, 0};
};

// The reply of 75 OREQ_DEVICE_INFO.
struct OrbelDeviceInfoFields {
    // The graphics area's right edge and top, or (brisca) the screen's width and height.
    static constexpr OrbelShortField kExtentX{4};
    static constexpr OrbelShortField kExtentY{6};
    static constexpr OrbelShortField kBits{8};  // plainda ORs its bits into the host's
    static constexpr OrbelIntField kCapabilities{10};
    static constexpr OrbelIntField kColourBits{14};  // 0x04 8-bit pixels, 0x08 24-bit
    static constexpr OrbelShortField kRenderCapabilities{20};
    static constexpr OrbelShortField kPaletteSize{30};    // 256 on a palette device, else 0
    static constexpr OrbelShortField kLargestLevel{32};   // intensity levels per primary - 1
    static constexpr OrbelShortField kPaletteLevels{34};  // the levels on a palette device
    static constexpr OrbelShortField kAreaWidth{38};
    static constexpr OrbelShortField kAreaHeight{40};
    static constexpr OrbelShortField kCellWidth{42};
    static constexpr OrbelShortField kCellHeight{44};
    static constexpr OrbelShortField kColumns{46};  // screen width / cell width
    static constexpr OrbelShortField kRows{48};     // screen height / cell height
    static constexpr OrbelShortField kWidth{50};
    static constexpr OrbelShortField kHeight{52};
    static constexpr OrbelShortField kAspectX{54};  // pixel aspect
    static constexpr OrbelShortField kAspectY{56};
    static constexpr OrbelShortField kViewport{58};  // the current viewport
    // Of the current viewport, when it is not 0: x1 - x0, y1 - y0, x0, y0.
    static constexpr OrbelShortField kViewportWidth{60};
    static constexpr OrbelShortField kViewportHeight{62};
    static constexpr OrbelShortField kViewportX{64};
    static constexpr OrbelShortField kViewportY{66};
    static constexpr OrbelShortField kTopOffset{68};  // added to the viewport's y
    static constexpr OrbelIntField kWideWidth{70};
    static constexpr OrbelIntField kWideHeight{74};
    static constexpr OrbelIntField kDisplayCapabilities{78};
    // Fields every driver answers with the same value.
    static constexpr OrbelFixedField<std::int16_t> kFixedShorts[] = {
        {{18}, 1}, {{22}, 0}, {{24}, 2}, {{26}, 0}, {{28}, 8}, {{36}, 0}};
};

// ---- Drawing ---------------------------------------------------------------------------------

// 3 OREQ_CLEAR_VIEWPORT.
struct OrbelClearViewportFields {
    static constexpr OrbelShortField kViewport{4};
};

// 4 OREQ_DOT.
struct OrbelDotFields {
    static constexpr OrbelShortField kX{2};
    static constexpr OrbelShortField kY{4};
};

// 5 OREQ_VECTOR and 32 OREQ_VIEWPORT_VECTOR (which adds the viewport at +14).
struct OrbelVectorFields {
    static constexpr OrbelShortField kX1{2};
    static constexpr OrbelShortField kY1{4};
    static constexpr OrbelShortField kX2{6};
    static constexpr OrbelShortField kY2{8};
    static constexpr OrbelShortField kColour{10};
    static constexpr OrbelShortField kFlags{12};
};

// 6 OREQ_FILL_POLYGON: up to kOrbelPolygonPoints points of two shorts, and after the last, at
// +56, a viewport that no driver reads yet.
struct OrbelFillPolygonFields {
    static constexpr OrbelShortField kColour{2};
    static constexpr OrbelShortField kFlags{4};
    static constexpr OrbelShortField kCount{6};
    static constexpr OrbelRecords kPoints{8, 4};
    static constexpr auto kX = kPoints.field<std::int16_t>(0);
    static constexpr auto kY = kPoints.field<std::int16_t>(2);
};
static_assert(OrbelFillPolygonFields::kPoints.offset +
                  kOrbelPolygonPoints * OrbelFillPolygonFields::kPoints.size ==
              56);

// 101 OREQ_WIDE_FILL_POLYGON: 6 with points of two ints, and its viewport.
struct OrbelWideFillPolygonFields {
    static constexpr OrbelShortField kColour{2};
    static constexpr OrbelShortField kFlags{4};
    static constexpr OrbelShortField kCount{6};
    static constexpr OrbelRecords kPoints{8, 8};
    static constexpr auto kX = kPoints.field<std::int32_t>(0);
    static constexpr auto kY = kPoints.field<std::int32_t>(4);
    static constexpr OrbelShortField kViewport{104};  // after the last point
};
static_assert(OrbelWideFillPolygonFields::kPoints.offset +
                  kOrbelPolygonPoints * OrbelWideFillPolygonFields::kPoints.size ==
              OrbelWideFillPolygonFields::kViewport.offset);

// 133 OREQ_POLYLINE: a viewport at +2 that no driver reads yet, then points of two ints, as
// many as the packet holds.
struct OrbelPolylineFields {
    static constexpr OrbelShortField kColour{4};
    static constexpr OrbelShortField kFlags{6};
    static constexpr OrbelShortField kCount{8};
    static constexpr OrbelRecords kPoints{10, 8};
    static constexpr auto kX = kPoints.field<std::int32_t>(0);
    static constexpr auto kY = kPoints.field<std::int32_t>(4);
};

// Vectors of int points, each in its viewport, in records of 22 bytes from `First`: field
// kColour[i] is record i's colour.
template <std::size_t First>
struct OrbelWideVectorRecords {
    static constexpr OrbelRecords kRecords{First, 22};
    static constexpr auto kColour = kRecords.field<std::int16_t>(0);
    static constexpr auto kFlags = kRecords.field<std::int16_t>(2);
    static constexpr auto kX1 = kRecords.field<std::int32_t>(4);
    static constexpr auto kY1 = kRecords.field<std::int32_t>(8);
    static constexpr auto kX2 = kRecords.field<std::int32_t>(12);
    static constexpr auto kY2 = kRecords.field<std::int32_t>(16);
    static constexpr auto kViewport = kRecords.field<std::int16_t>(20);
};

// 96 OREQ_WIDE_VECTOR: one such vector, record 0.
struct OrbelWideVectorFields : OrbelWideVectorRecords<4> {};

// 97 OREQ_VECTOR_BATCH: a count of them.
struct OrbelVectorBatchFields : OrbelWideVectorRecords<6> {
    static constexpr OrbelShortField kCount{4};
};

// 73 OREQ_GRID: a row of dots from (x0, y0), one step apart, in a viewport's window
// coordinates (16.16 fixed point where the flags say).
struct OrbelGridFields {
    static constexpr OrbelIntField kX0{2};
    static constexpr OrbelIntField kY0{6};
    static constexpr OrbelIntField kXStep{10};
    static constexpr OrbelIntField kYStep{14};
    static constexpr OrbelIntField kCount{18};
    static constexpr OrbelShortField kViewport{22};
    static constexpr OrbelShortField kFlags{24};
};

// ---- Text ------------------------------------------------------------------------------------

// 9 OREQ_TEXT_CHAR.
struct OrbelTextCharFields {
    static constexpr OrbelByteField kCharacter{2};
};

// 11 OREQ_TEXT_STRING_INVERSE and 12 OREQ_TEXT_STRING.
struct OrbelTextStringFields {
    static constexpr OrbelShortField kLength{4};
    static constexpr OrbelBytesField kCharacters{6};
};

// 13 OREQ_TEXT_LINE.
struct OrbelTextLineFields {
    static constexpr OrbelShortField kRow{2};
};

// 31 OREQ_TEXT: text anywhere, at a cell or (flag 0x8) at a pixel.
struct OrbelTextFields {
    static constexpr OrbelShortField kX{2};
    static constexpr OrbelShortField kY{4};
    static constexpr OrbelShortField kFlags{6};
    static constexpr OrbelShortField kLength{8};
    static constexpr OrbelShortField kBackground{10};  // colour number
    static constexpr OrbelShortField kColour{12};
    static constexpr OrbelBytesField kCharacters{14};
};

// ---- Viewports -------------------------------------------------------------------------------

// 23 OREQ_VIEWPORT_EVENT.
struct OrbelViewportEventFields {
    static constexpr OrbelShortField kViewport{6};
    static constexpr OrbelShortField kSubCode{10};
};

// 24 OREQ_REGEN_VIEWPORT.
struct OrbelRegenViewportFields {
    static constexpr OrbelShortField kFlags{4};
    static constexpr OrbelShortField kViewport{6};  // 0: every viewport
};

// 25 OREQ_DRIVER_COMMAND: a zero-terminated text at +6, or at +7 when +6 holds a quote (').
struct OrbelDriverCommandFields {
    static constexpr OrbelBytesField kText{6};
};

// 39 OREQ_FREE_VIEWPORT and the viewport of the requests below.
struct OrbelViewportFields {
    static constexpr OrbelShortField kViewport{2};
};

// 66 OREQ_MOVE_VIEWPORT, and the start of 38 and 102: a viewport's screen rectangle.
struct OrbelViewportRectFields : OrbelViewportFields {
    static constexpr OrbelShortField kX0{4};
    static constexpr OrbelShortField kY0{6};
    static constexpr OrbelShortField kX1{8};
    static constexpr OrbelShortField kY1{10};
};

// 38 OREQ_SET_VIEWPORT: the rectangle and the size of the window, in shorts.
struct OrbelSetViewportFields : OrbelViewportRectFields {
    static constexpr OrbelShortField kWindowWidth{12};
    static constexpr OrbelShortField kWindowHeight{14};
};

// 102 OREQ_CREATE_VIEWPORT: the rectangle and (brisca) the size of the window, in ints.
struct OrbelCreateViewportFields : OrbelViewportRectFields {
    static constexpr OrbelIntField kWindowWidth{12};
    static constexpr OrbelIntField kWindowHeight{16};
};

// 40 OREQ_VIEWPORT_WINDOW_SHORTS: a viewport's window in shorts, where 66 has its rectangle, and
// a byte after it that the drivers which keep no windows answer in.
struct OrbelViewportWindowShortsFields : OrbelViewportRectFields {
    static constexpr OrbelByteField kAnswer{14};
};

// 103 OREQ_VIEWPORT_WINDOW: 40 in ints.
struct OrbelViewportWindowFields : OrbelViewportFields {
    static constexpr OrbelIntField kX0{4};
    static constexpr OrbelIntField kY0{8};
    static constexpr OrbelIntField kX1{12};
    static constexpr OrbelIntField kY1{16};
    static constexpr OrbelByteField kAnswer{22};
};

// ---- Palettes, the renderer's requests and the screen ----------------------------------------

// 77 OREQ_PALETTE_SAVE.
struct OrbelPaletteSaveFields {
    static constexpr OrbelShortField kSubCode{2};
    static constexpr OrbelIntField kPalette{4};  // a palette token (handle_tokens.h)
    static constexpr OrbelShortField kDone{8};   // 0 after every sub-code
};

// The reply of 2001 OREQ_RENDER_OPEN and 2005 OREQ_RENDER_QUERY: the pixel format and size.
struct OrbelRenderOpenFields {
    static constexpr OrbelShortField kFormat{2};  // 2640 8-bit palette pixels, 2896 24-bit
    static constexpr OrbelShortField kWidth{4};
    static constexpr OrbelShortField kHeight{6};
    static constexpr OrbelShortField kAspectX{8};  // pixel aspect
    static constexpr OrbelShortField kAspectY{10};
    static constexpr OrbelShortField kPaletteSize{12};
    static constexpr OrbelShortField kLargestLevel{14};
    static constexpr OrbelShortField kPaletteLevels{16};
    static constexpr OrbelBytesField kDeviceName{18};  // kDeviceNameLength bytes, zero-padded
    static constexpr std::size_t kDeviceNameLength = 66;
};

// 2008 OREQ_RENDER_SET_PALETTE_ENTRY, and 2016 OREQ_RENDER_GET_PALETTE_ENTRY, which answers
// the colour (and 0 as the index when there is no such entry).
struct OrbelPaletteEntryFields {
    static constexpr OrbelShortField kIndex{2};
    static constexpr OrbelShortField kRed{4};
    static constexpr OrbelShortField kGreen{6};
    static constexpr OrbelShortField kBlue{8};
};

// 2010 OREQ_RENDER_FILL_POLYGON: a palette colour and up to kOrbelRenderPolygonPoints points,
// their x and their y in two rows.
struct OrbelRenderPolygonFields {
    static constexpr OrbelUShortField kColour{4};
    static constexpr OrbelShortField kCount{8};
    static constexpr OrbelFieldRow<std::int16_t> kX{10, 2};
    static constexpr OrbelFieldRow<std::int16_t> kY{30, 2};
};
static_assert(OrbelRenderPolygonFields::kX[kOrbelRenderPolygonPoints].offset ==
              OrbelRenderPolygonFields::kY.offset);

// 2013 OREQ_RENDER_FILL_POLYGON_RGB: 2010 in an RGB colour of components 0-1 times an
// intensity.
struct OrbelRenderRgbPolygonFields {
    static constexpr OrbelDoubleField kRed{4};
    static constexpr OrbelDoubleField kGreen{12};
    static constexpr OrbelDoubleField kBlue{20};
    static constexpr OrbelDoubleField kIntensity{52};
    static constexpr OrbelShortField kCount{60};
    static constexpr OrbelFieldRow<std::int16_t> kX{62, 2};
    static constexpr OrbelFieldRow<std::int16_t> kY{82, 2};
};
static_assert(OrbelRenderRgbPolygonFields::kX[kOrbelRenderPolygonPoints].offset ==
              OrbelRenderRgbPolygonFields::kY.offset);

// 2014 OREQ_RENDER_WRITE_SCANLINE and 2015 OREQ_RENDER_READ_SCANLINE (which answers the
// pixels): a row of pixels from (x, y), y counted up from the bottom of the screen.
struct OrbelScanLineFields {
    static constexpr OrbelShortField kX{4};
    static constexpr OrbelShortField kY{6};
    static constexpr OrbelUShortField kRepeat{8};  // 2014: the pixels this many times
    static constexpr OrbelUShortField kLength{10};
    static constexpr OrbelBytesField kPixels{12};
};
static_assert(OrbelScanLineFields::kPixels.offset + 0xFFFF == kOrbelPacketCapacity);

// The reply of 2057 OREQ_RENDER_CAPABILITIES.
struct OrbelRenderCapabilitiesFields {
    static constexpr OrbelIntField kHead{2};          // 0
    static constexpr OrbelIntField kCapabilities{6};  // the drivers OR 0x81 into it
    static constexpr OrbelBytesField kZeros{10};      // kZerosLength bytes of 0
    static constexpr std::size_t kZerosLength = 42;
};

// 135 OREQ_SAVE_SCREEN.
struct OrbelSaveScreenFields {
    static constexpr OrbelIntField kWindow{2};  // a window token (handle_tokens.h)
};

// 136 OREQ_REPAINT.
struct OrbelRepaintFields {
    static constexpr OrbelIntField kDeviceContext{2};  // a device context token
};

// The answer of the configure entry to 60 OREQ_CONFIGURE: a configuration block.
struct OrbelConfigureFields {
    static constexpr OrbelShortField kLength{2};
    static constexpr OrbelBytesField kBlock{4};
};
