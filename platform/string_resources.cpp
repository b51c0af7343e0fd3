// String tables by module, behind one lock: registrations come and go as libraries load.
#include "platform/string_resources.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os_failure.h"

namespace platform {
namespace {

struct FiledTable {
    ModuleHandle module;
    std::span<const StringResource> table;
};

std::mutex& tables_lock() {
    static std::mutex lock;
    return lock;
}

std::vector<FiledTable>& tables() {
    static std::vector<FiledTable> filed;
    return filed;
}

ModuleHandle module_holding(const void* address) {
    auto module = module_of(address);
    return module ? *module : ModuleHandle{};
}

}  // namespace

StringTableRegistration::StringTableRegistration(std::span<const StringResource> table)
    : StringTableRegistration(module_holding(table.data()), table) {}

StringTableRegistration::StringTableRegistration(ModuleHandle module,
                                                 std::span<const StringResource> table)
    : module_(module), table_(table) {
    std::lock_guard guard(tables_lock());
    tables().push_back({module, table});
}

StringTableRegistration::~StringTableRegistration() {
    std::lock_guard guard(tables_lock());
    auto& filed = tables();
    auto found = std::find_if(filed.begin(), filed.end(), [this](const FiledTable& entry) {
        return entry.module == module_ && entry.table.data() == table_.data();
    });
    if (found != filed.end()) filed.erase(found);
}

std::string_view find_string(ModuleHandle module, std::uint32_t id) {
    {
        std::lock_guard guard(tables_lock());
        for (const FiledTable& entry : tables()) {
            if (entry.module != module) continue;
            for (const StringResource& resource : entry.table) {
                if (resource.id == id) return resource.text;
            }
        }
    }
    detail::record_failure("LoadString", "", Win32Error::kResourceNameNotFound,
                           "string " + std::to_string(id) + " is in no table of the module");
    return {};
}

int load_string(ModuleHandle module, std::uint32_t id, char* buffer, int size) {
    if (size < 1 || buffer == nullptr) return 0;
    const std::string_view text = find_string(module, id);
    const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(size - 1));
    if (copied > 0) std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

}  // namespace platform
