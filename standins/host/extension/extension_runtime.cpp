/*
 * Provides the runtime objects an extension starts from: class descriptors, the registry with its
 * dictionaries, and the linker that loads modules and hands out their symbols. Calls arrive
 * through method tables in RuntimeMethods, which casts the object back to its RuntimeObject and
 * works on the runtime it points to. The registry leads by name to the classes, the linker and the
 * services, and registered services are kept until release_services destroys them. Objects of
 * database classes are made by a factory set from outside.
 */
#include "standins/host/extension/extension_runtime.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

namespace quillhost {
namespace {

// The ten classes, each with the index of its base class (-1 for the root).
struct ClassEntry {
    const char* name;
    // The chain of bases must end at -1 without a loop, because is_kind_of follows it until the
    // index turns negative.
    int base;
};
constexpr int kRootClass = 0;
constexpr int kClassClass = 1;
constexpr int kDictionaryClass = 2;
constexpr int kLinkerClass = 3;
// Positions are meaningful: the constants above and the base numbers index this array. The 7 of
// the last two entries is ZornEntity, so inserting a class before it means changing those numbers
// too.
constexpr std::array<ClassEntry, 10> kClasses = {{
    {"ZulpObject", -1},
    {"ZulpClass", kRootClass},
    {"ZulpDictionary", kRootClass},
    {"ZulpDynamicLinker", kRootClass},
    {"ZulpService", kRootClass},
    {"ZornDatabaseReactor", kRootClass},
    {"ZornDictionary", kRootClass},
    {"ZornEntity", kRootClass},
    {"ZornAttribute", 7},
    {"ZornBlockReference", 7},
}};

}  // namespace

enum class RuntimeKind { module, descriptor, registry, classes, services, linker };
using Kind = RuntimeKind;

struct ExtensionRuntime::RuntimeObject {
    HostObject object;  // first, so that a HostObject* is a RuntimeObject*
    ExtensionRuntime* runtime;
    Kind kind;
    int class_index;  // the object's class
    // The -1 is not a valid index, so functions that use it to index the class list belong only in
    // the descriptor table.
    int described;    // a descriptor's class, else -1
};

using RuntimeObject = ExtensionRuntime::RuntimeObject;

struct RuntimeMethods {
    static RuntimeObject* of(const HostObject* object) {
        return reinterpret_cast<RuntimeObject*>(const_cast<HostObject*>(object));
    }

    // Every object: the host owns all but the module objects, which their holder frees.
    static void destroy(HostObject*) {}
    // Answers with the descriptor of the object's own class, not of the class it describes: for a
    // descriptor that is ZulpClass.
    static HostObject* class_of(const HostObject* object) {
        return of(object)->runtime->descriptors_[of(object)->class_index];
    }
    // Returns the object itself, so a clone is no second object and shares its lifetime.
    static HostObject* clone(const HostObject* object) { return const_cast<HostObject*>(object); }
    static void copy_from(HostObject*, const HostObject*) {}
    static int is_equal_to(const HostObject* object, const HostObject* other) {
        return object == other ? 1 : 0;
    }
    static int compared_to(const HostObject* object, const HostObject* other) {
        return object == other ? 0 : 2;
    }
    static void print(const HostObject* object, char* text, std::size_t size) {
        if (text != nullptr && size != 0) {
            std::snprintf(text, size, "(Instance of '%s')", kClasses[of(object)->class_index].name);
        }
    }

    static const char* class_name(const HostObject* object) {
        return kClasses[of(object)->described].name;
    }
    // Climbs from the described class through its bases. ZornAttribute asked about ZulpObject goes
    // 8, 7, 0 and returns 1; ZornEntity asked about ZornAttribute goes 7, 0, -1 and returns 0. A
    // class counts as a kind of itself, and anything but a descriptor gives 0.
    static int is_kind_of(const HostObject* object, const HostObject* other) {
        if (other == nullptr || of(other)->kind != Kind::descriptor) return 0;
        for (int index = of(object)->described; index >= 0; index = kClasses[index].base) {
            if (index == of(other)->described) return 1;
        }
        return 0;
    }

    // Null when no factory is set, as before the database objects exist or after they are gone, or
    // when the factory does not make this class.
    static HostObject* create(const HostObject* object) {
        ExtensionRuntime& runtime = *of(object)->runtime;
        return runtime.factory_ ? runtime.factory_(kClasses[of(object)->described].name) : nullptr;
    }

    // One function serves three dictionaries, told apart by the object's kind. The registry knows
    // just three fixed names, the class dictionary returns descriptors, and the service dictionary
    // returns what was registered. Names must match exactly.
    static HostObject* lookup(const HostObject* object, const char* name) {
        if (name == nullptr) return nullptr;
        ExtensionRuntime& runtime = *of(object)->runtime;
        const std::string key = name;
        switch (of(object)->kind) {
            case Kind::registry:
                if (key == "ClassDictionary") return runtime.classes_;
                if (key == "DynamicLinker") return runtime.linker_;
                if (key == "ServiceDictionary") return runtime.service_dictionary_;
                return nullptr;
            case Kind::classes:
                return runtime.descriptor(key);
            case Kind::services: {
                const auto found = runtime.services_.find(key);
                return found != runtime.services_.end() ? found->second.object : nullptr;
            }
            default:
                return nullptr;
        }
    }

