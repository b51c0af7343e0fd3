// The host's runtime objects as the library uses them: the registry's dictionaries, the class
// descriptors, the dynamic linker, and the library's own service object.
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "render/frame/host_objects.h"
#include "render/frame/rnd.h"

namespace {

// Reaches the host's runtime objects by name: the system registry yields dictionaries and the
// dynamic linker, and those yield class descriptors, services and symbols. Class descriptors are
// cached until hostclass_forget, and type checks rest on that cache. The library also builds its
// own service object with a method table the host can call, and hands it over through the linker.
// rnd_bind_services joins these steps, registering that service and then filling the landscape
// callbacks from another service, whose module it loads if needed.
constexpr std::array<const char*, 10> kHostClassNames = {
    "ZornDatabaseReactor", "ZornEntity",  "ZornDictionary", "ZornAttribute",
    "ZornBlockReference",  "ZulpClass",   "ZulpDictionary", "ZulpDynamicLinker",
    "ZulpObject",          "ZulpService",
};

struct KnownClass {
    // Kept apart from the descriptor so that a failed lookup, which leaves null, is remembered too
    // and not repeated.
    bool looked_up = false;
    HostObject* descriptor = nullptr;
};
std::array<KnownClass, kHostClassNames.size()> known_classes;

HostObject* dictionary_lookup(const HostObject* dictionary, const char* name) {
    // Accepting null here lets lookups be chained: with no registry or no such dictionary, the
    // final answer is simply null.
    if (dictionary == nullptr) return nullptr;
    return host_method<HostObject*(const HostObject*, const char*)>(
        dictionary, dictionary_slot::kLookup)(dictionary, name);
}

HostObject* registry_entry(const char* name) {
    return dictionary_lookup(static_cast<const HostObject*>(qel_sysregistry()), name);
}

// The dynamic linker, when the registry's entry is one.
HostObject* dynamic_linker() {
    HostObject* linker = registry_entry("DynamicLinker");
    return hostobject_is_kind_of(linker, HostClass::dynamic_linker) ? linker : nullptr;
}

// The library's service object: it holds the host's module object and frees it when destroyed.
struct RenderService {
    HostObject object;  // first, so that a HostObject* is a RenderService*
    void* module;
};

const char* const kServiceClassName = "ZulpService";
HostObject* make_render_service();

RenderService* as_service(const HostObject* object) {
    return reinterpret_cast<RenderService*>(const_cast<HostObject*>(object));
}

// The module pointer is read out of the service before the service's own storage is released. Both
// go back through qel_delete, which pairs with the qel_new in make_render_service.
void release_render_service(HostObject* object) {
    RenderService* service = as_service(object);
    if (service->module != nullptr) qel_delete(service->module);
    qel_delete(service);
}

// This is the slot the host calls, so the work runs inside rnd_host_callback; hostsvc_register
// calls release_render_service directly instead.
void service_destroy(HostObject* object) {
    rnd_host_callback([object] { release_render_service(object); });
}
HostObject* service_class_of(const HostObject*) {
    HostObject* descriptor = nullptr;
    rnd_host_callback([&descriptor] { descriptor = hostclass_find(HostClass::service); });
    return descriptor;
}
// The source object is ignored: a clone is a newly built service with its own qel_apphandle()
// result, or null without storage.
HostObject* service_clone(const HostObject*) {
    HostObject* copy = nullptr;
    rnd_host_callback([&copy] { copy = make_render_service(); });
    return copy;
}
void service_copy_from(HostObject*, const HostObject*) {
    qel_fatal("Unimplemented %s::copyFrom() function invoked.\n", kServiceClassName);
}
// Equality is identity, so a clone is not equal to the service it was made from.
int service_is_equal_to(const HostObject* object, const HostObject* other) {
    return object == other ? 1 : 0;
}
// The answer is 2 for every pair, even for an object and itself, so it cannot be used for sorting.
int service_compared_to(const HostObject*, const HostObject*) {
    return 2;
}
void service_print(const HostObject*, char* text, std::size_t size) {
    if (text != nullptr && size != 0) {
        // Text that does not fit is cut and still terminated: the full text needs 28 bytes, and a
        // size of 10 leaves "(Instance".
        std::snprintf(text, size, "(Instance of '%s')", kServiceClassName);
    }
}

const HostMethod* service_methods() {
    // One static table serves every service object. It must outlive them all, because each holds
    // only a pointer to it.
    static const auto methods = host_method_table<object_slot::kCount>(
        {service_destroy, service_class_of, service_clone, service_copy_from, service_is_equal_to,
         service_compared_to, service_print});
    return methods.data();
}

// Null when the host has no storage.
HostObject* make_render_service() {
    void* storage = qel_new(sizeof(RenderService));
    if (storage == nullptr) return nullptr;
    auto* service = new (storage) RenderService{{service_methods()}, qel_apphandle()};
    return &service->object;
}

}  // namespace

