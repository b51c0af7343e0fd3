// Where entities lie in the world: the placement of a block reference's block, and the
// geometric extents of the entities that have them (LINE, 3DFACE, SOLID, CIRCLE, and INSERT
// through its block's members).
#pragma once

#include <optional>

#include "standins/host/model/drawing.h"
#include "standins/host/model/frame.h"

namespace quillhost::model {

// The block's coordinates in the world as the reference places them: its insertion point,
// scales (41-43), rotation (50) and the block's base point.
Frame insert_frame(const Drawing& drawing, const Entity& insert);

struct Extents {
    Point minimum;
    Point maximum;
};
std::optional<Extents> entity_extents(const Drawing& drawing, EntityRef entity);
// The extents of the drawing's main list; nothing when no entity has any.
std::optional<Extents> drawing_extents(const Drawing& drawing);

}  // namespace quillhost::model