    // The flag asks nothing of this host: a module is loaded with all its symbols bound.
    static int load_module(HostObject* object, const char* file, int) {
        ExtensionRuntime& runtime = *of(object)->runtime;
        const auto path = runtime.locate_(file != nullptr ? file : "");
        if (!path) return 0;
        auto library = platform::SharedLibrary::load(*path);
        if (!library.ok()) return 0;
        // The library is kept in the runtime, so it remains loaded after this call and its code
        // can go on being used.
        runtime.loaded_.push_back(std::move(*library));
        runtime.loaded_names_.push_back(file);
        return 1;
    }
    // The symbol is searched only in the module that was recorded with the service. A service
    // registered without a module therefore yields null, as does an unknown name.
    static void* symbol(HostObject* object, const char* service, const char* name) {
        ExtensionRuntime& runtime = *of(object)->runtime;
        if (service == nullptr || name == nullptr) return nullptr;
        const auto found = runtime.services_.find(service);
        if (found == runtime.services_.end() || found->second.module == nullptr) return nullptr;
        const auto address = found->second.module->symbol(name);
        return address.ok() ? *address : nullptr;
    }
    // The service is tied to whatever registering_module_ holds at the time of the call, and
    // symbol later searches that module.
    static int register_service(HostObject* object, const char* name, HostObject* service) {
        ExtensionRuntime& runtime = *of(object)->runtime;
        return name != nullptr &&
                       runtime.register_service(name, service, runtime.registering_module_)
                   ? 1
                   : 0;
    }

    template <std::size_t Count>
    static std::array<HostMethod, Count> with_object_slots() {
        return host_method_table<Count>(
            {destroy, class_of, clone, copy_from, is_equal_to, compared_to, print});
    }

    // The tables are static and built on first use, so objects of one kind share one table that
    // outlives them.
    static const HostMethod* methods_of(Kind kind) {
        static const auto plain = with_object_slots<object_slot::kCount>();
        static const auto descriptor = [] {
            auto slots = with_object_slots<class_slot::kCount>();
            slots[class_slot::kName] = as_host_method(class_name);
            slots[class_slot::kIsKindOf] = as_host_method(is_kind_of);
            slots[class_slot::kCreate] = as_host_method(create);
            return slots;
        }();
        static const auto dictionary = [] {
            auto slots = with_object_slots<dictionary_slot::kCount>();
            slots[dictionary_slot::kLookup] = as_host_method(lookup);
            return slots;
        }();
        static const auto linker = [] {
            auto slots = with_object_slots<linker_slot::kCount>();
            slots[linker_slot::kLoadModule] = as_host_method(load_module);
            slots[linker_slot::kSymbol] = as_host_method(symbol);
            slots[linker_slot::kRegisterService] = as_host_method(register_service);
            return slots;
        }();
        switch (kind) {
            case Kind::descriptor:
                return descriptor.data();
            case Kind::registry:
            case Kind::classes:
            case Kind::services:
                return dictionary.data();
            case Kind::linker:
                return linker.data();
            default:
                return plain.data();
        }
    }
};

ExtensionRuntime::ExtensionRuntime(ExtensionHeap& heap, FileLocator locate)
    : heap_(heap), locate_(std::move(locate)) {
    // Each object is allocated on its own, so the addresses handed out stay valid while objects_
    // grows.
    auto make = [this](Kind kind, int class_index, int described) {
        objects_.push_back(std::make_unique<RuntimeObject>(
            RuntimeObject{{RuntimeMethods::methods_of(kind)}, this, kind, class_index, described}));
        return &objects_.back()->object;
    };
    // Descriptors are added in the order of kClasses, so descriptors_[i] describes class i. Both
    // class_of and descriptor rely on that match.
    for (std::size_t i = 0; i < kClasses.size(); ++i) {
        descriptors_.push_back(make(Kind::descriptor, kClassClass, static_cast<int>(i)));
    }
    registry_ = make(Kind::registry, kDictionaryClass, -1);
    classes_ = make(Kind::classes, kDictionaryClass, -1);
    service_dictionary_ = make(Kind::services, kDictionaryClass, -1);
    linker_ = make(Kind::linker, kLinkerClass, -1);
}

ExtensionRuntime::~ExtensionRuntime() {
    release_services();
}

HostObject* ExtensionRuntime::descriptor(const std::string& class_name) const {
    for (std::size_t i = 0; i < kClasses.size(); ++i) {
        if (class_name == kClasses[i].name) return descriptors_[i];
    }
    return nullptr;
}

HostObject* ExtensionRuntime::registry() {
    return registry_;
}

// Makes a new module object at each call, in the extension heap because its holder frees it there.
// It is not entered in objects_, and a refused allocation gives null.
HostObject* ExtensionRuntime::app_handle() {
    void* storage = heap_.allocate(sizeof(RuntimeObject));
    if (storage == nullptr) return nullptr;
    auto* module = new (storage) RuntimeObject{
        {RuntimeMethods::methods_of(Kind::module)}, this, Kind::module, kRootClass, -1};
    return &module->object;
}

// The first registration of a name wins; a second one is refused and leaves the first in place. An
// empty name or a null service is refused too.
bool ExtensionRuntime::register_service(const std::string& name, HostObject* service,
                                        const platform::SharedLibrary* module) {
    if (service == nullptr || name.empty() || services_.count(name) != 0) return false;
    services_[name] = Service{service, module};
    return true;
}

void ExtensionRuntime::release_services() {
    // The map is emptied before any service is destroyed, so a destroy slot that calls back into
    // the runtime finds no half-released services and cannot disturb this loop. A second call
    // finds nothing left to destroy.
    auto services = std::move(services_);
    services_.clear();
    for (auto& [name, service] : services) {
        host_method<void(HostObject*)>(service.object, object_slot::kDestroy)(service.object);
    }
}

}  // namespace quillhost
