// The performance counter block in named shared memory.
#include "graphics/counter_block.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/endian.h"
#include "platform/error.h"
#include "platform/shared_memory.h"

namespace {

// Sets up the shared counter block during static initialisation and adjusts its counters through
// little-endian loads and stores. ZD_Count_Net_Renditions goes through the Counter_Block pointer,
// which stays null when the set-up fails. Counter access passes this range check first, so a bad
// index never reaches the mapped bytes.
bool is_counter(int index) {
    return index >= 0 && index < PERF_COUNTER_BLOCK::kCounters;
}

}  // namespace

std::int32_t PERF_COUNTER_BLOCK::counter(int index) const {
    if (!is_counter(index)) return 0;
    return static_cast<std::int32_t>(platform::load_le32(bytes + 4 * index));
}

void PERF_COUNTER_BLOCK::add(int index, std::int32_t delta) {
    if (!is_counter(index)) return;
    const std::uint32_t value = platform::load_le32(bytes + 4 * index);
    // The sum is unsigned, so a negative delta works by wrapping: 5 plus -1 is 5 + 0xFFFFFFFF,
    // stored as 4.
    platform::store_le32(bytes + 4 * index, value + static_cast<std::uint32_t>(delta));
}

PERF_COUNTER_BLOCK* ZD_Set_Up_Counter_Block() {
    auto mapping = platform::SharedMemory::create_or_open("ZEPHANE_PERF_COUNTER_BLOCK",
                                                          PERF_COUNTER_BLOCK::kBytes);
    if (!mapping) {
        // The original's debugger output; there is no debugger channel here, so stderr.
        const bool view_failed = mapping.error() == platform::Win32Error::kNotEnoughMemory;
        std::fputs(view_failed ? "Zephane: Failed to Map View of File for Counters\n"
                               : "Zephane: Could not Create Mapped Object for Counters\n",
                   stderr);
        return nullptr;
    }
    // The mapping is never undone: objects destroyed at exit still count through it.
    static auto* const kept = new std::vector<platform::SharedMemory>;
    kept->push_back(std::move(*mapping));
    auto* block = static_cast<PERF_COUNTER_BLOCK*>(kept->back().data());
    std::memset(block->bytes, 0, PERF_COUNTER_BLOCK::kBytes);
    return block;
}

// Initialised at run time: until this line has run the pointer is null, and counts made by earlier
// static initialisers are skipped.
PERF_COUNTER_BLOCK* Counter_Block = ZD_Set_Up_Counter_Block();

void ZD_Count_Net_Renditions(std::int32_t delta) {
    if (Counter_Block != nullptr) Counter_Block->add(PERF_COUNTER_BLOCK::kLiveNetRenditions, delta);
}
