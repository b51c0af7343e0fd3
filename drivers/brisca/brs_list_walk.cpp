// The replay's walk over a display list.
#include "drivers/brisca/brs_list_walk.h"

#include <vector>

namespace brisca {

// Turns a run of display-list blocks into drawing calls on a sink, going from block to entry to
// mapped points. Blocks before `first` are passed over, and a block whose box misses the window
// still uses up one of `max_blocks`. An intact entry goes out whole and unclipped, so the sink's
// target has to be clipped by the caller. The returned index can be passed back as `first` to
// carry on.
std::size_t brs_walk_list(const BrsViewportGeometry& g, std::int32_t top,
                          const BrsDisplayList& list, std::size_t first, std::size_t max_blocks,
                          BrsReplaySink& sink) {
    std::size_t index = 0;
    std::size_t walked = 0;
    std::vector<platform::Point> points;
    for (const BrsBlock& block : list.blocks()) {
        if (index++ < first) continue;
        if (walked == max_blocks) break;
        ++walked;
        if (!block.box_overlaps(g.wx0, g.wy0, g.wx1, g.wy1)) continue;
        for (const BrsEntryView& entry : BrsDisplayList::entries(block)) {
            const int colour = entry.color();
            if (entry.any_erased()) {
                for (int i = 1; i < entry.count(); ++i) {
                    // Flag i belongs to the segment from point i - 1 to point i, hence the start
                    // at 1.
                    if (entry.erased(i)) continue;
                    const auto segment = brs_clip_segment(g, entry.point(i - 1), entry.point(i));
                    if (!segment) continue;
                    sink.segment(colour, brs_map_point(g, top, segment->a),
                                 brs_map_point(g, top, segment->b));
                }
                continue;
            }
            points.clear();
            for (int i = 0; i < entry.count(); ++i)
                points.push_back(brs_map_point(g, top, entry.point(i)));
            if (entry.polygon()) {
                sink.polygon(colour, points);
            } else {
                sink.polyline(colour, points);
            }
        }
    }
    return first + walked;
}

}  // namespace brisca
