// Internal to the drawing services: the records a metafile context gathers, and the calls of
// the other services that add to them (rules in metafile.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/draw/gdi_table.h"

namespace platform::detail {

struct MetafileRecording {
    std::vector<std::uint8_t> records;  // the records so far, without the end record
    std::vector<GdiObject> slots;       // the object table; none where free
    std::uint32_t largest_record = 3;   // in words; the end record's 3 at least
    std::string path;                   // a disk metafile's file
};

// Appends a record of `function` with these parameters.
void record_words(DcData& dc, std::uint16_t function, std::span<const std::uint16_t> params);
void record_words(DcData& dc, std::uint16_t function, std::initializer_list<std::uint16_t> params);

// A selection in a metafile context: the object's creation record when the metafile does not
// hold it yet, then its selection record (SelectPalette for a palette).
void record_selection(GdiState& state, DcData& dc, GdiObject object);

// A deleted object leaves every metafile context that holds it, with a deletion record.
void record_deletion(GdiState& state, GdiObject object);

// The whole metafile of a recording: header, records, end record.
std::vector<std::uint8_t> finished_metafile(const MetafileRecording& recording,
                                            std::uint16_t type);

}  // namespace platform::detail
