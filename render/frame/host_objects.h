// The objects the host and the library hand each other in-process (the runtime registry, class
// descriptors, dictionaries, the dynamic linker, services): an object's first word points at its
// implementation's method table, and a method is called by its slot number with the object as
// its first argument. Host and library share this layout in one process, so it keeps natural
// types, as the host function table does.
#pragma once

#include <array>
#include <cstddef>

using HostMethod = void (*)();

struct HostObject {
    const HostMethod* methods;
};

// The slots of every object (the root class "ZulpObject").
namespace object_slot {
constexpr int kDestroy = 0;     // void (HostObject*): releases the object
constexpr int kClassOf = 1;     // HostObject* (const HostObject*): its class descriptor
constexpr int kClone = 2;       // HostObject* (const HostObject*)
constexpr int kCopyFrom = 3;    // void (HostObject*, const HostObject* other)
constexpr int kIsEqualTo = 4;   // int (const HostObject*, const HostObject* other): 1 when equal
constexpr int kComparedTo = 5;  // int (const HostObject*, const HostObject* other)
constexpr int kPrint = 6;       // void (const HostObject*, char* text, std::size_t size)
constexpr int kCount = 7;
}  // namespace object_slot

// Class descriptors ("ZulpClass").
namespace class_slot {
constexpr int kName = 7;      // const char* (const HostObject*)
constexpr int kIsKindOf = 8;  // int (const HostObject*, const HostObject* other class): 1 when
                              // the class is the other class or derives from it
constexpr int kCount = 9;
}  // namespace class_slot

// Dictionaries of named objects ("ZulpDictionary": the registry, "ClassDictionary",
// "ServiceDictionary").
namespace dictionary_slot {
constexpr int kLookup = 7;  // HostObject* (const HostObject*, const char* name): null when absent
constexpr int kCount = 8;
}  // namespace dictionary_slot

// The dynamic linker ("ZulpDynamicLinker").
namespace linker_slot {
constexpr int kLoadModule = 7;       // int (HostObject*, const char* file, int flag): 1 when loaded
constexpr int kSymbol = 8;           // void* (HostObject*, const char* service, const char* name)
constexpr int kRegisterService = 9;  // int (HostObject*, const char* name, HostObject* service):
                                     // 1 when registered; the host then owns the service
constexpr int kCount = 10;
}  // namespace linker_slot

// The method in `slot` of `object`, as the function type `Signature`.
template <class Signature>
Signature* host_method(const HostObject* object, int slot) {
    return reinterpret_cast<Signature*>(object->methods[slot]);
}

template <class Function>
HostMethod as_host_method(Function* function) {
    return reinterpret_cast<HostMethod>(function);
}

// The typed methods every object has.
struct HostObjectMethods {
    void (*destroy)(HostObject*);
    HostObject* (*class_of)(const HostObject*);
    HostObject* (*clone)(const HostObject*);
    void (*copy_from)(HostObject*, const HostObject*);
    int (*is_equal_to)(const HostObject*, const HostObject*);
    int (*compared_to)(const HostObject*, const HostObject*);
    void (*print)(const HostObject*, char*, std::size_t);
};

// A method table of `Count` slots holding `methods` in the slots of every object; a class's own
// slots are filled by the caller.
template <std::size_t Count>
std::array<HostMethod, Count> host_method_table(const HostObjectMethods& methods) {
    static_assert(Count >= object_slot::kCount);
    std::array<HostMethod, Count> slots{};
    slots[object_slot::kDestroy] = as_host_method(methods.destroy);
    slots[object_slot::kClassOf] = as_host_method(methods.class_of);
    slots[object_slot::kClone] = as_host_method(methods.clone);
    slots[object_slot::kCopyFrom] = as_host_method(methods.copy_from);
    slots[object_slot::kIsEqualTo] = as_host_method(methods.is_equal_to);
    slots[object_slot::kComparedTo] = as_host_method(methods.compared_to);
    slots[object_slot::kPrint] = as_host_method(methods.print);
    return slots;
}
