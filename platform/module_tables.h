// The resource tables of one kind (string tables, dialog templates, bitmaps) filed by the module
// that owns them, behind one lock, as libraries register them when they load and withdraw them
// when they unload; and the registration object by which a library files a table. The headers
// of the resources name the registrations (StringTableRegistration, ...); the rest is internal.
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

    // The first resource of any module's tables for which `matches(module, resource)` is true;
    // null when none is.
    template <class Match>
    const Resource* find_in_any(Match matches) {
        const std::lock_guard guard(lock_);
        for (const Filed& entry : filed_) {
            for (const Resource& resource : entry.table) {
                if (matches(entry.module, resource)) return &resource;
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

// The tables of `Resource`, one store a process, defined beside the resource's lookup.
template <class Resource>
ModuleTables<Resource>& tables_of();

// Files a table while it lives.
template <class Resource>
class TableRegistration {
  public:
    // Files `table` under the module that holds the table (the caller's library).
    explicit TableRegistration(std::span<const Resource> table)
        : TableRegistration(module_holding(table.data()), table) {}
    // Files `table` under `module`.
    TableRegistration(ModuleHandle module, std::span<const Resource> table)
        : module_(module), table_(table) {
        tables_of<Resource>().file(module, table);
    }
    ~TableRegistration() { tables_of<Resource>().withdraw(module_, table_); }
    TableRegistration(const TableRegistration&) = delete;
    TableRegistration& operator=(const TableRegistration&) = delete;

  private:
    ModuleHandle module_;
    std::span<const Resource> table_;
};

}  // namespace platform::detail
