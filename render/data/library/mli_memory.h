// What the library records' files share: allocation that ends the command with message (73,1)
// when the heap refuses, new maps with their defaults, and the procedural blocks of a record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/data/library/mli.h"

void* mli_alloc(std::size_t size);  // zeroed
MliMap* mli_map_new();              // with mli_map_defaults
// The record's block of the kind (kMatGranite, kMatMarble or kMatWood), allocated zeroed with
// its holder when missing.
unsigned char* mli_procedural_block(MliRecord* record, int kind);
std::size_t mli_procedural_size(int kind);
// The integer part of `value`, 0 for what is not a number, clamped far outside every field.
long long mli_integer_part(double value);
// The integer part of fraction × 100 as a library percentage, clamped to 16 bits.
std::int16_t mli_percent(double fraction);
