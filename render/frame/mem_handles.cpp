// The library's table of movable-memory handles: 25 slots, each 0 when free, else the size given
// at allocation or the negated address of a block that was locked with another size. Slots are
// pointer-wide so an address always fits. A handle is its slot + 100 × kHandleBase.
#include <cstdint>

#include "render/frame/rnd.h"

namespace {
constexpr std::int32_t kHandleBase = 0x2F;  // any constant of the process serves
constexpr std::int32_t kHandleSpan = 100;

struct MemHandleTable {
    std::intptr_t slots[kMemHandleSlots] = {};
    std::int16_t used = 0;
};

MemHandleTable& handle_table() {
    static MemHandleTable table;
    return table;
}

std::intptr_t negated_address(const void* block) {
    return -static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(block));
}
}  // namespace

std::int32_t hmem_alloc(MemHandle* record, std::int32_t size) {
    record->handle = -1;
    if (size <= 0) {
        return -1;
    }
    MemHandleTable& table = handle_table();
    if (table.used == 0) {
        for (auto& slot : table.slots) {
            slot = 0;
        }
    }
    for (int slot = 0; slot < kMemHandleSlots; ++slot) {
        if (table.slots[slot] == 0) {
            table.slots[slot] = size;
            ++table.used;
            record->handle = slot + kHandleSpan * kHandleBase;
            return record->handle;
        }
    }
    return -1;
}

void* hmem_lock(MemHandle* record, std::int32_t size) {
    const std::int32_t slot = record->handle % kHandleSpan;
    if (slot < 0 || slot >= kMemHandleSlots) {
        qel_printf(rnd_message(3, 1), -1);
        return nullptr;
    }
    void* block = qel_malloc(static_cast<std::size_t>(size));
    std::intptr_t& value = handle_table().slots[slot];
    if (value == size) {
        record->block = block;
    } else {
        value = negated_address(block);
    }
    return block;
}

void hmem_free(void* block) {
    if (block == nullptr) {
        return;
    }
    MemHandleTable& table = handle_table();
    for (int slot = 0; slot < table.used && slot < kMemHandleSlots; ++slot) {
        if (table.slots[slot] == negated_address(block)) {
            table.slots[slot] = 0;
            break;
        }
    }
    qel_free(block);
}

int hmem_release(MemHandle* record) {
    const std::int32_t slot = record->handle % kHandleSpan;
    MemHandleTable& table = handle_table();
    if (slot < 0 || slot >= kMemHandleSlots || table.slots[slot] == 0) {
        return 0;
    }
    table.slots[slot] = 0;
    --table.used;
    return 1;
}
