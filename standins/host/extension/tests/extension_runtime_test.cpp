// The host's runtime objects as an extension reaches them through their numbered slots: the
// registry's dictionaries, the class descriptors' is-kind-of, module loading, services and
// their symbols, and the module object of entry 15.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "render/frame/host_objects.h"
#include "standins/host/extension/extension_runtime.h"

namespace {

using quillhost::ExtensionHeap;
using quillhost::ExtensionRuntime;

// The object goes in twice, first to find the slot and then as the explicit receiver of the call.
// The signature is spelled out by hand here, so it has to agree with the function the runtime
// keeps in that slot.
HostObject* lookup(const HostObject* dictionary, const char* name) {
    return host_method<HostObject*(const HostObject*, const char*)>(
        dictionary, dictionary_slot::kLookup)(dictionary, name);
}
// The answer is itself a host object, so it can go to class_name or back into class_of, which is
// how the class of a class is reached.
const HostObject* class_of(const HostObject* object) {
    return host_method<HostObject*(const HostObject*)>(object, object_slot::kClassOf)(object);
}
std::string class_name(const HostObject* descriptor) {
    return host_method<const char*(const HostObject*)>(descriptor, class_slot::kName)(descriptor);
}
int is_kind_of(const HostObject* descriptor, const HostObject* other) {
    return host_method<int(const HostObject*, const HostObject*)>(
        descriptor, class_slot::kIsKindOf)(descriptor, other);
}
// `size` is only what the method is told about the buffer, so it must not exceed the 64 bytes of
// `text`. The method has to end its text with a zero, since the returned string stops at the first
// one.
std::string printed(const HostObject* object, std::size_t size) {
    char text[64] = "";
    host_method<void(const HostObject*, char*, std::size_t)>(object, object_slot::kPrint)(
        object, text, size);
    return text;
}

// The module file beside the test, found on the "support path" by its bare name only.
class ExtensionRuntimeTest : public ::testing::Test {
  protected:
    // Declared before runtime_, which keeps a reference to it: the heap is built first and
    // destroyed last.
    ExtensionHeap heap_;
    // Two names are found. The second leads to this source file, which exists but is no library,
    // so loading it fails after the search and not during it.
    ExtensionRuntime runtime_{heap_, [](const std::string& name) -> std::optional<std::string> {
                                  if (name == "landscape.zlp") return LANDSCAPE_MODULE;
                                  if (name == "notalibrary.zlp") return __FILE__;
                                  return std::nullopt;
                              }};
    // The three lookups below go through registry_, so it has to stay first among these members.
    HostObject* registry_ = runtime_.registry();
    HostObject* classes_ = lookup(registry_, "ClassDictionary");
    HostObject* linker_ = lookup(registry_, "DynamicLinker");
    HostObject* services_ = lookup(registry_, "ServiceDictionary");
};

TEST_F(ExtensionRuntimeTest, RegistryHoldsItsThreeEntriesOfTheirClasses) {
    ASSERT_NE(classes_, nullptr);
    ASSERT_NE(linker_, nullptr);
    ASSERT_NE(services_, nullptr);
    EXPECT_EQ(lookup(registry_, "Nothing"), nullptr);
    // A null name is answered like an unknown one.
    EXPECT_EQ(lookup(registry_, nullptr), nullptr);
    EXPECT_EQ(class_name(class_of(registry_)), "ZulpDictionary");
    EXPECT_EQ(class_name(class_of(services_)), "ZulpDictionary");
    EXPECT_EQ(class_name(class_of(linker_)), "ZulpDynamicLinker");
    EXPECT_EQ(class_name(class_of(class_of(linker_))), "ZulpClass");
    EXPECT_EQ(printed(linker_, 64), "(Instance of 'ZulpDynamicLinker')");
    // Twelve bytes hold eleven characters and the closing zero.
    EXPECT_EQ(printed(linker_, 12), "(Instance o");  // cut to the caller's buffer
}

// Each row is asked in one direction, `name` being a kind of `other`: ZornAttribute is a
// ZornEntity, but not the reverse. A class is a kind of itself, and alike names such as
// ZornDictionary and ZulpDictionary imply no kinship. Only `name` is checked for null, so `other`
// in a new row must be a class the dictionary holds.
TEST_F(ExtensionRuntimeTest, ClassDescriptorsKnowTheirAncestors) {
    struct Case {
        const char* name;
        const char* other;
        int kind_of;
    } cases[] = {
        {"ZornAttribute", "ZornEntity", 1},       {"ZornBlockReference", "ZornEntity", 1},
        {"ZornAttribute", "ZulpObject", 1},       {"ZulpService", "ZulpService", 1},
        {"ZornEntity", "ZornAttribute", 0},       {"ZulpDynamicLinker", "ZulpDictionary", 0},
        {"ZornDatabaseReactor", "ZulpObject", 1}, {"ZornDictionary", "ZulpDictionary", 0},
        {"ZulpClass", "ZulpObject", 1},           {"ZulpObject", "ZulpClass", 0},
    };
    for (const Case& c : cases) {
        const HostObject* descriptor = lookup(classes_, c.name);
        ASSERT_NE(descriptor, nullptr) << c.name;
        EXPECT_EQ(class_name(descriptor), c.name);
        EXPECT_EQ(is_kind_of(descriptor, lookup(classes_, c.other)), c.kind_of)
            << c.name << " of " << c.other;
    }
    EXPECT_EQ(is_kind_of(lookup(classes_, "ZulpObject"), linker_), 0);  // not a descriptor
    EXPECT_EQ(lookup(classes_, "ZornObject"), nullptr);
}

// The three refused loads come before the good one, so the final list also shows that they left no
// entry. It holds the name as it was asked for, not the path the locator gave.
TEST_F(ExtensionRuntimeTest, LoadsOnlyModulesThatAreThereAndAreLibraries) {
    auto load = host_method<int(HostObject*, const char*, int)>(linker_, linker_slot::kLoadModule);
    EXPECT_EQ(load(linker_, "absent.zlp", 0), 0);
    EXPECT_EQ(load(linker_, "notalibrary.zlp", 0), 0);
    EXPECT_EQ(load(linker_, nullptr, 0), 0);
    EXPECT_EQ(load(linker_, "landscape.zlp", 0), 1);
    EXPECT_EQ(runtime_.loaded_modules(), std::vector<std::string>{"landscape.zlp"});
}

// A service the extension made: destroying it counts.
int destroyed_services = 0;
// The services of the test are local variables, so destroying one only counts and frees nothing.
void destroy_service(HostObject*) {
    ++destroyed_services;
}
// Slot 0 is the destroying one. The remaining slots are zero-initialised, so nothing else may be
// called on these objects.
const HostMethod kServiceMethods[object_slot::kCount] = {as_host_method(destroy_service)};

TEST_F(ExtensionRuntimeTest, RegisteredServicesAreFoundServeSymbolsAndAreDestroyedOnce) {
    auto module = platform::SharedLibrary::load(LANDSCAPE_MODULE);
    ASSERT_TRUE(module.ok());
    // Both objects end with the test body, before the fixture's runtime_ does, so the services
    // have to be released inside the test.
    HostObject first{kServiceMethods};
    HostObject second{kServiceMethods};
    auto register_service = host_method<int(HostObject*, const char*, HostObject*)>(
        linker_, linker_slot::kRegisterService);
    auto symbol =
        host_method<void*(HostObject*, const char*, const char*)>(linker_, linker_slot::kSymbol);

    // Has to come before the registration, because a service's symbols are sought in the module
    // that was set when it registered.
    runtime_.set_registering_module(&*module);
    EXPECT_EQ(register_service(linker_, "VERDEX_SERVICES", &first), 1);
    EXPECT_EQ(register_service(linker_, "VERDEX_SERVICES", &second), 0);  // name taken
    EXPECT_EQ(register_service(linker_, "EMPTY", nullptr), 0);
    // The refused second registration did not replace the first object.
    EXPECT_EQ(lookup(services_, "VERDEX_SERVICES"), &first);
    EXPECT_EQ(lookup(services_, "OTHER"), nullptr);

    EXPECT_EQ(symbol(linker_, "VERDEX_SERVICES", "newPlant"), *module->symbol("newPlant"));
    EXPECT_NE(symbol(linker_, "VERDEX_SERVICES", "objectIsAPlant"), nullptr);
    EXPECT_EQ(symbol(linker_, "VERDEX_SERVICES", "noSuchEntry"), nullptr);
    // The module does have newPlant, but no service called OTHER leads to it.
    EXPECT_EQ(symbol(linker_, "OTHER", "newPlant"), nullptr);

    destroyed_services = 0;
    // The second call finds no services left, so the count stays at 1. The refused `second` is not
    // destroyed either, as its slot 0 would have raised the count to 2.
    runtime_.release_services();
    runtime_.release_services();
    EXPECT_EQ(destroyed_services, 1);
    EXPECT_FALSE(runtime_.has_service("VERDEX_SERVICES"));
}

TEST_F(ExtensionRuntimeTest, ModuleObjectsComeFromTheHeap) {
    HostObject* module = runtime_.app_handle();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(class_name(class_of(module)), "ZulpObject");
    // The module object is the only block held, so the fixture's own runtime objects take none
    // from this heap.
    EXPECT_EQ(heap_.held_count(), 1u);
    heap_.release(module, "delete");
    EXPECT_EQ(heap_.held_count(), 0u);
    EXPECT_TRUE(heap_.faults().empty());
}

}  // namespace