// The enum value indexes both the cache and kHostClassNames, so the names must stay in the order
// of HostClass.
HostObject* hostclass_find(HostClass which) {
    KnownClass& known = known_classes[static_cast<std::size_t>(which)];
    if (!known.looked_up) {
        known.descriptor = dictionary_lookup(registry_entry("ClassDictionary"),
                                             kHostClassNames[static_cast<std::size_t>(which)]);
        // Set even when nothing was found: a class missing at the first lookup stays null until
        // hostclass_forget, even if the host adds it later.
        known.looked_up = true;
    }
    return known.descriptor;
}

// rnd_bind_host_table calls this after changing the table, since cached descriptors came from the
// host reached through the earlier one.
void hostclass_forget() {
    known_classes = {};
}

// Takes two calls: the object names its class descriptor, and that descriptor says whether it is,
// or derives from, the wanted class. A null object or an unknown class gives 0, so callers need no
// null check of their own.
int hostobject_is_kind_of(const HostObject* object, HostClass which) {
    HostObject* wanted = hostclass_find(which);
    if (object == nullptr || wanted == nullptr) return 0;
    const HostObject* descriptor =
        host_method<HostObject*(const HostObject*)>(object, object_slot::kClassOf)(object);
    if (descriptor == nullptr) return 0;
    return host_method<int(const HostObject*, const HostObject*)>(
        descriptor, class_slot::kIsKindOf)(descriptor, wanted);
}

int hostsvc_exists(const char* name) {
    return dictionary_lookup(registry_entry("ServiceDictionary"), name) != nullptr ? 1 : 0;
}

int hostsvc_load_module(const char* file, int flag) {
    HostObject* linker = dynamic_linker();
    if (linker == nullptr) return 0;
    return host_method<int(HostObject*, const char*, int)>(linker, linker_slot::kLoadModule)(
        linker, file, flag);
}

void* hostsvc_symbol(const char* service, const char* symbol) {
    HostObject* linker = dynamic_linker();
    if (linker == nullptr) return nullptr;
    return host_method<void*(HostObject*, const char*, const char*)>(linker, linker_slot::kSymbol)(
        linker, service, symbol);
}

int hostsvc_register(const char* name) {
    HostObject* linker = dynamic_linker();
    if (linker == nullptr) return 0;
    HostObject* service = make_render_service();
    if (service == nullptr) return 0;
    const int registered = host_method<int(HostObject*, const char*, HostObject*)>(
        linker, linker_slot::kRegisterService)(linker, name, service);
    // Ownership depends on the answer: after 1 the host owns the service and it must not be freed
    // here, while after 0 it is still the library's to release.
    if (registered == 0) {
        release_render_service(service);
    }
    return registered;
}

LandscapeCallbacks& rnd_landscape() {
    static LandscapeCallbacks callbacks{};
    return callbacks;
}

void rnd_bind_services() {
    hostsvc_register("RENDER_SERVICES");
    LandscapeCallbacks& landscape = rnd_landscape();
    // Cleared before the early returns below, so a module that cannot be found or loaded leaves
    // both callbacks null and not set from an earlier binding.
    landscape = {};
    const char* const kLandscapeService = "VERDEX_SERVICES";
    // When the service is already present, the file search, the load and the printed message are
    // all skipped, and only the symbols are fetched.
    if (!hostsvc_exists(kLandscapeService)) {
        char path[512];
        if (qel_locatefile("verdex.zlp", path, sizeof path) != RTNORM) return;
        if (hostsvc_load_module(path, 0) == 0) return;
        rnd_print(rnd_message(146, 3));
    }
    landscape.new_plant = hostsvc_symbol(kLandscapeService, "newPlant");
    landscape.object_is_a_plant = hostsvc_symbol(kLandscapeService, "objectIsAPlant");
}
