// The drawing's named objects: dictionaries of named entries and plain table objects, each with
// extended data by application. The named-object dictionary is the root; an object made by an
// extension joins the drawing when it is stored in a dictionary and is dropped when it is
// released unstored. An entry can also name an object that is lost (its object id 0), as a
// damaged drawing has them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "standins/host/model/tables.h"

namespace quillhost::model {

class NamedObjects {
  public:
    enum class Kind { kDictionary, kTableObject };
    struct Object {
        Kind kind;
        bool stored;  // in a dictionary, or the root
        std::vector<AppData> xdata;
        std::map<std::string, std::uint32_t> entries;  // a dictionary's, by exact name
    };

    static constexpr std::uint32_t kFirstId = 0x60000000;

    NamedObjects();
    std::uint32_t root() const { return kFirstId; }

    std::uint32_t create(Kind kind);  // not yet stored
    Object* find(std::uint32_t id);
    const Object* find(std::uint32_t id) const;
    // Drops an object that was never stored (with what it holds).
    void release_unstored(std::uint32_t id);

    // The entry's object id: nothing when the dictionary has no such entry; 0 for a lost object.
    std::optional<std::uint32_t> lookup(std::uint32_t dictionary, const std::string& name) const;
    // Stores `object` under `name`, dropping an object the name held before. False when
    // `dictionary` is none or `object` is stored already.
    bool store(std::uint32_t dictionary, const std::string& name, std::uint32_t object);
    // Removes the entry and drops its object. False when there is none.
    bool remove(std::uint32_t dictionary, const std::string& name);
    // An entry whose object is lost.
    bool store_lost(std::uint32_t dictionary, const std::string& name);

  private:
    void drop(std::uint32_t id);

    std::map<std::uint32_t, Object> objects_;
    std::uint32_t next_id_ = kFirstId + 1;
};

}  // namespace quillhost::model
