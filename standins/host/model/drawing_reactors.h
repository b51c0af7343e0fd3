// Reactors of the drawing: observers that the drawing calls for each change of its entities, on
// the caller's thread inside the change (entmake, entmod, entdel, extended data, the commands
// that edit), once the change is in place. A reactor may read and change the drawing from its
// events; one that is removed during an event gets no further events.
#pragma once

#include <algorithm>
#include <vector>

#include "standins/host/model/group.h"

namespace quillhost::model {

class DrawingReactor {
  public:
    virtual ~DrawingReactor() = default;
    virtual void appended(EntityRef entity) = 0;
    virtual void modified(EntityRef entity) = 0;
    virtual void erased(EntityRef entity, bool erased) = 0;  // false: restored
};

// The reactors of one drawing, and the calls of their events.
class DrawingReactors {
  public:
    void add(DrawingReactor* reactor) {
        if (std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end()) {
            reactors_.push_back(reactor);
        }
    }
    bool remove(DrawingReactor* reactor) {
        const auto found = std::find(reactors_.begin(), reactors_.end(), reactor);
        if (found == reactors_.end()) return false;
        reactors_.erase(found);
        return true;
    }

    // Calls `event` on each reactor still attached when its turn comes.
    template <class Event>
    void fire(Event&& event) {
        const std::vector<DrawingReactor*> snapshot = reactors_;
        for (DrawingReactor* reactor : snapshot) {
            if (std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end()) {
                event(*reactor);
            }
        }
    }

  private:
    std::vector<DrawingReactor*> reactors_;
};

}  // namespace quillhost::model
