// The host's runtime objects for an extension: the registry, a dictionary of "ClassDictionary"
// (the ten class descriptors, with is-kind-of and the making of new objects), "DynamicLinker" (loads modules found on the
// support path, registers services, finds a service's symbols in the module that registered it)
// and "ServiceDictionary" (the registered services), and the module object of entry 15.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/library.h"
#include "render/frame/host_objects.h"
#include "standins/host/extension/extension_heap.h"

namespace quillhost {

class ExtensionRuntime {
  public:
    using FileLocator = std::function<std::optional<std::string>(const std::string&)>;

    ExtensionRuntime(ExtensionHeap& heap, FileLocator locate);
    ~ExtensionRuntime();
    ExtensionRuntime(const ExtensionRuntime&) = delete;
    ExtensionRuntime& operator=(const ExtensionRuntime&) = delete;

    HostObject* registry();
    // A new module object from the heap (class "ZulpObject"); its holder frees it (entry 160).
    HostObject* app_handle();

    // The module whose code registers services from now on (its symbols serve them).
    void set_registering_module(const platform::SharedLibrary* module) {
        registering_module_ = module;
    }
    // Destroys every service (its slot 0), while the code behind it is still loaded.
    void release_services();

    bool has_service(const std::string& name) const { return services_.count(name) != 0; }
    // The descriptor of a class by name, or null.
    HostObject* descriptor(const std::string& class_name) const;
    // What a descriptor's kCreate slot makes: a new object of the named class, or null.
    using ObjectFactory = std::function<HostObject*(const std::string& class_name)>;
    void set_object_factory(ObjectFactory factory) { factory_ = std::move(factory); }
    // Registers a service of the host itself, with `module` serving its symbols (may be null).
    bool register_service(const std::string& name, HostObject* service,
                          const platform::SharedLibrary* module);
    const std::vector<std::string>& loaded_modules() const { return loaded_names_; }

    struct RuntimeObject;

  private:
    friend struct RuntimeMethods;
    struct Service {
        HostObject* object;
        const platform::SharedLibrary* module;
    };

    ExtensionHeap& heap_;
    FileLocator locate_;
    std::vector<std::unique_ptr<RuntimeObject>> objects_;  // registry, dictionaries, classes
    HostObject* registry_ = nullptr;
    HostObject* classes_ = nullptr;
    HostObject* linker_ = nullptr;
    HostObject* service_dictionary_ = nullptr;
    std::vector<HostObject*> descriptors_;
    std::map<std::string, Service> services_;
    const platform::SharedLibrary* registering_module_ = nullptr;
    ObjectFactory factory_;
    std::vector<platform::SharedLibrary> loaded_;
    std::vector<std::string> loaded_names_;
};

}  // namespace quillhost
