// Module handles, a library's attach and detach notifications, and string tables by module.
#include "platform/module_handle.h"

#include <gtest/gtest.h>

#include "platform/library.h"
#include "platform/string_resources.h"

namespace platform {
namespace {

// Checks that an address leads to the handle of the module containing it, and that this handle
// keys the string tables. The tests pass the address of a function or table in this executable to
// module_of and hand the result to load_string and find_string. The library test compares the
// handle found from a loaded symbol with those the library reports at attach and detach. The
// string tests depend on kExecutableTable, which is constructed before they run and registers the
// table without naming a module.
int executable_module_probe() {
    return 1;
}

// Id 7 holds an empty text, so loading it returns 0, as a missing id does.
constexpr StringResource kExecutableStrings[] = {{6, "Gestor de pruebas"}, {7, ""}};
const StringTableRegistration kExecutableTable(kExecutableStrings);

TEST(ModuleHandle, OneModuleOneHandle) {
    auto of_function = module_of(reinterpret_cast<const void*>(&executable_module_probe));
    auto of_table = module_of(kExecutableStrings);
    ASSERT_TRUE(of_function && of_table);
    EXPECT_NE(*of_function, ModuleHandle{});
    EXPECT_EQ(*of_function, *of_table);
    auto of_libc = module_of(reinterpret_cast<const void*>(&std::abort));
    ASSERT_TRUE(of_libc);
    EXPECT_NE(*of_libc, *of_function);
    EXPECT_EQ(module_of(nullptr).error(), Win32Error::kModNotFound);
}

TEST(LibraryAttachment, AttachAndDetachComeWithTheLibrarysHandle) {
    auto library = SharedLibrary::load(PLATFORM_ATTACH_MODULE);
    ASSERT_TRUE(library) << last_error_text();
    auto attached = library->symbol("attach_module_attached");
    auto report = library->symbol("attach_module_report_detach");
    ASSERT_TRUE(attached && report);
    auto module = module_of(*attached);
    ASSERT_TRUE(module);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t (*)()>(*attached)(),
              static_cast<std::uintptr_t>(*module));

    // The library keeps this address and writes its handle there while unloading, so the variable
    // must outlive unload().
    std::uintptr_t detached = 0;
    reinterpret_cast<void (*)(std::uintptr_t*)> (*report)(&detached);
    EXPECT_EQ(detached, 0u);
    ASSERT_EQ(library->unload(), Win32Error::kSuccess);
    EXPECT_EQ(detached, static_cast<std::uintptr_t>(*module));
}

TEST(StringResources, LoadStringCopiesCutsAndTerminates) {
    auto module = module_of(kExecutableStrings);
    ASSERT_TRUE(module);
    char buffer[32];
    EXPECT_EQ(load_string(*module, 6, buffer, sizeof buffer), 17);
    EXPECT_STREQ(buffer, "Gestor de pruebas");
    // Size 7 leaves room for six characters and the terminator, so the text is cut to "Gestor" and
    // 6 is returned.
    EXPECT_EQ(load_string(*module, 6, buffer, 7), 6);
    EXPECT_STREQ(buffer, "Gestor");
    EXPECT_EQ(load_string(*module, 7, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");

    // Size 0 has no room even for a terminator; the 'x' would reveal a write.
    buffer[0] = 'x';
    EXPECT_EQ(load_string(*module, 6, buffer, 0), 0);
    EXPECT_EQ(buffer[0], 'x');
}

TEST(StringResources, MissingStringsAndUnregisteredTables) {
    auto module = module_of(kExecutableStrings);
    ASSERT_TRUE(module);
    char buffer[8] = "x";
    EXPECT_EQ(load_string(*module, 99, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(last_error(), Win32Error::kResourceNameNotFound);

    // Both tables use id 6, so the two lookups below can differ only through the handle.
    const ModuleHandle other{0x1000};
    constexpr StringResource kOther[] = {{6, "otro"}};
    {
        const StringTableRegistration registration(other, kOther);
        EXPECT_EQ(find_string(other, 6), "otro");
        EXPECT_EQ(find_string(*module, 6), "Gestor de pruebas");
    }
    // The registration ended with its scope and took the table with it.
    EXPECT_EQ(find_string(other, 6), "");
    EXPECT_EQ(last_error(), Win32Error::kResourceNameNotFound);
}

}  // namespace
}  // namespace platform
