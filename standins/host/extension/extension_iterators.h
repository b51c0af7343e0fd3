// The iterators a loaded extension makes of the drawing's symbol tables (slot 107 of a table: its
// records in table order) and of the block table's records (slot 107 of a record: the entities of
// model space or of a block definition, without the definition's BLOCK and ENDBLK and without
// the sub-entities of complex entities). An iterator walks the ids it was made with; erased
// entities are skipped when the caller asks. The extension deletes each through its slot 0;
// those it leaves are released with the objects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "render/frame/host_objects.h"
#include "standins/host/model/host_model.h"

namespace quillhost {

// The block table's record of model space: its entities are the drawing's main list.
inline constexpr std::uint32_t kModelSpaceRecord = 0x3FFFFFFF;

class ExtensionIterators {
  public:
    explicit ExtensionIterators(model::HostModel& model);
    ~ExtensionIterators();
    ExtensionIterators(const ExtensionIterators&) = delete;
    ExtensionIterators& operator=(const ExtensionIterators&) = delete;

    // Over the records of `table` (the block table starts with model space).
    HostObject* over_records(const std::string& table);
    // Over the entities of the block table record `record`; null for a record of another table.
    HostObject* over_entities(std::uint32_t record);
    std::size_t count() const { return iterators_.size(); }

    struct Iterator;

  private:
    friend struct IteratorMethods;
    HostObject* make(std::vector<std::uint32_t> ids, bool entities);

    model::HostModel& model_;
    std::map<const HostObject*, std::unique_ptr<Iterator>> iterators_;
};

}  // namespace quillhost
