// Walking a display list for replay: the entries of the blocks that overlap the viewport's
// window, mapped to window pixels and handed to a sink that draws them (through GDI, or into
// the companion's message buffers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "drivers/brisca/brs_display_list.h"
#include "drivers/brisca/brs_geometry.h"
#include "platform/draw/gdi_types.h"

namespace brisca {

class BrsReplaySink {
  public:
    virtual ~BrsReplaySink() = default;
    // A segment of an entry that has erased ones: the segments not erased, one by one, clipped
    // to the window and mapped; a segment of length zero is drawn one pixel long.
    virtual void segment(int colour, platform::Point a, platform::Point b) = 0;
    // A filled polygon entry, mapped, unclipped.
    virtual void polygon(int colour, std::span<const platform::Point> points) = 0;
    // A polyline entry, mapped, unclipped, no end pixel added.
    virtual void polyline(int colour, std::span<const platform::Point> points) = 0;
};

// Hands `sink` the live entries of the list's blocks from block `first` on, at most
// `max_blocks` of them, skipping those whose bounding box misses the window, with `top` as the
// graphics area's top; returns the index of the block after the last one walked.
std::size_t brs_walk_list(const BrsViewportGeometry& geometry, std::int32_t top,
                          const BrsDisplayList& list, std::size_t first, std::size_t max_blocks,
                          BrsReplaySink& sink);

}  // namespace brisca
