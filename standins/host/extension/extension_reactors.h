// The database reactors a loaded extension adds to the drawing (the database's slots 61 and 62):
// for each change of the drawing the host calls the reactor's slot 7 (appended), 8 (modified)
// or 9 (erased or restored, with the flag), on its thread inside the change, with the database
// and the changed entity opened for reading; the entity is closed again after the call.
#pragma once

#include <string>
#include <vector>

#include "render/frame/host_objects.h"
#include "standins/host/model/host_model.h"

namespace quillhost {

class ExtensionObjects;

class ExtensionReactors : public model::DrawingReactor {
  public:
    ExtensionReactors(model::HostModel& model, ExtensionObjects& objects);
    ~ExtensionReactors() override;
    ExtensionReactors(const ExtensionReactors&) = delete;
    ExtensionReactors& operator=(const ExtensionReactors&) = delete;

    int add(HostObject* reactor);     // a db_status
    int remove(HostObject* reactor);  // a db_status
    // Drops the reactors still added (their code is about to go): how many there were.
    std::size_t drop_all();
    std::size_t count() const { return reactors_.size(); }

    void appended(model::EntityRef entity) override;
    void modified(model::EntityRef entity) override;
    void erased(model::EntityRef entity, bool erased) override;

  private:
    template <class Call>
    void tell(model::EntityRef entity, Call&& call);

    model::HostModel& model_;
    ExtensionObjects& objects_;
    std::vector<HostObject*> reactors_;
};

}  // namespace quillhost
