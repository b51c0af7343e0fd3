// The performance counter block: 4096 bytes of little-endian 32-bit counters in the named
// shared memory "ZEPHANE_PERF_COUNTER_BLOCK" (per user and QUILL_NAMESPACE, platform/
// object_name.h), so every process that has the library loaded sees the same block. Only
// counter 0 is used: the number of live net renditions. Each load of the library zeroes the
// whole block, also when another process created it; the block stays mapped until the process
// ends. When it cannot be set up, Counter_Block is null and counting is skipped.
#pragma once

#include <cstdint>

// The block's layout: counter i at byte 4i, little-endian.
struct PERF_COUNTER_BLOCK {
    static constexpr int kBytes = 4096;
    static constexpr int kCounters = kBytes / 4;
    static constexpr int kLiveNetRenditions = 0;  // the only counter in use

    // Counter `index` (0 to 1023; others read 0 and are not written).
    std::int32_t counter(int index) const;
    void add(int index, std::int32_t delta);  // plain read-modify-write: a statistic, not a lock

    std::uint8_t bytes[kBytes];
};

// The block of this process, or null. Set up when the library is loaded.
extern PERF_COUNTER_BLOCK* Counter_Block;

// Creates or opens the named block, maps it and zeroes it. Null when that fails, after writing
// to the diagnostic output, by the error the shared memory returned: kNotEnoughMemory, the
// error of a mapping that finds no room (mmap's ENOMEM and EAGAIN), gives "Zephane: Failed to
// Map View of File for Counters"; every other error "Zephane: Could not Create Mapped Object
// for Counters". Runs once at load; exposed so tests can drive its failure path.
PERF_COUNTER_BLOCK* ZD_Set_Up_Counter_Block();

// Adds `delta` to counter 0 when the block exists.
void ZD_Count_Net_Renditions(std::int32_t delta);
