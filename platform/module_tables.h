// Internal to the platform layer: the resource tables of one kind (string tables, dialog
// templates) filed by the module that owns them, behind one lock, as libraries register them
// when they load and withdraw them when they unload.
#pragma once

#include <algorithm>
#include <mutex>
#include <span>
#include <vector>

#include "platform/module_handle.h"

namespace platform::detail {

template <class Resource>
class ModuleTables {
  public:
    void file(ModuleHandle module, std::span<const Resource> table) {
        const std::lock_guard guard(lock_);
        filed_.push_back({module, table});
    }

    void withdraw(ModuleHandle module, std::span<const Resource> table) {
        const std::lock_guard guard(lock_);
        const auto found = std::ranges::find_if(filed_, [&](const Filed& entry) {
            return entry.module == module && entry.table.data() == table.data();
        });
        if (found != filed_.end()) filed_.erase(found);
    }

    // The first resource of `module`'s tables for which `matches` is true; null when none is.
    template <class Match>
    const Resource* find(ModuleHandle module, Match matches) {
        const std::lock_guard guard(lock_);
        for (const Filed& entry : filed_) {
            if (entry.module != module) continue;
            for (const Resource& resource : entry.table) {
                if (matches(resource)) return &resource;
            }
        }
        return nullptr;
    }

  private:
    struct Filed {
        ModuleHandle module;
        std::span<const Resource> table;
    };
    std::mutex lock_;
    std::vector<Filed> filed_;
};

// The module that holds `address`; none when no module does.
inline ModuleHandle module_holding(const void* address) {
    auto module = module_of(address);
    return module ? *module : ModuleHandle{};
}

}  // namespace platform::detail
