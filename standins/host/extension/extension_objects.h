// The drawing database as a loaded extension opens it (render/frame/host_objects.h): the working
// database with its block and layer tables and its named-object dictionary, objects opened by
// id for reading or writing and closed (an object open for writing is refused a second
// write-open), dictionaries of the model's named objects, plain table objects, table records
// and entities, each with extended data by application, and the entities' geometric extents;
// the database's reactors (ExtensionReactors) and the iterators of the symbol tables and block
// table records (ExtensionIterators).
//
// Every opened object is the host's: it lives until it is closed, or until the extension is
// unloaded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "render/frame/host_objects.h"
#include "render/frame/host_table.h"
#include "standins/host/extension/extension_heap.h"
#include "standins/host/extension/extension_iterators.h"
#include "standins/host/extension/extension_reactors.h"
#include "standins/host/extension/extension_runtime.h"
#include "standins/host/model/host_model.h"

namespace quillhost {

class ExtensionObjects {
  public:
    ExtensionObjects(model::HostModel& model, ExtensionRuntime& runtime, ExtensionHeap& heap);
    ~ExtensionObjects();
    ExtensionObjects(const ExtensionObjects&) = delete;
    ExtensionObjects& operator=(const ExtensionObjects&) = delete;

    HostObject* database();                                       // entry 152
    HostObject* object_services();                                // entry 154
    int open(void** object, const HostName* id, int mode);        // entry 158
    int object_id(HostName* id, const HostName* entity) const;    // entry 164
    HostObject* new_table_object();                               // entry 196
    HostObject* create(const std::string& class_name);            // a class's kCreate slot
    // A changed entity opened for reading, erased or not, for a reactor's event; null when the
    // drawing has no such entity.
    HostObject* open_changed(model::EntityRef entity);
    ExtensionReactors& reactors() { return reactors_; }

    // The objects open and the iterators not yet deleted.
    std::size_t open_count() const { return open_.size() + iterators_.count(); }
    // For tests: after `count` more stores, a dictionary refuses to store.
    void refuse_stores_after(int count) { stores_left_ = count; }

    enum class Kind {
        kDatabase,
        kBlockTable,
        kLayerTable,
        kNamedObject,  // a dictionary or plain table object of the model's named objects
        kRecord,       // a symbol table record
        kEntity,
    };
    struct Opened;

  private:
    friend struct DbMethods;
    HostObject* open_kind(Kind kind, std::uint32_t target, int mode, int& status);
    int close(HostObject* object);

    model::HostModel& model_;
    ExtensionRuntime& runtime_;
    ExtensionHeap& heap_;
    std::unique_ptr<Opened> database_;
    std::unique_ptr<Opened> services_;
    std::map<const HostObject*, std::unique_ptr<Opened>> open_;
    std::map<std::uint32_t, int> writers_;  // objects open for writing
    int stores_left_ = -1;
    ExtensionReactors reactors_{model_, *this};
    ExtensionIterators iterators_{model_};
};

}  // namespace quillhost
